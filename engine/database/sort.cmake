# File database, sorting and scanning: the parallel re-sort, building the
# default order, the parallel row scan and the id-list filters. Needs oneTBB.
# (The per-row sort keys and the shared row order of sorted id arrays are the
# database library's.)
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_database_sort
    default_order.cpp
    id_filter.cpp
    parallel_sort.cpp
    path_order.cpp
    row_scan.cpp)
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
