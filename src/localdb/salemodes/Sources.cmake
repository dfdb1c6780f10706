# The sale modes of the local database: the modes, their items and the branches' item prices,
# with the local sale-mode service.
list(APPEND LOCALDB_PART_SOURCES
  salemodes/SaleModeFBDao.cpp salemodes/SaleModeFBDao.h
  salemodes/LocalSaleModeService.cpp salemodes/LocalSaleModeService.h
)
