/*
 * Checks the memo of parsed values and the fingerprint of a split context. The memo belongs to a
 * thread, so tests that count entries or compiles work in a new thread, where it starts empty.
 * They cover what makes up a key, when the memo is emptied, and which results are stored; the last
 * test recomputes fingerprints by hand and compares them.
 */
#include "app/plainspeech/memo.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// The fingerprint is a template over the entry type, so this stand-alone struct only has to offer
// the fields it reads.
struct FakeEntry {
  std::wstring name, regex;
  int32_t dimension = 1, matchMode = 1, matchTarget = 2;
  std::vector<std::wstring> triggers, categories;
};

TEST(Memo, KeysKeepColumnsAndBlanksApart) {
  std::thread([] {
    std::string out = "x";
    // A miss must leave the output as it was, which the preset "x" shows.
    EXPECT_FALSE(ZemParseCacheGet("size", "ModTime", L"3G", out));
    EXPECT_EQ(out, "x");
    ZemParseCachePut("size", "ModTime", L"3G", "A");
    ZemParseCachePut("size", "CreateTime", L"3G", "B");
    // The value is not trimmed for the key: a leading blank makes a separate entry.
    ZemParseCachePut("size", "ModTime", L" 3G", "C");
    // A null column shares its key with an empty one; the lookup with "" further down finds this
    // entry.
    ZemParseCachePut("size", nullptr, L"3G", "");
    EXPECT_EQ(ZemParseCacheSize(), 4u);
    EXPECT_TRUE(ZemParseCacheGet("size", "ModTime", L"3G", out));
    EXPECT_EQ(out, "A");
    EXPECT_TRUE(ZemParseCacheGet("size", "CreateTime", L"3G", out));
    EXPECT_EQ(out, "B");
    EXPECT_TRUE(ZemParseCacheGet("size", "", L"3G", out));
    EXPECT_EQ(out, "");
    // Storing under an existing key replaces the answer, so the size stays at 4.
    ZemParseCachePut("size", "ModTime", L"3G", "D");
    EXPECT_TRUE(ZemParseCacheGet("size", "ModTime", L"3G", out));
    EXPECT_EQ(out, "D");
    EXPECT_EQ(ZemParseCacheSize(), 4u);
  }).join();
}

TEST(Memo, ClearedWholeAtTheFirstStorePastTheBound) {
  std::thread([] {
    // The size is tested before a store. Entry 16385 still fits because 16384 are not past the
    // bound; the next store finds 16385, empties the memo and leaves just itself.
    for (int i = 0; i < 16385; ++i) ZemParseCachePut("t", "c", std::to_wstring(i), "r");
    EXPECT_EQ(ZemParseCacheSize(), 16385u);
    std::string out;
    EXPECT_TRUE(ZemParseCacheGet("t", "c", L"0", out));
    ZemParseCachePut("t", "c", L"new", "n");
    EXPECT_EQ(ZemParseCacheSize(), 1u);
    EXPECT_FALSE(ZemParseCacheGet("t", "c", L"0", out));
  }).join();
}

TEST(Memo, FailedValueParsedOnce) {
  std::thread([] {
    int compiles = 0;
    std::string out;
    for (int i = 0; i < 3; ++i) {
      // An empty result is stored like any other, so the second and third call do not compile
      // again.
      ZemMemoised("t", "c", L"v", out, [&] {
        ++compiles;
        return std::string();
      });
      EXPECT_EQ(out, "");
    }
    EXPECT_EQ(compiles, 1);
  }).join();
}

TEST(Memo, EachThreadHasItsOwn) {
  ZemParseCachePut("t", "c", L"main", "m");
  std::thread([] {
    std::string out;
    EXPECT_FALSE(ZemParseCacheGet("t", "c", L"main", out));
  }).join();
}

TEST(Memo, NestingBoundStoresNothingAboveACutAnswer) {
  std::thread([] {
    std::function<std::string(int)> nest;
    int compiled = 0;
    // Each level asks for the next one inside its own compile, so levels 0 to kMaxDepth - 1 run
    // and the next is cut with an empty answer. The levels above depend on that cut, so none of
    // them may be stored: asked for from a shallower level, the same value could get a full
    // answer.
    nest = [&](int level) {
      std::string out;
      ZemMemoised("n", "c", std::to_wstring(level), out, [&] {
        ++compiled;
        std::string inner = nest(level + 1);
        return inner.empty() ? std::string() : inner + "x";
      });
      return out;
    };
    EXPECT_EQ(nest(0), "");
    EXPECT_EQ(compiled, ZemParseNesting::kMaxDepth);
    EXPECT_EQ(ZemParseCacheSize(), 0u);
  }).join();
}

TEST(SplitContext, FingerprintAndNesting) {
  std::vector<std::wstring> none;
  std::vector<FakeEntry> noEntries;
  // The type is spelled out because it cannot be deduced from a null pointer.
  uint64_t absent = ZemSplitFingerprint<FakeEntry>(nullptr, nullptr);
  EXPECT_EQ(absent, ZemSplitFingerprint<FakeEntry>(&none, nullptr));
  EXPECT_NE(absent, 0u);
  uint64_t emptyDict = ZemSplitFingerprint<FakeEntry>(nullptr, &noEntries);
  // Hand-computed: start, mix count 0, mix 0x44, mix 0.
  uint64_t h = 0x44BD7FD473CD8655ULL;
  for (uint64_t x : {0ULL, 0x44ULL, 0ULL}) h = (h ^ x) * 0x100000001b3ULL;
  EXPECT_EQ(absent, h);
  EXPECT_EQ(emptyDict, h);  // count 0 mixes the same as the absent marker
  std::vector<std::wstring> cats = {L"照片"};
  uint64_t withCats = ZemSplitFingerprint<FakeEntry>(&cats, nullptr);
  h = 0x44BD7FD473CD8655ULL;
  auto mix = [&](uint64_t x) { h = (h ^ x) * 0x100000001b3ULL; };
  // The count of categories comes first, then each character as 16 bits, then 0x1F to close the
  // word, then 0x44 and 0 as in the case without categories.
  mix(1);
  for (wchar_t c : std::wstring(L"照片")) mix(uint16_t(c));
  mix(0x1F);
  mix(0x44);
  mix(0);
  EXPECT_EQ(withCats, h);
  std::vector<FakeEntry> dict(1);
  dict[0].name = L"a";
  uint64_t one = ZemSplitFingerprint(&cats, &dict);
  dict[0].matchTarget = -1;
  EXPECT_NE(one, ZemSplitFingerprint(&cats, &dict));
  dict[0].categories = {L"x"};
  uint64_t withWords = ZemSplitFingerprint(&cats, &dict);
  // The same word moved from one list to the other must change the fingerprint, so the two lists
  // cannot be mixed as one.
  std::swap(dict[0].categories, dict[0].triggers);
  EXPECT_NE(withWords, ZemSplitFingerprint(&cats, &dict));

  ZemSplitContext c;
  c.depth = 2;
  c.categories = &cats;
  c.fingerprint = one;
  // Nesting returns a copy one level deeper that shares the category pointer; the original keeps
  // its depth of 2.
  ZemSplitContext d = ZemNestSplitContext(c);
  EXPECT_EQ(d.depth, 3);
  EXPECT_EQ(d.categories, &cats);
  EXPECT_EQ(d.fingerprint, one);
  EXPECT_EQ(d.dictionary, nullptr);
  EXPECT_EQ(c.depth, 2);
}

}  // namespace
