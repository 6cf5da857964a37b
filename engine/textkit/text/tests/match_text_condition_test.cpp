// The text-condition matcher: grammar (separators, quotes, trimming), star
// shapes, the per-term fast paths and option rules in UTF-8 and UTF-16, the
// group pre-filter, scores, the term event, copies and streaming.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/textkit/text/wildcard.h"

namespace rg_WenBenTiaoJian_TongPeiFu {
namespace {

using zem::Text;
using zem::TextArray;

// Only Utf16LiteralSearchIgnoresStraddlingBytes matches without S; the other tests include it in
// their flags.
constexpr uint32_t S = zem::kMatchStar, CASE = zem::kMatchCaseSensitive, INIT = zem::kMatchPinyinInitials,
                   ABBR = zem::kMatchAbbreviation, FW = zem::kMatchFullWidth;

// Reads the compiled groups back as decoded text, so matchers of different encodings can be
// compared directly. The outer list holds the alternatives, the inner one the terms that must all
// match.
std::vector<TextArray> Groups(const rg_WenBenTiaoJianPiPeiQi& m) {
  std::vector<TextArray> out;
  for (int32_t g = 0; g < m.GroupCount(); ++g) {
    TextArray terms;
    m.GetGroupTerms(g, terms);
    out.push_back(terms);
  }
  return out;
}

// Compiles in both encodings; the two must agree on the groups.
struct Both {
  // The same condition is held twice, so a difference between the byte and the 16-bit code paths
  // shows up in every test that uses this type.
  rg_WenBenTiaoJianPiPeiQi utf8, utf16;
  Both(const std::string& text, int32_t containsMode, uint16_t orSep = '|', uint16_t andSep = ' ') {
    utf8.Compile(text.c_str(), zem::kEncodingUtf8, orSep, andSep, 1, containsMode);
    const Text wide = Wide(text);
    utf16.Compile(wide.c_str(), zem::kEncodingUtf16, orSep, andSep, 1, containsMode);
    EXPECT_EQ(Groups(utf8), Groups(utf16)) << text;
  }
  // Uses the matcher's own term decoder, so the UTF-16 side gets the same characters as the UTF-8
  // side.
  static Text Wide(const std::string& s) {
    std::vector<uint8_t> bytes(s.begin(), s.end());
    return DecodeTermBytes(bytes.data(), bytes.size(), zem::kEncodingUtf8);
  }
  // Match in both encodings, with and without a name mask; all must agree.
  int32_t Match(const std::string& name, uint32_t flags, bool withMask = true) const {
    const Text wide = Wide(name);
    // One mask serves both encodings, because the feature bits depend on the characters and not on
    // their bytes.
    const uint64_t mask = zem::ComputeTextFeatureMask(nullptr, name.c_str(), zem::kEncodingUtf8, '*', '?', 0);
    // Mask 0 means that nothing is known about the name, so no term is ruled out by it. Length -1
    // means the name ends at its NUL.
    const int32_t r8 = utf8.Match(0, name.c_str(), -1, 0, flags, nullptr);
    // Lengths are in bytes, not units: "中国" is passed as 4.
    const int32_t r16 = utf16.Match(0, wide.c_str(), int64_t(wide.size() * 2), 0, flags, nullptr);
    EXPECT_EQ(r8, r16) << name;
    if (withMask) {
      // The masked calls swap the two ways of giving the length, so each encoding runs once with a
      // byte count and once with -1.
      EXPECT_EQ(utf8.Match(0, name.c_str(), int64_t(name.size()), mask, flags, nullptr), r8) << name << " masked";
      EXPECT_EQ(utf16.Match(0, wide.c_str(), -1, mask, flags, nullptr), r8) << name << " masked";
    }
    return r8;
  }
};

TEST(TextCondition, GrammarOfGroupsTermsAndQuotes) {
  struct Case {
    const char* text;
    // Quotes vanish but protect what they enclose, so a"b c"d is the single term "ab cd", and an
    // unclosed quote runs to the end. Terms left empty by trimming are dropped, and so are groups
    // left without terms. A run of stars shrinks to one.
    std::vector<TextArray> groups;
  } cases[] = {
      {"a b|c", {{L"a", L"b"}, {L"c"}}},
      {"a\"b c\"d", {{L"ab cd"}}},
      {"\"a b\"|c", {{L"a b"}, {L"c"}}},
      {"\"a|b", {{L"a|b"}}},
      {"a||b", {{L"a"}, {L"b"}}},
      {"a  b", {{L"a", L"b"}}},
      {"x \"  \"|y", {{L"x"}, {L"y"}}},
      {"x \"  \"", {{L"x"}}},
      {"", {}},
      {"   |  ", {}},
      {"|a|", {{L"a"}}},
      {"**x**", {{L"*x*"}}},
      {"中国 ab", {{L"中国", L"ab"}}},
  };
  for (const Case& c : cases) {
    Both m(c.text, 1);
    EXPECT_EQ(Groups(m.utf8), c.groups) << c.text;
    EXPECT_EQ(m.utf8.GroupCount(), int32_t(c.groups.size()));
  }
  // One unit for both separators acts as OR; trim off keeps the blanks.
  rg_WenBenTiaoJianPiPeiQi m;
  // Compile returns the number of groups, so 2 shows that the shared separator made alternatives
  // and not two terms of one group.
  EXPECT_EQ(m.Compile("a|b", zem::kEncodingUtf8, '|', '|', 1, 1), 2);
  EXPECT_EQ(m.Compile(" a >b ", zem::kEncodingUtf8, '|', '>', 0, 0), 1);
  EXPECT_EQ(Groups(m), (std::vector<TextArray>{{L" a ", L"b "}}));
  EXPECT_EQ(m.andSeparator(), '>');
  // A separator above 0xFF never matches a UTF-8 byte.
  EXPECT_EQ(m.Compile("a\xE3\x80\x80" "b", zem::kEncodingUtf8, '|', 0x3000, 1, 1), 1);
  // The bytes E3 80 80 are U+3000 itself. The text does contain the separator character, yet it
  // remains one term because UTF-8 is split byte by byte.
  EXPECT_EQ(Groups(m), (std::vector<TextArray>{{L"a\u3000b"}}));
}

TEST(TextCondition, StarShapes) {
  struct Case {
    const char* term;
    // The general mode also covers "abc", so the mode alone does not tell a literal term from a
    // mixed pattern.
    int32_t starMode;
    const wchar_t* core;  // null: no core
  } cases[] = {
      {"**x**", kStarContains, L"x"}, {"x*", kStarPrefix, L"x"}, {"*x", kStarSuffix, L"x"},
      {"*", kStarAll, L""},           {"a*b", kStarGeneral, L"ab"}, {"*a*b*", kStarGeneral, L"ab"},
      {"a?*", kStarGeneral, nullptr}, {"abc", kStarGeneral, nullptr},
  };
  for (const Case& c : cases) {
    Both m(c.term, 1);
    for (const rg_WenBenTiaoJianPiPeiQi* x : {&m.utf8, &m.utf16}) {
      ASSERT_EQ(x->GroupCount(), 1) << c.term;
      const rg_TiaoJianPiPeiQiCanShu1& term = *x->GroupAt(0)[0];
      EXPECT_EQ(term.starMode, c.starMode) << c.term;
      // A core is the term without its stars. A question mark or a term without stars leaves it
      // empty, with not even a terminator; "*" has a core that is a terminator alone.
      if (!c.core) {
        EXPECT_TRUE(term.core.empty()) << c.term;
      } else {
        const int64_t n = term.CoreLength(x->encoding());
        EXPECT_EQ(DecodeTermBytes(term.core.data(), size_t(n), x->encoding()), c.core) << c.term;
        // CoreLength leaves out the terminator, which is one unit wide. For "x" in UTF-16 the core
        // is 4 bytes and its length 2.
        EXPECT_EQ(term.core.size() - size_t(n), x->encoding() == zem::kEncodingUtf16 ? 2u : 1u);
      }
      // Two zero bytes close the plain text in either encoding, enough to end a UTF-16 string.
      EXPECT_EQ(term.plainText.back(), 0);
      EXPECT_EQ(term.plainText[term.plainText.size() - 2], 0);
      // The wildcard flag is bit 63 of the mask, which is the sign bit once the mask is held as a
      // signed number. A negative value therefore means the term contains * or ?.
      EXPECT_EQ(term.featureMask < 0, std::string(c.term).find_first_of("*?") != std::string::npos);
    }
  }
  // A literal term's pattern is wrapped in stars.
  Both m("ab", 1);
  // Two letters and two stars make 4 units of 2 bytes, plus a 2-byte terminator: 10.
  EXPECT_EQ(m.utf16.GroupAt(0)[0]->pattern.size(), 4u * 2 + 2);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.utf8.GroupAt(0)[0]->pattern.data())), "*ab*");
}

