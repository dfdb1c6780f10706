# Issuing coupons against a small and a large number store, and the coupon download against
# raw prepared inserts and key look-ups.
if("coupons" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_coupons ${CMAKE_CURRENT_LIST_DIR}/CouponsBench.cpp)
  target_link_libraries(bench_localdb_coupons PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
