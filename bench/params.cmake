# The cached parameter getters on a hit against a plain hash-map find of the same key.
add_executable(bench_params ${CMAKE_CURRENT_LIST_DIR}/ParamsBench.cpp)
target_link_libraries(bench_params PRIVATE till_params benchmark::benchmark_main till_warnings)

# The build of the till's sellable item list against copying the list and probing a hash set.
add_executable(bench_item_cache ${CMAKE_CURRENT_LIST_DIR}/ItemCacheBench.cpp)
target_link_libraries(bench_item_cache PRIVATE till_params benchmark::benchmark_main till_warnings)

# The login's one resolve of the money journal over 1,000 entries that settle without a call,
# against the same resolve over an empty journal.
add_executable(bench_money_resolve ${CMAKE_CURRENT_LIST_DIR}/money_resolve_bench.cpp)
target_link_libraries(bench_money_resolve PRIVATE till_params till_test_support benchmark::benchmark till_warnings)
