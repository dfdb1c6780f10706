# The cached item look-up of the order side against a bare hash map, over 30,000 cached items.
if("items" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_items ${CMAKE_CURRENT_LIST_DIR}/CachedItemBench.cpp)
  target_link_libraries(bench_localdb_items PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
# The item-cache load and the full item download, each against raw SOCI doing the same work.
if("items" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_item_lists ${CMAKE_CURRENT_LIST_DIR}/ItemListBench.cpp)
  target_link_libraries(bench_localdb_item_lists PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
# The barcode look-up of a tenant without an item cache over 100,000 items, without and with
# the barcode indexes, and its statement ordered the old way and the new.
if("items" IN_LIST TILL_LOCALDB_PARTS)
  add_executable(bench_localdb_barcode_lookup ${CMAKE_CURRENT_LIST_DIR}/BarcodeLookupBench.cpp)
  target_link_libraries(bench_localdb_barcode_lookup PRIVATE till_localdb benchmark::benchmark_main till_warnings)
endif()
