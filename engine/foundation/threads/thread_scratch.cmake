# Per-thread scratch objects freed at thread exit by the system's own hook
# (thread_scratch.h). No dependencies: every engine library gets it through
# the base library, textkit's included.
add_library(zem_foundation_thread_scratch STATIC thread_scratch_win32.cpp)
target_include_directories(zem_foundation_thread_scratch PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(zem_foundation_base PUBLIC zem_foundation_thread_scratch)

if(BUILD_TESTING)
  add_executable(engine_foundation_thread_scratch_tests tests/thread_scratch_test.cpp)
  target_link_libraries(engine_foundation_thread_scratch_tests PRIVATE zem_foundation_thread_scratch)
  zem_add_gtest(engine_foundation_thread_scratch_tests PREFIX engine.foundation.threads.)
endif()
