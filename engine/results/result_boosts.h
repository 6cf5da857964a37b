// Run-time boosts of a result: rules that raise or lower the score of the
// files below given folders (path rules) or with given extensions
// (extension rules), applied to a finished search that is ordered by
// 文件评分, which is then reordered by the boosted scores.
//
// Rules are only ever added (a host thread, under the writer side of the
// rule lock) and read by the search thread (reader side); they last as long
// as the result.
#pragma once
#include <atomic>
#include <cstdint>
#include <shared_mutex>
#include <string>
#include <vector>

#include <oneapi/tbb/task_group.h>

#include "engine/database/database.h"
#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

// One rule. Equality compares the id and the weight only.
struct rg_YunHangShiPingFenZiDuan {
  int32_t ruleId = 0;
  std::string ruleText;  // UTF-8: a folder path, or an extension without the dot
  int16_t weight = 0;
  bool operator==(const rg_YunHangShiPingFenZiDuan& o) const { return ruleId == o.ruleId && weight == o.weight; }
};

// What ApplyBoosts needs of the result and its search.
struct BoostRun {
  const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* db = nullptr;
  int32_t searchType = 0;
  bool hasLuaSortKey = false;
  int32_t sortField = 0;  // ZemSortField
  int32_t sortWay = 0;    // stored direction: 1 ascending, 0 descending
  tbb::task_group_context* cancel = nullptr;
};

// s + w on signed 16 bits, saturating; 32767 (a pinned file) stays.
inline int16_t BoostAdd(int16_t s, int32_t w) {
  if (s == 32767) return s;
  const int32_t r = int32_t(s) + w;
  return int16_t(r >= 32767 ? 32767 : r <= -32768 ? -32768 : r);
}

// An extension rule's text against a name's extension: same length, ASCII
// letters compared without case.
bool ExtensionRuleMatches(const std::string& rule, const char* ext, int32_t length);

class rg_YunHangShiPingFenPaiXuQi {
 public:
  // The rule's id, or -1 when the weight's low 16 bits are 0. The weight is
  // the low 16 bits read as a signed number.
  int32_t AddPathRule(const std::string& utf8Path, int32_t score);
  int32_t AddExtRule(const std::string& utf8Ext, int32_t score);
  bool HasRules() const;
  // Copies of the lists (taken as a reader).
  std::vector<rg_YunHangShiPingFenZiDuan> PathRules() const;
  std::vector<rg_YunHangShiPingFenZiDuan> ExtRules() const;

  // Applies the rules to newIds and reorders them by the boosted scores;
  // true when newIds were reordered. Does nothing unless there is a rule,
  // the search is not SQL (2), there are ids, there is no Lua sort key, the
  // sort field is 文件评分 and the database stores it, and the search is not
  // cancelled. The caller holds the engine read lock.
  bool ApplyBoosts(const BoostRun& run, zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& newIds) const;

  // Sorts newIds by (score, tie key) in the stored direction: way 1 lower
  // scores first, way 0 higher; at equal score the name tie key (rank of the
  // name, bit 32 for folders) in the same direction. A cancelled context
  // leaves newIds as they were; true when exchanged. wideKeys sorts
  // (key, position) pairs even where one word would hold both (for tests).
  static bool ReorderByBoost(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const std::vector<int16_t>& scores,
                             int32_t way, tbb::task_group_context* cancel,
                             zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& newIds, bool wideKeys = false);

 private:
  int32_t AddRule(std::vector<rg_YunHangShiPingFenZiDuan>& list, const std::string& text, int32_t score);

  std::vector<rg_YunHangShiPingFenZiDuan> pathRules;
  std::vector<rg_YunHangShiPingFenZiDuan> extRules;
  std::atomic<int32_t> nextRuleId{0};
  mutable std::shared_mutex rulesLock;
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
