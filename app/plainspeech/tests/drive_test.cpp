/*
 * Checks how drive phrases resolve to root paths, against a fake machine whose drives and clock
 * the tests control. The parser works from a drive snapshot that is reused until it is two seconds
 * old, so a change to the fake shows up only after its clock has moved on. One last test detaches
 * the fake and asks the real system.
 */
#include "app/plainspeech/drive.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/plainspeech/tests/test_util.h"
#include "app/plainspeech/text.h"

namespace {

// C and D fixed, E removable, no optical or network drive, Windows on C.
class FakeDrives : public ZemDriveSource {
 public:
  uint32_t mask = (1u << 2) | (1u << 3) | (1u << 4);
  // Counts real enumerations, which tells a reused snapshot from a new one. It is atomic, like the
  // clock, because several threads reach the fake at once.
  std::atomic<int> enumerations{0};
  std::atomic<uint64_t> now{100000};
  uint32_t LogicalDrives() override {
    ++enumerations;
    return mask;
  }
  // The Windows drive types: 2 is removable, 5 is optical and 3 is fixed. F gets a type although
  // the mask leaves it out until a test adds it.
  int32_t DriveType(wchar_t letter) override { return letter == L'E' ? 2 : letter == L'F' ? 5 : 3; }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override {
    const wchar_t dir[] = L"C:\\Windows\\system32";
    unsigned n = unsigned(ZemLen(dir));
    if (n >= size) return n + 1;
    for (unsigned i = 0; i <= n; ++i) buffer[i] = dir[i];
    return n;
  }
  uint64_t TickCount() override { return now; }
};

class Drive : public ::testing::Test {
 protected:
  void SetUp() override { ZemSetDriveSourceForTests(&fake); }
  void TearDown() override { ZemSetDriveSourceForTests(nullptr); }
  FakeDrives fake;
};

std::wstring Roots(const std::vector<std::wstring>& roots) {
  std::wstring s;
  for (const std::wstring& r : roots) s += (s.empty() ? L"" : L" ") + r;
  return s;
}

TEST_F(Drive, Phrases) {
  // Phrases in one row must all give the same roots. An empty string differs from null: 光盘 is
  // understood but finds no drive, so it succeeds with an empty list. Naming the absent F fails,
  // yet the range C盘到Z盘 is cut down to the drives that exist. Excluding every drive fails as well.
  struct Case {
    std::vector<std::wstring> phrases;
    const wchar_t* roots;  // null: false
  } cases[] = {
      {{L"系统盘"}, L"C:\\"},
      {{L"所有盘", L"全部的磁盘"}, L"C:\\ D:\\ E:\\"},
      {{L"电脑", L"整个电脑"}, L"C:\\ D:\\"},
      {{L"u盘", L"所有u盘"}, L"E:\\"},
      {{L"光盘", L"网盘"}, L""},
      {{L"C盘", L"c盘", L"都在C盘", L"全都C盘", L"C盘里的所有文件", L"C盘根目录下", L"C盘非D盘"}, L"C:\\"},
      {{L"C、D盘", L"C盘和D盘", L"C盘 或 D盘", L"CD盘", L"c d 盘"}, L"C:\\ D:\\"},
      {{L"F盘", L"C、F盘", L"F盘到Z盘", L"非C盘非D盘非E盘", L"D:\\Music", L"\\\\server\\share", L"、C盘", L"除", L"",
        L"hello"},
       nullptr},
      {{L"C盘到E盘", L"E-C", L"C盘到Z盘", L"c~e盘"}, L"C:\\ D:\\ E:\\"},
      {{L"除C盘以外的所有盘", L"除了C盘", L"排除C盘", L"非C盘", L"不在C盘", L"C盘以外", L"D盘E盘除C盘"}, L"D:\\ E:\\"},
      {{L"非C盘非D盘", L"不是C盘也不是D盘"}, L"E:\\"},
  };
  for (const Case& c : cases) {
    for (const std::wstring& p : c.phrases) {
      // A stale entry shows that a successful parse replaces the output instead of appending to
      // it.
      std::vector<std::wstring> out = {L"stale"};
      bool ok = ZemParseDrivePhrase(p, &out);
      EXPECT_EQ(ok, c.roots != nullptr) << U8(p);
      if (ok && c.roots) EXPECT_EQ(Roots(out), c.roots) << U8(p);
    }
  }
  EXPECT_FALSE(ZemParseDrivePhrase(L"C盘", nullptr));
}

TEST_F(Drive, SnapshotLastsTwoSeconds) {
  EXPECT_EQ(ZemDriveList().size(), 3u);
  EXPECT_EQ(ZemDriveList().size(), 3u);
  // Two reads at the same tick share one enumeration.
  EXPECT_EQ(fake.enumerations, 1);
  fake.mask |= 1u << 5;  // F plugged in
  // 1999 ms is still inside the lifetime, so the new drive stays unseen; the next millisecond
  // makes it 2000 and forces a new enumeration.
  fake.now += 1999;
  EXPECT_EQ(ZemDriveList().size(), 3u);
  fake.now += 1;
  std::vector<ZemDriveInfo> list = ZemDriveList();
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[3].letter, L'F');
  EXPECT_EQ(list[3].type, 5);
  EXPECT_EQ(fake.enumerations, 2);
  std::vector<std::wstring> out;
  EXPECT_TRUE(ZemParseDrivePhrase(L"光盘", &out));
  EXPECT_EQ(Roots(out), L"F:\\");
}

