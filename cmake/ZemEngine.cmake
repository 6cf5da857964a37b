# zem_engine_library(<name> <sources...>): one engine folder's static library,
# registered so zemlok.dll links it.
function(zem_engine_library name)
  add_library(${name} STATIC ${ARGN})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/engine/include)
  target_link_libraries(${name} PUBLIC zem_foundation_base)
  # Engine code is built as a DLL's code: ZEM_BUILDING_ENGINE turns the
  # exported functions' declarations into dllexport.
  target_compile_definitions(${name} PRIVATE ZEM_BUILDING_ENGINE)
  set_property(GLOBAL APPEND PROPERTY ZEM_ENGINE_LIBS ${name})
endfunction()

# A folder's CMakeLists.txt may be split into fragments, one per library
# (<folder>/<library>.cmake), so each library's sources are listed in a file
# of its own.
macro(zem_include_fragments)
  file(GLOB _zem_fragments CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cmake)
  list(SORT _zem_fragments)
  foreach(_zem_fragment IN LISTS _zem_fragments)
    include(${_zem_fragment})
  endforeach()
endmacro()
