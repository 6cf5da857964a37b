// Three small algorithm tools: a growable bit array (bit i is bit (i & 7) of
// byte i >> 3, storage a whole number of 64-bit words), a binary search over
// items compared through a callback that may skip items, and upper-case
// hexadecimal MD5 texts (RFC 1321).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/foundation/types.h"

namespace zem {
namespace rg_TolvarMoKuai_SuanFa {

// Whether Resize keeps the old bits.
enum class BitResize { Clear, KeepOld };

class BitAyyay {
 public:
  // words = ceil(bits / 64); the storage becomes 8 x words bytes, all 0, and
  // with KeepOld the first min(old, new) bytes are copied back. Bits beyond
  // the old size are always 0. A negative count gives an empty array.
  void Resize(int32_t bits, BitResize mode);

  bool Test(int32_t i) const { return i >= 0 && i < bitCount_ && (bytes()[size_t(i) >> 3] >> (i & 7)) & 1; }
  // Set and Clear take an index below bitCount() (unchecked, as the users
  // write the storage directly).
  void Set(int32_t i) { bytes()[size_t(i) >> 3] |= uint8_t(1u << (i & 7)); }
  void Clear(int32_t i) { bytes()[size_t(i) >> 3] &= uint8_t(~(1u << (i & 7))); }

  uint8_t* bytes() { return reinterpret_cast<uint8_t*>(storage_.data()); }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(storage_.data()); }
  const uint64_t* words() const { return storage_.data(); }
  uint64_t* words() { return storage_.data(); }
  int32_t bitCount() const { return bitCount_; }
  int32_t byteCount() const { return byteCount_; }

  // The generated equality and stream form see only the two counts.
  bool operator==(const BitAyyay& o) const { return bitCount_ == o.bitCount_ && byteCount_ == o.byteCount_; }
  void Write(ByteBuffer& out) const;
  // Reads the two counts and sizes the storage to them (all bits 0); false
  // when fewer than 8 bytes are given or the counts do not fit together.
  bool Read(const uint8_t* data, int32_t size);

 private:
  // Held as 64-bit words so the word scans are aligned and well defined.
  std::vector<uint64_t> storage_;
  int32_t bitCount_ = 0;
  int32_t byteCount_ = 0;
};

// Comparator results of BinarySearchIndex.
constexpr int32_t kSearchEqual = 0;
constexpr int32_t kSearchAfter = 1;    // the key lies after the item
constexpr int32_t kSearchBefore = -1;  // the key lies before the item
constexpr int32_t kSearchSkip = 2;     // the item does not take part

enum class SearchOrder { Ascending, Descending };

// Binary search over count items. Returns 1 with found = position = the
// index of an equal item (the first probe that compares equal), or 0 with
// found -1 and position = where the key would be inserted (skipped items
// counting as present).
int BinarySearchIndex(int32_t& found, int32_t& position, int32_t count, SearchOrder order,
                      const std::function<int32_t(int32_t)>& comparator);

// RFC 1321 context, in the reference code's layout (88 bytes).
struct MD5_CTX {
  uint32_t state[4];
  uint32_t count[2];  // message length in bits, low word first
  uint8_t buffer[64];
};
static_assert(sizeof(MD5_CTX) == 88);

void MD5Init(MD5_CTX& context);
void MD5Update(MD5_CTX& context, const void* bytes, uint32_t length);
// Pads, appends the length, writes the digest and zeroes the whole context.
void MD5Final(uint8_t digest[16], MD5_CTX& context);

// Finishes the context; 32 upper-case hexadecimal characters.
Text Md5FinalHexUpper(MD5_CTX& context);
// false (out untouched) for null data or length 0; otherwise writes 32
// upper-case hexadecimal characters and a 0 to out (33 code units).
bool Md5HexUpper(const void* data, int32_t length, wchar_t* out);

}  // namespace rg_TolvarMoKuai_SuanFa
}  // namespace zem
