# The pole display's amount and lamp commands against a plain write of the same bytes.
add_executable(bench_pole_display ${CMAKE_CURRENT_SOURCE_DIR}/pole_display_bench.cpp)
target_link_libraries(bench_pole_display PRIVATE till_devices benchmark::benchmark_main till_warnings)

# The iSmart receipt with three barcodes on the simulated library against its text export alone.
if(TARGET till_reports AND TARGET till_devices)
  add_executable(bench_vendor_print ${CMAKE_CURRENT_SOURCE_DIR}/vendor_print_bench.cpp)
  target_link_libraries(bench_vendor_print PRIVATE till_reports till_devices
    benchmark::benchmark_main till_warnings)
endif()

# 20,000 weighed items selected and written as DUVMT.txt against writing the prepared lines.
add_executable(bench_plu_generation ${CMAKE_CURRENT_SOURCE_DIR}/plu_generation_bench.cpp)
target_link_libraries(bench_plu_generation PRIVATE till_devices benchmark::benchmark_main till_warnings)

# The vendor libraries' program-start rows against the registry the start makes anyway.
add_executable(bench_vendor_starts ${CMAKE_CURRENT_SOURCE_DIR}/vendor_starts_bench.cpp)
target_link_libraries(bench_vendor_starts PRIVATE till_devices benchmark::benchmark_main till_warnings)
