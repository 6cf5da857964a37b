// System alias rules: parsing the alias JSON, filing entries under their
// anchors and finding the alias of a row.
#include "engine/search/aliases/system_aliases.h"

#include <algorithm>

#include "engine/database/database.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/text/feature_mask.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/text/wildcard.h"

namespace rg_Zemlok_BieMingGuanLiQi {

namespace {

// "?" and "*" active, full-width forms folded, letter case ignored.
constexpr uint32_t kSegmentMatchFlags = 0x0B;
// The low 26 bits of a feature mask, which MatchSegments drops from the requirements for names
// with ideographs.
constexpr uint64_t kLetterBits = 0x3FFFFFFull;

inline uint8_t FoldAscii(uint8_t c) { return (c >= 'A' && c <= 'Z') ? uint8_t(c + 32) : c; }

// Both buffers must hold at least length bytes, so callers compare lengths first. Bytes of
// multi-byte UTF-8 characters lie above the ASCII range and are compared unfolded.
bool EqualsIgnoringAsciiCase(const char* a, const char* b, int32_t length) {
  for (int32_t i = 0; i < length; ++i)
    if (FoldAscii(uint8_t(a[i])) != FoldAscii(uint8_t(b[i]))) return false;
  return true;
}

// Lengths 64 apart share a bit: 5 and 69 both give bit 5. A set bit therefore only means
// "possible", while a clear bit proves that no anchor has this length.
inline uint64_t LengthBit(int32_t length) { return 1ull << (uint32_t(length) & 63); }

}  // namespace

// The case folding must agree with EqualsIgnoringAsciiCase, or a name differing only in case would
// miss its chain. For "A" at depth 1 the hash is 5381 * 33 + 97 = 177670 and the key 177670 * 256
// + 1 = 45483521. Different segments may share a key, so a hit still has to pass MatchSegments.
uint64_t AnchorKey(std::string_view segment, int32_t depth) {
  uint64_t hash = 5381;
  for (const char c : segment) hash = hash * 33 + FoldAscii(uint8_t(c));
  return (hash << 8) | uint64_t(uint32_t(depth) & 0xFF);
}

std::vector<rg_LuJingPiPeiShuXing> ParsePattern(const zem::Text& pattern) {
  ZEM_FUNCTION_TAG(L"{0AE8BE0D-46A0-41CF-A343-54D943AB6DB3}");
  std::vector<rg_LuJingPiPeiShuXing> segments;
  size_t start = 0;
  // The last segment has no separator after it: end becomes size(), start becomes size() + 1 and
  // the loop stops. Leading, trailing and doubled separators give empty pieces, which are skipped.
  while (start <= pattern.size()) {
    size_t end = pattern.find(L'\\', start);
    if (end == zem::Text::npos) end = pattern.size();
    if (end > start) {
      rg_LuJingPiPeiShuXing s;
      s.text = zem::Utf16ToUtf8(std::wstring_view(pattern).substr(start, end - start));
      s.length = int32_t(s.text.size());
      zem::ComputeTextFeatureMask(&s.mask, s.text.c_str(), zem::kEncodingUtf8, L'*', L'?', 0);
      s.wildcard = (s.mask & zem::kMaskWildcard) ? 1 : 0;
      segments.push_back(std::move(s));
    }
    start = end + 1;
  }
  // After the reversal an index equals the number of parent steps from the row: "Users\*\Desktop"
  // becomes Desktop (0), * (1), Users (2).
  std::reverse(segments.begin(), segments.end());
  return segments;
}

int32_t rg_JiTongBieMingGuanLiQi::SetAliasJSON(std::string_view utf8Json) {
  return SetAliasJSON(zem::Utf8ToUtf16(utf8Json));
}

int32_t rg_JiTongBieMingGuanLiQi::SetAliasJSON(const zem::Text& json) {
  ZEM_FUNCTION_TAG(L"{BE9B6C97-0C30-4FDF-A928-21506AA27A4E}");
  rg_TolvarMoKuai_json::rg_HaXiBiao7 doc;
  // Parsing comes before Clear, so that unreadable text cannot cost the current rules.
  if (!doc.Parse(json, 1, nullptr)) return 0;
  Clear();
  rg_TolvarMoKuai_json::rg_HaXiBiao7 variables;
  const wchar_t drive = tolvar_file::GetSystemDriveLetter();
  variables.SetText(L"系统盘", drive ? zem::Text(1, drive) : zem::Text());
  variables.SetText(L"用户名", zem::GetCurrentUserName());
  zem::TextArray keys;
  doc.GetKeys(&keys);
  for (const zem::Text& key : keys) {
    // FillTemplate reads backslash escapes ("\t", "\n", "\<"): doubled, a
    // path's backslashes come through as they are.
    zem::Text escaped;
    escaped.reserve(key.size() + 8);
    for (const wchar_t c : key) {
      escaped += c;
      if (c == L'\\') escaped += c;
    }
    zem::Text pattern = variables.FillTemplate(escaped, L'<', L'>');
    // Slashes are turned only after substitution, so those inside a substituted value are covered
    // too, and ParsePattern sees one kind of separator.
    for (wchar_t& c : pattern)
      if (c == L'/') c = L'\\';
    AddAlias(pattern, doc.GetText(key));
  }
  return 1;
}

void rg_JiTongBieMingGuanLiQi::AddAlias(const zem::Text& pattern, const zem::Text& alias) {
  ZEM_FUNCTION_TAG(L"{20AD4880-4CA3-475A-9EEE-3D2B4865731B}");
  std::vector<rg_LuJingPiPeiShuXing> segments = ParsePattern(pattern);
  if (segments.empty()) return;
  rg_LuJingMaoDianTeZheng anchor;
  // The literal segment nearest the end wins: "Users\*" has * at 0 and is anchored on Users at
  // depth 1. This must run before segments is moved into the entry.
  for (size_t i = 0; i < segments.size(); ++i) {
    if (!segments[i].wildcard) {
      anchor.depth = int32_t(i);
      anchor.key = AnchorKey(segments[i].text, anchor.depth);
      anchor.lengthBit = LengthBit(segments[i].length);
      break;
    }
  }
  const std::string aliasUtf8 = zem::Utf16ToUtf8(alias);
  rg_BieMingTiaoMu entry;
  entry.segments = std::move(segments);
  entry.alias = aliasUtf8;
  entries_.push_back(std::move(entry));
  // Chains and lists hold indexes rather than pointers, so they stay valid when entries_ grows and
  // reallocates.
  const int32_t index = int32_t(entries_.size()) - 1;

  if (anchor.depth < 0) {
    wildcardOnly_.push_back(index);
  } else {
    auto found = anchors_.find(anchor.key);
    if (found == anchors_.end()) {
      anchors_.emplace(anchor.key, index);
    } else {
      // Appending at the tail keeps the chain in order of adding, which lets the earlier entry win
      // in FindByAnchor. The step limit bounds the walk by the number of entries.
      int32_t last = found->second;
      for (size_t steps = 0; entries_[size_t(last)].next >= 0 && steps < entries_.size(); ++steps)
        last = entries_[size_t(last)].next;
      entries_[size_t(last)].next = index;
    }
    if (anchor.depth == 0) {
      depth0LengthMask_ |= anchor.lengthBit;
    } else {
      // One mask serves all depths from 1 up, so a folder may pass it because of an anchor at
      // another depth; the depth inside the key then settles it.
      deeperLengthMask_ |= anchor.lengthBit;
      if (anchor.depth > maxAnchorDepth_) maxAnchorDepth_ = anchor.depth;
    }
  }
  patterns_[zem::Utf16ToUtf8(pattern)] = aliasUtf8;
}

// Everything here is reset together, since anchors_ and wildcardOnly_ hold indexes into entries_
// and the masks and depth limit describe its anchors.
void rg_JiTongBieMingGuanLiQi::Clear() {
  ZEM_FUNCTION_TAG(L"{72821B1B-3E82-40AA-B884-502F562EB1C0}");
  entries_.clear();
  anchors_.clear();
  depth0LengthMask_ = 0;
  deeperLengthMask_ = 0;
  maxAnchorDepth_ = 0;
  wildcardOnly_.clear();
  patterns_.clear();
}

std::string rg_JiTongBieMingGuanLiQi::GetAliasJSON() const {
  ZEM_FUNCTION_TAG(L"{252824EE-5D9D-4F97-9765-9D3AB2FD8C7D}");
  rg_TolvarMoKuai_json::rg_HaXiBiao7 doc;
  for (const auto& [pattern, alias] : patterns_) doc.SetText(zem::Utf8ToUtf16(pattern), zem::Utf8ToUtf16(alias));
  return zem::Utf16ToUtf8(doc.ToText(0));
}

bool rg_JiTongBieMingGuanLiQi::MatchSegments(const std::vector<rg_LuJingPiPeiShuXing>& segments,
                                             const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id) {
  ZEM_FUNCTION_TAG(L"{F6B6C343-F902-42C0-8760-F62D7AB6D41D}");
  if (segments.empty()) return false;
  FileId current = id;
  for (size_t i = 0; i < segments.size(); ++i) {
    const rg_LuJingPiPeiShuXing& segment = segments[i];
    const rg_Zemlok_WenJianMing::NameView name = db.GetNameView(current);
    if (name.bytes == nullptr) return false;
    // Besides being a cheap rejection, this equal byte length is what allows
    // EqualsIgnoringAsciiCase to read name.length bytes from both texts.
    if (!segment.wildcard && segment.length != name.length) return false;
    const uint64_t nameMask = db.NameStore().GetTextFeature(db.GetNameIndex(current));
    uint64_t required = segment.mask;
    if ((required & zem::kMaskAsciiLetter) && (nameMask & zem::kMaskIdeograph)) required &= ~kLetterBits;
    // A required feature that the name lacks rules the row out without comparing any text.
    if (required & zem::kMaskRequired & ~nameMask) return false;
    if (segment.wildcard) {
      if (!zem::WildcardMatchUtf8(name.bytes, segment.text.c_str(), kSegmentMatchFlags, nullptr, nameMask,
                                  segment.mask))
        return false;
    } else if (!EqualsIgnoringAsciiCase(name.bytes, segment.text.data(), name.length)) {
      return false;
    }
    const FileId parent = db.GetParent(current);
    // The row matches only if no segment is left over. With "*\*\a" and a row "a" directly under
    // the root, the root uses up segment 1, and 2 of 3 segments is no match.
    if (parent < 0) return i + 1 == segments.size();  // a drive root ends the walk
    current = parent;
  }
  // Folders above the first segment are not looked at, so a pattern without a drive matches at any
  // level.
  return true;
}

int32_t rg_JiTongBieMingGuanLiQi::FindByAnchor(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id,
                                               uint64_t key) const {
  ZEM_FUNCTION_TAG(L"{467C6CA9-9862-47C1-9C0E-5DC5BBC05164}");
  const auto found = anchors_.find(key);
  if (found == anchors_.end()) return -1;
  int32_t index = found->second;
  // The whole pattern is checked for each entry, because an equal key vouches only for the anchor,
  // and not even that if hashes collide.
  for (size_t steps = 0; index >= 0 && index < int32_t(entries_.size()) && steps < entries_.size(); ++steps) {
    if (MatchSegments(entries_[size_t(index)].segments, db, id)) return index;
    index = entries_[size_t(index)].next;
  }
  return -1;
}

// The view handed out points into entries_, so it must not be used after the rules change. When
// nothing matches, *alias is left untouched.
bool rg_JiTongBieMingGuanLiQi::FindSystemAlias(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, FileId id,
                                               std::string_view* alias) const {
  ZEM_FUNCTION_TAG(L"{C02A94A8-080F-4DDA-8C70-DCF3AFE5E9B3}");
  if (entries_.empty()) return false;
  auto give = [&](int32_t index) {
    if (alias) *alias = entries_[size_t(index)].alias;
    return true;
  };
  const rg_Zemlok_WenJianMing::NameView name = db.GetNameView(id);
  if (name.bytes == nullptr) return false;
  if (depth0LengthMask_ & LengthBit(name.length)) {
    const int32_t index = FindByAnchor(db, id, AnchorKey(std::string_view(name.bytes, size_t(name.length)), 0));
    if (index >= 0) return give(index);
  }
  FileId ancestor = id;
  // For the rule "Users\*" and a row Users\bob, depth 1 reaches Users, whose length and key fit;
  // MatchSegments then starts again from bob, not from the folder.
  for (int32_t depth = 1; depth <= maxAnchorDepth_; ++depth) {
    ancestor = db.GetParent(ancestor);
    if (ancestor < 0) break;
    const rg_Zemlok_WenJianMing::NameView folder = db.GetNameView(ancestor);
    if (folder.bytes == nullptr) break;
    // Only this folder is ruled out; a higher one may still be an anchor, hence continue and not
    // break.
    if (!(deeperLengthMask_ & LengthBit(folder.length))) continue;
    const int32_t index =
        FindByAnchor(db, id, AnchorKey(std::string_view(folder.bytes, size_t(folder.length)), depth));
    if (index >= 0) return give(index);
  }
  // These entries have no key to look up, so each one costs a full match for every row that gets
  // this far.
  for (const int32_t index : wildcardOnly_)
    if (MatchSegments(entries_[size_t(index)].segments, db, id)) return give(index);
  return false;
}

}  // namespace rg_Zemlok_BieMingGuanLiQi
