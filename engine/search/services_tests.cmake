# The engine object with its real parts installed (engine/api/wiring):
# searches, rebuilds, the fixture drives and change tracking.
if(ZEM_HAVE_DEPS AND BUILD_TESTING)
  add_executable(engine_search_wired_tests
    tests/services_test.cpp
    tests/services_listing_test.cpp
    tests/services_rebuild_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_search_wired_tests PRIVATE zem_api_wiring zem_search_testing zem_indexing_listing_testing)
  zem_add_gtest(engine_search_wired_tests PREFIX engine.search.)

  # On the indexing tests' fixture drives (X: is an NTFS image read raw).
  add_executable(engine_search_wired_drive_tests
    tests/services_drive_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_search_wired_drive_tests PRIVATE zem_api_wiring zem_search_testing zem_gtest_main)
  gtest_discover_tests(engine_search_wired_drive_tests
    TEST_PREFIX engine.search.
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED zem_indexing_drives RESOURCE_LOCK zem_indexing_drives
    WORKING_DIRECTORY $<TARGET_FILE_DIR:engine_search_wired_drive_tests>)

  # Change tracking through the directory watcher on the folder drive W:
  # (the change-tracking tests' fixture maps it).
  add_executable(engine_search_wired_watch_tests
    tests/services_watch_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_search_wired_watch_tests PRIVATE zem_api_wiring zem_search_testing zem_changes_testing
                        zem_gtest_main)
  gtest_discover_tests(engine_search_wired_watch_tests
    TEST_PREFIX engine.search.
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED zem_changes_drive_w RESOURCE_LOCK zem_changes_drive_w
    WORKING_DIRECTORY $<TARGET_FILE_DIR:engine_search_wired_watch_tests>)
endif()
