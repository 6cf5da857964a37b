# The index file (layout, row codec, save and load), file content and MD5,
# and the memory report of the file database.
zem_engine_library(zem_database_file
  row_codec.cpp
  index_file.cpp
  index_file_load.cpp
  index_file_save.cpp
  index_file_meta.cpp
  index_file_memory.cpp
  index_file_io_win32.cpp
  file_content.cpp
  file_content_win32.cpp
  memory_report.cpp
  index_file_database.cpp
  index_file_meta_json.cpp
)
target_link_libraries(zem_database_file PUBLIC zem_database zem_foundation_json zem_textkit_files zem_textkit_text zem_textkit_match zem_textkit_time advapi32)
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
