// Places in a clause: cleaning a clause for place recognition, a clause that
// is only a place (a drive phrase, a known folder, an absolute path) as one
// path chip, the boundary between an indexed path and the conditions typed
// after it (found by asking the search box's path probe, through a
// per-thread cache), and literal paths marked by quotes or a location word.
#include <chrono>
#include <map>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/drive.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/shorthands.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/base/thread_object.h"

namespace {

const wchar_t kQuotePairs[][2] = {{L'"', L'"'}, {L'“', L'”'}, {L'‘', L'’'}, {L'「', L'」'}, {L'『', L'』'}};
// Order matters for a first-match search: with 在 ahead of 存在 or 放在, a cut would leave a stray 存 or
// 放.
const wchar_t* const kPlacements[] = {L"存在于", L"位于", L"放在", L"存在", L"在"};

struct CacheEntry {
  uint64_t ms = 0;
  int32_t answer = 0;
};
using ProbeCache = std::map<ZemPathProbe, std::map<std::wstring, CacheEntry>>;
// One cache per thread, so lookups need no lock. The outer key is the probe, which keeps the
// answers of different probes apart.
ProbeCache& Cache() {
  static ZemThreadObject<ProbeCache> cache;
  return cache.Get();
}
// Shared by all threads, unlike the cache. Null selects the steady clock.
uint64_t (*g_clock)() = nullptr;
uint64_t NowMs() {
  if (g_clock) return g_clock();
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }
// Needs at least three units, as in C:\, and recognises backslashes only. ZemLocationPathChip
// converts slashes before asking; ZemSplitAfterLiteralPath tests the text as typed.
bool IsAbsolute(const std::wstring& t) {
  return t.size() > 2 && ((IsAsciiLetter(t[0]) && t[1] == L':' && t[2] == L'\\') || (t[0] == L'\\' && t[1] == L'\\'));
}
// Backslash, * and ? are missing on purpose of the callers' flow: the first is the separator, and
// ZemFindKnownPrefix turns wildcards away before it looks at single characters.
bool InvalidNameChar(wchar_t c) { return c < 0x20 || ZemInSet(L"\":<>|", c); }
std::wstring Backslashes(std::wstring t) {
  for (wchar_t& c : t)
    if (c == L'/') c = L'\\';
  return t;
}
std::wstring TrimChipValue(std::wstring v) {
  while (!v.empty() && ZemInSet(L" \t\u3000.", v.back())) v.pop_back();
  return v;
}
ZemChip MakePathChip(const std::wstring& value) { return ZemChip{11, value, -1, -1, -2}; }
bool IsPathDrivePhrase(const std::wstring& s) {
  std::vector<std::wstring> roots;
  return ZemParseDrivePhrase(s, &roots);
}

}  // namespace

const ZemWordList kZemPlacementWords = kPlacements;
// Tested before an insert with a strict comparison, so one probe's map can reach 4,097 entries on
// a thread; the next new answer clears it and starts again at one.
constexpr size_t kZemProbeCacheBound = 4096;

void ZemSetPathCacheClockForTests(uint64_t (*clock)()) { g_clock = clock; }
// Uses find rather than [], so that asking adds no empty map. Counts the calling thread's entries,
// expired ones included.
size_t ZemPathCacheSize(ZemPathProbe probe) {
  const auto it = Cache().find(probe);
  return it == Cache().end() ? 0 : it->second.size();
}

// Removes one pair per call; ZemCleanPathClause reaches nested pairs by looping. Two units or
// fewer stay, so an empty pair is not turned into an empty text.
bool ZemStripQuotePair(std::wstring& text) {
  if (text.size() <= 2) return false;
  for (const auto& pair : kQuotePairs) {
    if (text.front() != pair[0] || text.back() != pair[1]) continue;
    text = ZemNormalizeText(text.substr(1, text.size() - 2));
    return true;
  }
  return false;
}

