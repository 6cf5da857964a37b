# GoogleTest cross-built from Debian's sources, and test executables run under
# Wine through a generated emulator script that owns this build's Wine prefix.

# The end-to-end workers ctest hands out (resource "e2e"): the harness writes
# the file at start for the processors it may use; this one serves until then.
set(ZEM_E2E_RESOURCES ${CMAKE_BINARY_DIR}/e2e-resources.json)
set(CTEST_RESOURCE_SPEC_FILE ${ZEM_E2E_RESOURCES})
if(NOT EXISTS ${ZEM_E2E_RESOURCES})
  file(WRITE ${ZEM_E2E_RESOURCES}
       "{\"version\": {\"major\": 1, \"minor\": 0}, \"local\": [{\"e2e\": [{\"id\": \"0\", \"slots\": 1}]}]}\n")
endif()
include(CTest)
include(GoogleTest)

set(ZEM_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package googletest)")
if(BUILD_TESTING)
  if(NOT EXISTS ${ZEM_GTEST_SOURCE}/CMakeLists.txt)
    message(FATAL_ERROR "GoogleTest sources not found at ${ZEM_GTEST_SOURCE} (install the googletest package: tools/setup)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZEM_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL SYSTEM)
endif()

set(ZEM_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix CACHE PATH "Wine prefix used by this build's tests")
configure_file(${CMAKE_SOURCE_DIR}/tools/testing/wine-exec.in ${CMAKE_BINARY_DIR}/wine-exec @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-exec)

# The MCP client (node and the official SDK) that tools/setup installs beside
# the dependency prefix, in a folder named by its lock file's hash.
file(SHA256 ${CMAKE_SOURCE_DIR}/tools/testing/mcp-client/package-lock.json _zem_mcp_lock)
string(SUBSTRING ${_zem_mcp_lock} 0 16 _zem_mcp_lock)
get_filename_component(_zem_deps_cache ${ZEM_DEPS_PREFIX} DIRECTORY)
set(ZEM_MCP_CLIENT_DIR ${_zem_deps_cache}/mcp-client-${_zem_mcp_lock})

# Test executables compile in batches (one translation unit for several test
# files: the GoogleTest and Windows headers are read once a batch) and at
# ZEM_TEST_OPTIMIZATION instead of the build type's -O2: GoogleTest's macros
# make large functions that -O2 takes much longer over. Libraries, and so the
# code under test, keep the program's own options.
set(ZEM_TEST_UNITY_BATCH 8 CACHE STRING "Test files compiled together (0: each alone)")
set(ZEM_TEST_OPTIMIZATION -O1 CACHE STRING "Optimization of test executables (empty: the build type's)")

# With ZEM_TEST_PCH (tools/test sets it on a CI run) the test executables share
# one precompiled header of GoogleTest's and the standard headers, made once
# (zem_test_pch), instead of parsing them in every batch. Off elsewhere: ccache
# does not cache a compile that reads a precompiled header, and a worktree's
# rebuilds come from the cache. A test file still includes what it uses, so it
# compiles the same without. The Windows headers are in it too, as the win32.h
# headers include them and undefine their colliding names (no file defines a
# macro that changes them: UNICODE, NOMINMAX and the version are the whole
# build's): about 1.2 s a unit.
option(ZEM_TEST_PCH "Test executables share one precompiled header" OFF)
if(BUILD_TESTING AND ZEM_TEST_PCH)
  file(WRITE ${CMAKE_BINARY_DIR}/zem_test_pch.cpp "// The precompiled header's own unit.\n")
  add_library(zem_test_pch OBJECT ${CMAKE_BINARY_DIR}/zem_test_pch.cpp)
  set_property(TARGET zem_test_pch PROPERTY ZEM_TEST_EXECUTABLE ON)
  target_link_libraries(zem_test_pch PRIVATE GTest::gmock)
  if(ZEM_TEST_OPTIMIZATION)
    target_compile_options(zem_test_pch PRIVATE ${ZEM_TEST_OPTIMIZATION})
  endif()
  target_precompile_headers(zem_test_pch PRIVATE
    <gtest/gtest.h> <gmock/gmock.h> <algorithm> <functional> <map> <memory> <string> <vector>
    ${PROJECT_SOURCE_DIR}/engine/foundation/win32.h)
endif()

# Code compiled at -O0 (__NO_INLINE__) calls the C runtime's inline
# wide-memory functions out of line; zem_crt_inline defines them, compiled at the build
# type's options, in the objects of every test executable (and of the bench
# programs at ZEM_BENCH_OPTIMIZATION), so the linker does not take them from
# a library batch's object along with that batch's other functions.
add_library(zem_crt_inline OBJECT ${PROJECT_SOURCE_DIR}/tools/testing/crt_inline/crt_inline.cpp)

# Test files compiled alone, since a name of theirs (file-local helpers, or
# two headers they include) collides with another file of their executable;
# and executables whose files each define the same file-local helpers.
set(ZEM_TEST_FILES_ALONE
  engine/foundation/threads/tests/regex_literals_test.cpp
  engine/foundation/threads/tests/thread_object_test.cpp
  engine/database/tests/dbfile_file_content_test.cpp
  engine/database/tests/dbfile_bulk_load_test.cpp
  engine/sql/tests/sql_aggregate_test.cpp
  engine/sql/tests/sql_groupby_storage_test.cpp
  engine/lua/tests/lua_tables_test.cpp
  app/shell/guide/tests/backdrop_gdiplus_test.cpp
  app/ui/dialogs/tests/rule_dialog_test.cpp
  app/views/tests/fake_neighbours.cpp
  app/views/tests/commands_test.cpp
  app/views/tests/menus_gdiplus_test.cpp
  app/views/tests/engine_rows_test.cpp
  app/views/tests/row_data_test.cpp
  app/views/paint/tests/list_paint_test.cpp
  app/searchbox/modes/tests/chains_test.cpp
  app/searchbox/tests/fake_host.cpp
  app/searchbox/tests/shell_fake.cpp
  app/searchbox/tests/box_fixture_engine.cpp
  app/searchbox/model/tests/capsule_text_test.cpp
  app/searchbox/tests/strip_test.cpp
  app/searchbox/tests/box_test.cpp
  app/searchbox/modes/tests/apply_mode_test.cpp
  app/preview/tests/lightbox_test.cpp
  app/preview/tests/group_stats_test.cpp
  app/preview/tests/media_player_test.cpp
  app/preview/tests/media_view_test.cpp
  app/settings/tests/pages_test.cpp
  app/settings/tests/editors_test.cpp
  app/pluginhost/tests/extensions_services_test.cpp
  app/pluginhost/tests/extensions_test.cpp
  app/pluginhost/tests/fake_ext_windows.cpp
  app/pluginhost/tests/fake_ext_services.cpp
  app/plainspeech/clauses/tests/contains_around_test.cpp
  app/plainspeech/clauses/tests/name_text_test.cpp
  app/plainspeech/split/tests/chips_test.cpp
  app/plainspeech/split/tests/frame_test.cpp
  app/plainspeech/tests/golden_test.cpp
  app/plainspeech/tests/time_dates_test.cpp
  app/plainspeech/tests/time_days_test.cpp
  app/plainspeech/tests/time_spans_test.cpp)
set(ZEM_TEST_TARGETS_ALONE
)

# zem_test_executable_options(<target>): the options above for a test executable.
function(zem_test_executable_options target)
  set_property(TARGET ${target} PROPERTY ZEM_TEST_EXECUTABLE ON)
  if(ZEM_TEST_OPTIMIZATION)
    target_compile_options(${target} PRIVATE ${ZEM_TEST_OPTIMIZATION})
  endif()
  target_link_libraries(${target} PRIVATE zem_crt_inline)
  get_target_property(sources ${target} SOURCES)
  if(TARGET zem_test_pch AND NOT sources MATCHES "\\.c(;|$)")  # the header is C++
    target_precompile_headers(${target} REUSE_FROM zem_test_pch)
  endif()
  if(NOT ZEM_TEST_UNITY_BATCH OR target IN_LIST ZEM_TEST_TARGETS_ALONE)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ZEM_TEST_UNITY_BATCH})
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE full)
    file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${full})
    if(relative IN_LIST ZEM_TEST_FILES_ALONE)
      set_source_files_properties(${full} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()

# The order ctest starts tests in (a fresh build has no timings of its own:
# it starts the highest COST first, then in the order the tests were added).
# End-to-end cases wait mostly on the program and hold one of the few "e2e"
# workers: left to the end they would run a few at a time on idle processors,
# so they start first and run beside the rest. Tests that share a lock (or a
# fixture made by a test that runs alone) start next for the same reason.
set(ZEM_TEST_COST_E2E 200)
set(ZEM_TEST_COST_LOCKED 20)

# zem_add_gtest(<target> PREFIX <dotted.folder.name.>)
# Links GoogleTest (with gtest_main unless NO_MAIN) and registers every test case
# with ctest as <prefix><Suite>.<Case>. RESOURCE_LOCK names a shared resource
# (e.g. the clipboard) that the executable's tests must not use concurrently
# with other tests holding the same lock; such tests get ZEM_TEST_COST_LOCKED,
# so ctest starts them early and the chain of one lock does not end the run.
# RUN_SERIAL runs each of its tests alone. ON_E2E_WORKER runs each case on an
# end-to-end worker, a Wine server and display of its own (tests that depend
# on which window is active, which another test's window could change).
function(zem_add_gtest target)
  cmake_parse_arguments(ARG "NO_MAIN;RUN_SERIAL;ON_E2E_WORKER" "PREFIX;TIMEOUT;RESOURCE_LOCK" "" ${ARGN})
  if(NOT ARG_PREFIX)
    message(FATAL_ERROR "zem_add_gtest(${target}) needs PREFIX, named after the folder it tests")
  endif()
  zem_test_executable_options(${target})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  if(ARG_NO_MAIN)
    target_link_libraries(${target} PRIVATE GTest::gmock)
  else()
    target_link_libraries(${target} PRIVATE GTest::gmock zem_gtest_main)
  endif()
  set(_props TIMEOUT ${ARG_TIMEOUT})
  if(ARG_RESOURCE_LOCK)
    list(APPEND _props RESOURCE_LOCK ${ARG_RESOURCE_LOCK} COST ${ZEM_TEST_COST_LOCKED})
  endif()
  if(ARG_RUN_SERIAL)
    list(APPEND _props RUN_SERIAL TRUE)
  endif()
  if(ARG_ON_E2E_WORKER)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR
                 bash ${PROJECT_SOURCE_DIR}/tools/testing/on-e2e-worker ${CMAKE_BINARY_DIR})
    list(APPEND _props RESOURCE_GROUPS "e2e:1" COST ${ZEM_TEST_COST_E2E})
  endif()
  gtest_discover_tests(${target}
    TEST_PREFIX ${ARG_PREFIX}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${_props}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>)
