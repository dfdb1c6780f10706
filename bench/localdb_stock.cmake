# The full stock download and the agreed-price download of 100,000 rows against raw prepared
# SOCI inserts of the same rows in one transaction.
if("stock" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_stock ${CMAKE_CURRENT_LIST_DIR}/StockBench.cpp)
  target_link_libraries(bench_localdb_stock PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
