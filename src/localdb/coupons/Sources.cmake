# The coupons of the local database: single coupons, their issues and the store of coupon
# numbers reserved for the till, the market actions, customer coupon actions and coupon-package
# sales, with the local coupon service.
list(APPEND LOCALDB_PART_SOURCES
  coupons/TicketSendDetailFBDao.cpp coupons/TicketSendDetailFBDao.h
  coupons/TicketSendFBDao.cpp coupons/TicketSendFBDao.h
  coupons/TicketStoreFBDao.cpp coupons/TicketStoreFBDao.h
  coupons/MarketActionFBDao.cpp coupons/MarketActionFBDao.h
  coupons/CustCouponActionFBDao.cpp coupons/CustCouponActionFBDao.h
  coupons/CustCouponDepositFBDao.cpp coupons/CustCouponDepositFBDao.h
  coupons/LocalTicketSendService.cpp coupons/LocalTicketSendService.h
)
