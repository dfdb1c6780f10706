# The store-matrix download (all updates) against raw prepared updates of the same rows.
if("storematrix" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_storematrix ${CMAKE_CURRENT_LIST_DIR}/StoreMatrixBench.cpp)
  target_link_libraries(bench_localdb_storematrix PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
