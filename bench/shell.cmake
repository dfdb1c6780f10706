# The main window's opening of the sale screen over the real item cache of 100,000 items against
# that cache's cold read alone.
if(TARGET till_shell AND TARGET till_test_host)
  add_executable(bench_main_window ${CMAKE_CURRENT_LIST_DIR}/MainWindowBench.cpp)
  target_include_directories(bench_main_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_main_window PRIVATE till_shell till_test_host benchmark::benchmark_main
    till_warnings)
endif()

# The item cache after the login on a real embedded database of 100,000 items: the post-login
# step to the first served event with the fill off the screen thread against on it, a scan while
# the fill runs against one on the filled cache, the first scan's stock check known from the fill
# against counted on the scan, and the filled cache's bytes per item.
if(TARGET till_shell AND TARGET till_test_host)
  add_executable(bench_item_cache_fill ${CMAKE_CURRENT_LIST_DIR}/ItemCacheFillBench.cpp)
  target_include_directories(bench_item_cache_fill PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_item_cache_fill PRIVATE till_shell till_test_host benchmark::benchmark_main
    till_warnings)
endif()
