# The index file (layout, row codec, save and load) and the memory report of
# the file database; file content and MD5 come from content/.
zem_engine_library(zem_database_file
  ${CMAKE_CURRENT_LIST_DIR}/row_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_io_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_meta_json.cpp)
target_link_libraries(zem_database_file PUBLIC zem_database zem_foundation_json zem_textkit_files zem_foundation_text zem_textkit_match zem_textkit_time advapi32)
if(ZEM_HAVE_DEPS)
  target_compile_definitions(zem_database_file PRIVATE ZEM_DB_HAVE_TBB)
endif()

# The plain-memory tables and meta document the tests and the benchmark run the
# save and load over: not part of the engine.
add_library(zem_database_file_testing STATIC
  ${CMAKE_CURRENT_LIST_DIR}/testing/memory_tables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/testing/meta_block.cpp)
target_compile_definitions(zem_database_file_testing PRIVATE ZEM_BUILDING_ENGINE)
target_link_libraries(zem_database_file_testing PUBLIC zem_database_file)

if(BUILD_TESTING)
  add_executable(engine_database_file_tests
    tests/dbfile_row_codec_test.cpp
    tests/dbfile_index_file_test.cpp
    tests/dbfile_content_rules_test.cpp
    tests/dbfile_file_content_test.cpp
    tests/dbfile_memory_report_test.cpp
    tests/dbfile_database_file_test.cpp
    tests/dbfile_bulk_load_test.cpp
  )
  target_link_libraries(engine_database_file_tests PRIVATE zem_database_file_testing)
  zem_add_gtest(engine_database_file_tests PREFIX engine.database.)
endif()
