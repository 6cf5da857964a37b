// Large-page typed arrays: growable arrays of plain elements whose storage is
// one block of whole pages from AllocPages (never the heap). They hold the
// engine's bulk columns: row id lists, sort keys and orders, file reference
// numbers, the byte streams of the index file.
//
// One template gives every member of the family the same layout (storage
// address, signed 32-bit count, signed 32-bit capacity) and growth rules:
//   bulk resizes (Fill, Resize, SetCountDiscard, Append, SetCount) ask for
//   max(needed, capacity + capacity / 4); Reserve(n) for capacity + n; Push on
//   a full array Reserve(count + 10000); Insert on a full array
//   Reserve(count - capacity + 10001); AppendExact Reserve(len); Assign exactly n.
// ShrinkTo gives back growth slack in whole pages.
// Capacity is always the rounded block size divided by the element width.
// Every growth moves the elements to a new block, so element addresses are
// valid only until the next growing operation. A request whose byte size does
// not fit in int32, or a failed page allocation, leaves the array exactly as
// it was. The array has no lock: its owner serialises access.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/foundation/memory/page_allocator.h"

namespace zem {

// Whether Resize keeps the elements below the new count.
enum class ResizeMode { Discard, KeepOld };

template <class T>
class LargePageArray {
  static_assert(std::is_trivially_copyable_v<T>, "elements are moved with memcpy");

 public:
  static constexpr int32_t kWidth = int32_t(sizeof(T));

  LargePageArray() = default;
  ~LargePageArray() { FreePages(data_); }
  // Two objects must never name one block: copies are refused, moves hand
  // the block over.
  LargePageArray(const LargePageArray&) = delete;
  LargePageArray& operator=(const LargePageArray&) = delete;
  LargePageArray(LargePageArray&& other) noexcept { swap(other); }
  LargePageArray& operator=(LargePageArray&& other) noexcept {
    if (this != &other) {
      LargePageArray dropped(std::move(other));
      swap(dropped);
    }
    return *this;
  }
  void swap(LargePageArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(count_, other.count_);
    std::swap(capacity_, other.capacity_);
  }

  T* data() const { return data_; }
  intptr_t address() const { return reinterpret_cast<intptr_t>(data_); }
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  int64_t CapacityBytes() const { return int64_t(capacity_) * kWidth; }
  bool empty() const { return count_ == 0; }
  T& operator[](int32_t i) const { return data_[i]; }
  T* begin() const { return data_; }
  T* end() const { return data_ + count_; }

  // Grows to capacity + n elements, keeping all elements. n <= 0: nothing, 1.
  int Reserve(int32_t n) {
    if (n <= 0) return 1;  // Grow works in 64 bits: capacity + n cannot wrap
    return Grow(int64_t(capacity_) + n, count_);
  }

  // Room for at least n elements in all, keeping the elements (one exact
  // growth when the capacity is below n). 1 on success, 0 when it cannot grow.
  int EnsureCapacity(int32_t n) {
    if (n <= capacity_) return 1;
    return Grow(n, count_);
  }

  // Appends value; returns its index, -1 when the array cannot grow.
  int32_t Push(const T& value) {
    // Reserve(count + 10000), computed in 64 bits so a huge count cannot wrap.
    if (count_ >= capacity_ && !Grow(int64_t(capacity_) + count_ + 10000, count_)) return -1;
    data_[count_] = value;
    return count_++;
  }

  // Inserts value at index (below 0 counts as 0); index > count gives 0.
  int Insert(int32_t index, const T& value) {
    if (index < 0) index = 0;
    if (index > count_) return 0;
    // Reserve(count - capacity + 10001): count + 10001 elements in all.
    if (count_ >= capacity_ && !Grow(int64_t(count_) + 10001, count_)) return 0;
    std::memmove(data_ + index + 1, data_ + index, size_t(count_ - index) * sizeof(T));
    data_[index] = value;
    ++count_;
    return 1;
  }

  int RemoveAt(int32_t index) {
    if (index < 0 || index >= count_) return 0;
    std::memmove(data_ + index, data_ + index + 1, size_t(count_ - index - 1) * sizeof(T));
    --count_;
    return 1;
  }

