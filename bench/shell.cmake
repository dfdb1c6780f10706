# The main window's opening of the sale screen over the real item cache of 100,000 items against
# that cache's cold read alone.
if(TARGET till_shell AND TARGET till_test_host)
  add_executable(bench_main_window ${CMAKE_CURRENT_LIST_DIR}/MainWindowBench.cpp)
  target_include_directories(bench_main_window PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(bench_main_window PRIVATE till_shell till_test_host benchmark::benchmark_main
    till_warnings)
endif()
