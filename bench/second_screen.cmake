# The customer screen's ShowOrder of a 300-line order with payments against formatting the
# same rows' texts alone.
if(TARGET till_test_host)
  add_executable(bench_second_screen ${CMAKE_CURRENT_LIST_DIR}/SecondScreenBench.cpp)
  target_include_directories(bench_second_screen PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_second_screen PRIVATE till_devices till_test_host benchmark::benchmark_main
    till_warnings)
endif()
