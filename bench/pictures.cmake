# 200 item pictures from loopback through one fetch client (the picture download's fetch of
# each file, its log lines included), against 200 bare libcurl GETs over one connection written
# to the same files, in the same run.
add_executable(bench_item_pictures ${CMAKE_CURRENT_LIST_DIR}/item_pictures_bench.cpp)
target_link_libraries(bench_item_pictures PRIVATE till_platform fakecenter_lib benchmark::benchmark_main till_warnings)
