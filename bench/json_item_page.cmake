# Converting one 5,000-item download page from its text, against the bare parse of the same text.
add_executable(bench_json_item_page ${CMAKE_CURRENT_LIST_DIR}/JsonItemPageBench.cpp)
target_link_libraries(bench_json_item_page PRIVATE till_services benchmark::benchmark_main till_warnings)