TEST(TextCondition, MatchingTermsAgainstNames) {
  struct Case {
    const char* text;
    // With 0 a plain term must equal the whole name, with 1 it may stand anywhere in it. Terms
    // with their own stars ignore this: "ab*" does not find "xabc" even with 1.
    int32_t containsMode;
    const char* name;
    // Options add ways to match and leave the literal one in place: with INIT, "zg" finds both
    // "中国" and "zgx".
    uint32_t flags;
    // The index of the first matching group, or -1. All terms of a group must occur, in any order,
    // so "a b" accepts "ba".
    int32_t expected;
  } cases[] = {
      {"a b|c", 1, "ba", S, 0},
      {"a b|c", 1, "xa_b", S, 0},
      {"a b|c", 1, "xc", S, 1},
      {"a b|c", 1, "xyz", S, -1},
      {"abc", 0, "abc", S, 0},
      {"abc", 0, "ABC", S, 0},
      {"abc", 0, "ABC", S | CASE, -1},
      {"abc", 0, "xabcx", S, -1},
      {"abc", 1, "xabcx", S, 0},
      {"ABC", 1, "xabcx", S, 0},  // a capital in the term: folds
      {"abc", 1, "xABCx", S, 0},  // lower-case term, capitals in the name: folds
      {"abc", 1, "abd", S, -1},
      {"abc", 1, "ab", S, -1},  // name shorter than the term
      {"zg", 1, "中国", S | INIT, 0},
      {"zg", 1, "中国", S, -1},
      {"zg", 1, "zgx", S | INIT, 0},
      {"ab", 1, "AxBy.exe", S | ABBR, 0},
      {"ab", 1, "AxBy.txt", S | ABBR, -1},
      {"ab", 1, "AxBy.exe", S, -1},
      {"ＡＢ", 1, "xaby", S | FW, 0},
      {"ab*", 1, "abc", S, 0},
      {"ab*", 1, "xabc", S, -1},
      {"*bc", 1, "xabc", S, 0},
      {"*bc", 1, "xabcd", S, -1},
      {"*BC*", 1, "xabcd", S, 0},
      {"*bc*", 1, "xABCd", S | CASE, -1},
      {"*中*", 1, "一中二", S, 0},
      {"*", 1, "anything", S, 0},
      {"a?c", 1, "abc", S | zem::kMatchQuestion, 0},
      {"a?c", 1, "xabc", S | zem::kMatchQuestion, -1},
      {"a*c", 0, "abxc", S, 0},
      {"国", 1, "國家", S | zem::kMatchVariants, 0},
      {"旅", 1, "路上", S | zem::kMatchHomophones, 0},
      {"x y|z", 1, "z", S, 1},
  };
  for (const Case& c : cases) {
    Both m(c.text, c.containsMode);
    EXPECT_EQ(m.Match(c.name, c.flags), c.expected) << "\"" << c.text << "\" on \"" << c.name << "\"";
  }
}

