# Writing and reading order lines against raw prepared SOCI statements doing the same work.
if("orders" IN_LIST TILL_LOCALDB_PARTS AND TARGET till_test_host)
  add_executable(bench_localdb_orders ${CMAKE_CURRENT_LIST_DIR}/OrdersBench.cpp)
  target_link_libraries(bench_localdb_orders PRIVATE
    till_localdb till_test_host benchmark::benchmark_main till_warnings)
endif()

# A shift's orders read at once (2,000 and 3,000 orders) against raw SELECTs of the same rows.
if("orders" IN_LIST TILL_LOCALDB_PARTS AND TARGET till_test_host)
  add_executable(bench_localdb_shift_reads ${CMAKE_CURRENT_LIST_DIR}/ShiftReadsBench.cpp)
  target_link_libraries(bench_localdb_shift_reads PRIVATE
    till_localdb till_test_host benchmark::benchmark_main till_warnings)
endif()

# The suspended-order count of a shift of 5,000 settled and 20 suspended orders through the
# order service against a plain SELECT COUNT of the unpaid orders.
if("orders" IN_LIST TILL_LOCALDB_PARTS AND TARGET till_test_host)
  add_executable(bench_localdb_suspend_count ${CMAKE_CURRENT_LIST_DIR}/SuspendCountBench.cpp)
  target_link_libraries(bench_localdb_suspend_count PRIVATE
    till_localdb till_test_host benchmark::benchmark_main till_warnings)
endif()
