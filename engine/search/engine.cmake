# Engine object: its threads and the search hand-off, index load and rebuild
# driver and result registry here; the search input manager, file-type
# filter table and stage lists (query/), its icon host (icons/) and alias
# passes (aliases/) join it from the subfolders' lists.
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_search
    engine.cpp
    engine_events.cpp
    engine_threads.cpp
    engine_threads_win32.cpp
    rebuild.cpp
    rescan_merge.cpp
    rebuild_win32.cpp
    result_registry.cpp)
  target_link_libraries(zem_search PUBLIC zem_database zem_database_sort zem_database_changes zem_database_file
                        zem_foundation_json zem_foundation_crash zem_foundation_threads zem_foundation_text
                        zem_textkit_match zem_textkit_files zem_textkit_time zem_search_icons
                        zem_search_aliases zem_indexing_rating zem::tbb
                        zem::pcre2_16 ole32 shell32 synchronization)

  if(BUILD_TESTING)
    # Test support: the engine fixture (with the search executor and the
    # logging result object) and recording drive stand-ins.
    add_library(zem_search_testing STATIC testing/fake_drives.cpp testing/engine_fixture.cpp)
    target_link_libraries(zem_search_testing PUBLIC zem_search zem_search_query zem_results_testing zem_indexing_volume
                          GTest::gtest)

    add_executable(engine_search_engine_tests
      tests/file_type_filter_test.cpp
      tests/input_manager_test.cpp
      tests/engine_test.cpp
      tests/engine_parts_test.cpp
      tests/result_registry_test.cpp
      tests/rebuild_test.cpp
      $<TARGET_OBJECTS:zem_engine_resources>)
    # The walked rescan cases change the live rows through the C interface.
    target_link_libraries(engine_search_engine_tests PRIVATE zem_search_testing zem_api)
    zem_add_gtest(engine_search_engine_tests PREFIX engine.search.)
  endif()
endif()