  // Removes the elements at the listed positions; duplicates and positions
  // outside the array are skipped. The caller's list is sorted ascending in
  // place (insertion sort). Returns how many elements were removed.
  int32_t RemoveIndices(int32_t* positions, int32_t n) {
    if (!positions || n <= 0 || count_ == 0) return 0;
    for (int32_t i = 1; i < n; ++i) {
      const int32_t v = positions[i];
      int32_t j = i - 1;
      for (; j >= 0 && positions[j] > v; --j) positions[j + 1] = positions[j];
      positions[j + 1] = v;
    }
    int32_t r = 0, w = 0, prev = -1, removed = 0;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t g = positions[i];
      if (g == prev || g < 0 || g >= count_) continue;
      if (w != r) std::memmove(data_ + w, data_ + r, size_t(g - r) * sizeof(T));
      w += g - r;
      r = g + 1;
      prev = g;
      ++removed;
    }
    if (w != r) std::memmove(data_ + w, data_ + r, size_t(count_ - r) * sizeof(T));
    count_ = w + (count_ - r);
    return removed;
  }
  int32_t RemoveIndices(std::vector<int32_t>& positions) {
    return RemoveIndices(positions.data(), int32_t(positions.size()));
  }

  // Removes every element equal to -1 in one pass, keeping the order.
  int32_t RemoveMinusOnes() {
    int32_t w = 0;
    for (int32_t i = 0; i < count_; ++i)
      if (!(data_[i] == T(-1))) data_[w++] = data_[i];
    const int32_t removed = count_ - w;
    count_ = w;
    return removed;
  }

  int32_t IndexOf(const T& value) const {
    for (int32_t i = 0; i < count_; ++i)
      if (data_[i] == value) return i;
    return -1;
  }

  // Copies up to max elements from start into destination; returns how many.
  int32_t GetRange(int32_t start, T* destination, int32_t max) const {
    if (!destination || max <= 0 || start < 0 || start >= count_) return 0;
    const int32_t n = max < count_ - start ? max : count_ - start;
    std::memcpy(destination, data_ + start, size_t(n) * sizeof(T));
    return n;
  }

  // Replaces the content by n elements from source (an exact new block when
  // n exceeds the capacity).
  int Assign(const T* source, int32_t n) {
    if (n < 0 || !source) return 0;
    if (n > capacity_ && !Grow(n, 0)) return 0;
    if (n > 0) std::memmove(data_, source, size_t(n) * sizeof(T));
    count_ = n;
    return 1;
  }

  // n elements, all value (grows by a quarter without copying).
  int Fill(int32_t n, const T& value) {
    if (n < 0) return 0;
    if (n > capacity_ && !Grow(BulkRequest(n), 0)) return 0;
    for (int32_t i = 0; i < n; ++i) data_[i] = value;
    count_ = n;
    return 1;
  }

  int Resize(int32_t n, ResizeMode mode, const T& fill) {
    if (mode == ResizeMode::Discard) return Fill(n, fill);
    if (n < 0) return 0;
    if (n > capacity_ && !Grow(BulkRequest(n), count_)) return 0;
    for (int32_t i = count_; i < n; ++i) data_[i] = fill;
    count_ = n;
    return 1;
  }

  // Sets the count without writing elements (a fresh block reads as zero).
  int SetCountDiscard(int32_t n) {
    if (n < 0) return 0;
    if (n > capacity_ && !Grow(BulkRequest(n), 0)) return 0;
    count_ = n;
    return 1;
  }

  // Appends len elements, growing by a quarter. len <= 0 or no source: 0.
  int Append(const T* source, int32_t len) {
    if (len <= 0 || !source) return 0;
    const int64_t need = int64_t(count_) + len;
    if (need > capacity_ && !Grow(need > INT32_MAX ? need : BulkRequest(int32_t(need)), count_)) return 0;
    std::memcpy(data_ + count_, source, size_t(len) * sizeof(T));
    count_ += len;
    return 1;
  }

  // Appends len elements, growing by exactly len. len <= 0: nothing, 1.
  int AppendExact(const T* source, int32_t len) {
    if (len <= 0) return 1;
    if (!source) return 0;
    if (int64_t(count_) + len > capacity_ && !Reserve(len)) return 0;
    std::memcpy(data_ + count_, source, size_t(len) * sizeof(T));
    count_ += len;
    return 1;
  }

