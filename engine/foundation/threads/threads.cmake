# Concurrency kit: the engine's reader/writer lock, thread objects and thread
# storage, the memory cache and its sweeper, the value queue, and the engine
# start-up with its task arena (the arena and observer need oneTBB).
set(_zem_threads_sources
  cache_registry_win32.cpp
  engine_startup.cpp
  lock_backoff_win32.cpp
  memory_cache.cpp
  plain_mutex_win32.cpp
  rw_lock.cpp
  thread_affinity_win32.cpp
  thread_object_win32.cpp
  value_queue.cpp)
# The engine arena needs oneTBB; without it start-up only records the main
# thread and no thread is ever inside an arena.
if(ZEM_HAVE_DEPS)
  list(APPEND _zem_threads_sources engine_arena.cpp)
else()
  list(APPEND _zem_threads_sources engine_arena_none.cpp)
endif()
zem_engine_library(zem_foundation_threads ${_zem_threads_sources})
target_link_libraries(zem_foundation_threads PUBLIC zem_foundation_time zem_foundation_text zem_foundation_json psapi)
if(ZEM_HAVE_DEPS)
  target_link_libraries(zem_foundation_threads PUBLIC zem::tbb)
endif()

if(BUILD_TESTING)
  set(_zem_threads_tests
    tests/memory_cache_test.cpp
    tests/rw_lock_test.cpp
    tests/thread_object_test.cpp
    tests/value_queue_test.cpp)
  if(ZEM_HAVE_DEPS)
    list(APPEND _zem_threads_tests tests/engine_startup_test.cpp)
  endif()
  add_executable(engine_foundation_threads_tests ${_zem_threads_tests})
  target_link_libraries(engine_foundation_threads_tests PRIVATE zem_foundation_threads)
  zem_add_gtest(engine_foundation_threads_tests PREFIX engine.foundation.threads.)
  if(ZEM_HAVE_DEPS)
    # A program of its own: the engine must not have started before the test.
    add_executable(engine_foundation_threads_load_tests tests/engine_load_test.cpp)
    target_link_libraries(engine_foundation_threads_load_tests PRIVATE zem_foundation_threads)
    zem_add_gtest(engine_foundation_threads_load_tests PREFIX engine.foundation.threads.)
  endif()
endif()
