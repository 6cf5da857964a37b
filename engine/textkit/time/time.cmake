# Time kit: per-thread high-resolution timers and precise sleeps, the
# performance-counter stopwatch, OLE dates and date texts, and the
# performance timing tree.
zem_engine_library(zem_textkit_time
  perf_tree.cpp
  time_text.cpp
  timers_win32.cpp)
target_link_libraries(zem_textkit_time PUBLIC zem_textkit_text oleaut32)

if(BUILD_TESTING)
  add_executable(engine_textkit_time_tests
    tests/perf_tree_test.cpp
    tests/timers_test.cpp)
  target_link_libraries(engine_textkit_time_tests PRIVATE zem_textkit_time)
  zem_add_gtest(engine_textkit_time_tests PREFIX engine.textkit.time.)
endif()
