# The order-side tables: orders, client accounts, and the local order service.
list(APPEND LOCALDB_PART_SOURCES
  orders/PosClientFBDao.cpp orders/PosClientFBDao.h
  orders/PosOrderFBDao.cpp orders/PosOrderFBDao.h
  orders/PosOrderServiceSettings.cpp orders/PosOrderServiceSettings.h
)
