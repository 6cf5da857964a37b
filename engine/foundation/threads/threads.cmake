# Concurrency kit: the engine's reader/writer lock, thread objects and thread
# storage, the memory cache and its sweeper, the value queue, and the engine
# start-up with its oneTBB task arena.
set(_zem_threads_sources
  cache_registry_win32.cpp
  detached_thread_win32.cpp
  engine_arena.cpp
  engine_startup.cpp
  lock_backoff_win32.cpp
  memory_cache.cpp
  plain_mutex_win32.cpp
  rw_lock.cpp
  thread_affinity_win32.cpp
  thread_object_win32.cpp
  value_queue.cpp)
zem_engine_library(zem_foundation_threads ${_zem_threads_sources})
target_link_libraries(zem_foundation_threads PUBLIC zem_foundation_time zem_foundation_text zem_foundation_json psapi
                      zem::tbb)

if(BUILD_TESTING)
  set(_zem_threads_tests
    tests/detached_thread_test.cpp
    tests/memory_cache_test.cpp
    tests/rw_lock_test.cpp
    tests/thread_object_test.cpp
    tests/value_queue_test.cpp
    tests/engine_startup_test.cpp)
  add_executable(engine_foundation_threads_tests ${_zem_threads_tests})
  target_link_libraries(engine_foundation_threads_tests PRIVATE zem_foundation_threads)
  zem_add_gtest(engine_foundation_threads_tests PREFIX engine.foundation.threads.)
  # A program of its own: the engine must not have started before the test.
  add_executable(engine_foundation_threads_load_tests tests/engine_load_test.cpp)
  target_link_libraries(engine_foundation_threads_load_tests PRIVATE zem_foundation_threads)
  zem_add_gtest(engine_foundation_threads_load_tests PREFIX engine.foundation.threads.)
endif()
