// Appending fixed-width values to a ByteBuffer. Used where text is built up
// in UTF-16 byte form (the wildcard patterns of compiled search terms).
#pragma once
#include <cstdint>

#include "engine/foundation/types.h"

namespace zem {

// Appends one UTF-16 code unit as two little-endian bytes.
inline void ByteBufferAppendU16(ByteBuffer& buffer, uint16_t unit) {
  buffer.push_back(static_cast<uint8_t>(unit & 0xFF));
  buffer.push_back(static_cast<uint8_t>(unit >> 8));
}

}  // namespace zem
