# The index file (layout, row codec, save and load) and the memory report of
# the file database; file content and MD5 come from content/.
zem_engine_library(zem_database_file
  ${CMAKE_CURRENT_LIST_DIR}/row_codec.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_load.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_save.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_meta.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_memory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_io_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/memory_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_database.cpp
  ${CMAKE_CURRENT_LIST_DIR}/index_file_meta_json.cpp)
target_link_libraries(zem_database_file PUBLIC zem_database zem_foundation_json zem_textkit_files zem_foundation_text zem_textkit_match zem_textkit_time advapi32)
if(ZEM_HAVE_DEPS)
  target_compile_definitions(zem_database_file PRIVATE ZEM_DB_HAVE_TBB)
endif()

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
  target_link_libraries(engine_database_file_tests PRIVATE zem_database_file)
  zem_add_gtest(engine_database_file_tests PREFIX engine.database.)
endif()
