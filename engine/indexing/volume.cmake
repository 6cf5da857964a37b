# Volume indexing: the drive probe and local times here; the raw MFT reader,
# FILE record parser and NTFS volume enumerator in mft/, the removable-drive
# walker, the new-row passes and path file numbers in walker/.
zem_engine_library(zem_indexing_volume
  drive_probe_win32.cpp
  local_time_win32.cpp)
include(${CMAKE_CURRENT_SOURCE_DIR}/mft/mft.cmake)
include(${CMAKE_CURRENT_SOURCE_DIR}/walker/walker.cmake)
target_link_libraries(zem_indexing_volume PUBLIC zem_database_changes zem_database zem_textkit_files
                      zem_foundation_text zem_textkit_time zem_foundation_threads zem_foundation_helpers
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

# The scripted folder listing: test executables that link it list what a
# test installs (UseListing), else the real folders.
if(BUILD_TESTING)
  add_library(zem_indexing_listing_testing OBJECT testing/scripted_listing.cpp)
  target_link_libraries(zem_indexing_listing_testing PUBLIC zem_indexing_volume)
endif()

# Tests on the fixture drives (NTFS images as raw volumes, a folder as Y:),
# set up in the build's Wine prefix by tests/fixtures/setup-drives.
if(BUILD_TESTING)
  add_test(NAME engine.indexing.SetupDrives
           COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures/setup-drives ${CMAKE_BINARY_DIR}
                   ${CMAKE_CURRENT_SOURCE_DIR}/tests/fixtures)
  set_tests_properties(engine.indexing.SetupDrives PROPERTIES FIXTURES_SETUP zem_indexing_drives
                       RESOURCE_LOCK zem_indexing_drives RUN_SERIAL TRUE)
  add_executable(engine_indexing_volume_drive_tests
    tests/ntfs_images_test.cpp
    tests/removable_walker_test.cpp
  )
  target_link_libraries(engine_indexing_volume_drive_tests PRIVATE zem_indexing_volume zem_indexing_listing_testing
                        GTest::gmock zem_gtest_main)
  gtest_discover_tests(engine_indexing_volume_drive_tests
    TEST_PREFIX engine.indexing.
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED zem_indexing_drives RESOURCE_LOCK zem_indexing_drives
    WORKING_DIRECTORY $<TARGET_FILE_DIR:engine_indexing_volume_drive_tests>)
endif()
