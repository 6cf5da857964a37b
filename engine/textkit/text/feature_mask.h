// TextFeatureMask: a 64-bit signature of a text used to reject names before
// the matcher looks at them. Bits 0-25 letters (ASCII or full-width, either
// case), 26-57 hash buckets of other characters, 58 ideograph with a variant,
// 59 full-width form, 60 ideograph, 61 ASCII letter, 62 ASCII capital,
// 63 wildcard. 0 means "unknown" (no pre-filtering).
#pragma once
#include <cstdint>

namespace zem {

using TextFeatureMask = uint64_t;

constexpr uint64_t kMaskLetters = 0x3FFFFFFull;                // bits 0-25
constexpr uint64_t kMaskDigitBuckets = 0x3FFull << (26 + 16);  // buckets of '0'..'9'
constexpr uint64_t kMaskVariantIdeograph = 1ull << 58;
constexpr uint64_t kMaskFullWidth = 1ull << 59;
constexpr uint64_t kMaskIdeograph = 1ull << 60;
constexpr uint64_t kMaskAsciiLetter = 1ull << 61;
constexpr uint64_t kMaskCapital = 1ull << 62;
constexpr uint64_t kMaskWildcard = 1ull << 63;
// Bits a term needs the name to have too: 0-57 and 60.
constexpr uint64_t kMaskRequired = 0x13FFFFFFFFFFFFFFull;

// Encoding codes of byte texts.
enum TextEncoding : int32_t { kEncodingUtf16 = 0, kEncodingUtf8 = 1, kEncodingAnsi = 2 };

// Mask of a NUL-terminated text; stored in *mask (when given) and returned.
// encoding 0: UTF-16 units, each on its own; 1: UTF-8; other: code page 936.
// wildcard1/wildcard2 set bit 63 unless escaped; 0 means none.
uint64_t ComputeTextFeatureMask(uint64_t* mask, const void* text, int encoding, uint16_t wildcard1,
                                uint16_t wildcard2, uint16_t escape);

// Adds one UTF-16 unit: folds full-width forms (bit 59), then sets its letter
// bit or bucket bit; ideographs add nothing here.
uint64_t AddCharFeatureBit(uint64_t mask, uint16_t c);

// Decodes the next character of bytes. Returns the (high) unit; for a UTF-8
// four-byte sequence the low surrogate goes to *lowSurrogate and *unitCount is
// 2, or 0 with *unitCount 0 when its value is out of range. A sequence cut by
// a NUL byte is never read past: its lead byte stands alone.
uint16_t DecodeTextChar(const uint8_t* bytes, int encoding, int* bytesUsed, int* unitCount, uint16_t* lowSurrogate);

// The mask says: an ideograph counted in bit 60 (U+4E00..U+9FA5, or
// U+3437..U+9FD4 with a variant).
bool IsMaskIdeograph(uint32_t unit);

// Code page 936 pair to one UTF-16 unit (the system's conversion).
uint16_t Cp936PairToUnit(uint8_t lead, uint8_t trail);

}  // namespace zem