  // Sets the count; elements from the old count up to n become zero.
  int SetCount(int32_t n) {
    if (n < 0) return 0;
    if (n > capacity_ && !Grow(BulkRequest(n), count_ < n ? count_ : n)) return 0;
    if (n > count_) std::memset(static_cast<void*>(data_ + count_), 0, size_t(n - count_) * sizeof(T));
    count_ = n;
    return 1;
  }

  // Gives back growth slack. When the block is more than the page rounding of
  // max(count, n) elements, the elements move to the largest whole-page block
  // that holds at most that many (never fewer than count); no elements at all
  // release the block. 0 when the smaller block cannot be had (the array is
  // then as it was).
  int ShrinkTo(int32_t n) {
    if (n < count_) n = count_;
    if (n == 0) {
      Release();
      return 1;
    }
    const int64_t need = int64_t(n) * kWidth;
    if (CapacityBytes() <= RoundedToPages(need)) return 1;
    int64_t target = need / kPageSize * kPageSize;
    if (target == 0 || target < int64_t(count_) * kWidth) target = RoundedToPages(int64_t(count_) * kWidth);
    if (target == 0) target = kPageSize;
    if (target >= CapacityBytes()) return 1;
    return Grow(target / kWidth, count_);
  }

  // Releases the block (what destruction does); the array starts over empty.
  void Release() {
    FreePages(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
  }

  // The stream form: the 8-byte storage address, then count and capacity,
  // little-endian. No element travels through it.
  void Write(std::vector<uint8_t>& out) const {
    const int64_t a = address();
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&a);
    out.insert(out.end(), p, p + 8);
    p = reinterpret_cast<const uint8_t*>(&count_);
    out.insert(out.end(), p, p + 4);
    p = reinterpret_cast<const uint8_t*>(&capacity_);
    out.insert(out.end(), p, p + 4);
  }
  // Consumes the 16 bytes of the stream form; a stored address is never
  // adopted, so the array stays as it is. Returns the bytes consumed (0 when
  // fewer than 16 are available).
  static constexpr int32_t kStreamBytes = 16;
  int32_t Read(const uint8_t* /*data*/, int32_t size) const { return size >= kStreamBytes ? kStreamBytes : 0; }

  // The generated equality: address, count and capacity as plain values.
  bool operator==(const LargePageArray& o) const {
    return data_ == o.data_ && count_ == o.count_ && capacity_ == o.capacity_;
  }

 private:
  static int64_t RoundedToPages(int64_t bytes) { return (bytes + kPageSize - 1) / kPageSize * kPageSize; }
  int64_t BulkRequest(int32_t needed) const {
    const int64_t quarter = int64_t(capacity_) + capacity_ / 4;
    return needed > quarter ? needed : quarter;
  }
  // Moves to a block of at least `elements` elements, copying the first
  // `keep` of them; the old block is released. 0 leaves everything as it was.
  int Grow(int64_t elements, int32_t keep) {
    const int64_t bytes = elements * kWidth;
    if (elements <= 0 || bytes > INT32_MAX) return 0;
    int32_t actual = 0;
    void* block = AllocPages(int32_t(bytes), &actual);
    if (!block) return 0;
    if (keep > 0) std::memcpy(block, data_, size_t(keep) * sizeof(T));
    FreePages(data_);
    data_ = static_cast<T*>(block);
    capacity_ = actual / kWidth;
    if (count_ > capacity_) count_ = capacity_;
    return 1;
  }

  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

// The family, one class per element type.
namespace rg_TolvarMoKuai_CShuZu {
using rg_DaYeShuZu_ZiJie = LargePageArray<uint8_t>;
using rg_DaYeShuZu_DuanZhengShu = LargePageArray<int16_t>;
using rg_DaYeShuZu_int = LargePageArray<int32_t>;
using rg_DaYeShuZu_ChangZhengShu = LargePageArray<int64_t>;
using rg_DaYeShuZu_MoFuHaoChangZhengShu = LargePageArray<uint64_t>;
using rg_DaYeShuZu_BianZhengShu = LargePageArray<intptr_t>;
using rg_DaYeShuZu_double = LargePageArray<double>;
}  // namespace rg_TolvarMoKuai_CShuZu

}  // namespace zem
