# cmake -DCXX=<compiler> -DSOURCE=<http_server.cpp> -DROOT=<clone> -DDEPS=<deps include> -DSTUB=<folder>
# -P patched_library.cmake: the server's source preprocesses against the
# library header of the dependency prefix, and fails, naming the patch,
# against a header without the patch's mark.
file(MAKE_DIRECTORY "${STUB}")
file(READ "${DEPS}/httplib.h" header)
string(REPLACE "#define CPPHTTPLIB_LIMITS_PATCH" "#define CPPHTTPLIB_UNMARKED" header "${header}")
file(WRITE "${STUB}/httplib.h" "${header}")
set(flags -E -DPICOJSON_USE_INT64 -I${ROOT} -I${ROOT}/engine/include -isystem ${DEPS})
execute_process(COMMAND ${CXX} ${flags} ${SOURCE} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${SOURCE} does not preprocess against ${DEPS}/httplib.h:\n${err}")
endif()
execute_process(COMMAND ${CXX} -I${STUB} ${flags} ${SOURCE} OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
if(rc EQUAL 0 OR NOT err MATCHES "limits.patch")
  message(FATAL_ERROR "${SOURCE} builds against a header without the patch's mark (exit ${rc}):\n${err}")
endif()
message(STATUS "refused a header without the mark")
