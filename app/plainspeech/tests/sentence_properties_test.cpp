// Properties of whole-sentence splits, over the golden sentences and random
// sentences joined from their clauses: the chip count and order, no repeats,
// group chips that compile, regular expressions that PCRE2 accepts, and the
// same answer on another thread and with a cold or a warm memo.
#include <gtest/gtest.h>
#include <pcre2.h>
#include <picojson.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/group/group_value.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/golden_runner.h"
#include "app/plainspeech/tests/test_util.h"
#include "app/base/program_utils.h"

namespace {

struct Outcome {
  bool ok = false;
  ZemChipList chips;
  std::wstring error;
  int32_t code = 0;
  bool operator==(const Outcome&) const = default;
};

// The bulk of the random sentences asks for no error text or code: the
// explanation would double their cost. The sampled ones ask for both.
Outcome Split(const std::wstring& sentence, bool withError = true) {
  static const ZemSplitOptions kOptions{true, true, true, nullptr};
  static const std::vector<std::wstring> kNoCategories;
  Outcome o;
  o.ok = ZemSplitSentence(sentence, o.chips, withError ? &o.error : nullptr, withError ? &o.code : nullptr,
                          &kNoCategories, nullptr, &kOptions);
  return o;
}

// Empty when PCRE2 (16-bit, UTF) compiles the pattern, else its error.
std::string RegexError(const std::wstring& pattern) {
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code_16* re = pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.data()), pattern.size(),
                                       PCRE2_UTF | PCRE2_CASELESS, &error, &offset, nullptr);
  if (re) {
    pcre2_code_free_16(re);
    return std::string();
  }
  PCRE2_UCHAR16 text[256];
  pcre2_get_error_message_16(error, text, 256);
  return U8(reinterpret_cast<const wchar_t*>(text)) + " at " + std::to_string(offset);
}

bool IsTail(const ZemChip& c) { return c.dim == 10 || c.dim == 14 || c.dim == 17; }

bool HasNoSortClause(const std::wstring& sentence) {
  std::vector<std::wstring> clauses;
  ZemSplitClauses(ZemNormalizeText(sentence), clauses);
  for (const std::wstring& c : clauses)
    if (ZemIsNoSortClause(c)) return true;
  return false;
}

// The properties every answer keeps; returns the first broken one.
std::string Broken(const std::wstring& sentence, const Outcome& o) {
  if (!o.ok) return std::string();
  if (o.chips.empty() && !HasNoSortClause(sentence)) return "true without chips";
  if (o.chips.size() > 24) return "more than 24 chips";
  bool tail = false;
  for (size_t i = 0; i < o.chips.size(); ++i) {
    const ZemChip& c = o.chips[i];
    for (size_t j = 0; j < i; ++j)
      if (o.chips[j] == c) return "a repeated chip " + U8(c.value);
    if (tail && !IsTail(c)) return "a chip after the sort, SQL or group chips: " + U8(c.value);
    tail = tail || IsTail(c);
    if (c.dim == 17 && ZemGroupValueToSql(c.value).empty()) return "a group chip without SQL: " + U8(c.value);
    if (c.mode == 1) {
      const std::string e = RegexError(c.value);
      if (!e.empty()) return "a regular expression PCRE2 refuses: " + U8(c.value) + " (" + e + ")";
    }
  }
  return std::string();
}

class SentenceProperties : public ZemPinnedClockAndDrives, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    ZemPinnedClockAndDrives::SetUp();
    ZemClearFragmentMemo();
  }
  void TearDown() override {
    ZemClearFragmentMemo();
    ZemPinnedClockAndDrives::TearDown();
  }
  // The sentences of the golden tables and of sentences.json.
  static std::vector<std::wstring> Golden() {
    std::vector<std::wstring> out;
    for (const ZemGoldenRow& r : ZemReadGoldenRows("golden")) out.push_back(ZemUtf8ToWide(r.sentence));
    std::ifstream in("golden/sentences.json", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    picojson::value all;
    if (picojson::parse(all, text.str()).empty() && all.is<picojson::array>())
      for (const picojson::value& e : all.get<picojson::array>())
        if (e.get("句子").is<std::string>() && !e.get("句子").get<std::string>().empty())
          out.push_back(ZemUtf8ToWide(e.get("句子").get<std::string>()));
    return out;
  }
  // Runs `sentences` on a second thread (its own memo) and compares.
  static void SameOnAnotherThread(const std::vector<std::wstring>& sentences, const std::vector<Outcome>& expected) {
    std::vector<Outcome> other;
    std::thread([&] {
      for (const std::wstring& s : sentences) other.push_back(Split(s));
    }).join();
    ASSERT_EQ(other.size(), expected.size());
    for (size_t i = 0; i < other.size(); ++i) EXPECT_TRUE(other[i] == expected[i]) << U8(sentences[i]);
  }
};