// Random search texts and names: the name mask and the group pre-filter may
// only save work, never change which group matches, and UTF-8 and UTF-16
// agree. Every caller sets 0x2, so the property is stated with it.
TEST(TextCondition, PropertyMasksAndEncodingsNeverChangeTheResult) {
  // A small set makes chance hits frequent. It mixes cases, full-width forms, variants and
  // homophones so that the options have something to act on.
  const char* alphabet[] = {"a", "b", "g", "s", "z", "A", "G", "S", "1", "_", ".", "x",
                            "中", "国", "國", "路", "旅", "ａ", "Ｇ", "。", "．", "*", "?"};
  const char* nameParts[] = {"a", "b", "g", "s", "z", "A", "G", "S", "1", "_", ".", "x", "中", "国",
                             "國", "路", "旅", "ａ", "Ｇ", "。", "．", ".exe", "set", "Get", "zhong"};
  // A fixed seed, and plain remainders instead of a library distribution, give the same cases on
  // every run. The counts checked at the end therefore do not vary.
  std::mt19937 rng(99);
  auto pick = [&](size_t n) { return size_t(rng() % n); };
  int matched = 0, prefiltered = 0;
  for (int iter = 0; iter < 50000; ++iter) {
    std::string text;
    for (size_t g = 1 + pick(2); g > 0; --g) {
      if (!text.empty()) text += "|";
      for (size_t t = 1 + pick(2); t > 0; --t) {
        // The blank goes only between two terms of the same group, not at the start of a group.
        if (text.size() && text.back() != '|') text += " ";
        for (size_t k = 1 + pick(3); k > 0; --k) text += alphabet[pick(std::size(alphabet))];
      }
    }
    std::string name;
    // Zero to six parts, so empty names occur too; their mask is 0 and rules nothing out.
    for (size_t k = pick(7); k > 0; --k) name += nameParts[pick(std::size(nameParts))];
    // The low ten option bits are drawn freely, so options also meet in combinations that the
    // tables above do not list.
    const uint32_t flags = uint32_t(rng() % 0x400) | S;
    const int32_t containsMode = int32_t(pick(2));
    rg_WenBenTiaoJianPiPeiQi m8, m16;
    m8.Compile(text.c_str(), zem::kEncodingUtf8, '|', ' ', 1, containsMode);
    const Text wtext = Both::Wide(text), wname = Both::Wide(name);
    m16.Compile(wtext.c_str(), zem::kEncodingUtf16, '|', ' ', 1, containsMode);
    const uint64_t mask = zem::ComputeTextFeatureMask(nullptr, name.c_str(), zem::kEncodingUtf8, '*', '?', 0);
    // The reference result: from group 0, without a mask. The calls below must reproduce it.
    const int32_t plain = m8.Match(0, name.c_str(), -1, 0, flags, nullptr);
    const std::string what = "text \"" + text + "\" name \"" + name + "\" flags " + std::to_string(flags) +
                             " contains " + std::to_string(containsMode);
    ASSERT_EQ(m16.Match(0, wname.c_str(), -1, 0, flags, nullptr), plain) << what;
    const int32_t start = m8.FirstCandidateGroup(mask, flags);
    ASSERT_EQ(m16.FirstCandidateGroup(mask, flags), start) << what;
    if (start < 0) {
      ++prefiltered;
      ASSERT_EQ(plain, -1) << "pre-filter dropped a match: " << what;
      continue;
    }
    // Starting behind the matching group would lose the match. If group 1 matches, a start of 0 or
    // 1 is right; without a match any start up to the group count will do.
    ASSERT_LE(start, plain < 0 ? m8.GroupCount() : plain) << what;
    ASSERT_EQ(m8.Match(start, name.c_str(), -1, mask, flags, nullptr), plain) << "masked, " << what;
    ASSERT_EQ(m16.Match(start, wname.c_str(), -1, mask, flags, nullptr), plain) << "masked, " << what;
    matched += plain >= 0;
  }
  // Without enough matches and enough rejected names, the checks in the loop would pass while
  // proving little.
  EXPECT_GT(matched, 1500);
  EXPECT_GT(prefiltered, 1500);
}