// Runs until a pass changes nothing, because each cut can expose the next. 路径是D:\资料的 loses 路径,
// then 是, then the final 的, leaving D:\资料. The result can be empty, for example when the clause is
// just 的.
std::wstring ZemCleanPathClause(const std::wstring& clause) {
  std::wstring t = ZemStripSentenceTail(ZemStripEmphasisPrefix(ZemStripRequestPrefix(clause)));
  for (bool changed = true; changed;) {
    const std::wstring before = t;
    ZemStripQuotePair(t);
    if (ZemStartsWith(t, L"路径")) {
      std::wstring rest = ZemNormalizeText(t.substr(2));
      while (!rest.empty() && ZemInSet(L"是为在:：的", rest[0])) rest = ZemNormalizeText(rest.substr(1));
      // When only linking characters follow 路径, the word is kept rather than emptying the clause.
      if (!rest.empty() && rest != t) t = rest;
    }
    if (t.size() >= 3 && (ZemStartsWith(t, L"位于") || ZemStartsWith(t, L"存在")))
      t = ZemNormalizeText(t.substr(2));
    else if (t.size() >= 2 && (t[0] == L'在' || t[0] == L'从'))
      t = ZemNormalizeText(t.substr(1));
    if (ZemEndsWith(t, L"的")) t = ZemNormalizeText(t.substr(0, t.size() - 1));
    const bool located = ZemStripLocationWords(t, false);
    changed = located || t != before;
  }
  return t;
}

// Location words and 的 can alternate, so both are tried until neither leads. A 的 that is the whole
// text stays.
void ZemStripLeadingLocation(std::wstring& text) {
  for (;;) {
    while (ZemStripLocationWords(text, true)) {
    }
    text = ZemNormalizeText(text);
    if (text.size() >= 2 && text[0] == L'的') {
      text = ZemNormalizeText(text.substr(1));
      continue;
    }
    return;
  }
}

// The length starts at npos so that the first pass runs. 报告放在的 loses 的, then 放在, and a second pass
// finds 报告 unchanged and ends.
void ZemStripTrailingPlacement(std::wstring& text) {
  for (size_t length = std::wstring::npos; length != text.size();) {
    length = text.size();
    while (!text.empty() && text.back() == L'的') text.pop_back();
    text = ZemNormalizeText(text);
    const int w = ZemFirstSuffix(kPlacements, text, false, true);
    if (w >= 0) text = ZemNormalizeText(text.substr(0, text.size() - ZemLen(kPlacements[w])));
  }
}

// rest is written only on success, and is empty when the text is nothing but the determiner;
// ZemSplitAtPathBoundary treats that as a path with no condition.
bool ZemStripDeterminer(const std::wstring& text, std::wstring& rest) {
  const int w = ZemFirstPrefix(kZemDemonstratives, text, false, false);
  if (w < 0) return false;
  rest = ZemNormalizeText(text.substr(ZemLen(kZemDemonstratives[w])));
  return true;
}

// Accepts a clause only if all of it is one place; the chip is left untouched on failure. An
// absolute path is taken as typed, without asking the path probe.
bool ZemLocationPathChip(const std::wstring& clause, ZemChip& chip) {
  std::wstring a = ZemCleanPathClause(clause);
  if (a.empty()) return false;
  std::wstring value;
  if (IsPathDrivePhrase(a)) {
    for (size_t i = 1; i < a.size(); ++i) {
      if (!IsKindWords(a.substr(i))) continue;
      // The drive parser may accept a phrase that also names a kind. If D盘的视频 gets here and D盘
      // alone is a drive phrase, the clause holds two conditions, and one path chip would lose 视频.
      // Only the longest tail of kind words is examined.
      if (a[i - 1] == L'的' && (IsPathDrivePhrase(ZemNormalizeText(a.substr(0, i))) ||
                                IsPathDrivePhrase(ZemNormalizeText(a.substr(0, i - 1)))))
        return false;
      break;
    }
    value = a;
  } else if (std::wstring canonical; ZemKnownFolderWord(a, &canonical)) {
    value = canonical;
  } else {
    a = Backslashes(a);
    if (a.find_first_of(L"*?") != std::wstring::npos || !IsAbsolute(a)) return false;
    value = a;
  }
  chip.dim = 11;
  chip.value = value;
  chip.mode = -1;
  return true;
}

size_t ZemPathRootLength(const std::wstring& path) {
  if (path.size() > 2 && IsAsciiLetter(path[0]) && path[1] == L':' && path[2] == L'\\') return 3;
  if (path.size() > 4 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.') {
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos) return 0;
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share;
  }
  return 0;
}

