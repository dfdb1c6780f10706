# Price-tag template names resolved for 1,000 tags against looking the same values up in a map.
add_executable(bench_price_tag_variables ${CMAKE_CURRENT_LIST_DIR}/price_tag_variables_bench.cpp)
target_link_libraries(bench_price_tag_variables PRIVATE till_params benchmark::benchmark_main till_warnings)
