# The till's start to the login: the real program in a fresh folder against the tenant
# server on loopback, with and without the template database, and a warm start.
add_executable(bench_startup ${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp)
# The floor the start is measured against: a bare widget window that attaches the database.
add_executable(bench_bare_window ${CMAKE_CURRENT_LIST_DIR}/BareWindowMain.cpp)
target_link_libraries(bench_bare_window PRIVATE Qt6::Widgets till_soci till_warnings)
target_include_directories(bench_startup PRIVATE ${PROJECT_SOURCE_DIR}/tools ${PROJECT_SOURCE_DIR}/tests)
# The start to the login window is watched on an X server of its own.
target_link_libraries(bench_startup PRIVATE till_shell till_localdb till_platform till_core
  till_test_xserver PkgConfig::XCB benchmark::benchmark_main till_warnings)
add_dependencies(bench_startup FrontTill fakecenter bench_bare_window)
# Full paths on the compile line of this one object alone: it misses the compile cache in
# another clone, and nothing else does.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/StartupBench.cpp PROPERTIES
  COMPILE_DEFINITIONS "FRONTTILL_BIN=\"$<TARGET_FILE:FrontTill>\";FAKECENTER_BIN=\"$<TARGET_FILE:fakecenter>\";BARE_WINDOW_BIN=\"$<TARGET_FILE:bench_bare_window>\"")
