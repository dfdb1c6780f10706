# A till's first start: a new database from the schema script, then every upgrade step.
add_executable(bench_localdb_upgrade ${CMAKE_CURRENT_LIST_DIR}/LocalDbUpgradeBench.cpp)
target_link_libraries(bench_localdb_upgrade PRIVATE till_localdb benchmark::benchmark_main
  till_warnings)
