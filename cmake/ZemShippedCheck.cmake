# What the check of the shipped binaries reads (tools/testing/shipped-doubles.py):
# <build>/shipped-check.txt lists, a line each, "testing<TAB><file>" for the
# archive, DLL or objects of every library with a source in a testing/ folder,
# and "library<TAB><file>" for the other libraries of the project.
function(_zem_shipped_check_target target out)
  get_target_property(type ${target} TYPE)
  if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
    return()
  endif()
  get_target_property(imported ${target} IMPORTED)
  if(imported)
    return()
  endif()
  set(kind library)
  zem_target_sources(${target} relatives)
  foreach(relative ${relatives})
    if(relative MATCHES "(^|/)testing/")
      set(kind testing)
    endif()
  endforeach()
  # A DLL's own objects (the DLL itself holds the static libraries it links).
  if(NOT type STREQUAL "STATIC_LIBRARY")
    set(files "$<JOIN:$<TARGET_OBJECTS:${target}>,\n${kind}\t>")
  else()
    set(files "$<TARGET_FILE:${target}>")
  endif()
  set(${out} "${${out}}${kind}\t${files}\n" PARENT_SCOPE)
endfunction()

function(zem_shipped_check)
  set(lines "")
  zem_project_targets(targets)
  foreach(target ${targets})
    _zem_shipped_check_target(${target} lines)
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/shipped-check.txt CONTENT "${lines}")
  if(BUILD_TESTING)
    # After the install: the program folder is the one checked.
    add_test(NAME tools.testing.ShippedBinariesHoldNoTestDoubles
             COMMAND python3 ${PROJECT_SOURCE_DIR}/tools/testing/shipped-doubles.py ${CMAKE_BINARY_DIR}
                     ${CMAKE_INSTALL_PREFIX})
    set_tests_properties(tools.testing.ShippedBinariesHoldNoTestDoubles PROPERTIES TIMEOUT 120)
  endif()
endfunction()