endfunction()

# zem_add_e2e_cases(<driver> PREFIX <ctest prefix> SUITE <gtest suite> CASES <case>...
#                   [LOCKS <lock>...] [FILES <file>...])
# Registers <prefix><case> for each case: the driver's <suite>.<case> run by the
# shell's end-to-end runner (a copy of the installed program folder, with FILES
# beside the driver). Each case holds one "e2e" worker: the worker's own Wine
# prefix and drives, and a display of the case's own, so cases of different
# workers run at the same time; a case that opens fixed ports takes them from
# ZEM_E2E_WORKER (0..workers-1). LOCKS (e.g. clipboard) keep the cases that
# hold one from running with each other.
function(zem_add_e2e_cases driver)
  cmake_parse_arguments(ARG "" "PREFIX;SUITE" "CASES;LOCKS;FILES" ${ARGN})
  zem_test_executable_options(${driver})
  foreach(case ${ARG_CASES})
    add_test(NAME ${ARG_PREFIX}${case}
             COMMAND bash ${PROJECT_SOURCE_DIR}/app/shell/tests/e2e/run-e2e.sh ${CMAKE_BINARY_DIR}
                     $<TARGET_FILE:${driver}> ${ARG_SUITE}.${case} ${ARG_FILES})
    set_tests_properties(${ARG_PREFIX}${case} PROPERTIES TIMEOUT 180 RESOURCE_GROUPS "e2e:1"
                         COST ${ZEM_TEST_COST_E2E})
    if(ARG_LOCKS)
      set_tests_properties(${ARG_PREFIX}${case} PROPERTIES RESOURCE_LOCK "${ARG_LOCKS}")
    endif()
  endforeach()
endfunction()

