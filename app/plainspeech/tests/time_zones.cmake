# Runs TimeValueZones.DumpTable under TZ=UTC and TZ=Asia/Shanghai and
# compares the dumps: the first line holds the zone's offset in minutes (0,
# then 480, so the zone did apply), the rest the SQL of every table value.
#   cmake -DWINE_EXEC=... -DEXE=... -P time_zones.cmake
foreach(zone UTC Asia/Shanghai)
  string(REPLACE "/" "_" tag ${zone})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ZEM_TEST_TZ=${zone} ZEM_TIME_TABLE_DUMP=time-table-${tag}.txt
            ${WINE_EXEC} ${EXE} --gtest_filter=TimeValueZones.DumpTable
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "DumpTable under ${zone} exited with ${rc}")
  endif()
  file(READ time-table-${tag}.txt dump_${tag})
endforeach()
string(FIND "${dump_UTC}" "offset 0\n" at_utc)
string(FIND "${dump_Asia_Shanghai}" "offset 480\n" at_sh)
if(NOT at_utc EQUAL 0 OR NOT at_sh EQUAL 0)
  message(FATAL_ERROR "the zones did not apply (offset lines: UTC at ${at_utc}, Shanghai at ${at_sh})")
endif()
# Without the offset line (REGEX REPLACE would match ^ again after each cut).
string(FIND "${dump_UTC}" "\n" eol_utc)
math(EXPR eol_utc "${eol_utc} + 1")
string(SUBSTRING "${dump_UTC}" ${eol_utc} -1 sql_utc)
string(FIND "${dump_Asia_Shanghai}" "\n" eol_sh)
math(EXPR eol_sh "${eol_sh} + 1")
string(SUBSTRING "${dump_Asia_Shanghai}" ${eol_sh} -1 sql_sh)
string(LENGTH "${sql_utc}" n)
if(n LESS 10000)
  message(FATAL_ERROR "the dump is too short (${n} bytes)")
endif()
if(NOT sql_utc STREQUAL sql_sh)
  message(FATAL_ERROR "the SQL differs between UTC and Asia/Shanghai: compare time-table-UTC.txt and time-table-Asia_Shanghai.txt")
endif()
