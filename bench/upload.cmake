# The time a settled order's upload takes on the user-interface thread (copies and enqueues)
# against a plain copy of the same order.
add_executable(bench_upload_start ${CMAKE_CURRENT_LIST_DIR}/UploadStartBench.cpp)
target_link_libraries(bench_upload_start PRIVATE till_services benchmark::benchmark_main till_warnings)
