# Settlement of a 10- and a 100-line order and the read of a whole order, against raw SOCI.
if("orders" IN_LIST TILL_LOCALDB_PARTS AND TARGET till_test_host)
  add_executable(bench_localdb_settlement ${CMAKE_CURRENT_LIST_DIR}/SettlementBench.cpp)
  target_link_libraries(bench_localdb_settlement PRIVATE
    till_localdb till_test_host benchmark::benchmark_main till_warnings)
endif()
