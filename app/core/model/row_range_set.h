// An ordered set of row indices held as sorted disjoint ranges, so selecting
// every member row of a group tree with millions of rows costs one range.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

class ZemRowRangeSet {
 public:
  bool Empty() const { return ranges_.empty(); }
  // Number of rows held.
  int64_t Size() const { return size_; }
  int64_t RangeCount() const { return static_cast<int64_t>(ranges_.size()); }
  bool Contains(int32_t row) const;
  void Insert(int32_t row) { InsertRange(row, row); }
  // Rows lo..hi inclusive; nothing when hi < lo.
  void InsertRange(int32_t lo, int32_t hi);
  void Erase(int32_t row) { EraseRange(row, row); }
  void EraseRange(int32_t lo, int32_t hi);
  void Clear() {
    ranges_.clear();
    size_ = 0;
  }
  // Smallest row; -1 when empty.
  int32_t First() const;
  // Rows in ascending order; stops early when fn answers false.
  void ForEach(const std::function<bool(int32_t)>& fn) const;
  // Ranges {lo, hi} in ascending order.
  void ForEachRange(const std::function<bool(int32_t, int32_t)>& fn) const;
  // The first max rows, ascending (max < 0: all).
  std::vector<int32_t> Rows(int64_t max = -1) const;

 private:
  std::map<int32_t, int32_t> ranges_;  // lo -> hi, inclusive, disjoint, not adjacent
  int64_t size_ = 0;
};
