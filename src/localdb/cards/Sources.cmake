# The member cards kept on the till: the card tables' data-access objects (card users and their
# exceptions, replacements and renewals, deposits, card changes, consumption, the point ledger
# and point consumption, the point-exchange orders, offline VIP levels and point rules), the
# bulk saves of the card downloads and the local card services built on them.
list(APPEND LOCALDB_PART_SOURCES
  cards/CardTables.cpp cards/CardTables.h
  cards/CardConsumeFBDao.cpp cards/CardConsumeFBDao.h
  cards/LocalCardConsumeService.cpp cards/LocalCardConsumeService.h
  cards/LocalCardParameterService.cpp cards/LocalCardParameterService.h
  cards/VipLevelOfflineFBDao.cpp cards/VipLevelOfflineFBDao.h
  cards/VipPointRuleFBDao.cpp cards/VipPointRuleFBDao.h
  cards/LocalVipLevelOfflineService.cpp cards/LocalVipLevelOfflineService.h
  cards/CardUserFBDao.cpp cards/CardUserFBDao.h
  cards/CardExceptionTables.cpp cards/CardExceptionTables.h
  cards/CardDepositFBDao.cpp cards/CardDepositFBDao.h
  cards/ClientPointFBDao.cpp cards/ClientPointFBDao.h
  cards/ConsumePointFBDao.cpp cards/ConsumePointFBDao.h
  cards/CardDownloadStore.cpp cards/CardDownloadStore.h
  cards/LocalCardUserService.cpp cards/LocalCardUserService.h
  cards/LocalCardDepositService.cpp cards/LocalCardDepositService.h
  cards/LocalClientPointService.cpp cards/LocalClientPointService.h
  cards/LocalConsumePointService.cpp cards/LocalConsumePointService.h
  cards/CardUserLogFBDao.cpp cards/CardUserLogFBDao.h
  cards/LocalVipPointRuleService.cpp cards/LocalVipPointRuleService.h
  cards/CardServiceKit.h
  cards/PointOrderFBDao.cpp cards/PointOrderFBDao.h
  cards/LocalPointOrderService.cpp cards/LocalPointOrderService.h
)