// Returns 0 without a probe, the same value as for an unknown path, so callers that must tell the
// two apart check the probe first. Negative answers are cached like the others.
int32_t ZemProbePathCached(const ZemSplitContext& context, const std::wstring& path) {
  const ZemPathProbe probe = ZemOptionsProbe(context.options);
  if (!probe) return 0;
  auto& map = Cache()[probe];
  const uint64_t now = NowMs();
  const auto it = map.find(path);
  // The age is unsigned: if a test clock runs backwards, the difference wraps to a huge value and
  // the entry counts as expired. An expired entry stays until the new answer overwrites it.
  if (it != map.end() && now - it->second.ms < kZemProbeAnswerLifeMs) {
    ZemNotePathProbeAnswer(it->second.answer);
    return it->second.answer;
  }
  const int32_t answer = ZemAskPathProbe(context, path.c_str());
  auto& fresh = Cache()[probe];  // the probe may not touch the cache, but keep no reference across it
  if (fresh.size() > kZemProbeCacheBound) fresh.clear();
  // The stamp was taken before the probe ran, so the time the probe needed counts against the
  // answer's life.
  fresh[path] = {now, answer};
  return answer;
}

// False means there is no verdict: no probe, a wildcard, no root or a negative answer. The outputs
// must then be ignored, since known may already hold a partial length. True with known at 0 means
// that even the root is unknown.
bool ZemFindKnownPrefix(const std::wstring& path, const ZemSplitContext& context, size_t* knownOut,
                        bool* wholeOut) {
  size_t knownStore = 0;
  bool wholeStore = false;
  size_t& known = knownOut ? *knownOut : knownStore;
  bool& whole = wholeOut ? *wholeOut : wholeStore;
  known = 0;
  whole = false;
  if (!ZemOptionsProbe(context.options)) return false;
  if (path.find_first_of(L"*?") != std::wstring::npos) return false;
  const size_t root = ZemPathRootLength(path);
  if (root == 0) return false;
  // The root comes first, so a path on an unknown drive costs one question instead of one for each
  // prefix.
  const int32_t rootAnswer = ZemProbePathCached(context, path.substr(0, root));
  if (rootAnswer < 0) return false;
  if (rootAnswer == 0) return true;
  if (path.size() == root) {
    whole = true;
    known = root;
    return true;
  }
  // Asking for the whole path before the prefixes settles a fully known path at once, and lets the
  // loop below stop short of the full length.
  const int32_t all = ZemProbePathCached(context, path);
  if (all < 0) return false;
  if (all > 0) {
    whole = true;
    known = path.size();
    return true;
  }
  known = root;
  size_t nameStart = root;
  // Nothing below an unknown folder is indexed, no name is longer than 255
  // code units and no path longer than 32,767: the search ends there.
  for (size_t i = root + 1; i < path.size() && i <= 32767; ++i) {
    const wchar_t last = path[i - 1];
    if (InvalidNameChar(last)) return true;
    if (last == L'\\') nameStart = i;
    if (i - nameStart > 255) return true;
    const int32_t answer = ZemProbePathCached(context, path.substr(0, i));
    if (answer < 0) return false;
    if (answer > 0) {
      known = i;
      // An answer of 2 ends the search with this prefix; other positive answers let a longer one
      // replace it.
      if (answer == 2) return true;
    } else if (path[i] == L'\\') {
      return true;
    }
  }
  return true;
}

// With allowFolderBoundary, a known folder followed by a backslash also counts: if D:\资料 is the
// longest known part of D:\资料\甲, the path is unknown. In D:\资料报告 the next unit is 报, so the text
// may be a condition and the result is false. pathOut is written only for true.
bool ZemIsUnknownAbsolutePath(const std::wstring& clause, const ZemSplitContext& context, std::wstring* pathOut,
                              bool allowFolderBoundary) {
  const std::wstring path = Backslashes(ZemCleanPathClause(clause));
  size_t known = 0;
  bool whole = false;
  if (!ZemFindKnownPrefix(path, context, &known, &whole) || whole) return false;
  const bool unknown = known <= ZemPathRootLength(path) ||
                       (allowFolderBoundary && known < path.size() && path[known] == L'\\');
  if (unknown && pathOut) *pathOut = path;
  return unknown;
}