TEST(TextCondition, Utf16LiteralSearchIgnoresStraddlingBytes) {
  // U+6141 U+4E00 holds the bytes of "a" (61 00) across its two units.
  rg_WenBenTiaoJianPiPeiQi m;
  m.Compile(L"a", zem::kEncodingUtf16, '|', ' ', 1, 1);
  // In memory the two units are 41 61 00 4E, so 61 00 sits at byte offset 1, between two units.
  EXPECT_EQ(m.Match(0, L"\u6141\u4E00", -1, 0, 0, nullptr), -1);
  EXPECT_EQ(m.Match(0, L"\u6141\u4E00a", -1, 0, 0, nullptr), 0);
  // Folding whole units only: "a中" does not find "A" U+6E2D.
  m.Compile(L"a\u4E2D", zem::kEncodingUtf16, '|', ' ', 1, 1);
  // The bytes are 61 00 2D 4E against 41 00 2D 6E. Folding byte by byte would turn 41 into 61 and
  // also 4E, the code of "N", into 6E, making the two equal.
  EXPECT_EQ(m.Match(0, L"xA\u6E2D", -1, 0, 0, nullptr), -1);
  EXPECT_EQ(m.Match(0, L"xA\u4E2D", -1, 0, 0, nullptr), 0);
}

