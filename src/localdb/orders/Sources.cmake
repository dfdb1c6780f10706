# The order-side tables: orders, client accounts, order lines with their kit lines, payments and
# temporary payments, anti-settlement records, the document numbering they share, and the local
# order service, with the order XML and the order calculation's line port.
list(APPEND LOCALDB_PART_SOURCES
  orders/OrdersCommon.cpp orders/OrdersCommon.h
  orders/PosOrderKitDetailFBDao.cpp orders/PosOrderKitDetailFBDao.h
  orders/PosOrderDetailFBDao.cpp orders/PosOrderDetailFBDao.h
  orders/PaymentFBDao.cpp orders/PaymentFBDao.h
  orders/InvoiceChangeFBDao.cpp orders/InvoiceChangeFBDao.h
  orders/PosClientFBDao.cpp orders/PosClientFBDao.h
  orders/LocalPOSClientService.cpp orders/LocalPOSClientService.h
  orders/PosOrderFBDao.cpp orders/PosOrderFBDao.h
  orders/PosOrderServiceSettings.cpp orders/PosOrderServiceSettings.h
  orders/LocalPosOrderService.cpp orders/LocalPosOrderService.h
  orders/OrderXml.cpp orders/OrderXml.h
  orders/OrderLineRecalc.cpp orders/OrderLineRecalc.h
  orders/OrderServiceKit.h
  orders/PosOrderWrites.cpp orders/PosOrderQueries.cpp orders/PosOrderReversal.cpp
  orders/PosOrderShiftReads.cpp
  orders/OrderNumberReservation.cpp orders/OrderNumberReservation.h
  orders/DbFailureReason.cpp orders/DbFailureReason.h
  orders/ReceiptFigures.cpp orders/ReceiptFigures.h
  orders/ReverseJournal.cpp orders/ReverseJournal.h
)