// Returns 1 when chips were added, 0 when this route does not apply, and -1 when the path has a
// root but cannot be split into a known place and a readable condition. The list changes only for
// 1.
int32_t ZemSplitAtPathBoundary(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  if (!ZemOptionsProbe(context.options)) return 0;
  const std::wstring path = Backslashes(ZemCleanPathClause(clause));
  size_t known = 0;
  bool whole = false;
  if (!ZemFindKnownPrefix(path, context, &known, &whole)) return 0;
  if (whole) {
    const std::wstring value = TrimChipValue(path);
    if (value.empty()) return 0;
    ZemChipAddUnique(list, MakePathChip(value));
    return 1;
  }
  // With nothing known below the root, the text after it may be a folder name, so it is not read
  // as a condition.
  if (known <= ZemPathRootLength(path)) return -1;
  const std::wstring value = TrimChipValue(path.substr(0, known));
  std::wstring rest = path.substr(known);
  if (!rest.empty() && rest[0] == L'\\') rest.erase(0, 1);
  // Quotes, colons and control characters can alternate with location words at the boundary, so
  // both cuts repeat until the rest is stable.
  for (std::wstring before; before != rest;) {
    before = rest;
    while (!rest.empty() && InvalidNameChar(rest[0])) rest.erase(0, 1);
    ZemStripLeadingLocation(rest);
  }
  if (rest.empty()) {
    ZemChipAddUnique(list, MakePathChip(value));
    return 1;
  }
  // Works on a scratch list so that a failed attempt leaves the caller's list alone. It may run
  // twice: on the rest as typed, then without its determiner.
  auto interpret = [&](const std::wstring& text) {
    ZemChipList scratch;
    if (!ZemInterpretFragment(text, scratch, ZemNestSplitContext(context)) || scratch.empty()) return false;
    ZemChipAddUnique(list, MakePathChip(value));
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    return true;
  };
  if (interpret(rest)) return 1;
  std::wstring remainder;
  if (!ZemStripDeterminer(rest, remainder)) return -1;
  if (remainder.empty()) {
    ZemChipAddUnique(list, MakePathChip(value));
    return 1;
  }
  return interpret(remainder) ? 1 : -1;
}

// Finds the path by its marks in the text and does not itself ask the probe, so it also works for
// paths that are not indexed. The quoted form is tried first, then a bare path ended by a location
// word.
bool ZemSplitAfterLiteralPath(const std::wstring& clause, ZemChipList& list, const ZemSplitContext& context) {
  // Splits the rest before adding anything, so a condition that cannot be read adds no path chip
  // either. An empty rest gives the path alone.
  auto emit = [&](const std::wstring& path, const std::wstring& rest) {
    ZemChipList scratch;
    if (!rest.empty() && (!ZemSplitFragment(rest, scratch, ZemNestSplitContext(context)) || scratch.empty()))
      return false;
    ZemChipAddUnique(list, MakePathChip(path));
    for (const ZemChip& c : scratch) ZemChipAddUnique(list, c);
    return true;
  };
  if (clause.size() > 3) {
    for (const auto& pair : kQuotePairs) {
      if (clause[0] != pair[0]) continue;
      const size_t close = clause.find(pair[1], 1);
      if (close == std::wstring::npos) continue;
      const std::wstring candidate = ZemNormalizeText(clause.substr(1, close - 1));
      if (!IsAbsolute(candidate)) continue;
      if (candidate.find_first_of(L"*?") != std::wstring::npos) return false;
      std::wstring rest = ZemNormalizeText(clause.substr(close + 1));
      for (;;) {
        while (ZemStripLocationWords(rest, true)) {
        }
        if (rest.size() >= 2 && rest[0] == L'的') {
          rest = ZemNormalizeText(rest.substr(1));
          continue;
        }
        break;
      }
      return emit(candidate, rest);
    }
  }
  size_t start = 0;
  const size_t colon = clause.find(L":\\");
  if (colon == std::wstring::npos) {
    if (clause.size() < 3 || clause[0] != L'\\' || clause[1] != L'\\') return false;
    start = 2;
  } else {
    // Skips the colon and backslash, so the search for a location word begins in the first name
    // below the drive.
    start = colon + 2;
    if (start >= clause.size()) return false;
  }
  for (size_t i = start; i + 1 < clause.size(); ++i) {
    const int w = ZemLongestAt(kZemLocationWords, clause, i, false);
    if (w < 0) continue;
    const size_t end = i + ZemLen(kZemLocationWords[w]);
    // A location word at the very end has no condition after it, so the search moves on.
    if (end >= clause.size()) continue;
    const std::wstring left = ZemNormalizeText(clause.substr(0, i));
    const std::wstring right = ZemStripTrailingDe(ZemNormalizeText(clause.substr(end)));
    // The first location word with text after it decides; a failure here does not try a later one.
    // Words before the drive letter make left not absolute and are refused too.
    if (right.empty() || left.find_first_of(L"*?") != std::wstring::npos || !IsAbsolute(left)) return false;
    return emit(left, right);
  }
  return false;
}