TEST(TextCondition, PreferredExecutableNames) {
  struct Case {
    const char* name;
    int32_t expected;
  } cases[] = {{"a.exe", 0}, {"ab.exe", 1}, {"abc.7Z", 1}, {"x.LNK", 0}, {"xy.LNK", 1}, {"abc.zip", 1},
               {"abc.rar", 1}, {"abc.txt", 0}, {"abcexe", 0}, {"", 0}};
  for (const Case& c : cases) {
    // The extension counts in either case, but the name must be long enough: the five characters
    // of "a.exe" give 0, the six of "ab.exe" give 1. "abcexe" fails for want of the dot.
    EXPECT_EQ(IsPreferredExecutableName(c.name, int64_t(strlen(c.name)), zem::kEncodingUtf8), c.expected) << c.name;
    const Text w = Both::Wide(c.name);
    EXPECT_EQ(IsPreferredExecutableName(w.c_str(), int64_t(w.size() * 2), zem::kEncodingUtf16), c.expected) << c.name;
    // ANSI gives 0 even for the names that are preferred in the other encodings.
    EXPECT_EQ(IsPreferredExecutableName(c.name, int64_t(strlen(c.name)), zem::kEncodingAnsi), 0);
  }
}

TEST(TextCondition, FirstCandidateGroupUsesMasksAlone) {
  Both m("xyz|abc|中", 1);
  auto mask = [](const char* s) { return zem::ComputeTextFeatureMask(nullptr, s, zem::kEncodingUtf8, '*', '?', 0); };
  // An unknown mask cannot exclude anything, so the first group is the answer.
  EXPECT_EQ(m.utf8.FirstCandidateGroup(0, S), 0);
  // A mask records which letters occur, not their order. "cab" makes "abc" a candidate although
  // the name does not contain it; Match still has to decide.
  EXPECT_EQ(m.utf8.FirstCandidateGroup(mask("cab"), S), 1);
  EXPECT_EQ(m.utf8.FirstCandidateGroup(mask("q"), S), -1);
  EXPECT_EQ(m.utf8.FirstCandidateGroup(mask("中文"), S), 2);
  Both p("zg", 1);
  // An ideograph may stand for the initials z and g, so its presence is enough here. Without INIT
  // the letters themselves are required and the name is turned away.
  EXPECT_EQ(p.utf8.FirstCandidateGroup(mask("中国"), S | INIT), 0);
  EXPECT_EQ(p.utf8.FirstCandidateGroup(mask("中国"), S), -1);
  // Valid start groups are 0 to 2; a start outside them gives -1 and no error.
  EXPECT_EQ(m.utf8.Match(-1, "abc", -1, 0, S, nullptr), -1);
  EXPECT_EQ(m.utf8.Match(3, "abc", -1, 0, S, nullptr), -1);
  // The name also satisfies group 0, but groups before the start are not looked at.
  EXPECT_EQ(m.utf8.Match(1, "xyzabc", -1, 0, S, nullptr), 1);
  EXPECT_EQ(m.utf8.Match(2, "xyzabc", -1, 0, S, nullptr), -1);
}

