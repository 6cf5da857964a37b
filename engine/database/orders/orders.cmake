# Orders and scans. The per-row sort keys, the shared row order of sorted
# id arrays and the row-by-row patches of the default order are the
# database library's; the parallel re-sort, building the default order, the
# parallel row scan and the id-list filters are zem_database_sort (oneTBB).
target_sources(zem_database PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/default_order_patch.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_order_compare.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sort_keys.cpp)

if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_database_sort
    ${CMAKE_CURRENT_LIST_DIR}/default_order.cpp
    ${CMAKE_CURRENT_LIST_DIR}/id_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/name_rows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/parallel_sort.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_order.cpp
    ${CMAKE_CURRENT_LIST_DIR}/row_scan.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sort_parallelism.cpp)
  target_link_libraries(zem_database_sort PUBLIC zem_database zem_foundation_crash zem::tbb)

  if(BUILD_TESTING)
    add_executable(engine_database_sort_tests
      tests/sort_default_order_test.cpp
      tests/sort_id_filter_test.cpp
      tests/sort_keys_test.cpp
      tests/sort_path_order_test.cpp
      tests/sort_row_scan_test.cpp)
    target_link_libraries(engine_database_sort_tests PRIVATE zem_database_sort)
    zem_add_gtest(engine_database_sort_tests PREFIX engine.database.)
  endif()
endif()
