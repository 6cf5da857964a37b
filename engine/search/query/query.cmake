# Search orchestration: filter conditions, per-mode preparation, row
# matching and the executor (zem_search_query); the input manager, file-type
# filter table and stage-list parser are the engine object's (zem_search).
# Needs oneTBB, PCRE2 and libpg_query.
if(ZEM_HAVE_DEPS)
  target_sources(zem_search PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/file_type_filter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input_manager.cpp
    ${CMAKE_CURRENT_LIST_DIR}/stage_list.cpp)
  zem_engine_library(zem_search_query
    ${CMAKE_CURRENT_LIST_DIR}/executor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/executor_steps.cpp
    ${CMAKE_CURRENT_LIST_DIR}/filter_conditions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/multi_stage.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_runs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/path_plans.cpp
    ${CMAKE_CURRENT_LIST_DIR}/row_matching.cpp
    ${CMAKE_CURRENT_LIST_DIR}/search_params.cpp)
  target_link_libraries(zem_search_query PUBLIC zem_search zem_database_sort zem_sql zem_foundation_threads
    zem_foundation_helpers zem_textkit_match zem_foundation_text zem::pcre2_8 zem::pg_query zem::tbb)

  if(BUILD_TESTING)
    add_executable(engine_search_query_tests
      tests/executor_test.cpp
      tests/filter_conditions_test.cpp
      tests/multi_stage_test.cpp
      tests/row_matching_test.cpp
      tests/search_params_test.cpp
      tests/stage_list_test.cpp
      $<TARGET_OBJECTS:zem_engine_resources>)
    target_link_libraries(engine_search_query_tests PRIVATE zem_search_query zem_search_testing)
    zem_add_gtest(engine_search_query_tests PREFIX engine.search.)
  endif()
endif()