// A scan keeps FirstCandidateGroup's answer per value of the bits
// CandidateMaskBits names: masks that agree there must get the same answer.
TEST(TextCondition, CandidateMaskBitsDecideTheCandidateGroup) {
  const struct {
    const char* keyword;
    uint32_t flags;
  } cases[] = {{"lib", S | CASE}, {"wireguard", S}, {"*.desktop", S}, {"read me|x2", S},
               {"zg", S | INIT},  {"中 ab", S | INIT}, {"abc|中", S}, {"?7*", S}};
  std::mt19937_64 random(7);
  for (const auto& c : cases) {
    rg_WenBenTiaoJianPiPeiQi m;
    ASSERT_GT(m.Compile(c.keyword, zem::kEncodingUtf8, '|', ' ', 1, 1), 0) << c.keyword;
    // These bits depend on the flags as well as on the terms, so they have to be asked for again
    // when the options change.
    const uint64_t bits = m.CandidateMaskBits(c.flags);
    EXPECT_NE(bits, 0u) << c.keyword;
    int differing = 0;
    for (int i = 0; i < 4000; ++i) {
      // Sparse masks, so that some pass; then the bits outside flipped at random.
      const uint64_t a = random() & random() & random();
      // b equals a in the named bits and is random in the others, so a different answer would mean
      // that a bit outside the set has influence.
      const uint64_t b = (a & bits) | (random() & ~bits);
      // Zero stands for an unknown mask and lets everything through, so it does not follow the
      // rule tested here.
      if (a == 0 || b == 0) continue;
      // Compares whether there is a candidate at all, not which group it is.
      EXPECT_EQ(m.FirstCandidateGroup(a, c.flags) >= 0, m.FirstCandidateGroup(b, c.flags) >= 0)
          << c.keyword << " " << std::hex << a << " " << b;
      differing += a != b;
    }
    // Makes sure that the pairs really differed outside the named bits.
    EXPECT_GT(differing, 1000) << c.keyword;
  }
}

// The scan turns a name away on RequiredMaskBits alone: every mask
// FirstCandidateGroup lets through must hold those bits. Pinyin lets a name
// with an ideograph pass without the letters, so they drop out there.
TEST(TextCondition, RequiredMaskBitsHoldForEveryCandidate) {
  const struct {
    const char* keyword;
    uint32_t flags;
    // A bit is required only if no group can do without it. "ab|abc" keeps the letters a and b,
    // which both groups need, while "read me" and "x2" share no letter.
    bool lettersRequired;
  } cases[] = {{"lib", S | CASE, true},  {"wireguard", S, true},  {"*.desktop", S, true},
               {"read me|x2", S, false}, {"zg", S | INIT, false}, {"中 ab", S | INIT, false},
               {"abc|中", S, false},     {"?7*", S, false},       {"ab|abc", S, true}};
  std::mt19937_64 random(11);
  for (const auto& c : cases) {
    rg_WenBenTiaoJianPiPeiQi m;
    ASSERT_GT(m.Compile(c.keyword, zem::kEncodingUtf8, '|', ' ', 1, 1), 0) << c.keyword;
    const uint64_t required = m.RequiredMaskBits(c.flags);
    EXPECT_EQ((required & zem::kMaskLetters) != 0, c.lettersRequired) << c.keyword;
    int passed = 0, turnedAway = 0;
    for (int i = 0; i < 8000; ++i) {
      uint64_t mask = random() & random();
      // A random mask has each bit set with a chance of one in four and would rarely hold all the
      // required ones, so every second mask is given them.
      if (i % 2) mask |= required;  // many candidates too
      // Ideographs are what lets the pinyin rows pass without letters, so they are added often
      // enough to test that path.
      if (i % 3 == 0) mask |= zem::kMaskIdeograph;
      if (mask == 0) continue;
      const bool candidate = m.FirstCandidateGroup(mask, c.flags) >= 0;
      const bool holds = (mask & required) == required;
      if (candidate) {
        // The rule runs one way: a candidate must hold the bits, but a mask that holds them may
        // still be no candidate.
        EXPECT_TRUE(holds) << c.keyword << " " << std::hex << mask;
        ++passed;
      }
      turnedAway += !holds;
    }
    EXPECT_GT(passed, 100) << c.keyword;
    // With no required bits nothing can be turned away, so the count means something only when
    // there are some.
    if (required != 0) EXPECT_GT(turnedAway, 100) << c.keyword;
  }
}

