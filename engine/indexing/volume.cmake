# Volume indexing: the raw MFT reader and FILE record parser, the NTFS
# volume enumerator with its linking and new-row passes, the removable-drive
# walker, path file numbers and the drive probe.
set(_zem_volume_sources
  drive_probe_win32.cpp
  mft_format.cpp
  mft_reader.cpp
  mft_record.cpp
  mft_source_image.cpp
  mft_source_volume_win32.cpp
  new_row_passes.cpp
  ntfs_enumerator.cpp
  path_file_number.cpp
  removable_walker.cpp
  scan_support.cpp
)
zem_engine_library(zem_indexing_volume ${_zem_volume_sources})
target_link_libraries(zem_indexing_volume PUBLIC zem_database_changes zem_database zem_textkit_files
                      zem_textkit_text zem_textkit_time zem_foundation_threads zem_foundation_helpers
                      zem_foundation_sysutil zem_foundation_crash shell32)

# The synthetic-volume writer: test support, also used by the benchmark.
add_library(zem_indexing_volume_synthetic STATIC tests/synthetic_volume.cpp)
target_include_directories(zem_indexing_volume_synthetic PUBLIC ${PROJECT_SOURCE_DIR})

if(BUILD_TESTING)
  add_executable(engine_indexing_volume_tests
    tests/mft_format_test.cpp
    tests/mft_reader_test.cpp
    tests/ntfs_enumerator_test.cpp
  )
  target_link_libraries(engine_indexing_volume_tests PRIVATE zem_indexing_volume zem_indexing_volume_synthetic)
  zem_add_gtest(engine_indexing_volume_tests PREFIX engine.indexing.)
endif()
