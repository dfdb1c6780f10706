# The order-side tables: order lines with their kit lines, payments and temporary payments,
# anti-settlement records, and the document numbering they share.
list(APPEND LOCALDB_PART_SOURCES
  orders/OrdersCommon.cpp orders/OrdersCommon.h
  orders/PosOrderKitDetailFBDao.cpp orders/PosOrderKitDetailFBDao.h
  orders/PosOrderDetailFBDao.cpp orders/PosOrderDetailFBDao.h
  orders/PaymentFBDao.cpp orders/PaymentFBDao.h
  orders/InvoiceChangeFBDao.cpp orders/InvoiceChangeFBDao.h
)
