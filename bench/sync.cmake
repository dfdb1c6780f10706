# The item download of a realistic tenant from the tenant server into the local database,
# against raw prepared inserts of the same rows.
add_executable(bench_sync_item_download ${CMAKE_CURRENT_LIST_DIR}/SyncItemDownloadBench.cpp)
target_link_libraries(bench_sync_item_download
  PRIVATE till_sync fakecenter_tenant till_localdb benchmark::benchmark_main till_warnings)