TEST(TextCondition, Scores) {
  float score = -1;
  // Fast paths: L x 100 / m.
  Both lit("abc", 1);
  EXPECT_EQ(lit.utf8.Match(0, "xabcx", -1, 0, S, &score), 0);
  // The term covers 3 of 5 characters: 3 x 100 / 5 = 60. In UTF-16 both lengths double and the
  // result stays the same.
  EXPECT_NEAR(score, 60, 1e-4);
  EXPECT_EQ(lit.utf16.Match(0, L"xabcx", -1, 0, S, &score), 0);
  EXPECT_NEAR(score, 60, 1e-4);
  Both core("ab*", 1);
  const uint64_t mask = zem::ComputeTextFeatureMask(nullptr, "abcd", zem::kEncodingUtf8, '*', '?', 0);
  // Only the core counts, not the star: 2 of 4 characters give 50.
  EXPECT_EQ(core.utf8.Match(0, "abcd", -1, mask, S, &score), 0);
  EXPECT_NEAR(score, 50, 1e-4);
  // Wildcard comparisons: UTF-8 counts the term as fully covered, UTF-16
  // weights it by the matcher's own score (3 of 5 characters: 60).
  EXPECT_EQ(lit.utf8.Match(0, "xabcx", -1, 0, S | FW, &score), 0);
  EXPECT_NEAR(score, 60, 1e-4);
  EXPECT_EQ(lit.utf16.Match(0, L"xabcx", -1, 0, S | FW, &score), 0);
  // Lengths are in bytes here: the term has 6, the name 10, and the matcher's own score is 60, so
  // the result is 36.
  EXPECT_NEAR(score, 6 * 60.0 / 10, 1e-4);
  // Terms of a group add up.
  Both two("ab cd", 1);
  EXPECT_EQ(two.utf8.Match(0, "abcd", -1, 0, S, &score), 0);
  // Each term covers 2 of 4 characters, 50 apiece.
  EXPECT_NEAR(score, 100, 1e-4);
  score = 7;
  EXPECT_EQ(two.utf8.Match(0, "zz", -1, 0, S, &score), -1);
  EXPECT_EQ(score, 7) << "not set without a match";
}

struct Recorder {
  TextArray seen;
  int32_t parameter = 0;
};

// Gets the bound object as target and the number given to Bind as parameter. The term is recorded
// before it is changed, so seen holds what Compile handed over, while the groups show what came
// back.
void RecordAndRewrite(void* target, void* matcher, int32_t parameter, Text& term) {
  auto* r = static_cast<Recorder*>(target);
  r->seen.push_back(term);
  r->parameter = parameter;
  // Like the search's handler: a drive path without wildcards becomes a prefix.
  if (term.size() >= 2 && term[1] == L':' && term.find_first_of(L"*?") == Text::npos) term += L"*";
  if (term == L"drop") term.clear();
  ASSERT_NE(matcher, nullptr);
}

TEST(TextCondition, TermEventSeesAndRewritesEveryTerm) {
  // Declared before the matcher, so it is destroyed after it: the event is given a plain pointer
  // to this object.
  auto recorder = std::make_unique<Recorder>();
  rg_WenBenTiaoJianPiPeiQi m;
  m.TermEvent.Bind(&RecordAndRewrite, recorder.get(), 42);
  // Clearing "drop" leaves its group without terms, so three written groups become two.
  EXPECT_EQ(m.Compile("c:\\tools x**|drop|y", zem::kEncodingUtf8, '|', ' ', 1, 0), 2);
  // "x**" arrives as "x*": runs of stars are shortened before the handler sees the term.
  EXPECT_EQ(recorder->seen, (TextArray{L"c:\\tools", L"x*", L"drop", L"y"}));
  EXPECT_EQ(recorder->parameter, 42);
  EXPECT_EQ(Groups(m), (std::vector<TextArray>{{L"c:\\tools*", L"x*"}, {L"y"}}));
  // The star shape is worked out after the handler has run, so the star it appended makes this a
  // prefix term.
  EXPECT_EQ(m.GroupAt(0)[0]->starMode, kStarPrefix);
  EXPECT_EQ(m.Match(0, "c:\\tools\\x.exe", -1, 0, S, nullptr), -1);  // "x*" needs the name to begin with x
  // Removing the handler: terms pass unchanged.
  m.TermEvent.Detach();
  recorder->seen.clear();
  m.Compile("c:", zem::kEncodingUtf8, '|', ' ', 1, 0);
  EXPECT_TRUE(recorder->seen.empty());
  EXPECT_EQ(Groups(m), (std::vector<TextArray>{{L"c:"}}));
  // A copy starts without a handler; Destruct releases it.
  m.TermEvent.Bind(&RecordAndRewrite, recorder.get(), 1);
  rg_WenBenTiaoJianPiPeiQi copy(m);
  EXPECT_FALSE(copy.TermEvent.IsBound());
  EXPECT_TRUE(m.TermEvent.IsBound());
  m.Destruct();
  EXPECT_FALSE(m.TermEvent.IsBound());
  EXPECT_EQ(m.GroupCount(), 0);
}

