// The wildcard matcher: one table of pattern, name, flags and result run in
// UTF-8 and UTF-16, with and without feature masks; a property test that the
// masks never change a result; word starts; and the span matcher's pieces.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/wildcard.h"

namespace zem {
namespace {

constexpr uint32_t Q = kMatchQuestion, S = kMatchStar, CASE = kMatchCaseSensitive, FW = kMatchFullWidth,
                   VAR = kMatchVariants, INIT = kMatchPinyinInitials, FULL = kMatchFullPinyin,
                   COMPLETE = kMatchCompletePinyin, ABBR = kMatchAbbreviation, HOMO = kMatchHomophones;

Text Wide(const std::string& s) {
  Text out;
  for (size_t i = 0; i < s.size();) {
    const uint8_t b = s[i];
    uint32_t cp;
    int n;
    if (b < 0x80) cp = b, n = 1;
    else if (b < 0xE0) cp = b & 0x1F, n = 2;
    else if (b < 0xF0) cp = b & 0x0F, n = 3;
    else cp = b & 0x07, n = 4;
    for (int k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(s[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      out.push_back(wchar_t(0xD800 + ((cp - 0x10000) >> 10)));
      out.push_back(wchar_t(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    } else {
      out.push_back(wchar_t(cp));
    }
  }
  return out;
}

uint64_t Mask(const std::string& s) { return ComputeTextFeatureMask(nullptr, s.c_str(), kEncodingUtf8, '*', '?', 0); }

struct Case {
  const char* pattern;
  const char* name;
  uint32_t flags;
  int expected;
  float score;  // checked when >= 0
};

const Case kCases[] = {
    // wildcards
    {"", "", 0, 1, -1},
    {"", "a", 0, 0, -1},
    {"*", "", S, 1, 0},
    {"*", "abc", S, 1, 0},
    {"**a*", "xay", S, 1, -1},
    {"**a*", "xyz", S, 0, -1},
    {"a*", "abc", S, 1, -1},
    {"ab*", "abc", S, 1, 200.0f / 3},
    {"*c", "abc", S, 1, 100.0f / 3},
    {"a*c", "abxc", S, 1, 50},
    {"a*c", "abxcd", S, 0, -1},
    {"a?c", "a?c", 0, 1, 100},
    {"a?c", "abc", 0, 0, -1},
    {"a*c", "abc", 0, 0, -1},
    {"a?c", "abc", Q, 1, 250.0f / 3},
    {"a?c", "ac", Q, 0, -1},
    {"a?b", "a𠀀b", Q, 1, 250.0f / 3},  // a pair is one character
    {"abc", "abc", 0, 1, 100},
    // case and full width
    {"ABC", "abc", 0, 1, -1},
    {"ABC", "abc", CASE, 0, -1},
    {"ＡＢＣ", "abc", 0, 0, -1},
    {"ＡＢＣ", "abc", FW, 1, 100},
    {"abc", "ＡＢＣ", FW, 1, -1},
    {"ａｂｃ", "ＡＢＣ", FW, 1, -1},
    {"ａｂｃ", "ＡＢＣ", FW | CASE, 0, -1},
    {".", "。", FW, 1, -1},
    {".", "。", 0, 0, -1},
    {"．", "。", FW, 1, -1},
    {"$", "￥", FW, 1, -1},
    {"a b", "a　b", FW, 1, -1},
    // pinyin
    {"zg", "中国", INIT, 1, 100},
    {"ZG", "中国", INIT, 1, -1},
    {"zg", "中国", 0, 0, -1},
    {"zhongguo", "中国", FULL, 1, 100},
    {"zhguo", "中国", FULL, 1, -1},
    {"zhguo", "中国", FULL | COMPLETE, 0, -1},
    {"zhguo", "中国", INIT | FULL | COMPLETE, 0, -1},
    {"zhongguo", "中国", FULL | COMPLETE, 1, -1},
    {"zg", "中国", FULL, 1, -1},
    {"zg", "中国", FULL | COMPLETE, 0, -1},
    {"zg", "中国", INIT | FULL | COMPLETE, 1, -1},
    {"zhong国", "中国", INIT | FULL, 1, -1},
    {"中g", "中国", INIT | FULL, 1, -1},
    {"zhong*", "中国", INIT | FULL | S, 1, -1},
    {"zhong*", "中国人", INIT | FULL | S, 1, 100.0f / 3},
    {"nu", "女", FULL, 1, -1},
    {"nv", "女", FULL, 1, -1},
    {"chang", "长", FULL | COMPLETE, 1, -1},  // the second reading
    // The first reading that fits is kept: 行 (xing, hang, heng) takes the
    // "h" of "hang" and there is no second try with "heng".
    {"hengda", "行大", FULL, 0, -1},
    {"hengda", "行大", FULL | COMPLETE, 1, -1},
    {"a中", "A中", INIT, 1, -1},
    // homophones and variants
    {"旅", "路", HOMO, 1, 100},
    {"旅", "路", 0, 0, -1},
    {"旅行", "路行", HOMO, 1, -1},
    {"国", "國", VAR, 1, -1},
    {"國家", "国家", VAR, 1, -1},
    {"国", "國", 0, 0, -1},
    {"国", "國", HOMO, 1, -1},  // guo is a reading of both
    // abbreviation
    {"gs*", "getSetting", ABBR | S, 1, -1},
    {"gs*", "get_setting", ABBR | S, 1, -1},
    {"gs*", "gasket", ABBR | S, 1, -1},
    {"gs*", "gears", ABBR | S, 0, -1},
    {"gs*", "getSetting", S, 0, -1},
    {"ab", "a_bcd", ABBR, 1, -1},
    {"ab", "a_best", ABBR, 0, -1},
    {"hf", "HTMLFile", ABBR, 1, -1},
    {"HF", "HTMLFile", ABBR | CASE, 1, -1},
    {"hf", "HTMLFile", ABBR | CASE, 0, -1},
    {"12", "a1_2", ABBR, 1, -1},
    {"gsf", "getSettingFile.exe", ABBR, 0, -1},
    {"gsf*", "getSettingFile.exe", ABBR | S, 1, -1},
    // characters beyond U+FFFF
    {"𠀀", "𠀀", 0, 1, -1},
    {"𠀀", "𠀁", FW | VAR | HOMO, 0, -1},
};

TEST(WildcardMatch, TableInBothEncodingsWithAndWithoutMasks) {
  for (const Case& c : kCases) {
    const std::string p = c.pattern, n = c.name;
    const Text wp = Wide(p), wn = Wide(n);
    const uint64_t pm = Mask(p), nm = Mask(n);
    for (int masked = 0; masked < 2; ++masked) {
      const uint64_t a = masked ? nm : 0, b = masked ? pm : 0;
      float s8 = -1, s16 = -1;
      const int r8 = WildcardMatchUtf8(n.c_str(), p.c_str(), c.flags, &s8, a, b);
      const int r16 = WildcardMatchUtf16(wn.c_str(), wp.c_str(), c.flags, &s16, a, b);
      SCOPED_TRACE("pattern \"" + p + "\" name \"" + n + "\" flags " + std::to_string(c.flags) +
                   (masked ? " masked" : ""));
      EXPECT_EQ(r8, c.expected);
      EXPECT_EQ(r16, c.expected);
      if (c.expected && c.score >= 0) {
        EXPECT_NEAR(s8, c.score, 0.01);
        EXPECT_NEAR(s16, c.score, 0.01);
      }
      if (!c.expected) {
        EXPECT_EQ(s8, 0);
        EXPECT_EQ(s16, 0);
      }
    }
  }
}

TEST(WildcardMatch, MasksRejectWithoutRunningTheLoop) {
  // "abc" needs the letter c, which "abd" lacks.
  uint32_t flags = 0;
  EXPECT_EQ(AdjustMatchFlags(0, Mask("abd"), Mask("abc"), &flags), 0);
  // Letters may be spelled by pinyin when the name has ideographs.
  EXPECT_EQ(AdjustMatchFlags(INIT, Mask("中国"), Mask("zg"), &flags), 1);
  EXPECT_EQ(flags, INIT);
  EXPECT_EQ(AdjustMatchFlags(0, Mask("中国"), Mask("zg"), &flags), 0);
  // Options that cannot apply are switched off.
  EXPECT_EQ(AdjustMatchFlags(INIT | FULL | HOMO | VAR | FW | ABBR, Mask("abc"), Mask("abc"), &flags), 1);
  EXPECT_EQ(flags, ABBR);
  EXPECT_EQ(AdjustMatchFlags(VAR | HOMO, Mask("國"), Mask("国"), &flags), 1);
  EXPECT_EQ(flags, VAR | HOMO);
  // Unknown masks pass everything unchanged.
  EXPECT_EQ(AdjustMatchFlags(0x3FF, 0, Mask("x"), &flags), 1);
  EXPECT_EQ(flags, 0x3FFu);
  EXPECT_EQ(WildcardMatchUtf8("abd", "abc", 0, nullptr, Mask("abd"), Mask("abc")), 0);
}

// Random names and patterns over an alphabet that mixes every kind of
// character the options treat specially. Masks must never change a result,
// and UTF-8 and UTF-16 must agree.
TEST(WildcardMatch, PropertyMasksNeverChangeTheResult) {
  const char* alphabet[] = {"a", "b", "g", "s", "z", "h", "A", "G", "S", "1", "2", "_", ".", " ", "$",
                            "中", "国", "國", "路", "旅", "长", "张", "女", "发", "發", "髮",
                            "ａ", "Ｇ", "１", "。", "．", "￥", "　", "é", "𠀀", "𠀁"};
  const char* patternExtras[] = {"*", "?", "zh", "guo", "lv", "nu"};
  // Spellings that make a derived pattern likely to match under some option.
  const std::pair<const char*, const char*> respell[] = {
      {"中", "zhong"}, {"中", "z"}, {"国", "guo"}, {"国", "國"}, {"路", "lu"}, {"旅", "路"}, {"长", "zh"},
      {"长", "chang"}, {"张", "长"}, {"女", "nu"}, {"发", "髮"}, {"a", "ａ"}, {"G", "g"}, {"1", "１"},
      {".", "。"}, {"$", "￥"}, {" ", "　"}, {"ａ", "A"}, {"s", "S"}};
  std::mt19937 rng(20261215);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  int rejected = 0, matched = 0;
  for (int iter = 0; iter < 100000; ++iter) {
    std::string name, pattern;
    std::vector<std::string> tokens;
    for (int i = pick(9); i > 0; --i) tokens.push_back(alphabet[pick(std::size(alphabet))]);
    for (const std::string& t : tokens) name += t;
    if (pick(2) == 0) {
      // Derived from the name: keep, drop, respell or wildcard each character.
      for (const std::string& t : tokens) {
        const int r = pick(10);
        if (r < 4) {
          pattern += t;
        } else if (r == 4) {
          pattern += "*";
        } else if (r == 5) {
          pattern += "?";
        } else if (r < 9) {
          std::string out = t;
          for (const auto& [from, to] : respell)
            if (t == from && pick(2) == 0) out = to;
          pattern += out;
        }
      }
    } else {
      for (int i = 1 + pick(4); i > 0; --i) {
        if (pick(4) == 0) pattern += patternExtras[pick(std::size(patternExtras))];
        else pattern += alphabet[pick(std::size(alphabet))];
      }
    }
    const uint32_t flags = static_cast<uint32_t>(pick(0x400));
    const uint64_t nm = Mask(name), pm = Mask(pattern);
    const Text wn = Wide(name), wp = Wide(pattern);
    float s0 = 0, s1 = 0, s2 = 0;
    const int plain = WildcardMatchUtf8(name.c_str(), pattern.c_str(), flags, &s0, 0, 0);
    const int withMasks = WildcardMatchUtf8(name.c_str(), pattern.c_str(), flags, &s1, nm, pm);
    const int wide = WildcardMatchUtf16(wn.c_str(), wp.c_str(), flags, &s2, 0, 0);
    uint32_t adjusted = 0;
    const int passes = AdjustMatchFlags(flags, nm, pm, &adjusted);
    const std::string what = "pattern \"" + pattern + "\" name \"" + name + "\" flags " + std::to_string(flags);
    if (!passes) {
      ++rejected;
      ASSERT_EQ(plain, 0) << "the mask rejected a match: " << what;
    }
    ASSERT_EQ(withMasks, plain) << what;
    ASSERT_EQ(wide, plain) << what;
    ASSERT_EQ(s1, s0) << what;
    ASSERT_NEAR(s2, s0, 1e-4) << what;
    matched += plain;
  }
  // The generator must exercise both sides of the filter.
  EXPECT_GT(rejected, 5000);
  EXPECT_GT(matched, 5000);
}

TEST(WildcardMatch, WordStartsAndInitialsMask) {
  const wchar_t* name = L"HTMLFile_v2x getSetting gasket";
  const char* name8 = "HTMLFile_v2x getSetting gasket";
  Text starts;
  for (int i = 0; name[i]; ++i) {
    EXPECT_EQ(IsWordStartAt(name, i), IsWordStartAt(name8, i)) << i;
    if (IsWordStartAt(name, i)) starts.push_back(name[i]);
  }
  // Rule 4 makes the t and n of "Setting" word starts too.
  EXPECT_EQ(starts, L"HFv2gStngs");
  const uint64_t mask = WordInitialsMaskUtf16(name);
  EXPECT_EQ(mask, WordInitialsMaskUtf8(name8));
  for (char c : std::string("hfvgstn")) EXPECT_TRUE(mask & (1ull << (c - 'a'))) << c;
  EXPECT_TRUE(mask & (1ull << (26 + 2)));
  EXPECT_FALSE(mask & (1ull << ('e' - 'a')));
  // The next word start that can take the pattern's 's', and the next word
  // start of any kind (or the end) for a pattern character that is no letter.
  EXPECT_EQ(NextWordStartUtf16(name, 13, L"s", 0, false, mask), 16);
  EXPECT_EQ(NextWordStartUtf16(name, 13, L"s", 0, true, mask), 26);
  EXPECT_EQ(NextWordStartUtf16(name, 13, L"t", 0, false, mask), 18);
  EXPECT_EQ(NextWordStartUtf16(name, 13, L"e", 0, false, mask), -1);
  EXPECT_EQ(NextWordStartUtf16(name, 13, L"k", 0, false, 0), -1);
  EXPECT_EQ(NextWordStartUtf16(name, 27, L"", 0, false, mask), 30);
  EXPECT_EQ(NextWordStartUtf8(name8, 0, ".", 0, false, 0), 4);
  EXPECT_EQ(CountCharsUtf8(""), 1);
  EXPECT_EQ(CountCharsUtf8("a中𠀀"), 3);
  EXPECT_EQ(CountCharsUtf16(L"a中\U00020000"), 3);
}

TEST(WildcardMatch, ToFullWidthAndTruncatedUtf8) {
  EXPECT_EQ(ToFullWidth(L' '), 0x3000);
  EXPECT_EQ(ToFullWidth(L'$'), 0xFFE5);
  EXPECT_EQ(ToFullWidth(L'!'), 0xFF01);
  EXPECT_EQ(ToFullWidth(L'~'), 0xFF5E);
  EXPECT_EQ(ToFullWidth(L'中'), L'中');
  EXPECT_EQ(ToFullWidth(0x7F), 0x7F);
  // A lead byte cut off by the terminator is one character; nothing past the
  // NUL is read ("zz" sits behind it).
  const char name[] = {'a', char(0xE4), 0, 'z', 'z', 0};
  EXPECT_EQ(CountCharsUtf8(name), 2);
  EXPECT_EQ(WildcardMatchUtf8(name, "a?", Q, nullptr, 0, 0), 1);
  EXPECT_EQ(WildcardMatchUtf8(name, "a?zz", Q, nullptr, 0, 0), 0);
  EXPECT_EQ(WildcardMatchUtf8(nullptr, "a", 0, nullptr, 0, 0), 0);
}

TEST(WildcardMatch, PathologicalAbbreviationPatternFinishes) {
  // Many word starts that all hold the pattern's letters: the alternatives
  // are bounded, so this returns quickly whatever the answer.
  std::string name;
  for (int i = 0; i < 120; ++i) name += "a_";
  const std::string pattern = "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaab";
  EXPECT_EQ(WildcardMatchUtf8(name.c_str(), pattern.c_str(), ABBR | S, nullptr, 0, 0), 0);
}

TEST(FindWildcardMatch, StretchAndPieces) {
  struct Case {
    const wchar_t* text;
    const wchar_t* pattern;
    uint32_t flags;
    int result;
    const wchar_t* stretch;
    TextArray pieces;
  } cases[] = {
      {L"xxabyy", L"ab", 0, 1, L"ab", {L"ab"}},
      {L"my getSetting file", L"gs", ABBR, 1, L"my getSetting", {L"g", L"S"}},
      {L"", L"a", 0, 0, L"", {}},
      {L"abc", L"", 0, 0, L"", {}},
      {L"abc", L"x", 0, 0, L"", {}},
      {L"x中国y", L"zg", INIT, 1, L"中国", {L"中国"}},
      {L"a?c abc", L"b?", 0, 1, L"bc", {L"bc"}},  // `?` always matches one character
      {L"README.TXT", L"me.t", 0, 1, L"ME.T", {L"ME.T"}},
  };
  for (const Case& c : cases) {
    Text out = L"old";
    TextArray pieces = {L"old"};
    EXPECT_EQ(FindWildcardMatch(&out, c.text, c.pattern, c.flags, &pieces), c.result) << c.text;
    EXPECT_EQ(out, c.stretch) << c.text;
    EXPECT_EQ(pieces, c.pieces) << c.text;
  }
  EXPECT_EQ(FindWildcardMatch(nullptr, L"ab", L"b", 0, nullptr), 1);
}

}  // namespace
}  // namespace zem
