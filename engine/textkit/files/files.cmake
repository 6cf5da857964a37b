# File kit: drives and paths, directory walking, file reading and text
# decoding, shell icons and the directory-change watcher.
zem_engine_library(zem_textkit_files
  paths.cpp
  drives_win32.cpp
  dir_enum.cpp
  dir_enum_win32.cpp
  file_read_win32.cpp
  text_decode.cpp
  text_decode_win32.cpp
  dir_watcher.cpp
  dir_watcher_win32.cpp
  file_size_text.cpp
  gdiplus_images_win32.cpp
  shell_icon_source_win32.cpp
  shell_icons_win32.cpp
)
target_link_libraries(zem_textkit_files PUBLIC zem_foundation_text zem_foundation_bits zem_foundation_sysutil
                      gdiplus shell32 shlwapi comctl32 ole32 oleaut32 uuid gdi32 user32)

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
  # The shell and GDI+ tests have a program of their own: loading shell32,
  # comctl32 and GDI+ under Wine adds about 1.5 s to every process start.
  add_executable(engine_textkit_files_shell_tests
    tests/test_tree.cpp
    tests/shell_icons_test.cpp
    tests/gdiplus_images_test.cpp
    tests/files_test_strings.rc
  )
  target_link_libraries(engine_textkit_files_shell_tests PRIVATE zem_textkit_files)
  zem_add_gtest(engine_textkit_files_shell_tests PREFIX engine.textkit.files.)
endif()
