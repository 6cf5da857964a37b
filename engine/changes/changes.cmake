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
)
target_link_libraries(zem_changes PUBLIC zem_database_changes zem_textkit_files zem_textkit_time
                      zem_foundation_threads zem_foundation_crash zem_foundation_json)
if(TARGET zem_database_sort)
  target_link_libraries(zem_changes PUBLIC zem_database_sort)
  target_compile_definitions(zem_changes PRIVATE ZEM_CHANGES_HAVE_SORT)
endif()

if(BUILD_TESTING)
  add_executable(engine_changes_tests
    tests/sync_queue_test.cpp
    tests/usn_watcher_test.cpp
    tests/sync_apply_test.cpp
  )
  target_link_libraries(engine_changes_tests PRIVATE zem_changes)
  zem_add_gtest(engine_changes_tests PREFIX engine.changes.)
endif()
