// Name and path heuristics: the scorers on the cases that show each rule,
// the word automata's whole-word and longest-match behaviour, and the
// one-time build of the tables under concurrent first calls.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/indexing/rating/path_heuristics.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

// The length is passed explicitly and counts bytes, not characters, so a UTF-8 name such as 文件
// goes in as 6.
int32_t Path(const std::string& s) { return PathHeuristicScore(s.data(), int32_t(s.size())); }
int32_t Name(const std::string& s) { return NameScore(s.data(), int32_t(s.size())); }

TEST(RatingHeuristics, EmptyInputs) {
  EXPECT_EQ(PathHeuristicScore("", 0), -150);
  EXPECT_EQ(NameScore("", 0), -100);
  EXPECT_EQ(NameJunkPenalty("", 0), 0);
  EXPECT_EQ(SegmentScore("", 0), 0);
}

// Terms add up, so a case shows one rule only where the others give 0. "my_setup.exe" is -10 for
// the word plus 2 for .exe; without the underscore as a word boundary only the 2 is left. The
// short-name limit is in bytes, which is why the two characters of 文件 escape the -5 that "ab"
// gets.
TEST(RatingHeuristics, NameScoreCases) {
  struct Case {
    std::string name;
    int32_t expected;
    const char* why;
  };
  const std::string hex32 = "0123456789abcdef0123456789abcdef";
  const Case cases[] = {
      {hex32 + ".tmp", -85, "length -10, hex stem -45, word tmp -10, .tmp -20"},
      {"12345678901234567890", -12, "20 digits: -4 at the 6th, 12th and 18th"},
      {"文件", 5, "two three-byte characters"},
      {"a.c", 10, ".c weight only"},
      {"ab", -5, "shorter than 3 bytes"},
      {"report.PDF", 15, "extension lower-cased for the weight table"},
      {"my_setup.exe", -8, "name word setup -10, .exe +2"},
      {"mysetup.exe", 2, "setup inside a word does not count"},
      {"a#b", -3, "one penalised symbol"},
  };
  for (const Case& c : cases) EXPECT_EQ(Name(c.name), c.expected) << c.name << ": " << c.why;
}

TEST(RatingHeuristics, HexNames) {
  // 16 digits, no hex letter: the hex-name rule does not apply, and the
  // digit runs cost -4 twice (6th and 12th digit).
  EXPECT_EQ(Name("1234567890123456"), -8);
  // 15 hex digits with letters: below the 16 needed, so no -45; the hex run
  // of 8 with two letters costs -12 once.
  const std::string fifteen = "abcdef123456789";
  // Only a bound, because other name terms apply as well; the next check isolates the hex-name
  // rule by calling its penalty directly.
  EXPECT_GT(Name(fifteen), -45);
  EXPECT_EQ(NameJunkPenalty(fifteen.data(), 15), 0);
  const std::string sixteen = "abcdef1234567890";
  // One digit more reaches the limit of 16. The same text costs -45 as a name but -18 as a path
  // segment, so the two scales must not be mixed up.
  EXPECT_EQ(NameJunkPenalty(sixteen.data(), 16), -45);
  EXPECT_EQ(SegmentScore(sixteen.data(), 16), -18);
  EXPECT_NE(SegmentScore(fifteen.data(), 15), -18);
}

