// System aliases: rules that give files and folders a second name by path
// pattern. The host sends the rules as one JSON object (pattern -> alias);
// the scan and change passes ask FindSystemAlias for each new row.
//
// A pattern is a list of "\"-separated segments, kept last segment first;
// "*" and "?" are wildcards inside a segment. Each entry is filed under its
// anchor, the first segment without wildcard counted from the end, keyed by
// a hash of that segment and its depth, so a row is only tried against
// entries whose anchor names one of its own path names. Entries made only
// of wildcards are tried on every row.
//
// The set carries no lock: it changes only under the engine's write lock
// (SetAliasJSON) and is read under the read lock.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/foundation/types.h"
#include "engine/indexing/indexing_host.h"

namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_BieMingGuanLiQi {

using zem::FileId;

// One path segment of a pattern.
struct rg_LuJingPiPeiShuXing {
  std::string text;       // UTF-8
  int32_t length = 0;     // bytes
  uint64_t mask = 0;      // text feature mask, "*" and "?" as wildcards
  int32_t wildcard = 0;   // 1 when the mask's wildcard bit is set
};

// The anchor of an entry.
struct rg_LuJingMaoDianTeZheng {
  uint64_t key = 0;        // hash of the segment << 8 | depth
  uint64_t lengthBit = 0;  // 1 << (byte length & 63)
  int32_t depth = -1;      // -1: no anchor (wildcards only)
};

// One accepted pattern.
struct rg_BieMingTiaoMu {
  std::vector<rg_LuJingPiPeiShuXing> segments;  // last path segment first
  std::string alias;                            // UTF-8
  int32_t next = -1;  // next entry with the same anchor key, -1 at the end
};

// Hash of a segment's bytes (5381, * 33 + byte, ASCII letters folded to
// lower case), shifted left by 8 and OR-ed with depth.
uint64_t AnchorKey(std::string_view segment, int32_t depth);

// Splits a pattern at "\" into its non-empty segments, last segment first.
std::vector<rg_LuJingPiPeiShuXing> ParsePattern(const zem::Text& pattern);

class rg_JiTongBieMingGuanLiQi final : public rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource {
 public:
  rg_JiTongBieMingGuanLiQi() = default;
  // A copy reads the same rules (a walk aside keeps one).
  rg_JiTongBieMingGuanLiQi(const rg_JiTongBieMingGuanLiQi&) = default;
  rg_JiTongBieMingGuanLiQi& operator=(const rg_JiTongBieMingGuanLiQi&) = delete;

  // Replaces the rules by the members of a JSON object (parsed leniently).
  // Member names are patterns, where <系统盘> and <用户名> stand for the
  // Windows drive letter and the process's user name (other <names> for
  // nothing) and "/" counts as "\". 0 when the text is not an object; the old
  // rules then stay.
  int32_t SetAliasJSON(const zem::Text& json);
  int32_t SetAliasJSON(std::string_view utf8Json);
  // The patterns (after substitution) and their aliases as one compact JSON
  // object in key order (UTF-8). Of equal patterns the alias added last shows.
  std::string GetAliasJSON() const;
  // Adds one rule; a pattern without segments adds nothing.
  void AddAlias(const zem::Text& pattern, const zem::Text& alias);
  void Clear();

  bool HasSystemAliasRules() const override { return !entries_.empty(); }
  // Anchors on the row's own name first, then on nearer folders, then the
  // wildcard-only entries; within one anchor key the entry added first.
  bool FindSystemAlias(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id,
                       std::string_view* alias) const override;

  // Whether the row matches the segments (segment 0 against the row's name,
  // each next one against the next parent; a drive root ends the walk).
  static bool MatchSegments(const std::vector<rg_LuJingPiPeiShuXing>& segments,
                            const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id);
  // First entry of the key's chain that matches the row, or -1.
  int32_t FindByAnchor(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id, uint64_t key) const;

  // For tests and diagnostics.
  int32_t EntryCount() const { return int32_t(entries_.size()); }
  const rg_BieMingTiaoMu& Entry(int32_t i) const { return entries_[size_t(i)]; }
  int32_t WildcardOnlyCount() const { return int32_t(wildcardOnly_.size()); }
  int32_t MaxAnchorDepth() const { return maxAnchorDepth_; }
  bool HasAnchorKey(uint64_t key) const { return anchors_.count(key) != 0; }

 private:
  std::vector<rg_BieMingTiaoMu> entries_;
  std::unordered_map<uint64_t, int32_t> anchors_;  // key -> first entry
  uint64_t depth0LengthMask_ = 0;
  uint64_t deeperLengthMask_ = 0;
  int32_t maxAnchorDepth_ = 0;
  std::vector<int32_t> wildcardOnly_;
  std::map<std::string, std::string> patterns_;  // pattern -> alias, UTF-8
};

}  // namespace rg_Zemlok_BieMingGuanLiQi
