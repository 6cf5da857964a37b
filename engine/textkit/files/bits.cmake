# Tests of the foundation's bit array, skip search and MD5 texts
# (engine/foundation/memory/bits.h).
if(BUILD_TESTING)
  add_executable(engine_textkit_bits_tests
    tests/bits_test.cpp)
  target_link_libraries(engine_textkit_bits_tests PRIVATE zem_foundation_bits)
  zem_add_gtest(engine_textkit_bits_tests PREFIX engine.textkit.files.)
endif()
