# Bit array, binary search with skipped items, and MD5 texts.
zem_engine_library(zem_textkit_bits
  bits.cpp)

if(BUILD_TESTING)
  add_executable(engine_textkit_bits_tests
    tests/bits_test.cpp)
  target_link_libraries(engine_textkit_bits_tests PRIVATE zem_textkit_bits)
  zem_add_gtest(engine_textkit_bits_tests PREFIX engine.textkit.files.)
endif()
