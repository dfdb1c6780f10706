# The till's start to the login: the real program in a fresh folder against the tenant
# server on loopback, with and without the template database, and a warm start.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
target_include_directories(bench_startup PRIVATE ${PROJECT_SOURCE_DIR}/tools)
target_link_libraries(bench_startup PRIVATE till_localdb till_platform till_core
  benchmark::benchmark_main till_warnings)
add_dependencies(bench_startup FrontTill fakecenter)
target_compile_definitions(bench_startup PRIVATE FRONTTILL_BIN="$<TARGET_FILE:FrontTill>"
  FAKECENTER_BIN="$<TARGET_FILE:fakecenter>")
