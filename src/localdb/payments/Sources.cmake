# The till's payment-side records: the cashier operation log (retail_pos_log) and the local
# payment service over it.
list(APPEND LOCALDB_PART_SOURCES
  payments/RetailPosLogFBDao.cpp payments/RetailPosLogFBDao.h
  payments/LocalPaymentService.cpp payments/LocalPaymentService.h
)
