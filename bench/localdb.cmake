# The data-access engine against raw prepared SOCI, on the embedded database.
add_executable(bench_localdb ${CMAKE_CURRENT_LIST_DIR}/LocalDbBench.cpp)
target_link_libraries(bench_localdb PRIVATE till_localdb benchmark::benchmark_main till_warnings)

# A business-scope download of 50,000 template details against raw prepared SOCI inserts of the
# same rows in one transaction.
if("basedata" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_scope ${CMAKE_CURRENT_LIST_DIR}/ManagementTemplateBench.cpp)
  target_link_libraries(bench_localdb_scope PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
