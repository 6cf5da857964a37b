// Tests of the required-text reading of patterns: what it reads off plain
// sequences, what it refuses, and that it never turns away a subject PCRE2
// matches (checked against the real library on awkward subjects).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/threads/regex.h"
#include "engine/foundation/threads/regex_literals.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace zem {
namespace {

std::string Joined(const RegexRequiredTexts& t) {
  std::string s;
  for (const std::string& x : t.Texts()) s += (s.empty() ? "" : "|") + x;
  return s;
}

TEST(RegexRequiredTexts, ReadsPlainSequencesAndRefusesTheRest) {
  const struct {
    const char* pattern;
    uint32_t options;
    const char* texts;  // longest first, "|" between; "" for no filter
  } cases[] = {
      {"\\.so\\.[0-9]+$", 0, ".so."},
      {"^lib.*\\.a$", 0, "lib|.a"},
      {"abc?d", 0, "ab|d"},          // the optional c splits the run
      {"ab*c", 0, "a|c"},
      {"ab+c", 0, "ab|c"},
      {"ab+?c", 0, "ab|c"},
      {"(foo)bar(?:x|y)z", 0, "bar|z"},
      {"(?=abc)abc", 0, "abc"},
      {"x(?<!y)z", 0, "x|z"},
      {"报告\\d+", 0, "报告"},
      {"a\\d\\w\\s\\bb", 0, "a|b"},
      {"[]x]yz", 0, "yz"},
      {"a]b}c", 0, "a]b}c"},
      {"report", PCRE2_CASELESS, "report"},
      {"ReAdMe", PCRE2_CASELESS, "readme"},
      {"Makefile", PCRE2_CASELESS, "ma|ef"},  // k, i and s end runs when caseless
      {"报告x", PCRE2_CASELESS | PCRE2_UTF, "x"},
      {"one two three four", 0, "one two three four"},
      // Refused: alternation at the top, counted repeats, inline options,
      // escapes with arguments, quoting, verbs, POSIX classes, options.
      {"abc|def", 0, ""},
      {"ab{2}c", 0, ""},
      {"a{,3}", 0, ""},
      {"(?i)abc", 0, ""},
      {"x(?i:y)abc", 0, ""},
      {"(?#c)abc", 0, ""},
      {"(*UTF)abc", 0, ""},
      {"(?<n>a)bc", 0, ""},
      {"\\x41bc", 0, ""},
      {"\\Qa.b\\E", 0, ""},
      {"(\\c)x|y)", 0, ""},
      {"\\1abc", 0, ""},
      {"[[:alpha:]]abc", 0, ""},
      {"*abc", 0, ""},
      {"abc", PCRE2_EXTENDED, ""},
      {"abc", PCRE2_LITERAL, ""},
      {"", 0, ""},
      {"(abc", 0, ""},
      {"abc)", 0, ""},
  };
  for (const auto& c : cases) {
    RegexRequiredTexts t;
    t.Build(c.pattern, -1, c.options);
    EXPECT_EQ(Joined(t), c.texts) << c.pattern;
    EXPECT_EQ(t.Empty(), *c.texts == 0) << c.pattern;
  }
}

TEST(RegexRequiredTexts, NeverTurnsAwayWhatPcre2Matches) {
  const char* patterns[] = {
      "\\.so\\.[0-9]+$", "lib.*\\.a", "abc?d", "ab+c", "(foo)bar", "x\\.y", "ReAdMe", "Makefile",
      "sk", "KS", "id", "is", "报告\\d+", "a]b", "a\\\\b", "(?:ab)+cd", "c\\+\\+", "\\$x",
  };
  const char* subjects[] = {
      "libz.so.1", "libz.so", "x.SO.2", "abd", "abcd", "abbbc", "ac", "foobar", "FOOBAR", "x.y",
      "readme", "README.md", "ReAdMe", "makefile", "MAKEFILE",
      "\xC5\xBF" "k",          // long s, then k
      "\xE2\x84\xAA" "S",      // Kelvin sign, then S
      "\xC4\xB0" "d",          // dotted capital I, then d
      "\xC4\xB1" "S",          // dotless i, then S
      "报告12", "a]b", "a\\b", "ababcd", "c++", "$x", "", "\xFF\xFE", "sk", "SK", "ks", "ID", "IS",
  };
  const uint32_t optionSets[] = {0, PCRE2_CASELESS, PCRE2_UTF, PCRE2_UTF | PCRE2_CASELESS,
                                 PCRE2_UTF | PCRE2_CASELESS | PCRE2_MATCH_INVALID_UTF};
  int filtered = 0;
  for (uint32_t options : optionSets) {
    for (const char* pattern : patterns) {
      RegexCodeHolder code;
      int32_t error = 0;
      size_t offset = 0;
      ASSERT_TRUE(CompileRegex(code, pattern, -1, options, &error, &offset)) << pattern;
      RegexRequiredTexts texts;
      texts.Build(pattern, -1, options);
      pcre2_match_data* md = pcre2_match_data_create_from_pattern(code.get(), nullptr);
      for (const char* subject : subjects) {
        const size_t n = std::char_traits<char>::length(subject);
        const bool utf = (options & PCRE2_UTF) != 0 || RegexPatternNeedsUtf(pattern, -1);
        // PCRE2 refuses invalid UTF-8 subjects in UTF mode unless told to accept them.
        const bool invalid = n == 2 && uint8_t(subject[0]) == 0xFF;
        if (utf && invalid && !(options & PCRE2_MATCH_INVALID_UTF)) continue;
        const bool matches =
            pcre2_match(code.get(), reinterpret_cast<PCRE2_SPTR>(subject), n, 0, 0, md, nullptr) >= 0;
        const bool may = texts.MayMatch(subject, n);
        if (matches) {
          EXPECT_TRUE(may) << pattern << " options " << options << " on " << subject;
        }
        if (!may) ++filtered;
      }
      pcre2_match_data_free(md);
    }
  }
  EXPECT_GT(filtered, 100);  // the filter does turn subjects away
}

}  // namespace
}  // namespace zem
