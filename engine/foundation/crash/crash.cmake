# Crash capture: the per-thread function stack of traced engine functions,
# the crash report written by the engine's exception handler, and the
# exception switch behind the C interface's zem_EnableException /
# zem_DisableException (engine/api/crash_c.cpp).
zem_engine_library(zem_foundation_crash
  function_stack.cpp
  function_stack_win32.cpp
  crash_report.cpp
  crash_report_win32.cpp
  exception_switch_win32.cpp)
target_link_libraries(zem_foundation_crash PUBLIC zem_foundation_json zem_foundation_sysutil psapi user32)

if(BUILD_TESTING)
  # A small program that enables capture and crashes on purpose; the tests
  # run a copy of it and read the report it leaves.
  add_executable(engine_foundation_crash_child tests/crash_child.cpp)
  target_link_libraries(engine_foundation_crash_child PRIVATE zem_foundation_crash)

  add_executable(engine_foundation_crash_tests
    tests/function_stack_test.cpp
    tests/crash_report_test.cpp
    tests/crash_report_win32_test.cpp)
  target_link_libraries(engine_foundation_crash_tests PRIVATE zem_foundation_crash)
  add_dependencies(engine_foundation_crash_tests engine_foundation_crash_child)
  # The reports go to the process-wide clipboard, which tests must not share.
  zem_add_gtest(engine_foundation_crash_tests PREFIX engine.foundation.crash. RESOURCE_LOCK clipboard)
endif()
