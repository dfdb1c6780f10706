# The local promotion tables and their services: the special-price policies with the
# applied-branch filter and list readers every promotion kind shares.
list(APPEND LOCALDB_PART_SOURCES
  promotions/PolicyCommon.cpp promotions/PolicyCommon.h
  promotions/PolicyPromotionFBDao.cpp promotions/PolicyPromotionFBDao.h
  promotions/LocalPolicyPromotionService.cpp promotions/LocalPolicyPromotionService.h
)
