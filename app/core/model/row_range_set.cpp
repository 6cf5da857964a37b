/*
 * Holds a row set as a map from each range's first row to its last; inserts fuse ranges that
 * overlap or touch, and erases cut them. Both keep size_ in step with the ranges, and Rows takes
 * its limit from it. Look-ups take upper_bound and step back one, because only the last range
 * starting at or before a row can contain it.
 */
#include "app/core/model/row_range_set.h"

#include <algorithm>

bool ZemRowRangeSet::Contains(int32_t row) const {
  auto it = ranges_.upper_bound(row);
  if (it == ranges_.begin()) return false;
  --it;
  return row <= it->second;
}

void ZemRowRangeSet::InsertRange(int32_t lo, int32_t hi) {
  if (hi < lo) return;
  int64_t newLo = lo, newHi = hi;
  // Merge with a range that overlaps or touches on the left.
  auto it = ranges_.upper_bound(lo);
  if (it != ranges_.begin()) {
    auto prev = std::prev(it);
    // Widened to 64 bits, since a range may end at the largest int32. With 1..3 held, inserting
    // 4..6 gives 3 + 1 >= 4, so they merge into 1..6.
    if (static_cast<int64_t>(prev->second) + 1 >= newLo) it = prev;
  }
  while (it != ranges_.end() && static_cast<int64_t>(it->first) <= newHi + 1) {
    newLo = std::min<int64_t>(newLo, it->first);
    newHi = std::max<int64_t>(newHi, it->second);
    size_ -= static_cast<int64_t>(it->second) - it->first + 1;
    it = ranges_.erase(it);
  }
  ranges_.emplace(static_cast<int32_t>(newLo), static_cast<int32_t>(newHi));
  size_ += newHi - newLo + 1;
}

void ZemRowRangeSet::EraseRange(int32_t lo, int32_t hi) {
  if (hi < lo) return;
  auto it = ranges_.upper_bound(lo);
  if (it != ranges_.begin()) --it;
  while (it != ranges_.end() && it->first <= hi) {
    int32_t a = it->first, b = it->second;
    if (b < lo) {
      ++it;
      continue;
    }
    // Erasing 4..5 from 1..9 takes 9 off size_, then adds 3 for 1..3 and 4 for 6..9.
    size_ -= static_cast<int64_t>(b) - a + 1;
    it = ranges_.erase(it);
    if (a < lo) {
      ranges_.emplace(a, lo - 1);
      size_ += static_cast<int64_t>(lo) - a;
    }
    if (b > hi) {
      it = ranges_.emplace(hi + 1, b).first;
      size_ += static_cast<int64_t>(b) - hi;
      ++it;
    }
  }
}

int32_t ZemRowRangeSet::First() const { return ranges_.empty() ? -1 : ranges_.begin()->first; }

void ZemRowRangeSet::ForEach(const std::function<bool(int32_t)>& fn) const {
  for (const auto& [lo, hi] : ranges_) {
    // A 64-bit counter, so a range ending at the largest int32 still ends the loop.
    for (int64_t r = lo; r <= hi; ++r) {
      if (!fn(static_cast<int32_t>(r))) return;
    }
  }
}

void ZemRowRangeSet::ForEachRange(const std::function<bool(int32_t, int32_t)>& fn) const {
  for (const auto& [lo, hi] : ranges_) {
    if (!fn(lo, hi)) return;
  }
}

std::vector<int32_t> ZemRowRangeSet::Rows(int64_t max) const {
  std::vector<int32_t> out;
  if (max == 0) return out;
  if (max < 0 || max > size_) max = size_;
  out.reserve(static_cast<size_t>(max));
  ForEach([&](int32_t r) {
    out.push_back(r);
    return static_cast<int64_t>(out.size()) < max;
  });
  return out;
}
