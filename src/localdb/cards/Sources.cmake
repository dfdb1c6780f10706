# The member cards kept on the till: the card tables' data-access objects (card consumption,
# offline VIP levels and point rules) and the local card services built on them.
list(APPEND LOCALDB_PART_SOURCES
  cards/CardTables.cpp cards/CardTables.h
  cards/CardConsumeFBDao.cpp cards/CardConsumeFBDao.h
  cards/LocalCardConsumeService.cpp cards/LocalCardConsumeService.h
  cards/LocalCardParameterService.cpp cards/LocalCardParameterService.h
  cards/VipLevelOfflineFBDao.cpp cards/VipLevelOfflineFBDao.h
  cards/VipPointRuleFBDao.cpp cards/VipPointRuleFBDao.h
  cards/LocalVipLevelOfflineService.cpp cards/LocalVipLevelOfflineService.h
  cards/CardUserLogFBDao.cpp cards/CardUserLogFBDao.h
  cards/LocalVipPointRuleService.cpp cards/LocalVipPointRuleService.h
)
