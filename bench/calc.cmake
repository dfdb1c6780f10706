# Recalculating a changed line and its order against copying the order.
add_executable(bench_calc ${CMAKE_CURRENT_LIST_DIR}/CalcBench.cpp)
target_link_libraries(bench_calc PRIVATE till_calc till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_calc PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# Member prices, the card-payment discount and the time slots on the same order.
add_executable(bench_calc_member ${CMAKE_CURRENT_LIST_DIR}/calc_member_bench.cpp)
target_link_libraries(bench_calc_member PRIVATE till_calc till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_calc_member PRIVATE ${PROJECT_SOURCE_DIR}/tests)

# The checkout's promotion pass of the order on the same order.
add_executable(bench_calc_checkout_promotions ${CMAKE_CURRENT_LIST_DIR}/calc_checkout_promotions_bench.cpp)
target_link_libraries(bench_calc_checkout_promotions PRIVATE till_calc till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_calc_checkout_promotions PRIVATE ${PROJECT_SOURCE_DIR}/tests)