TEST_F(Drive, ReadersOnManyThreadsAgree) {
  std::vector<std::thread> threads;
  std::atomic<int> bad{0};
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 300; ++i) {
        // Each thread moves the shared clock 6 times by 700 ms, so the snapshot expires repeatedly
        // while others are reading it.
        if (i % 50 == 0) fake.now += 700;
        std::vector<std::wstring> out;
        if (!ZemParseDrivePhrase(L"所有盘", &out) || out.size() != 3) ++bad;
      }
    });
  }
  // The threads use the fixture's fake, so they must end before TearDown detaches it.
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(bad, 0);
}

TEST_F(Drive, RepeatedLeadWordsStayLinear) {
  std::wstring p;
  // 30 repeated lead words are still within the nesting bound; 500 below are not.
  for (int i = 0; i < 30; ++i) p += L"都";
  std::vector<std::wstring> out;
  EXPECT_TRUE(ZemParseDrivePhrase(p + L"C盘", &out));
  EXPECT_EQ(Roots(out), L"C:\\");
  std::wstring many;
  for (int i = 0; i < 500; ++i) many += L"都";
  EXPECT_FALSE(ZemParseDrivePhrase(many + L"C盘", &out));  // past the nesting bound
  EXPECT_FALSE(ZemParseDrivePhrase(std::wstring(100000, L'C'), &out));
  std::wstring alternatives;
  // 2001 alternatives are accepted, since they lie side by side and do not nest, and the repeated
  // C appears once in the result.
  for (int i = 0; i < 2000; ++i) alternatives += L"C盘或";
  alternatives += L"D盘";
  EXPECT_TRUE(ZemParseDrivePhrase(alternatives, &out));
  EXPECT_EQ(Roots(out), L"C:\\ D:\\");
}

TEST(DriveWords, KnownFolders) {
  std::wstring w;
  // English names are mapped to the Chinese word, in lower case too, and surrounding spaces are
  // ignored. A word outside the table, such as 下载, is refused.
  EXPECT_TRUE(ZemKnownFolderWord(L"Desktop", &w));
  EXPECT_EQ(w, L"桌面");
  EXPECT_TRUE(ZemKnownFolderWord(L" 桌面 ", &w));
  EXPECT_FALSE(ZemKnownFolderWord(L"下载", &w));
  EXPECT_TRUE(ZemKnownFolderWord(L"recycle bin", &w));
  EXPECT_EQ(w, L"回收站");
  EXPECT_TRUE(ZemKnownFolderWord(L"Start Menu", &w));
  EXPECT_FALSE(ZemKnownFolderWord(L"", &w));
}

TEST(DriveSystem, RealDrivesUnderWine) {
  // A null source selects the real system, so this test depends on its machine: C must be fixed
  // and hold Windows, and Z must not be listed.
  ZemSetDriveSourceForTests(nullptr);
  bool sawC = false, sawZ = false;
  for (const ZemDriveInfo& d : ZemDriveList()) {
    if (d.letter == L'C') {
      sawC = true;
      EXPECT_EQ(d.type, 3);
    }
    if (d.letter == L'Z') sawZ = true;
  }
  EXPECT_TRUE(sawC);
  EXPECT_FALSE(sawZ);
  std::vector<std::wstring> out;
  EXPECT_TRUE(ZemParseDrivePhrase(L"系统盘", &out));
  EXPECT_EQ(Roots(out), L"C:\\");
}

}  // namespace
