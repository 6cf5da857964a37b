// Turning the bytes of a text file into UTF-16 whatever its encoding:
// UTF-16 little-endian, UTF-8 or the simplified-Chinese code page 936, with
// or without a byte-order mark.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::Text;

// Encodings reported by DecodeTextAuto.
constexpr int kEncodingUtf16 = 0;
constexpr int kEncodingUtf8 = 1;
constexpr int kEncodingGbk = 2;

// Byte-order marks reported through bomFound.
constexpr int kBomNone = 0;
constexpr int kBomUtf16 = 2;
constexpr int kBomUtf8 = 3;

// Decodes byteCount bytes into text (optional) and returns the encoding.
// Without a mark, UTF-16 is chosen only when some code unit has a zero high
// byte (ASCII or Latin-1 characters in the expected lane) and the units look
// like text; otherwise code page 936 and UTF-8 are both tried and the one
// giving fewer units wins (UTF-8 on a tie).
int DecodeTextAuto(const uint8_t* bytes, size_t byteCount, Text* text, int* bomFound);

// Conversion from a code page (936, 65001) with no flags, so invalid
// sequences become U+FFFD. Returns the number of units; out may be null to
// measure only.
int CodePageToUtf16(unsigned codePage, const uint8_t* bytes, size_t byteCount, Text* out);

}  // namespace tolvar_file
