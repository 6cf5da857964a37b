// The rating pass after a scan with the real rules: every row's stored
// rating equals RateFile of its path, and the masks the pass builds let the
// path rules through (a desktop shortcut gets the shortcut bonus).
#include <gtest/gtest.h>

#include <string>

#include "engine/database/tests/db_test_util.h"
#include "engine/indexing/rating/rating.h"
#include "engine/indexing/tests/rating_fakes.h"
#include "engine/textkit/text/feature_mask.h"

#if ZEM_RATING_HAVE_VOLUME
#include "engine/indexing/walker/new_row_passes.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {
namespace {

// Compares what the pass stored with a direct call for the same row, so the two ways to a rating
// cannot drift apart.
TEST(RatingNewRows, PassStoresRateFileOfEachPath) {
  testing_support::FakeEnvironment env;
  testing_support::DictionaryRegistry registry;
  rg_WenJianPingFenLei rater(env, registry);
  dbtest::TestOwner owner;
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu db;
  dbtest::EnableAllFields(db);
  db.SetOwner(&owner);
  db.ResetFieldTable();
  // Parents are added before their children, because a child needs the id its parent's row was
  // given; -1 marks a row without a parent.
  const zem::FileId c = dbtest::AddRow(db, "C:", -1, true);
  const zem::FileId users = dbtest::AddRow(db, "Users", c, true);
  const zem::FileId u = dbtest::AddRow(db, "u", users, true);
  const zem::FileId desktop = dbtest::AddRow(db, "Desktop", u, true);
  const zem::FileId word = dbtest::AddRow(db, "Word.lnk", desktop, false);
  const zem::FileId d = dbtest::AddRow(db, "D:", -1, true);
  const zem::FileId bin = dbtest::AddRow(db, "$RECYCLE.BIN", d, true);
  const zem::FileId junk = dbtest::AddRow(db, "x.txt", bin, false);
  // One common time gives the rows the same age bonus, so it cancels out when ratings are
  // compared.
  for (zem::FileId id = 0; id < db.RowCount(); ++id) db.SetModifyTime(id, env.now);

  rg_Zemlok_WenJianSouSuoGongJu::RateNewRows(db, &rater, 0);
  for (zem::FileId id = 0; id < db.RowCount(); ++id) {
    const std::string path = dbtest::PathOf(db, id);
    // A drive row such as "C:" has no backslash, and its whole path is then the name.
    const std::string name = path.substr(path.rfind('\\') == std::string::npos ? 0 : path.rfind('\\') + 1);
    // Mask 0 leaves the pre-filter out. If a mask built by the pass wrongly shut out a rule, the
    // stored rating would differ from this one.
    EXPECT_EQ(db.GetRating(id), rater.RateFile(name.data(), int32_t(name.size()), path.data(),
                                               int32_t(path.size()), db.IsDir(id), db.GetModifyDate(id), 0))
        << path;
  }
  const std::string wordPath = dbtest::PathOf(db, word);
  const int32_t r = rater.PathRuleScore(wordPath.data(), int32_t(wordPath.size()), 0);
  EXPECT_EQ(r, 80);
  // Ratings are 16-bit patterns, so the casts restore the sign; without them a negative rating
  // would compare as a large positive one. The path rules alone put 180 between the rows, 80
  // against -100.
  EXPECT_GT(int16_t(db.GetRating(word)), int16_t(db.GetRating(junk)) + 150);
}

}  // namespace
}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
#endif
