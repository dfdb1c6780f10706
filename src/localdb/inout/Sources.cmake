# Other cash in/out bills: money that enters or leaves the till outside of sales, tied to the
# shift it was taken in; the table's data-access object and the local service over it.
list(APPEND LOCALDB_PART_SOURCES
  inout/OtherInoutFBDao.cpp inout/OtherInoutFBDao.h
  inout/LocalOtherInoutService.cpp inout/LocalOtherInoutService.h
)
