# Concurrency kit: the engine's reader/writer lock, thread objects and thread
# storage, the memory cache and its sweeper, the value queue, and the engine
# start-up with its task arena (the arena and observer need oneTBB).
set(_zem_threads_sources
  cache_registry_win32.cpp
  lock_backoff_win32.cpp
  memory_cache.cpp
  plain_mutex_win32.cpp
  rw_lock.cpp
  thread_object_win32.cpp
  value_queue.cpp)
zem_engine_library(zem_foundation_threads ${_zem_threads_sources})
target_link_libraries(zem_foundation_threads PUBLIC zem_textkit_time zem_textkit_text zem_foundation_json psapi)

if(BUILD_TESTING)
  add_executable(engine_foundation_threads_tests
    tests/memory_cache_test.cpp
    tests/rw_lock_test.cpp
    tests/thread_object_test.cpp
    tests/value_queue_test.cpp)
  target_link_libraries(engine_foundation_threads_tests PRIVATE zem_foundation_threads)
  zem_add_gtest(engine_foundation_threads_tests PREFIX engine.foundation.threads.)
endif()
