# The settlement of a 20-line cash order through the checkout's commit (journal, print mark,
# deletion; recording devices) against DoPayment of the same order alone.
if(TARGET till_checkout AND TARGET till_test_host)
  find_package(GTest REQUIRED)
  add_executable(bench_checkout_settle ${CMAKE_CURRENT_LIST_DIR}/settle_bench.cpp)
  target_include_directories(bench_checkout_settle PRIVATE ${PROJECT_SOURCE_DIR}/tests/params
    ${PROJECT_SOURCE_DIR}/tests/checkout ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_checkout_settle PRIVATE
    till_checkout till_localdb till_test_host GTest::gtest benchmark::benchmark_main till_warnings)
endif()

# Opening the transaction history on a shift of 3,000 orders and 500 deposits against the raw
# reads of the same shift, and one step back to the previous abnormal order.
if(TARGET till_checkout AND TARGET till_test_host)
  find_package(GTest REQUIRED)
  add_executable(bench_checkout_history ${CMAKE_CURRENT_LIST_DIR}/HistoryBench.cpp)
  target_include_directories(bench_checkout_history PRIVATE ${PROJECT_SOURCE_DIR}/tests/params
    ${PROJECT_SOURCE_DIR}/tests/checkout ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_checkout_history PRIVATE
    till_checkout till_localdb till_test_host GTest::gtest benchmark::benchmark_main till_warnings)
endif()