TEST_F(SentenceProperties, GoldenSentences) {
  const std::vector<std::wstring> golden = Golden();
  ASSERT_FALSE(golden.empty());
  std::vector<Outcome> warm;
  for (const std::wstring& s : golden) {
    ZemClearFragmentMemo();
    const Outcome cold = Split(s);
    EXPECT_EQ(Broken(s, cold), "") << U8(s);
    warm.push_back(Split(s));
    EXPECT_TRUE(warm.back() == cold) << "cold and warm memo differ: " << U8(s);
  }
  SameOnAnotherThread(golden, warm);
}

// A pass-through hook: with the steps watched the driver keeps no progress
// between calls, so the replay runs as it would without that memo.
ZemStepAction RunEveryStep(ZemStage, const char*, const std::wstring&, const ZemSplitContext&, ZemChipList&) {
  return ZemStepAction::kRun;
}

// Every prefix of every golden sentence in order on one thread, as typed:
// the progress kept over the earlier clauses gives the answers the clauses
// give when they are interpreted again at each keystroke.
TEST_F(SentenceProperties, TypedReplaySameWithoutKeptProgress) {
  const std::vector<std::wstring> golden = Golden();
  ASSERT_FALSE(golden.empty());
  auto replay = [&](size_t* kept) {
    std::vector<Outcome> out;
    std::thread([&] {
      for (const std::wstring& s : golden)
        for (size_t n = 1; n <= s.size(); ++n) out.push_back(Split(s.substr(0, n)));
      *kept = ZemPrefixMemoSize();
    }).join();
    return out;
  };
  size_t keptWith = 0, keptWithout = 0;
  const std::vector<Outcome> with = replay(&keptWith);
  const ZemStepHook previous = ZemSetStepHookForTests(&RunEveryStep);
  const std::vector<Outcome> without = replay(&keptWithout);
  ZemSetStepHookForTests(previous);
  EXPECT_GT(keptWith, 0u);
  EXPECT_EQ(keptWithout, 0u);
  ASSERT_EQ(with.size(), without.size());
  size_t k = 0;
  for (const std::wstring& s : golden)
    for (size_t n = 1; n <= s.size(); ++n, ++k)
      EXPECT_TRUE(with[k] == without[k]) << U8(s.substr(0, n));
}

// 100,000 random sentences in 50 cases of 2,000. A sentence is one to four
// clauses joined by a comma or a semicolon; a clause is a golden clause, or
// two joined by 的, 和, a blank, 、 or nothing. Clauses of more than two
// pieces cost the splitter a nested split at every cut and add little: the
// golden sentences hold the long ones.
constexpr int kRandomCases = 50;
constexpr int kSentencesPerCase = 2000;

TEST_P(SentenceProperties, RandomSentences) {
  std::vector<std::wstring> pieces;
  for (const std::wstring& s : Golden()) {
    std::vector<std::wstring> clauses;
    ZemSplitClauses(ZemNormalizeText(s), clauses);
    for (const std::wstring& c : clauses)
      if (std::find(pieces.begin(), pieces.end(), c) == pieces.end()) pieces.push_back(c);
  }
  ASSERT_FALSE(pieces.empty());
  const wchar_t* const clauseJoiners[] = {L"，", L"；", L",", L"。"};
  const wchar_t* const innerJoiners[] = {L"的", L"和", L" ", L"", L"、"};
  std::mt19937 rng(20260312u + uint32_t(GetParam()));
  auto clause = [&] {
    std::wstring c = pieces[rng() % pieces.size()];
    if (rng() % 3 == 0) c += innerJoiners[rng() % std::size(innerJoiners)] + pieces[rng() % pieces.size()];
    return c;
  };
  std::vector<std::wstring> sampled;
  std::vector<Outcome> sampledOutcomes;
  int trueAnswers = 0;
  for (int n = 0; n < kSentencesPerCase; ++n) {
    std::wstring s = clause();
    for (uint32_t k = rng() % 4; k > 0; --k) s += clauseJoiners[rng() % std::size(clauseJoiners)] + clause();
    const bool sample = n % 50 == 0;
    const Outcome o = Split(s, sample);
    trueAnswers += o.ok;
    const std::string broken = Broken(s, o);
    ASSERT_EQ(broken, "") << U8(s);
    if (sample) {
      ZemClearFragmentMemo();
      ASSERT_TRUE(Split(s) == o) << "cold and warm memo differ: " << U8(s);
      sampled.push_back(s);
      sampledOutcomes.push_back(o);
    }
  }
  EXPECT_GT(trueAnswers, kSentencesPerCase / 5);  // the mix is not all refusals
  SameOnAnotherThread(sampled, sampledOutcomes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SentenceProperties, ::testing::Range(0, kRandomCases));

}  // namespace
