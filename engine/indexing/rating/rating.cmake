# File rating: the rating rules and RateFile, the name and path heuristics,
# registered file types, desktop.ini display names and the whole-table alias
# and type passes.
zem_engine_library(zem_indexing_rating
  ${CMAKE_CURRENT_LIST_DIR}/display_names.cpp
  ${CMAKE_CURRENT_LIST_DIR}/path_heuristics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rating.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rating_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registered_types.cpp
  ${CMAKE_CURRENT_LIST_DIR}/registered_types_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/table_passes.cpp)
target_link_libraries(zem_indexing_rating PUBLIC zem_database zem_textkit_match zem_textkit_files zem_textkit_time
                      zem_foundation_json zem_foundation_sysutil zem_foundation_crash)
if(ZEM_HAVE_DEPS)
  find_package(Threads)
  target_link_libraries(zem_indexing_rating PUBLIC zem_foundation_threads zem::tbb zem::pcre2_16)
  target_compile_definitions(zem_indexing_rating PRIVATE ZEM_RATING_HAVE_TBB)
endif()

if(BUILD_TESTING)
  add_executable(engine_indexing_rating_tests
    ${PROJECT_SOURCE_DIR}/engine/textkit/files/tests/test_tree.cpp
    tests/display_names_strings.rc
    tests/display_names_test.cpp
    tests/rating_heuristics_test.cpp
    tests/rating_new_rows_test.cpp
    tests/rating_registered_types_test.cpp
    tests/rating_rules_test.cpp
    tests/table_passes_test.cpp)
  target_link_libraries(engine_indexing_rating_tests PRIVATE zem_indexing_rating
                        $<TARGET_NAME_IF_EXISTS:zem_indexing_volume>)
  # The rating pass of a scan, when the volume-indexing library is built.
  target_compile_definitions(engine_indexing_rating_tests PRIVATE
                             ZEM_RATING_HAVE_VOLUME=$<TARGET_EXISTS:zem_indexing_volume>)
  zem_add_gtest(engine_indexing_rating_tests PREFIX engine.indexing.)
endif()
