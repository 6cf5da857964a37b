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
  ${CMAKE_CURRENT_LIST_DIR}/icon_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/icon_cache_win32.cpp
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

# The engine object's icon host.
if(ZEM_HAVE_DEPS)
  target_sources(zem_search PRIVATE ${CMAKE_CURRENT_LIST_DIR}/engine_icons.cpp)
endif()
