# Concurrency kit: the engine's reader/writer lock, thread objects and thread
# storage, the memory cache and its sweeper, the value queue, and the engine
# start-up with its task arena (the arena and observer need oneTBB).
zem_engine_library(zem_foundation_threads
  lock_backoff_win32.cpp
  plain_mutex_win32.cpp
  rw_lock.cpp)
target_link_libraries(zem_foundation_threads PUBLIC zem_textkit_time)

if(BUILD_TESTING)
  add_executable(engine_foundation_threads_tests
    tests/rw_lock_test.cpp)
  target_link_libraries(engine_foundation_threads_tests PRIVATE zem_foundation_threads)
  zem_add_gtest(engine_foundation_threads_tests PREFIX engine.foundation.threads.)
endif()
