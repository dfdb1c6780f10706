# The local retail data: shifts, tenant resources, POS machines, report templates, bank
# accounts, coupon types and payment types.
list(APPEND LOCALDB_PART_SOURCES
  retail/RetailCommon.cpp retail/RetailCommon.h
  retail/ShiftTableFBDao.cpp retail/ShiftTableFBDao.h
  retail/LocalShiftTableService.cpp retail/LocalShiftTableService.h
  retail/ShiftKeyRestore.cpp
  retail/LocalShiftOperations.cpp retail/LocalShiftOperations.h
  retail/PosMachineFBDao.cpp retail/PosMachineFBDao.h
  retail/LocalPosMachineService.cpp retail/LocalPosMachineService.h
  retail/BookResourceFBDao.cpp retail/BookResourceFBDao.h
  retail/LocalBookResourceService.cpp retail/LocalBookResourceService.h
  retail/CouponTypeTicketFBDao.cpp retail/CouponTypeTicketFBDao.h
  retail/TicketParamLoader.cpp retail/TicketParamLoader.h
  retail/AccountBankFBDao.cpp retail/AccountBankFBDao.h
  retail/LocalAccountBankService.cpp retail/LocalAccountBankService.h
  retail/RetailReportFBDao.cpp retail/RetailReportFBDao.h
  retail/LocalReportService.cpp retail/LocalReportService.h
  retail/LocalLoginService.cpp retail/LocalLoginService.h
  retail/LocalRetailParamService.cpp retail/LocalRetailParamService.h
  retail/RetailParamReaders.cpp retail/RetailParamReaders.h
  retail/PosPointExchangeFBDao.cpp retail/PosPointExchangeFBDao.h
  retail/SystemImageFBDao.cpp retail/SystemImageFBDao.h
  retail/LocalSystemImageService.cpp retail/LocalSystemImageService.h
)
