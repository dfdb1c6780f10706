# One item entered into a 300-line order with 5,000 special-price rows against the order's
# recalculation alone (the sale screen's test session and ports); the sale screen's barcode
# look-up with its index against the plain walk of the item list and a bare hash find of the
# same codes, the first scan after a new item list against any other scan and the same scan
# with the processor's caches evicted, the code and pinyin search of the function keys against
# its walk, and the preparation of the tile list against a plain sort of the same items.
add_executable(bench_sale ${CMAKE_CURRENT_LIST_DIR}/SaleEntryBench.cpp ${CMAKE_CURRENT_LIST_DIR}/SaleBench.cpp)
target_link_libraries(bench_sale PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/calc
  ${PROJECT_SOURCE_DIR}/tests/params)
# One line of a 300-line order re-weighed with 20 quantity-promotion siblings against the
# order's recalculation with its lines.
add_executable(bench_sale_reweigh ${CMAKE_CURRENT_LIST_DIR}/SaleReweighBench.cpp)
target_link_libraries(bench_sale_reweigh PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale_reweigh PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/calc
  ${PROJECT_SOURCE_DIR}/tests/params)
# The sale screen's checkout of a 300-line order up to the cash screen against RecalcPosOrder.
if(TARGET till_sale AND TARGET till_test_host)
  find_package(GTest REQUIRED)
  add_executable(bench_sale_checkout ${CMAKE_CURRENT_LIST_DIR}/SaleCheckoutBench.cpp)
  target_include_directories(bench_sale_checkout PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_sale_checkout PRIVATE
    till_sale till_calc till_test_host GTest::gtest benchmark::benchmark_main till_warnings)
endif()
# The touch item picker's load over 100,000 cached items and the stock query's lines for 20,000
# matching items in five storehouses, each against a plain copy of the same list.
add_executable(bench_sale_pickers ${CMAKE_CURRENT_LIST_DIR}/SalePickersBench.cpp)
target_link_libraries(bench_sale_pickers PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale_pickers PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The whole-store lines of a stock-check order over 50,000 cached items and 50,000 inventory rows
# against one pass over the same items with a hash look-up of each item's row.
add_executable(bench_sale_checklines ${CMAKE_CURRENT_LIST_DIR}/CheckLinesBench.cpp)
target_link_libraries(bench_sale_checklines PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale_checklines PRIVATE ${PROJECT_SOURCE_DIR}/tests)
# The member's coupon offer at checkout: the filter and the shared coupon rules over 200 coupons
# on a 100-line order against the threshold spend worked out once per coupon.
add_executable(bench_sale_coupon_offer ${CMAKE_CURRENT_LIST_DIR}/SaleCouponOfferBench.cpp)
target_link_libraries(bench_sale_coupon_offer PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale_coupon_offer PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/calc
  ${PROJECT_SOURCE_DIR}/tests/params)
# A member applied to a 300-line order with 5,000 special-price rows against the reprice of the
# same order.
add_executable(bench_sale_member ${CMAKE_CURRENT_LIST_DIR}/SaleMemberBench.cpp)
target_link_libraries(bench_sale_member PRIVATE till_sale till_test_host benchmark::benchmark_main
  till_warnings)
target_include_directories(bench_sale_member PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/calc
  ${PROJECT_SOURCE_DIR}/tests/params)
# A scan on the real sale screen offscreen (typed into the input box, Enter, painted) into
# orders of 10, 100 and 300 lines over 100,000 items, with and without special prices and
# function keys, against the same scan into 10 lines and the model's entry without a screen.
add_executable(bench_sale_screen ${CMAKE_CURRENT_LIST_DIR}/SaleScreenBench.cpp)
target_link_libraries(bench_sale_screen PRIVATE till_sale till_test_host Qt6::Test Qt6::Widgets benchmark::benchmark
  till_warnings)
target_include_directories(bench_sale_screen PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/calc
  ${PROJECT_SOURCE_DIR}/tests/params)
