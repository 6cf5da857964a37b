# Change tracking: the USN journal watcher, the file-sync queue, the sync
# updater with its file sync thread, the apply operations and the change
# record JSON. The journal, the clock and the attribute query are seams with
# their real Win32 sides in *_win32.cpp.
zem_engine_library(zem_changes
  usn_records.cpp
  usn_journal_win32.cpp
  usn_watcher.cpp
  sync_queue.cpp
  sync_system_win32.cpp
  sync_updater.cpp
  sync_thread.cpp
  sync_apply.cpp
  change_json.cpp
  sync_timing.cpp
  thread_exit_win32.cpp
)
target_link_libraries(zem_changes PUBLIC zem_database_changes zem_indexing_volume zem_textkit_files zem_textkit_time
                      zem_foundation_threads zem_foundation_crash zem_foundation_json)
if(TARGET zem_database_sort)
  target_link_libraries(zem_changes PUBLIC zem_database_sort)
  target_compile_definitions(zem_changes PRIVATE ZEM_CHANGES_HAVE_SORT)
endif()

# The scripted change journal the tests drive the watcher with: not part of
# the engine.
add_library(zem_changes_testing STATIC testing/scripted_usn_journal.cpp)
target_compile_definitions(zem_changes_testing PRIVATE ZEM_BUILDING_ENGINE)
target_link_libraries(zem_changes_testing PUBLIC zem_changes)

if(BUILD_TESTING)
  add_executable(engine_changes_tests
    tests/sync_queue_test.cpp
    tests/usn_watcher_test.cpp
    tests/sync_apply_test.cpp
    tests/sync_updater_test.cpp
  )
  target_link_libraries(engine_changes_tests PRIVATE zem_changes_testing)
  zem_add_gtest(engine_changes_tests PREFIX engine.changes. TIMEOUT 60)

  # Tests on drive W:, a folder of the build that the fixture maps into the
  # Wine prefix (the prefix made first, so its creation cannot wipe the map).
  add_executable(engine_changes_drive_tests tests/folder_drive_test.cpp)
  target_link_libraries(engine_changes_drive_tests PRIVATE zem_changes GTest::gmock zem_gtest_main)
  add_test(NAME engine.changes.FolderDriveFixture
           COMMAND sh -c "'${CMAKE_BINARY_DIR}/wine-exec' cmd /c exit >/dev/null 2>&1; rm -rf '${CMAKE_BINARY_DIR}/changes-w' && mkdir -p '${CMAKE_BINARY_DIR}/changes-w' && ln -sfn '${CMAKE_BINARY_DIR}/changes-w' '${ZEM_WINEPREFIX}/dosdevices/w:'")
  set_tests_properties(engine.changes.FolderDriveFixture PROPERTIES FIXTURES_SETUP zem_changes_drive_w)
  gtest_discover_tests(engine_changes_drive_tests
    TEST_PREFIX engine.changes.
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED zem_changes_drive_w RESOURCE_LOCK zem_changes_drive_w
    WORKING_DIRECTORY $<TARGET_FILE_DIR:engine_changes_drive_tests>)
endif()