TEST(RatingHeuristics, RepeatedBlocksAndPronounceable) {
  struct Case {
    const char* text;
    bool repeated;
  };
  // Two copies of a block are not enough: "abab123" fails where "ababab", with three copies of
  // "ab", passes.
  const Case cases[] = {{"abab123", false}, {"ababab", true}, {"xyzxyzxyz", true}, {"abcdef", false}, {"ab", false}};
  for (const Case& c : cases)
    EXPECT_EQ(HasRepeatedBlocks(c.text, int32_t(strlen(c.text))), c.repeated) << c.text;
  // Six consonants in a row count as unpronounceable. Three are too few, a vowel clears the word,
  // and a digit among the letters takes it out of the rule.
  EXPECT_TRUE(IsUnpronounceable("bcdfgh", 6));
  EXPECT_TRUE(IsUnpronounceable("qwrtypsd", 8));
  EXPECT_FALSE(IsUnpronounceable("bcd", 3));
  EXPECT_FALSE(IsUnpronounceable("banana", 6));
  EXPECT_FALSE(IsUnpronounceable("bcdfg1", 6));
  int32_t tokens = -1, junk = -1;
  // The separators give four pieces, but "ab" is too short to count, which leaves 3 tokens, of
  // which xkcdqz and pqrstvw are junk. Starting both outputs at -1 shows that the call writes
  // them.
  CountJunkTokens("hello_xkcdqz-ab.pqrstvw", 23, &tokens, &junk);
  EXPECT_EQ(tokens, 3);
  EXPECT_EQ(junk, 2);
}

TEST(RatingHeuristics, EntropyOfTheStem) {
  // Reference entropy in natural-log units, summed straight from the definition. Bytes are taken
  // as unsigned char so that values above 127 stay positive keys.
  auto direct = [](const std::string& t) {
    std::map<unsigned char, int> counts;
    for (unsigned char c : t) ++counts[c];
    double h = 0;
    for (const auto& [c, n] : counts) h -= double(n) / double(t.size()) * std::log(double(n) / double(t.size()));
    return h;
  };
  // 70000 equal bytes exceed 65535, so a counter of 16 bits would wrap and give a different
  // entropy.
  std::string big(70000, 'a');
  big += "bcd";
  for (const std::string& t : {std::string("aaaa"), std::string("abcdefghijklmnopqrstuvwxyz0123456789"),
                              std::string("0123456789abcdef0123"), big}) {
    EXPECT_NEAR(TextEntropy(t.data(), int32_t(t.size())), direct(t), 1e-9) << t.size();
  }
  EXPECT_EQ(TextEntropy("", 0), 0);
}

TEST(RatingHeuristics, DirectoryWordsAreWholeWords) {
  // Subtracting this baseline cancels the name, drive and x64 terms, leaving what the inserted
  // folder adds: its segment score, plus -15 if it is a directory word.
  const int32_t plain = Path("C:\\x64\\a.c");
  EXPECT_EQ(Path("C:\\build\\x64\\a.c") - plain, -15 + SegmentScore("build", 5));
  EXPECT_EQ(Path("C:\\rebuild\\x64\\a.c") - plain, SegmentScore("rebuild", 7));
  // "tmp" inside tmpfile is no word, as a name or in the path.
  const HeuristicTables& tables = InitHeuristicTables();
  EXPECT_EQ(tables.nameWords.Score("tmpfile", 7), 0);
  EXPECT_EQ(tables.directoryWords.Score("C:\\tmpfile", 10), 0);
  EXPECT_EQ(tables.nameWords.Score("x.tmp", 5), -10);
  // 下载 is bounded by non-ASCII bytes and by separators.
  const int32_t zh = Path("D:\\我的下载");
  // Both paths have the same byte length and differ in one word only, so the difference of 12 is
  // the weight of 下载.
  EXPECT_EQ(zh - Path("D:\\我的文件"), 12);
  EXPECT_EQ(Path("D:\\下载\\x.txt") - Path("D:\\文件\\x.txt"), 12);
}

TEST(RatingHeuristics, LengthPenalties) {
  // Builds a path of exactly n bytes: 3 for the drive and n - 3 letters, so n must be at least 3.
  auto pathOf = [](int32_t n) { return "C:\\" + std::string(size_t(n - 3), 'a'); };
  // Same name and segments apart from the length: compare with the
  // component scores taken away.
  auto lengthPart = [&](int32_t n) {
    const std::string p = pathOf(n);
    const std::string name = p.substr(3);
    return Path(p) - Name(name) - SegmentScore(name.data(), int32_t(name.size()));
  };
  // The limits are exclusive: 121 to 220 bytes cost 10, and from 221 the whole penalty is 25, not
  // 25 on top of 10.
  EXPECT_EQ(lengthPart(221), -25);
  EXPECT_EQ(lengthPart(220), -10);
  EXPECT_EQ(lengthPart(121), -10);
  EXPECT_EQ(lengthPart(120), 0);
}

