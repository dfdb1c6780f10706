# A 200-row receipt rendered to GBK text lines against a hand-written loop of the same lines;
# a 1,000-line transfer-out order sorted by a template marker against the same order unsorted.
if(TARGET till_reports)
  add_executable(bench_report_render ${CMAKE_CURRENT_SOURCE_DIR}/report_render_bench.cpp)
  target_link_libraries(bench_report_render PRIVATE till_reports benchmark::benchmark_main till_warnings)
endif()

# The checkout receipt of a 100-line order up to the serial job's lines, against the built-in
# template rendered over values computed beforehand.
if(TARGET till_reports AND TARGET till_devices)
  add_executable(bench_receipt ${CMAKE_CURRENT_SOURCE_DIR}/receipt_bench.cpp)
  target_link_libraries(bench_receipt PRIVATE till_reports till_devices benchmark::benchmark_main
    till_warnings)
endif()

# The payment totals of a 2,000-order shift against a loop that only sums its payment money.
if(TARGET till_reports)
  add_executable(bench_shift_totals ${CMAKE_CURRENT_SOURCE_DIR}/shift_totals_bench.cpp)
  target_link_libraries(bench_shift_totals PRIVATE till_reports benchmark::benchmark_main till_warnings)
endif()

# Opening the reconciliation screen on a 2,000-order shift against the shift's order read alone.
if(TARGET till_reports AND TARGET till_localdb AND TARGET till_test_host)
  find_package(GTest REQUIRED)
  add_executable(bench_close_cash ${CMAKE_CURRENT_SOURCE_DIR}/close_cash_bench.cpp)
  target_include_directories(bench_close_cash PRIVATE ${PROJECT_SOURCE_DIR}/tests/params
    ${PROJECT_SOURCE_DIR}/tests/reports ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_close_cash PRIVATE till_reports till_localdb till_test_host GTest::gtest
    benchmark::benchmark_main till_warnings)
endif()
