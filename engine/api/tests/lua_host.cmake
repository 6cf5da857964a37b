# The C host of the Lua functions on the fixture drive X:: its own functions
# (for every state and for one result) called from a filter, a program and a
# Lua stage that orders the ids by an output column.
add_executable(engine_api_lua_host lua_host.c)
set_target_properties(engine_api_lua_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF
                      RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
target_compile_options(engine_api_lua_host PRIVATE -Wall -Werror)
target_include_directories(engine_api_lua_host PRIVATE ${PROJECT_SOURCE_DIR}/engine/include)
target_link_libraries(engine_api_lua_host PRIVATE zemlok)
add_test(NAME engine.api.CHostRunsLuaWithItsFunctions COMMAND engine_api_lua_host)
set_tests_properties(engine.api.CHostRunsLuaWithItsFunctions PROPERTIES TIMEOUT 300
                     FIXTURES_REQUIRED zem_indexing_drives RESOURCE_LOCK zem_indexing_drives)
