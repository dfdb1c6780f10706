# Price-tag template names resolved for 1,000 tags against looking the same values up in a map.
add_executable(bench_price_tag_variables ${CMAKE_CURRENT_LIST_DIR}/price_tag_variables_bench.cpp)
target_link_libraries(bench_price_tag_variables PRIVATE till_params benchmark::benchmark_main till_warnings)

# 1,000 built-in tags prepared and drawn through PrintPriceTags against drawing the same
# positioned template over texts resolved beforehand.
if(TARGET till_reports)
  add_executable(bench_price_tag_print ${CMAKE_CURRENT_LIST_DIR}/price_tag_print_bench.cpp)
  target_link_libraries(bench_price_tag_print PRIVATE till_reports till_params Qt6::Gui
    benchmark::benchmark till_warnings)
endif()
