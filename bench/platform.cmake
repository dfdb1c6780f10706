# The serial port against plain write/read on one socat pair.
add_executable(bench_serial_port ${CMAKE_CURRENT_SOURCE_DIR}/serial_port_bench.cpp)
target_link_libraries(bench_serial_port PRIVATE till_platform benchmark::benchmark_main till_warnings)
