list(APPEND SERVICES_SOURCES
  allpay/AllpayContext.cpp allpay/AllpayContext.h
  allpay/RefundNumbers.cpp allpay/RefundNumbers.h
  allpay/AllpayRequests.cpp allpay/AllpayRequests.h
  allpay/AllpayResponses.cpp allpay/AllpayResponses.h
  allpay/AllpayRpcService.cpp allpay/AllpayRpcService.h
  allpay/PayAppeal.cpp allpay/PayAppeal.h
)
