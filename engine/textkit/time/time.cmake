# Time kit: date texts, on the foundation's timers, OLE dates and timing
# tree (engine/foundation/time), whose tests are here too.
zem_engine_library(zem_textkit_time
  time_text.cpp)
target_link_libraries(zem_textkit_time PUBLIC zem_foundation_time zem_foundation_text oleaut32)

if(BUILD_TESTING)
  add_executable(engine_textkit_time_tests
    tests/perf_tree_test.cpp
    tests/timers_test.cpp)
  target_link_libraries(engine_textkit_time_tests PRIVATE zem_textkit_time)
  zem_add_gtest(engine_textkit_time_tests PREFIX engine.textkit.time.)
endif()
