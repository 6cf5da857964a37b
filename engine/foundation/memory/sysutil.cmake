# System utility functions (registry texts, shell links, special folders,
# program folder, user name, time zone, processor count).
zem_engine_library(zem_foundation_sysutil sysutil_win32.cpp)
target_link_libraries(zem_foundation_sysutil PUBLIC shell32 ole32 uuid advapi32)

if(BUILD_TESTING)
  add_executable(engine_foundation_sysutil_tests tests/sysutil_win32_test.cpp)
  target_link_libraries(engine_foundation_sysutil_tests PRIVATE zem_foundation_sysutil)
  zem_add_gtest(engine_foundation_sysutil_tests PREFIX engine.foundation.memory.)
endif()
