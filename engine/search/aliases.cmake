# System alias rules (the alias JSON and the alias of a row).
zem_engine_library(zem_search_aliases
  system_aliases.cpp)
target_link_libraries(zem_search_aliases PUBLIC zem_database zem_foundation_json zem_foundation_sysutil
                      zem_foundation_crash zem_textkit_match zem_textkit_files)

if(BUILD_TESTING)
  add_executable(engine_search_aliases_tests
    tests/system_aliases_test.cpp
    $<TARGET_OBJECTS:zem_engine_resources>)
  # The indexing pass that stores the aliases, for the seam test.
  target_link_libraries(engine_search_aliases_tests PRIVATE zem_search_aliases zem_indexing_volume)
  zem_add_gtest(engine_search_aliases_tests PREFIX engine.search.)
endif()

# Icon cache and its drawing thread. The two fallback PNGs (RCDATA 506, 507)
# are compiled by windres into the OBJECT library zem_icon_resources, which
# is archived into the library (zemlok.dll links it whole); an executable
# that links the library normally adds $<TARGET_OBJECTS:zem_icon_resources>.
set(ZEM_ICONS_DIR ${PROJECT_SOURCE_DIR}/resources/engine/icons)
set(_zem_icons_rc ${CMAKE_BINARY_DIR}/resources/engine/icons/engine_icons.rc)
configure_file(${ZEM_ICONS_DIR}/engine_icons.rc.in ${_zem_icons_rc} @ONLY)
set_source_files_properties(${_zem_icons_rc} PROPERTIES
  OBJECT_DEPENDS "${ZEM_ICONS_DIR}/program.png;${ZEM_ICONS_DIR}/document.png")
add_library(zem_icon_resources OBJECT ${_zem_icons_rc})

zem_engine_library(zem_search_icons
  icon_cache.cpp
  icon_cache_win32.cpp
  $<TARGET_OBJECTS:zem_icon_resources>)
target_link_libraries(zem_search_icons PUBLIC zem_foundation_threads zem_foundation_sysutil zem_foundation_crash
                      zem_textkit_files ole32)

if(BUILD_TESTING)
  add_executable(engine_search_icons_tests
    tests/icon_cache_test.cpp
    $<TARGET_OBJECTS:zem_icon_resources>)
  target_link_libraries(engine_search_icons_tests PRIVATE zem_search_icons)
  zem_add_gtest(engine_search_icons_tests PREFIX engine.search.)
endif()
