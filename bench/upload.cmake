# The time a settled order's upload takes on the user-interface thread (copies and enqueues)
# against a plain copy of the same order.
add_executable(bench_upload_start ${CMAKE_CURRENT_LIST_DIR}/UploadStartBench.cpp)
target_link_libraries(bench_upload_start PRIVATE till_services benchmark::benchmark_main till_warnings)

# The upload of a closed shift of 3,000 orders to the tenant server on loopback, wall time.
add_executable(bench_shift_upload ${CMAKE_CURRENT_LIST_DIR}/ShiftUploadBench.cpp)
target_link_libraries(bench_shift_upload
  PRIVATE till_sync fakecenter_tenant till_localdb benchmark::benchmark_main till_warnings)
