# The valid special-price policies of a branch against the same statements run raw.
if("promotions" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_promotions ${CMAKE_CURRENT_LIST_DIR}/PromotionsBench.cpp)
  target_link_libraries(bench_localdb_promotions PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
# The valid policies and the download of the other promotion kinds against raw SOCI.
if("promotions" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_policy_kinds ${CMAKE_CURRENT_LIST_DIR}/PolicyKindsBench.cpp)
  target_link_libraries(bench_localdb_policy_kinds PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
