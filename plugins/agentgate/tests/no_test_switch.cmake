# cmake -DDLL=<agentgate.dll> -P no_test_switch.cmake: fails when the DLL holds
# the name of an environment test switch (ZEM_DEBUG_AGENTGATE_..., as the
# UTF-16 text GetEnvironmentVariableW is given).
set(name "ZEM_DEBUG_AGENTGATE_")
set(wide "")
string(LENGTH "${name}" n)
math(EXPR last "${n} - 1")
foreach(i RANGE ${last})
  string(SUBSTRING "${name}" ${i} 1 c)
  string(HEX "${c}" h)
  string(APPEND wide "${h}00")
endforeach()
file(READ "${DLL}" bytes HEX)
string(FIND "${bytes}" "${wide}" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${DLL} reads a test switch (${name}...)")
endif()
message(STATUS "${DLL}: no test switch")
