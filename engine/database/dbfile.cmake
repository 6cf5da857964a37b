# The index file (layout, row codec, save and load), content-read rules, file
# content and MD5, and the memory report of the file database.
zem_engine_library(zem_database_file
  row_codec.cpp
)

if(BUILD_TESTING)
  add_executable(engine_database_file_tests
    tests/dbfile_row_codec_test.cpp
  )
  target_link_libraries(engine_database_file_tests PRIVATE zem_database_file)
  zem_add_gtest(engine_database_file_tests PREFIX engine.database.)
endif()
