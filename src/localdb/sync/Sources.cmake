# The local side of the master-data download: the log of download runs and the marks from
# which the servers send each kind's changes.
list(APPEND LOCALDB_PART_SOURCES
  sync/SynchLogFBDao.cpp sync/SynchLogFBDao.h
  sync/LocalSynchLogService.cpp sync/LocalSynchLogService.h
  sync/LocalPosSynchService.cpp sync/LocalPosSynchService.h
)
