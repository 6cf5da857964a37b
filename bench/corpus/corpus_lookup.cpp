/*
 * Draws a mixed set of lookup paths from the planned corpus, then counts how many of them the
 * database resolves as planned. SampleLookups fills paths and expected in step, hits first and
 * then misses derived from those hits. RunLookups walks both lists by one index and compares ids
 * with planned row numbers, so it needs a database whose ids equal the plan's row numbers.
 */
#include "bench/corpus/corpus_lookup.h"

#include <algorithm>
#include <numeric>

namespace zem::bench {

LookupSample SampleLookups(const CorpusPlan& plan, int32_t count) {
  LookupSample s;
  const int32_t rows = int32_t(plan.rows.size());
  if (rows == 0 || count <= 0) return s;
  auto pathOf = [&](int32_t i) {
    const PlannedRow& r = plan.rows[size_t(i)];
    return std::string(plan.text.data() + r.pathOffset, r.pathLength);
  };
  // Spread over the table.
  const int32_t spread = std::max(1, count / 2);
  // With 1000 rows and count 100, spread is 50 and step 20, which takes rows 0, 20 and so on up to
  // 980. A table smaller than spread gets step 1.
  const int32_t step = std::max(1, rows / spread);
  for (int32_t i = 0; i < rows && int32_t(s.paths.size()) < spread; i += step) {
    s.paths.push_back(pathOf(i));
    s.expected.push_back(i);
  }
  // Children of the folders with the most children.
  std::vector<int32_t> children(static_cast<size_t>(rows), 0);
  for (const PlannedRow& r : plan.rows)
    if (r.parent >= 0) ++children[size_t(r.parent)];
  std::vector<int32_t> order(static_cast<size_t>(rows));
  std::iota(order.begin(), order.end(), 0);
  const size_t top = std::min<size_t>(8, order.size());
  std::partial_sort(order.begin(), order.begin() + long(top), order.end(),
                    [&](int32_t a, int32_t b) { return children[size_t(a)] > children[size_t(b)]; });
  s.bigFolderChildren = children[size_t(order[0])];
  const int32_t bigWanted = count / 4;
  int32_t big = 0;
  for (int32_t i = 0; i < rows && big < bigWanted; ++i) {
    const int32_t p = plan.rows[size_t(i)].parent;
    if (p < 0 || std::find(order.begin(), order.begin() + long(top), p) == order.begin() + long(top)) continue;
    s.paths.push_back(pathOf(i));
    s.expected.push_back(i);
    ++big;
  }
  // Misses: a sampled path with its last name changed (in the same folder).
  const size_t hits = s.paths.size();
  // Every second hit yields a miss until count is reached: for count 100, 50 spread hits and 25
  // folder hits leave room for 25 misses.
  for (size_t k = 0; k < hits && int32_t(s.paths.size()) < count; k += 2) {
    s.paths.push_back(s.paths[k] + "~missing");
    s.expected.push_back(-1);
  }
  return s;
}

int64_t RunLookups(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const LookupSample& sample) {
  int64_t agree = 0;
  for (size_t k = 0; k < sample.paths.size(); ++k) {
    const std::string& p = sample.paths[k];
    agree += db.FindIdByPath(p.data(), int32_t(p.size())) == sample.expected[k] ? 1 : 0;
  }
  return agree;
}

}  // namespace zem::bench
