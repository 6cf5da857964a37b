# File kit: drives and paths, directory walking, file reading and text
# decoding, shell icons and the directory-change watcher.
zem_engine_library(zem_textkit_files
  paths.cpp
  drives_win32.cpp
  dir_enum.cpp
  dir_enum_win32.cpp
  md5_digest.cpp
  file_read_win32.cpp
  text_decode.cpp
  text_decode_win32.cpp
  dir_watcher.cpp
  dir_watcher_win32.cpp
)
target_link_libraries(zem_textkit_files PUBLIC oleaut32)

if(BUILD_TESTING)
  add_executable(engine_textkit_files_tests
    tests/test_tree.cpp
    tests/paths_test.cpp
    tests/dir_enum_test.cpp
    tests/file_read_test.cpp
    tests/dir_watcher_test.cpp
  )
  target_link_libraries(engine_textkit_files_tests PRIVATE zem_textkit_files)
  zem_add_gtest(engine_textkit_files_tests PREFIX engine.textkit.files.)
endif()
