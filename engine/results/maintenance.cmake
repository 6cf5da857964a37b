# Result maintenance on file changes: the cached matcher, the stage cache and
# SyncFileChange with its variants. They are part of the result object's
# library; results.cmake defines it after this fragment (fragments are read
# in name order), so the sources are added once the folder is read.
if(ZEM_HAVE_DEPS)
  function(zem_results_add_maintenance)
    target_sources(zem_results PRIVATE
      ${CMAKE_CURRENT_SOURCE_DIR}/cached_matcher.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/result_maintenance.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/stage_cache.cpp)
    target_link_libraries(zem_results PUBLIC zem_search_query)
  endfunction()
  cmake_language(DEFER CALL zem_results_add_maintenance)
endif()

if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  add_executable(engine_results_maintenance_tests
    tests/maintenance_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_results_maintenance_tests PRIVATE zem_api_wiring zem_search_testing)
  zem_add_gtest(engine_results_maintenance_tests PREFIX engine.results.maintenance.)
endif()
