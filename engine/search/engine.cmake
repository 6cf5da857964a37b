# Engine object: its threads and the search hand-off, index load and rebuild
# driver, result registry, search input manager and file-type filter table.
zem_engine_library(zem_search
  file_type_filter.cpp)
target_link_libraries(zem_search PUBLIC zem_database zem_foundation_json zem_textkit_text)

if(BUILD_TESTING)
  add_executable(engine_search_engine_tests
    tests/file_type_filter_test.cpp)
  target_link_libraries(engine_search_engine_tests PRIVATE zem_search)
  zem_add_gtest(engine_search_engine_tests PREFIX engine.search.)
endif()
