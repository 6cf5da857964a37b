# The result object, its sort order, Lua output columns and id-list operations.
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_results
    id_list.cpp
    order_search.cpp
    lua_columns.cpp
    result_lua_columns.cpp
    result_object.cpp
    result_views.cpp
    selected_ids.cpp
    sort_order.cpp)
  target_link_libraries(zem_results PUBLIC zem_results_views zem_search zem_database zem_database_sort zem_sql
                        zem_foundation_threads zem_foundation_crash zem_foundation_text zem_textkit_time)
endif()

if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  add_executable(engine_results_tests
    tests/result_object_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_results_tests PRIVATE zem_results zem_search_query zem_search_testing)
  zem_add_gtest(engine_results_tests PREFIX engine.results.)
endif()

# The result C functions (engine/api/result_c.cpp, result_settings_c.cpp).
if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  # The icon stand-ins (RCDATA 506, 507), as in the library.
  add_executable(engine_results_api_tests tests/result_api_test.cpp tests/result_views_api_test.cpp
                 $<TARGET_OBJECTS:zem_icon_resources>)
  target_link_libraries(engine_results_api_tests PRIVATE zem_api zem_search_testing zem_api_wiring zem_changes)
  zem_add_gtest(engine_results_api_tests PREFIX engine.api.)
endif()

# Content snippets of the real result object through the C functions, over real files.
if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  add_executable(engine_results_snippet_tests tests/result_snippet_test.cpp $<TARGET_OBJECTS:zem_icon_resources>)
  target_link_libraries(engine_results_snippet_tests PRIVATE zem_api zem_search_testing zem_api_wiring zem_changes)
  zem_add_gtest(engine_results_snippet_tests PREFIX engine.results.)
endif()

# Test support: the result object logging its events (engine/results/testing).
if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  add_library(zem_results_testing STATIC testing/logging_result.cpp)
  target_link_libraries(zem_results_testing PUBLIC zem_results)
endif()
