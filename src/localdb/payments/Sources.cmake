# The till's payment-side records: the cashier operation log (retail_pos_log), the bank-terminal
# log (allinpay_log) and the local payment service over them and the order-side tables.
list(APPEND LOCALDB_PART_SOURCES
  payments/RetailPosLogFBDao.cpp payments/RetailPosLogFBDao.h
  payments/AllinpayLogFBDao.cpp payments/AllinpayLogFBDao.h
  payments/LocalPaymentService.cpp payments/LocalPaymentService.h
)
