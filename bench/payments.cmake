# One cashier operation log row through the service against the table object's insert.
if("payments" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_payment_service ${CMAKE_CURRENT_LIST_DIR}/payment_service_bench.cpp)
  target_link_libraries(bench_payment_service PRIVATE till_localdb till_test_host benchmark::benchmark_main till_warnings)
endif()
