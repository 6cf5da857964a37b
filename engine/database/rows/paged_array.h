// Growable arrays of trivially copyable elements held in page memory: the
// database's large arrays (storage, count, capacity). A private stand-in for
// the foundation kit's large-page arrays, with the growth rules the database
// relies on: an append to a full array grows its capacity by count + 10000
// elements, an insertion by 10001. Elements beyond the count are not kept zeroed.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/database/rows/page_memory.h"

namespace zem::db {

template <class T>
class PagedArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  PagedArray() = default;
  PagedArray(const PagedArray&) = delete;
  PagedArray& operator=(const PagedArray&) = delete;
  ~PagedArray() { Free(); }

  T* data() const { return data_; }
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  T& operator[](int32_t i) const { return data_[i]; }
  int64_t CapacityBytes() const { return int64_t(capacity_) * int64_t(sizeof(T)); }

  // Makes room for at least n elements (keeps the elements).
  bool Reserve(int32_t n) {
    if (n <= capacity_) return true;
    T* fresh = static_cast<T*>(AllocPages(size_t(n) * sizeof(T)));
    if (!fresh) return false;
    if (count_ > 0) std::memcpy(fresh, data_, size_t(count_) * sizeof(T));
    FreePages(data_);
    data_ = fresh;
    capacity_ = n;
    return true;
  }
  bool Push(const T& v) {
    if (count_ == capacity_ && !Reserve(Grown(int64_t(capacity_) + count_ + 10000))) return false;
    data_[count_++] = v;
    return true;
  }
  bool Insert(int32_t pos, const T& v) {
    if (pos < 0 || pos > count_) return false;
    if (count_ == capacity_ && !Reserve(Grown(int64_t(capacity_) + 10001))) return false;
    std::memmove(data_ + pos + 1, data_ + pos, size_t(count_ - pos) * sizeof(T));
    data_[pos] = v;
    ++count_;
    return true;
  }
  void RemoveAt(int32_t pos) {
    if (pos < 0 || pos >= count_) return;
    std::memmove(data_ + pos, data_ + pos + 1, size_t(count_ - pos - 1) * sizeof(T));
    --count_;
  }
  // Sets the count (room must exist; new elements are left as they are).
  bool Resize(int32_t n) {
    if (n < 0 || !Reserve(n)) return false;
    count_ = n;
    return true;
  }
  void SetCount(int32_t n) { count_ = n; }
  // Gives back the room beyond max(count, n) (a bulk fill's growth slack);
  // false when the smaller block cannot be had (the array is then unchanged).
  bool ShrinkTo(int32_t n) {
    if (n < count_) n = count_;
    if (n >= capacity_) return true;
    if (n == 0) {
      Free();
      return true;
    }
    T* fresh = static_cast<T*>(AllocPages(size_t(n) * sizeof(T)));
    if (!fresh) return false;
    std::memcpy(fresh, data_, size_t(count_) * sizeof(T));
    FreePages(data_);
    data_ = fresh;
    capacity_ = n;
    return true;
  }
  void Free() {
    FreePages(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }
  // Gives up the storage without freeing it (the caller now owns it).
  T* Release() {
    T* d = data_;
    data_ = nullptr;
    count_ = capacity_ = 0;
    return d;
  }
  // Takes over a block from AllocPages (pointer, count and capacity together).
  void Adopt(T* block, int32_t n, int32_t cap) {
    FreePages(data_);
    data_ = block;
    count_ = n;
    capacity_ = cap;
  }

 private:
  static int32_t Grown(int64_t want) { return want > INT32_MAX ? INT32_MAX : int32_t(want); }
  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// Bit array with a whole number of 64-bit words: bit n is bit (n & 7) of
// byte n >> 3. New bits are always 0.
class BitArray {
 public:
  BitArray() = default;
  BitArray(const BitArray&) = delete;
  BitArray& operator=(const BitArray&) = delete;
  ~BitArray() { FreePages(words_); }

  int32_t size() const { return bits_; }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(words_); }
  int64_t StorageBytes() const { return int64_t(wordCapacity_) * 8; }
  bool Test(int32_t n) const {
    return n >= 0 && n < bits_ && (bytes()[n >> 3] >> (n & 7)) & 1;
  }
  void Set(int32_t n) { reinterpret_cast<uint8_t*>(words_)[n >> 3] |= uint8_t(1u << (n & 7)); }
  void Reset(int32_t n) {
    if (n >= 0 && n < bits_) reinterpret_cast<uint8_t*>(words_)[n >> 3] &= uint8_t(~(1u << (n & 7)));
  }
  // Resizes to n bits keeping the old bits; bits beyond the old size are 0.
  bool Resize(int32_t n) {
    const int64_t words = (int64_t(n) + 63) / 64;
    if (words > wordCapacity_) {
      auto* fresh = static_cast<uint64_t*>(AllocPages(size_t(words) * 8));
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
    FreePages(words_);
    words_ = nullptr;
    wordCapacity_ = 0;
    bits_ = 0;
  }

 private:
  uint64_t* words_ = nullptr;
  int64_t wordCapacity_ = 0;
  int32_t bits_ = 0;
};

}  // namespace zem::db
