# The pole display's amount and lamp commands against a plain write of the same bytes.
add_executable(bench_pole_display ${CMAKE_CURRENT_SOURCE_DIR}/pole_display_bench.cpp)
target_link_libraries(bench_pole_display PRIVATE till_devices benchmark::benchmark_main till_warnings)
