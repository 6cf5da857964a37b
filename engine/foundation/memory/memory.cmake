# Memory kit: the page allocator, the large-page typed arrays, the memory pool
# and the in-memory table's field descriptor.
zem_engine_library(zem_foundation_memory
  memory_pool.cpp
  page_allocator_win32.cpp
  table_field.cpp)
target_link_libraries(zem_foundation_memory PUBLIC zem_foundation_threads zem_foundation_bits advapi32)

if(BUILD_TESTING)
  add_executable(engine_foundation_memory_tests
    tests/large_array_test.cpp
    tests/memory_pool_test.cpp
    tests/table_field_test.cpp)
  target_link_libraries(engine_foundation_memory_tests PRIVATE zem_foundation_memory)
  zem_add_gtest(engine_foundation_memory_tests PREFIX engine.foundation.memory.)
endif()
