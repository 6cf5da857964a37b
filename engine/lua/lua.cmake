# The Lua script host: script states per worker with their limits, the
# sandbox, registered functions and the script tables. Needs Lua (built as
# C++), PCRE2 and oneTBB.
if(ZEM_HAVE_DEPS)
  zem_engine_library(zem_lua
    lua_context.cpp
    lua_db_table.cpp
    lua_errors.cpp
    lua_f_table.cpp
    lua_json.cpp
    lua_meta_win32.cpp
    lua_output_table.cpp
    lua_params.cpp
    lua_res_sql_meta.cpp
    lua_result_object_link.cpp
    lua_sandbox.cpp
    lua_search.cpp
    lua_stage_order.cpp
    lua_text_win32.cpp)
  target_link_libraries(zem_lua PUBLIC zem_search_query zem_results zem_results_views zem_database zem_database_file
    zem_database_changes zem_foundation_helpers zem_textkit_files zem_foundation_text zem_textkit_match
    zem_textkit_time zem::lua zem::pcre2_8 zem::tbb ole32 uuid)

  if(BUILD_TESTING)
    add_executable(engine_lua_tests
      tests/lua_fixture.cpp
      tests/lua_params_test.cpp
      tests/lua_result_object_test.cpp
      tests/lua_tables_test.cpp
      $<TARGET_OBJECTS:zem_engine_resources>)
    target_link_libraries(engine_lua_tests PRIVATE zem_lua zem_search_testing)
    zem_add_gtest(engine_lua_tests PREFIX engine.lua.)

    # The Lua functions of the C interface (engine/api/lua_c.cpp).
    add_executable(engine_api_lua_tests
      tests/lua_api_test.cpp
      tests/lua_fixture.cpp
      $<TARGET_OBJECTS:zem_engine_resources>)
    target_link_libraries(engine_api_lua_tests PRIVATE zem_api zem_lua zem_search_testing)
    zem_add_gtest(engine_api_lua_tests PREFIX engine.api.)

    # Lua searches on a running engine: stopping scripts that never end.
    add_executable(engine_lua_search_tests
      tests/lua_search_stop_test.cpp
      $<TARGET_OBJECTS:zem_icon_resources>)
    target_link_libraries(engine_lua_search_tests PRIVATE zem_api zem_lua zem_search_testing zem_api_wiring
      zem_changes)
    zem_add_gtest(engine_lua_search_tests PREFIX engine.lua.)
  endif()
endif()
