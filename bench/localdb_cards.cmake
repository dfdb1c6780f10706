# The card user download against raw prepared SOCI statements doing the same work, and the
# stored-number test of the save against a bare hash set.
if("cards" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_cards ${CMAKE_CURRENT_LIST_DIR}/CardDownloadBench.cpp)
  target_link_libraries(bench_localdb_cards PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
