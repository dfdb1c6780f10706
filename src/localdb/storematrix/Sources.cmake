# The branch's own terms for its items and grades: the branch grade prices and the local
# store-matrix service with the two bulk downloads.
list(APPEND LOCALDB_PART_SOURCES
  storematrix/BranchItemGradeFBDao.cpp storematrix/BranchItemGradeFBDao.h
  storematrix/LocalStoreMatrixService.cpp storematrix/LocalStoreMatrixService.h
)
