# A 64 MB body from loopback through the fetch step into a file, against a bare libcurl GET
# written to a file in the same run.
add_executable(bench_fetch ${CMAKE_CURRENT_LIST_DIR}/fetch_bench.cpp)
target_link_libraries(bench_fetch PRIVATE till_platform fakecenter_lib benchmark::benchmark_main till_warnings)
