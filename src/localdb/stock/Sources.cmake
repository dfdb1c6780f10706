# The stock side of the local database: storehouses and their branch links, the agreed prices
# of clients and the serial numbers of serial-tracked items.
list(APPEND LOCALDB_PART_SOURCES
  stock/StorehouseFBDao.cpp stock/StorehouseFBDao.h
  stock/LocalStoreHouseService.cpp stock/LocalStoreHouseService.h
)
list(APPEND LOCALDB_PART_SOURCES
  stock/StoreItemClientFBDao.cpp stock/StoreItemClientFBDao.h
  stock/LocalStoreItemClientService.cpp stock/LocalStoreItemClientService.h
)
list(APPEND LOCALDB_PART_SOURCES
  stock/StoreItemSerialFBDao.cpp stock/StoreItemSerialFBDao.h
  stock/LocalInventoryService.cpp stock/LocalInventoryService.h
)
