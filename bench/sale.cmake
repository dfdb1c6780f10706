# The sale screen's checkout of a 300-line order up to the cash screen against RecalcPosOrder.
if(TARGET till_sale AND TARGET till_test_host)
  find_package(GTest REQUIRED)
  add_executable(bench_sale_checkout ${CMAKE_CURRENT_LIST_DIR}/SaleCheckoutBench.cpp)
  target_include_directories(bench_sale_checkout PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_sale_checkout PRIVATE
    till_sale till_calc till_test_host GTest::gtest benchmark::benchmark_main till_warnings)
endif()
