// A growable bit array in page memory: a whole number of 64-bit words from
// AllocPages, bit n is bit (n & 7) of byte n >> 3. New bits are always 0. The
// database's per-row marks (folders, aliases, deletions) use it.
#pragma once
#include <cstdint>
#include <cstring>

#include "engine/foundation/memory/page_allocator.h"

namespace zem {

class PageBitArray {
 public:
  PageBitArray() = default;
  PageBitArray(const PageBitArray&) = delete;
  PageBitArray& operator=(const PageBitArray&) = delete;
  ~PageBitArray() { Free(); }

  int32_t size() const { return bits_; }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(words_); }
  int64_t StorageBytes() const { return wordCapacity_ * 8; }
  bool Test(int32_t n) const { return n >= 0 && n < bits_ && (bytes()[n >> 3] >> (n & 7)) & 1; }
  void Set(int32_t n) { reinterpret_cast<uint8_t*>(words_)[n >> 3] |= uint8_t(1u << (n & 7)); }
  void Reset(int32_t n) {
    if (n >= 0 && n < bits_) reinterpret_cast<uint8_t*>(words_)[n >> 3] &= uint8_t(~(1u << (n & 7)));
  }
  // Resizes to n bits keeping the old bits; bits beyond the old size are 0.
  bool Resize(int32_t n) {
    if (n < 0) return false;
    const int64_t words = (int64_t(n) + 63) / 64;
    if (words > wordCapacity_) {
      auto* fresh = static_cast<uint64_t*>(AllocPages(int32_t(words * 8)));
      if (!fresh) return false;
      if (words_) std::memcpy(fresh, words_, size_t(wordCapacity_) * 8);
      FreePages(words_);
      words_ = fresh;
      wordCapacity_ = words;
    }
    if (n < bits_) {
      // Clear the dropped bits so a later growth reads them as 0.
      for (int32_t i = n; i < bits_ && (i & 63); ++i) Reset(i);
      const int64_t firstWhole = (int64_t(n) + 63) / 64;
      const int64_t lastWord = (int64_t(bits_) + 63) / 64;
      if (lastWord > firstWhole) std::memset(words_ + firstWhole, 0, size_t(lastWord - firstWhole) * 8);
    }
    bits_ = n;
    return true;
  }
  // Size 0; the storage is zeroed and kept.
  void Empty() {
    if (words_) std::memset(words_, 0, size_t(wordCapacity_) * 8);
    bits_ = 0;
  }
  void Free() {
    if (words_) FreePages(words_);
    words_ = nullptr;
    wordCapacity_ = 0;
    bits_ = 0;
  }

 private:
  uint64_t* words_ = nullptr;
  int64_t wordCapacity_ = 0;
  int32_t bits_ = 0;
};

}  // namespace zem
