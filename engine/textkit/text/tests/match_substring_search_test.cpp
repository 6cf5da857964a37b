// Prepared substring search: BNDM and Two-Way against a naive search over
// many generated texts (every occurrence position, near misses, both ends),
// the prepared layout, and the plain ContainsBytes scan.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/textkit/text/substring_search.h"

namespace zem {
namespace {

const uint8_t* U(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// First occurrence by brute force, folding A-Z unless caseSensitive.
ptrdiff_t Naive(const std::string& text, const std::string& term, bool caseSensitive) {
  auto f = [&](char c) { return (!caseSensitive && c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
  for (size_t i = 0; i + term.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < term.size() && f(text[i + k]) == f(term[k])) ++k;
    if (k == term.size()) return ptrdiff_t(i);
  }
  return -1;
}

ptrdiff_t Find(const std::string& text, const std::string& term, bool caseSensitive) {
  PreparedSubstring prepared;
  if (!PrepareSubstringSearch(&prepared, U(term), int64_t(term.size()))) return -2;
  const uint8_t* hit = FindPreparedSubstring(&prepared, U(term), U(text), int64_t(text.size()), caseSensitive);
  return hit ? hit - U(text) : -1;
}

TEST(PreparedSubstring, LayoutAndModes) {
  PreparedSubstring p;
  p.entries[5] = 77;
  EXPECT_EQ(PrepareSubstringSearch(&p, U("x"), 0), 0);
  EXPECT_EQ(p.entries[5], 77) << "untouched on failure";
  EXPECT_EQ(PrepareSubstringSearch(&p, nullptr, 3), 0);

  ASSERT_EQ(PrepareSubstringSearch(&p, U("aBa"), 3), 1);
  EXPECT_EQ(p.entries[0], 3);
  EXPECT_EQ(p.entries[1], kSubstringModeBndm);
  EXPECT_EQ(p.entries[2 + 'a'], 0b101);  // position i is bit n-1-i
  EXPECT_EQ(p.entries[2 + 'b'], 0b010);  // folded
  EXPECT_EQ(p.entries[2 + 'B'], 0);
  EXPECT_EQ(p.entries[258 + 'B'], 0b010);  // exact
  EXPECT_EQ(p.entries[258 + 'b'], 0);

  const std::string t64(64, 'q'), t65(65, 'q');
  ASSERT_EQ(PrepareSubstringSearch(&p, U(t64), 64), 1);
  EXPECT_EQ(p.entries[1], kSubstringModeBndm);
  ASSERT_EQ(PrepareSubstringSearch(&p, U(t65), 65), 1);
  EXPECT_EQ(p.entries[1], kSubstringModeTwoWay);
}

TEST(PreparedSubstring, EdgeCases) {
  const std::string t64 = std::string(63, 'x') + "y", t65 = std::string(64, 'x') + "y";
  for (const std::string& term : {t64, t65}) {
    EXPECT_EQ(Find(term + "zzz", term, true), 0);
    EXPECT_EQ(Find("zzz" + term, term, true), 3);
    EXPECT_EQ(Find(term, term, true), 0);
    EXPECT_EQ(Find(term.substr(1), term, true), -1);  // shorter text
  }
  EXPECT_EQ(Find("xxabcxx", "ABC", false), 2);
  EXPECT_EQ(Find("xxabcxx", "ABC", true), -1);
  // A periodic long term found after a near miss.
  std::string ab;
  for (int i = 0; i < 33; ++i) ab += "ab";
  ab.pop_back();  // 65 bytes
  const std::string text = "xx" + ab.substr(0, 60) + "bb" + ab + "x";
  EXPECT_EQ(Find(text, ab, true), ptrdiff_t(text.size() - 1 - ab.size()));
  EXPECT_EQ(Find(text, ab, true), Naive(text, ab, true));

  PreparedSubstring p;
  PrepareSubstringSearch(&p, U("abc"), 3);
  EXPECT_EQ(FindPreparedSubstring(&p, U("abc"), nullptr, 5, true), nullptr);
  EXPECT_EQ(FindPreparedSubstring(&p, U("abc"), U("ab"), 2, true), nullptr);
}

TEST(PreparedSubstring, AgreesWithNaiveSearchOnRandomTexts) {
  std::mt19937 rng(7);
  const std::string letters = "abAB";
  auto randomText = [&](size_t n) {
    std::string s;
    for (size_t i = 0; i < n; ++i) s += letters[rng() % letters.size()];
    return s;
  };
  for (int iter = 0; iter < 4000; ++iter) {
    // Short terms take BNDM, long ones Two-Way; small alphabets make periodic
    // terms and near misses common.
    const size_t n = (iter % 3 == 0) ? 60 + rng() % 80 : 1 + rng() % 12;
    std::string term = randomText(n);
    if (iter % 5 == 0) {
      const std::string unit = randomText(1 + rng() % 3);
      term.clear();
      while (term.size() < n) term += unit;
      term.resize(n);
    }
    std::string text = randomText(rng() % (3 * n + 20));
    if (iter % 2 == 0 && !text.empty()) text.insert(rng() % text.size(), term);  // plant one
    for (bool cs : {true, false}) ASSERT_EQ(Find(text, term, cs), Naive(text, term, cs)) << term << " in " << text;
  }
}

TEST(PreparedSubstring, Utf16HitsOnlyAtUnitBoundariesAndFoldsWholeUnits) {
  auto bytes = [](const std::wstring& w) {
    return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2);
  };
  // "a" (61 00) straddles U+6141 U+4E00 at an odd byte offset.
  const std::string text = bytes(L"\u6141\u4E00a"), term = bytes(L"a");
  PreparedSubstring p;
  PrepareSubstringSearch(&p, U(term), int64_t(term.size()));
  const uint8_t* hit = FindPreparedSubstringUtf16(&p, U(term), U(text), int64_t(text.size()), true);
  ASSERT_NE(hit, nullptr);
  EXPECT_EQ(hit - U(text), 4);
  // Folding bytes would pair "a中" (61 00 2D 4E) with "A" U+6E2D (41 00 2D 6E).
  const std::string t2 = bytes(L"A\u6E2D"), term2 = bytes(L"a\u4E2D");
  PrepareSubstringSearch(&p, U(term2), int64_t(term2.size()));
  EXPECT_EQ(FindPreparedSubstringUtf16(&p, U(term2), U(t2), int64_t(t2.size()), false), nullptr);
  const std::string t3 = bytes(L"xA\u4E2D");
  EXPECT_NE(FindPreparedSubstringUtf16(&p, U(term2), U(t3), int64_t(t3.size()), false), nullptr);
}

TEST(ContainsBytes, PlainScan) {
  EXPECT_EQ(ContainsBytes("aab", "ab", true), 1);
  EXPECT_EQ(ContainsBytes("abc", "", true), 0);
  EXPECT_EQ(ContainsBytes("xABC", "abc", false), 1);
  EXPECT_EQ(ContainsBytes("xABC", "abc", true), 0);
  EXPECT_EQ(ContainsBytes("ab", "abc", false), 0);
  EXPECT_EQ(ContainsBytes("", "a", false), 0);
}

}  // namespace
}  // namespace zem
