# Chinese-aware name matching: wildcard matcher, pinyin and variant tables,
# text feature masks, prepared substring search, text-condition matcher.

# The pinyin table (RCDATA 500) and variant groups (RCDATA 505) are generated
# from Debian's unicode-data Unihan files into the build folder, then compiled
# by windres into the OBJECT library zem_engine_resources.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(ZEM_UNIHAN_DIR /usr/share/unicode CACHE PATH "Folder holding the Unihan files (Debian package unicode-data)")
set(_zem_unihan_inputs)
foreach(_part Readings Variants)
  if(EXISTS ${ZEM_UNIHAN_DIR}/Unihan_${_part}.txt.bz2)
    list(APPEND _zem_unihan_inputs ${ZEM_UNIHAN_DIR}/Unihan_${_part}.txt.bz2)
  elseif(EXISTS ${ZEM_UNIHAN_DIR}/Unihan_${_part}.txt)
    list(APPEND _zem_unihan_inputs ${ZEM_UNIHAN_DIR}/Unihan_${_part}.txt)
  else()
    message(FATAL_ERROR "Unihan_${_part}.txt(.bz2) not found in ${ZEM_UNIHAN_DIR} (install unicode-data: tools/setup)")
  endif()
endforeach()

set(_zem_tables_dir ${CMAKE_BINARY_DIR}/resources/engine/pinyin)
set(ZEM_PINYIN_TABLE_BIN ${_zem_tables_dir}/pinyin_table.bin)
set(ZEM_VARIANT_GROUPS_BIN ${_zem_tables_dir}/variant_groups.bin)
set(_zem_tables_script ${PROJECT_SOURCE_DIR}/resources/engine/pinyin/make_pinyin_tables.py)
file(MAKE_DIRECTORY ${_zem_tables_dir})
add_custom_command(
  OUTPUT ${ZEM_PINYIN_TABLE_BIN} ${ZEM_VARIANT_GROUPS_BIN}
  COMMAND ${Python3_EXECUTABLE} ${_zem_tables_script} ${ZEM_UNIHAN_DIR} ${ZEM_PINYIN_TABLE_BIN} ${ZEM_VARIANT_GROUPS_BIN}
  DEPENDS ${_zem_tables_script} ${_zem_unihan_inputs}
  COMMENT "Generating the pinyin table and variant groups from Unihan"
  VERBATIM)
add_custom_target(zem_pinyin_tables DEPENDS ${ZEM_PINYIN_TABLE_BIN} ${ZEM_VARIANT_GROUPS_BIN})

configure_file(${PROJECT_SOURCE_DIR}/resources/engine/pinyin/engine_tables.rc.in ${_zem_tables_dir}/engine_tables.rc @ONLY)
set_source_files_properties(${_zem_tables_dir}/engine_tables.rc PROPERTIES
  OBJECT_DEPENDS "${ZEM_PINYIN_TABLE_BIN};${ZEM_VARIANT_GROUPS_BIN}")
add_library(zem_engine_resources OBJECT ${_zem_tables_dir}/engine_tables.rc)
add_dependencies(zem_engine_resources zem_pinyin_tables)

# The resource object is archived into the library too: zemlok.dll links the
# engine libraries as whole archives, which carries it into the DLL. An
# executable that links the library normally (tests, benchmarks) must add
# $<TARGET_OBJECTS:zem_engine_resources> itself, since nothing references it.
zem_engine_library(zem_textkit_match
  pinyin.cpp
  pinyin_resource_win32.cpp
  feature_mask.cpp
  feature_mask_win32.cpp
  wildcard.cpp
  wildcard_span.cpp
  substring_search.cpp
  text_condition.cpp
  text_condition_win32.cpp
  $<TARGET_OBJECTS:zem_engine_resources>)
target_link_libraries(zem_textkit_match PUBLIC zem_foundation_text)

if(BUILD_TESTING)
  add_executable(engine_textkit_match_tests
    tests/match_pinyin_test.cpp
    tests/match_feature_mask_test.cpp
    tests/match_wildcard_test.cpp
    tests/match_substring_search_test.cpp
    tests/match_text_condition_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  target_link_libraries(engine_textkit_match_tests PRIVATE zem_textkit_match)
  zem_add_gtest(engine_textkit_match_tests PREFIX engine.textkit.text.)
endif()
