# A stored 30-column setting put onto an offscreen 30-column grid against a bare loop setting the
# same widths and hidden flags on that grid.
add_executable(bench_grid_columns ${CMAKE_CURRENT_LIST_DIR}/GridColumnsBench.cpp)
target_link_libraries(bench_grid_columns PRIVATE till_ui Qt6::Widgets benchmark::benchmark till_warnings)
