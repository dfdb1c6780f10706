# Pruning uploaded sales at the close against one raw DELETE of the same orders.
if("shift" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_shift ${CMAKE_CURRENT_LIST_DIR}/SalesPruneBench.cpp)
  target_link_libraries(bench_localdb_shift PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
