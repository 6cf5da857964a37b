# Live changes of the file database (adding, deleting, renaming and moving
# rows with result bookkeeping) and drive entries.
zem_engine_library(zem_database_changes
  ${CMAKE_CURRENT_LIST_DIR}/changes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changes_default_order.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changes_delete.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changes_rename.cpp
  ${CMAKE_CURRENT_LIST_DIR}/changes_win32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/drive_entries.cpp
  ${CMAKE_CURRENT_LIST_DIR}/result_hooks.cpp)
target_link_libraries(zem_database_changes PUBLIC zem_database zem_foundation_threads zem_textkit_time)
if(ZEM_HAVE_DEPS)
  target_link_libraries(zem_database_changes PUBLIC zem_database_sort)
endif()

if(BUILD_TESTING)
  add_executable(engine_database_changes_tests
    tests/changes_add_test.cpp
    tests/changes_delete_test.cpp
    tests/changes_drives_test.cpp
    tests/changes_rating_order_test.cpp
    tests/changes_rename_test.cpp
  )
  target_link_libraries(engine_database_changes_tests PRIVATE zem_database_changes)
  if(ZEM_HAVE_DEPS)
    target_compile_definitions(engine_database_changes_tests PRIVATE ZEM_CHANGES_TESTS_HAVE_SORT)
  endif()
  zem_add_gtest(engine_database_changes_tests PREFIX engine.database.)

  # A program that crashes inside a mutation on purpose; the test runs a copy
  # and reads the crash report it leaves (which also goes to the clipboard).
  add_executable(engine_database_changes_crash_child tests/changes_crash_child.cpp)
  target_link_libraries(engine_database_changes_crash_child PRIVATE zem_database_changes zem_foundation_crash)
  target_compile_definitions(engine_database_changes_crash_child PRIVATE ZEM_BUILDING_ENGINE)
  add_executable(engine_database_changes_crash_tests tests/changes_crash_test.cpp)
  target_link_libraries(engine_database_changes_crash_tests PRIVATE zem_database_changes)
  add_dependencies(engine_database_changes_crash_tests engine_database_changes_crash_child)
  zem_add_gtest(engine_database_changes_crash_tests PREFIX engine.database. RESOURCE_LOCK clipboard)
endif()