TEST(RatingHeuristics, UncPathSkipsTheServer) {
  // The last component counts twice, once as the name and once as a segment, hence the two x.txt
  // terms in the expected sum.
  const std::string unc = "\\\\qzxwvbnm\\share\\x.txt";
  const int32_t expected = Name("x.txt") + SegmentScore("share", 5) + SegmentScore("x.txt", 5);
  EXPECT_EQ(Path(unc), expected);
  EXPECT_NE(SegmentScore("qzxwvbnm", 8), 0);  // the server would have cost points
  // With nothing after the server there is no segment to score, but the server is still the name
  // of the path.
  EXPECT_EQ(Path("\\\\server"), 0 + Name("server"));
}

TEST(RatingHeuristics, AutomatonLongestWordAndNoOverlap) {
  WordAutomaton a;
  a.Insert("cache", -15);
  a.Insert("CacheCache", -20);
  a.Insert("zero", 0);
  // Build comes after the last Insert and before the first Score.
  a.Build();
  // The longer word takes the whole stretch, so the two "cache" inside it add nothing: -20, not
  // -50. With a space between them they are two words and cost -30.
  EXPECT_EQ(a.Score("x\\cachecache\\y", 14), -20);
  EXPECT_EQ(a.Score("cache cache", 11), -30);
  EXPECT_EQ(a.Score("CACHE", 5), -15);
  EXPECT_EQ(a.Score("zero", 4), 0);
  EXPECT_EQ(a.Score("cached", 6), 0);
  // An automaton with no words and no Build call still answers, with 0.
  WordAutomaton empty;
  EXPECT_EQ(empty.Score("cache", 5), 0);
}

TEST(RatingHeuristics, TablesBuiltOnceUnderConcurrentFirstCalls) {
  // Start gate: no thread goes on until all eight have arrived, which makes their calls overlap as
  // closely as possible.
  std::atomic<int> ready{0};
  std::vector<const HeuristicTables*> seen(8, nullptr);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < 8) std::this_thread::yield();
      // Each thread writes its own slot of a vector sized beforehand, so no lock is needed; the
      // joins make the slots readable here.
      seen[size_t(t)] = &InitHeuristicTables();
    });
  for (auto& th : threads) th.join();
  for (const HeuristicTables* t : seen) EXPECT_EQ(t, seen[0]);
  // The count also stays at 1 when an earlier test in the same process has already built the
  // tables.
  EXPECT_EQ(HeuristicTableBuildCount(), 1);
  const HeuristicTables& tables = *seen[0];
  EXPECT_EQ(tables.extensionWeights.size(), 74u);
  // Keys here carry their dot, unlike the rater's extension keys such as "lzma86". A weight of 0
  // is a real entry: at() would throw if .cmd were absent.
  EXPECT_EQ(tables.extensionWeights.at(".ts"), 8);
  EXPECT_EQ(tables.extensionWeights.at(".cmd"), 0);
  EXPECT_EQ(tables.extensionWeights.at(".cache"), -20);
  const WordAutomaton& dirs = tables.directoryWords;
  // The transition table is dense, with one cell for each pair of node and byte class.
  EXPECT_EQ(size_t(dirs.NodeCount()) * size_t(dirs.ClassCount()), dirs.Transitions().size());
  EXPECT_EQ(dirs.Score("old", 3), -15);
  // No directory word; the rater charges for this folder through its segment rules instead.
  EXPECT_EQ(dirs.Score("node_modules", 12), 0);
  EXPECT_EQ(tables.nameWords.Score("日志", 6), -10);
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