TEST(TextCondition, CopyCompareStreamClear) {
  rg_WenBenTiaoJianPiPeiQi a;
  a.Compile("ab*|x y", zem::kEncodingUtf8, '|', ' ', 1, 1);
  rg_WenBenTiaoJianPiPeiQi b(a);
  EXPECT_TRUE(b == a);
  EXPECT_EQ(Groups(b), Groups(a));
  EXPECT_NE(b.GroupAt(0)[0].get(), a.GroupAt(0)[0].get()) << "a copy owns its terms";
  a.Clear();
  // The copy still matches after the source was cleared, so the two share no state that Clear
  // could take away.
  EXPECT_EQ(b.Match(0, "abc", -1, 0, S, nullptr), 0);
  EXPECT_EQ(a.Match(0, "abc", -1, 0, S, nullptr), -1);
  EXPECT_FALSE(a == b);

  zem::ByteBuffer stream;
  b.Write(stream);
  // Ten bytes cannot carry the prepared search tables: one alone takes 514 x 8 = 4112 bytes.
  EXPECT_EQ(stream.size(), 10u);
  rg_WenBenTiaoJianPiPeiQi c;
  size_t offset = 0;
  ASSERT_TRUE(c.Read(stream, &offset));
  EXPECT_TRUE(c == b);
  offset = 0;
  // One byte short must be refused, not read as a partial matcher. The offset is set back first
  // because Read begins there.
  stream.pop_back();
  EXPECT_FALSE(c.Read(stream, &offset));

  // A term streams its members; the read copy searches like the original.
  zem::ByteBuffer termStream;
  const rg_TiaoJianPiPeiQiCanShu1& t = *b.GroupAt(0)[0];
  t.Write(termStream);
  rg_TiaoJianPiPeiQiCanShu1 back;
  offset = 0;
  ASSERT_TRUE(back.Read(termStream, &offset));
  EXPECT_TRUE(back == t);
  // Reading must use up exactly what Write produced, so that values can follow one another in one
  // stream.
  EXPECT_EQ(offset, termStream.size());
  // Compares the search tables entry for entry, since a search depends on them and not only on the
  // term's text.
  EXPECT_EQ(std::memcmp(back.searcher.entries, t.searcher.entries, sizeof t.searcher.entries), 0);
  termStream.resize(termStream.size() - 3);
  offset = 0;
  EXPECT_FALSE(back.Read(termStream, &offset));
}

TEST(TextCondition, AnsiAndUnknownEncodingsAreRefused) {
  rg_WenBenTiaoJianPiPeiQi m;
  for (int32_t encoding : {int32_t(zem::kEncodingAnsi), 7, -1}) {
    // A valid compile comes first in each round, so there are groups that the refused one must
    // remove.
    ASSERT_EQ(m.Compile("ab", zem::kEncodingUtf8, '|', ' ', 1, 1), 1);
    // A refusal returns -1, which keeps it apart from 0, a text without any terms.
    EXPECT_EQ(m.Compile("ab cd|ef", encoding, '|', ' ', 1, 1), -1) << encoding;
    EXPECT_EQ(m.GroupCount(), 0) << "the earlier groups are gone";
    EXPECT_EQ(m.Match(0, "ab", -1, 0, S, nullptr), -1);
  }
  TextArray out = {L"stale"};
  // An index without a group returns 0 and also empties the output, so a caller does not go on
  // with old terms.
  EXPECT_EQ(m.GetGroupTerms(5, out), 0);
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace rg_WenBenTiaoJian_TongPeiFu
