# The data-access engine against raw prepared SOCI, on the embedded database.
add_executable(bench_localdb ${CMAKE_CURRENT_LIST_DIR}/LocalDbBench.cpp)
target_link_libraries(bench_localdb PRIVATE till_localdb benchmark::benchmark_main till_warnings)
