# The till's own work for the magnetic-card debit of a settled 20-line order (the debit journal,
# the consumption record on the member centre of the tenant server on loopback, the line's
# update) against DoPayment of the same order paid in cash, on the template database.
if(TARGET till_cards AND TARGET till_test_host AND TARGET fakecenter_tenant)
  find_package(GTest REQUIRED)
  add_executable(bench_card_debit ${CMAKE_CURRENT_LIST_DIR}/CardDebitBench.cpp
    ${PROJECT_SOURCE_DIR}/tests/localdb/LocalDbFixture.cpp)
  add_dependencies(bench_card_debit FrontTillTemplate)
  target_include_directories(bench_card_debit PRIVATE ${PROJECT_SOURCE_DIR}/tests/cards
    ${PROJECT_SOURCE_DIR}/tests/checkout ${PROJECT_SOURCE_DIR}/tests/localdb
    ${PROJECT_SOURCE_DIR}/tests/localdb_items ${PROJECT_SOURCE_DIR}/tests/params
    ${PROJECT_SOURCE_DIR}/tests/calc ${PROJECT_SOURCE_DIR}/tests/services ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_card_debit PRIVATE till_cards till_checkout till_localdb till_test_host
    till_test_smartcard fakecenter_tenant till_test_support GTest::gmock benchmark::benchmark_main
    till_warnings)
endif()
