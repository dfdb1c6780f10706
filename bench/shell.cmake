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

# The whole till's memory over a day: the real program's run in this process against the demo
# centre with 100,000 generated items in a process of its own, the catalogue downloaded by an
# earlier run, the fill after the login and 500 cash sales; the resident set after each.
if(TARGET till_shell AND TARGET till_test_host)
  add_executable(bench_till_memory ${CMAKE_CURRENT_LIST_DIR}/TillMemoryBench.cpp)
  target_include_directories(bench_till_memory PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tools)
  target_link_libraries(bench_till_memory PRIVATE till_shell till_test_host benchmark::benchmark till_warnings)
  add_dependencies(bench_till_memory FrontTillTemplate fakecenter tillconfig)
  till_test_paths(bench_till_memory BUILD FRONTTILL_BIN $<TARGET_FILE:FrontTill>
    FAKECENTER_BIN $<TARGET_FILE:fakecenter> TILLCONFIG_BIN $<TARGET_FILE:tillconfig>
    SOURCE FAKECENTER_DEMO_DIR ${PROJECT_SOURCE_DIR}/tools/fakecenter/demo)
endif()
