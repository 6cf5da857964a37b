# Result views: run-time boosts, the SQL output readers and the SQL result
# JSON page.
zem_engine_library(zem_results_views
  result_boosts.cpp
  result_type_filter.cpp
  sql_result_json.cpp)
target_link_libraries(zem_results_views PUBLIC zem_search zem_database zem_database_sort zem_sql zem_foundation_json
  zem_foundation_threads zem_foundation_text zem::tbb)

if(BUILD_TESTING)
  add_executable(engine_results_views_tests
    tests/sql_result_json_test.cpp
    tests/result_boosts_test.cpp
    tests/result_type_filter_test.cpp)
  target_link_libraries(engine_results_views_tests PRIVATE zem_results_views zem_database_changes)
  zem_add_gtest(engine_results_views_tests PREFIX engine.results.)
endif()
