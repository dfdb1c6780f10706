# The sale screen's barcode look-up with its index against the plain walk of the item list, and
# the preparation of the tile list against a plain sort of the same items.
add_executable(bench_sale ${CMAKE_CURRENT_LIST_DIR}/SaleBench.cpp)
target_link_libraries(bench_sale PRIVATE till_sale benchmark::benchmark_main till_warnings)
