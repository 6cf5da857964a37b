# System alias rules (the alias JSON and the alias of a row); the engine
# object's alias passes.
zem_engine_library(zem_search_aliases
  ${CMAKE_CURRENT_LIST_DIR}/system_aliases.cpp)
target_link_libraries(zem_search_aliases PUBLIC zem_database zem_foundation_json zem_foundation_sysutil
                      zem_foundation_crash zem_textkit_match zem_textkit_files)

if(BUILD_TESTING)
  add_executable(engine_search_aliases_tests
    tests/system_aliases_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  # The indexing pass that stores the aliases, for the seam test.
  target_link_libraries(engine_search_aliases_tests PRIVATE zem_search_aliases zem_indexing_volume)
  zem_add_gtest(engine_search_aliases_tests PREFIX engine.search.)
endif()
if(ZEM_HAVE_DEPS)
  target_sources(zem_search PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine_aliases.cpp)
endif()
