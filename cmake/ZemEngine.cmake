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
