// Runs the golden sentence tables through the real frame (see
// golden_runner.h). ZEM_UPDATE_GOLDENS=1 records the actual results instead
// of comparing (check every recorded row by hand).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/tests/golden_runner.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/base/program_utils.h"

namespace {

// A relative path, so the tests have to be started from the directory that contains it.
constexpr char kFolder[] = "golden";

TEST(GoldenSentences, RowsAreWellFormed) {
  const std::vector<ZemGoldenRow> rows = ZemReadGoldenRows(kFolder);
  ASSERT_FALSE(rows.empty());
  for (const ZemGoldenRow& r : rows) {
    EXPECT_FALSE(r.sentence.empty()) << r.file << ":" << r.line;
    const bool fail = r.expected.rfind("FAIL ", 0) == 0;
    // The length check keeps a lone bracket from passing; the shortest valid list is "[]". A row
    // without a tab has an empty expectation and fails here.
    EXPECT_TRUE(fail || (r.expected.size() >= 2 && r.expected.front() == '[' && r.expected.back() == ']'))
        << r.file << ":" << r.line << " " << r.expected;
  }
}

TEST(GoldenSentences, ChipJson) {
  // The quote inside the first value has to come out escaped, or the recorded row would not be
  // valid JSON.
  ZemChipList chips{ZemChip{6, L"大\"文件", -1, -1, -2}, ZemChip{16, L"图片", -1, -1, 0}};
  EXPECT_EQ(ZemChipsToGoldenJson(chips), "[[6,\"大\\\"文件\",-1,-1,-2],[16,\"图片\",-1,-1,0]]");
  EXPECT_EQ(ZemChipsToGoldenJson({}), "[]");
}

using GoldenRun = ZemPinnedClockAndDrives;

TEST_F(GoldenRun, Sentences) {
  const std::vector<ZemGoldenRow> rows = ZemReadGoldenRows(kFolder);
  // Only the exact value 1 turns recording on; with any other value the rows are compared.
  const bool update = std::getenv("ZEM_UPDATE_GOLDENS") && std::string(std::getenv("ZEM_UPDATE_GOLDENS")) == "1";
  std::vector<std::string> actual, claimants;
  for (const ZemGoldenRow& r : rows) {
    // Cleared for each row, so that a result does not depend on the sentences run before it.
    ZemClearFragmentMemo();
    const std::wstring sentence = ZemUtf8ToWide(r.sentence);
    const bool later = r.marker == "@later ";
    // Starts as the pinned text because the driver path does not fill it in. A driver row
    // therefore keeps its column when the file is rewritten.
    std::string claimed = r.claimants;
    // A @later row is not run, but its expectation is still pushed: the writer needs one entry per
    // row, and this one leaves the result unchanged.
    actual.push_back(later                   ? r.expected
                     : r.marker == "@driver " ? ZemRunDriverSentence(sentence)
                                              : ZemRunGoldenSentence(sentence, &claimed));
    claimants.push_back(claimed);
    if (!update && !later) {
      EXPECT_EQ(actual.back(), r.expected) << r.file << ":" << r.line << " " << r.sentence;
      if (!r.claimants.empty()) {
        EXPECT_EQ(claimed, r.claimants) << r.file << ":" << r.line << " " << r.sentence;
      }
    }
  }
  if (update) ZemWriteGoldenRows(kFolder, rows, actual, claimants);
}

}  // namespace
