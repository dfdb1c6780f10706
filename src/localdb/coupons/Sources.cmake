# The coupons of the local database: single coupons, their issues and the store of coupon
# numbers reserved for the till, with the local coupon service.
list(APPEND LOCALDB_PART_SOURCES
  coupons/TicketSendDetailFBDao.cpp coupons/TicketSendDetailFBDao.h
  coupons/TicketSendFBDao.cpp coupons/TicketSendFBDao.h
  coupons/TicketStoreFBDao.cpp coupons/TicketStoreFBDao.h
  coupons/LocalTicketSendService.cpp coupons/LocalTicketSendService.h
)
