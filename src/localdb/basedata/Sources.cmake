# The local base data: branches, resources, users, roles and rights, branch groups and
# regions, and the base-data XML helpers.
list(APPEND LOCALDB_PART_SOURCES
  basedata/BaseDataCommon.cpp basedata/BaseDataCommon.h
  basedata/BranchResourceFBDao.cpp basedata/BranchResourceFBDao.h
  basedata/DigestSynch.cpp basedata/DigestSynch.h
  basedata/BranchFBDao.cpp basedata/BranchFBDao.h
  basedata/PrivilegeFBDaos.cpp basedata/PrivilegeFBDaos.h
  basedata/AppUserFBDao.cpp basedata/AppUserFBDao.h
  basedata/BranchGroupFBDao.cpp basedata/BranchGroupFBDao.h
  basedata/LocalAppUserService.cpp basedata/LocalAppUserService.h
  basedata/LocalPrivilegeService.cpp basedata/LocalPrivilegeService.h
  basedata/LocalBranchService.cpp basedata/LocalBranchService.h
  basedata/LocalBranchRegionService.cpp basedata/LocalBranchRegionService.h
  basedata/QorCommonHelper.cpp basedata/QorCommonHelper.h
  basedata/LocalSystemRoleService.cpp basedata/LocalSystemRoleService.h
  basedata/LocalBranchResourceService.cpp basedata/LocalBranchResourceService.h
  basedata/EmployeeFBDao.cpp basedata/EmployeeFBDao.h
  basedata/LocalEmployeeService.cpp basedata/LocalEmployeeService.h
  basedata/ManagementTemplateFBDao.cpp basedata/ManagementTemplateFBDao.h
  basedata/LocalManagementTemplateService.cpp basedata/LocalManagementTemplateService.h
)
