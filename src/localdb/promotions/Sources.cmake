# The local promotion tables and their services: the special-price policies with the
# applied-branch filter and list readers every promotion kind shares, and the other kinds
# (presents, over-amount rewards, over-quantity prices, point policies, time slots, packages,
# discount policies and discount codes).
list(APPEND LOCALDB_PART_SOURCES
  promotions/PolicyCommon.cpp promotions/PolicyCommon.h
  promotions/PolicyPromotionFBDao.cpp promotions/PolicyPromotionFBDao.h
  promotions/LocalPolicyPromotionService.cpp promotions/LocalPolicyPromotionService.h
  promotions/PolicyPresentFBDao.cpp promotions/PolicyPresentFBDao.h
  promotions/PolicyPromotionMoneyFBDao.cpp promotions/PolicyPromotionMoneyFBDao.h
  promotions/PolicyPromotionQuantityFBDao.cpp promotions/PolicyPromotionQuantityFBDao.h
  promotions/PointPolicyFBDao.cpp promotions/PointPolicyFBDao.h
  promotions/PolicyTimeslotFBDao.cpp promotions/PolicyTimeslotFBDao.h
  promotions/PolicyPackageFBDao.cpp promotions/PolicyPackageFBDao.h
  promotions/PolicyDiscountFBDao.cpp promotions/PolicyDiscountFBDao.h
  promotions/DiscountCodeFBDao.cpp promotions/DiscountCodeFBDao.h
  promotions/LocalPolicyServices.cpp promotions/LocalPolicyServices.h
)
