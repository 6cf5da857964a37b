# Bit array, binary search with skipped items, and MD5 texts.
zem_engine_library(zem_foundation_bits
  bits.cpp)
