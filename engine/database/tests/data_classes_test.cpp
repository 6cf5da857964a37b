// FileTime40 <-> OLE dates, the compact attribute word, search settings,
// the file-type set and the column arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/database/rows/data_classes.h"

namespace {

using namespace rg_Zemlok_ShuJuKu;

class FileTime : public ::testing::Test {
 protected:
  // Fixes the zone at UTC+8 (UTC = local - 480 minutes), so the expected numbers do not depend on
  // the machine's own setting.
  void SetUp() override { SetTimeZoneBiasMinutesForTests(-480); }
};

TEST_F(FileTime, OleDateExamples) {
  // The stored value counts whole seconds from 1601-01-01 UTC. OLE day 25569 is 1970-01-01,
  // 11644473600 seconds later; local midnight at UTC+8 comes 28800 seconds earlier in UTC, which
  // gives 11644444800.
  EXPECT_EQ(OleDateToFileTime40(25569.0), 11644473600LL - 28800);
  EXPECT_DOUBLE_EQ(FileTime40ToOleDate(11644444800LL), 25569.0);
  const double second = 1.0 / 86400.0;
  // Fractions round to the nearest second: 0.4 falls back, 0.6 goes up.
  EXPECT_EQ(OleDateToFileTime40(25569.0 + 0.4 * second), 11644444800LL);
  EXPECT_EQ(OleDateToFileTime40(25569.0 + 0.6 * second), 11644444801LL);
  // -1.25 is 1899-12-29 06:00, not 1899-12-28 18:00.
  const int64_t dec29_0600 = OleDateToFileTime40(-1.25);
  const int64_t dec30 = OleDateToFileTime40(0.0);
  // In a negative OLE date the fraction still counts forward from midnight, so from 06:00 on the
  // 29th to midnight of the 30th is 18 hours.
  EXPECT_EQ(dec30 - dec29_0600, 18 * 3600);
  EXPECT_DOUBLE_EQ(FileTime40ToOleDate(dec29_0600), -1.25);
  // 0 is 1601-01-01 00:00 UTC, shown at 08:00 local.
  EXPECT_NEAR(FileTime40ToOleDate(0), -(109205.0 + 8.0 / 24.0), 1e-9);
}

TEST_F(FileTime, RoundTripsOverTheRange) {
  for (double d : {1.5, 36526.25, 45000.999988426, 2958465.0, -109204.5, 100.0 / 3.0}) {
    const int64_t t = OleDateToFileTime40(d);
    // Storage is in whole seconds, so a round trip may be off by up to one second.
    EXPECT_NEAR(FileTime40ToOleDate(t), d, 1.0 / 86400.0) << d;
    // The value has to fit in 40 bits, even for 2958465, which is 9999-12-31.
    EXPECT_LT(t, int64_t(1) << 40);
  }
}

TEST_F(FileTime, NotSetAndPre1601DatesGiveZero) {
  // Exactly -1.0 stands for "not set" although it is also a valid day; -1.25 above converts
  // normally.
  EXPECT_EQ(OleDateToFileTime40(-1.0), 0);
  EXPECT_EQ(OleDateToFileTime40(-109206.0), 0) << "1600-12-31";
  EXPECT_EQ(OleDateToFileTime40(-657434.0), 0) << "year 100";
  EXPECT_EQ(OleDateToFileTime40(-1e12), 0);
  EXPECT_EQ(OleDateToFileTime40(std::nan("")), 0);
  // This is 1601-01-02 00:00 local, 16 hours after the epoch in UTC, so it is above zero.
  EXPECT_GT(OleDateToFileTime40(-109205.0 + 1.0), 0);
}

TEST(Attributes, CompressExpandLetters) {
  // Starts with all bits set to show that the call overwrites the word instead of adding bits to
  // it.
  uint16_t word = 0xFFFF;
  // 0x27 is read-only, hidden, system and archive (1 + 2 + 4 + 0x20); the four move together into
  // the low bits.
  EXPECT_EQ(CompressFileAttributes(&word, 0x27), 0x000F);
  EXPECT_EQ(word, 0x000F);
  EXPECT_EQ(ExpandFileAttributes(0x000F), 0x27);
  // Sixteen letters and the terminating zero.
  char letters[17];
  EXPECT_EQ(FileAttributeLetters(0x000F, letters), 4);
  EXPECT_STREQ(letters, "ASHR");
  EXPECT_EQ(CompressFileAttributes(nullptr, 0x40), 0) << "FILE_ATTRIBUTE_DEVICE has no bit";
  EXPECT_EQ(FileAttributeLetters(0, letters), 0);
  EXPECT_STREQ(letters, "");
  EXPECT_EQ(FileAttributeLetters(0xFFFF, letters), 16);
  EXPECT_STREQ(letters, "ASHRDIOTPCEVNULG");
  // Every word bit round-trips.
  for (int b = 0; b < 16; ++b) {
    const uint16_t w = uint16_t(1u << b);
    EXPECT_EQ(CompressFileAttributes(nullptr, ExpandFileAttributes(w)), w) << b;
  }
}

TEST(SearchSettings, HomophoneBit) {
  using namespace rg_Zemlok_WenJianSouSuo_ShuJuJieGou;
  rg_SouSuoSheZhi4 s;
  // 0x200 is the homophone bit, worked out on each call: mode 1 sets it, mode 2 sets it only
  // together with the retry flag, mode 0 leaves it off even with the retry flag on.
  EXPECT_EQ(SearchSettingsToMatchFlags(s), 0x6B);
  s.homophoneMode = 1;
  EXPECT_EQ(SearchSettingsToMatchFlags(s), 0x26B);
  s.homophoneMode = 2;
  EXPECT_EQ(SearchSettingsToMatchFlags(s), 0x6B);
  s.homophoneRetry = 1;
  EXPECT_EQ(SearchSettingsToMatchFlags(s), 0x26B);
  s.homophoneMode = 0;
  s.matchFlags = 0x6B | 0x200;
  EXPECT_EQ(SearchSettingsToMatchFlags(s), 0x6B) << "the stored bit is not used";
  rg_SouSuoSheZhi4 copy(s);
  EXPECT_TRUE(copy.Equals(s));
}

TEST(SmallClasses, TypeSetCallbackSlotColumns) {
  using namespace rg_Zemlok_WenJianSouSuoGongJu_ShuJuLeiXing;
  rg_WenJianLeiXingGeJiLei set;
  uint8_t in[32] = {};
  // One bit per type, low bit first: byte 31, bit 7 is 31 * 8 + 7 = 255, the last type the 32
  // bytes can hold.
  in[31] = 0x80;  // type 255
  set.SetValues(in);
  rg_WenJianLeiXingGeJiLei copy(set);
  uint8_t out[32];
  copy.CopyValues(out);
  EXPECT_EQ(std::memcmp(in, out, 32), 0);
  copy.Reset();
  EXPECT_FALSE(copy.Equals(set));

  rg_Zemlok_WenJianSouSuo_ShuJuJieGou::rg_HuiDiaoXinXi2 slot;
  int dummy;
  slot.Set(&dummy, &dummy);
  EXPECT_EQ(slot.callback, &dummy);
  slot.Reset();
  EXPECT_EQ(slot.callback, nullptr);

  rg_YaSuWenJianShuXingShuZu attrs;
  ASSERT_TRUE(attrs.Resize(3000));
  // Capacity comes in steps of 2048 elements, so a request for 3000 gives at least 4096.
  EXPECT_GE(attrs.capacity(), 3000);
  EXPECT_EQ(attrs.capacity() % 2048, 0) << "page-rounded";
  attrs.data()[2999] = 7;
  rg_YaSuWenJianShuXingShuZu copyA(attrs);
  EXPECT_EQ(copyA.data()[2999], 7);
  // A copy owns its own buffer; sharing one would let a change in either show in both.
  EXPECT_NE(copyA.data(), attrs.data());
  ASSERT_TRUE(attrs.Resize(10));
  EXPECT_EQ(attrs.data()[9], 0);
}

}  // namespace
