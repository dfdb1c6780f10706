# The local item tables: barcodes, grades, kits, commissions, matrices, store matrices, stock
# rows and the item table with its cached look-ups.
list(APPEND LOCALDB_PART_SOURCES
  items/ItemsCommon.cpp items/ItemsCommon.h
  items/ItemBarFBDao.cpp items/ItemBarFBDao.h
  items/PosItemGradeFBDao.cpp items/PosItemGradeFBDao.h
  items/PosItemKitFBDao.cpp items/PosItemKitFBDao.h
  items/ItemMatrixFBDao.cpp items/ItemMatrixFBDao.h
  items/StoreMatrixFBDao.cpp items/StoreMatrixFBDao.h
  items/InventoryFBDao.cpp items/InventoryFBDao.h
  items/CachedItemIndex.cpp items/CachedItemIndex.h
  items/PosItemFBDao.cpp items/PosItemFBDao.h
  items/ItemDownload.cpp items/ItemDownload.h
  items/LocalPOSItemService.cpp items/LocalPOSItemService.h
  items/LocalPOSItemCategoryService.cpp items/LocalPOSItemCategoryService.h
  items/CustomizePackageFBDao.cpp items/CustomizePackageFBDao.h
  items/PackageItemFBDao.cpp items/PackageItemFBDao.h
  items/ItemLabelFBDao.cpp items/ItemLabelFBDao.h
  items/PosItemPackageFBDao.cpp items/PosItemPackageFBDao.h
  items/BranchItemKitFBDao.cpp items/BranchItemKitFBDao.h
  items/ItemPolicyTemplateFBDao.cpp items/ItemPolicyTemplateFBDao.h
  items/LocalStoreItemSerialService.cpp items/LocalStoreItemSerialService.h
  items/LimitPolicyBarcodeFBDao.cpp items/LimitPolicyBarcodeFBDao.h
  items/PosImageFBDao.cpp items/PosImageFBDao.h
  items/LocalPOSItemPictures.cpp
)
