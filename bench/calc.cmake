# Recalculating a changed line and its order against copying the order.
add_executable(bench_calc ${CMAKE_CURRENT_LIST_DIR}/CalcBench.cpp)
target_link_libraries(bench_calc PRIVATE till_calc till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_calc PRIVATE ${PROJECT_SOURCE_DIR}/tests)
