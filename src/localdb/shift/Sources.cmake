# The local shift data: summary and payment tables of a shift, the retail shift-table
# service and the pruning of uploaded sales.
list(APPEND LOCALDB_PART_SOURCES
  shift/ShiftTableSummaryFBDao.cpp shift/ShiftTableSummaryFBDao.h
  shift/ShiftTablePaymentFBDao.cpp shift/ShiftTablePaymentFBDao.h
  shift/ShiftDaoProvider.h
  shift/LocalRetailShiftTableService.cpp shift/LocalRetailShiftTableService.h
  shift/LocalPosDeleteDataService.cpp shift/LocalPosDeleteDataService.h
)
