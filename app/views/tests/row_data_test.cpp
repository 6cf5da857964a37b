// Row data: highlight runs, snippets, statistics text, the detail cache
// checked against file ids and its bound, reference-counted icons, drive rows.
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/ui/render/render_ops.h"
#include "app/views/tests/fake_result.h"
#include "app/views/tests/views_fixture.h"

#include <array>

namespace {

std::wstring Show(const std::vector<ZemTextRun>& runs) {
  std::wstring out;
  for (const ZemTextRun& r : runs) {
    if (!out.empty()) out += L' ';
    out += r.highlighted ? L"[" + r.text + L"]" : r.text;
  }
  return out;
}

TEST(HighlightRuns, MarksEveryOccurrenceOfEveryWord) {
  struct Case {
    std::wstring text;
    std::vector<std::wstring> words;
    std::wstring runs;
    size_t count;
  } cases[] = {
      {L"report.txt", {L"re", L"t"}, L"[re] por [t] . [t] x [t]", 7},
      {L"abcde", {L"abc", L"bcd"}, L"[abcd] e", 2},
      {L"aaaa", {L"aa"}, L"[aaaa]", 1},
      {L"Report", {L"re"}, L"Report", 1},  // exact case
      {L"name", {}, L"name", 1},
      {L"name", {L""}, L"name", 1},
      {L"", {L"a"}, L"", 0},
  };
  for (const Case& c : cases) {
    std::vector<ZemTextRun> runs = ZemHighlightRuns(c.text, c.words);
    EXPECT_EQ(Show(runs), c.runs) << c.text;
    EXPECT_EQ(runs.size(), c.count) << c.text;
  }
}

TEST(MatchKeywords, MalformedOrWrongTypesGiveNothing) {
  for (const char* text : {static_cast<const char*>(nullptr), "", "{}", "[\"a\"]", "{\"文件名\":", "{\"文件名\":\"x\"}",
                           "{\"文件名\":[1,null]}", "\xff\xfe{"}) {
    ZemMatchKeywords k = ZemParseMatchKeywords(text);
    EXPECT_TRUE(k.nameWords.empty() && k.folderWords.empty() && k.aliasWords.empty()) << (text ? text : "null");
  }
  ZemMatchKeywords k = ZemParseMatchKeywords("{\"文件名\":[\"报告\",3,\"x\"],\"文件夹\":[\"d\"],\"别名\":[]}");
  EXPECT_EQ(k.nameWords, (std::vector<std::wstring>{L"报告", L"x"}));
  EXPECT_EQ(k.folderWords, (std::vector<std::wstring>{L"d"}));
}

class RowData : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    fake_ = FakeResult::Rows(20);
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 20;
    ZemSetViewsImageDecoder(&RowData::Decode);
    decoded_ = 0;
  }
  void TearDown() override {
    w_->listView.iconCache.clear();
    ZemSetViewsImageDecoder(nullptr);
    ZemSetEngine(nullptr);
    ViewsTest::TearDown();
  }
  static ZemImageRef* Decode(const void*, int32_t) {
    ++decoded_;
    return new ZemBitmap(nullptr);
  }
  void Snippet(int32_t id, const std::string& text, int32_t offset, int32_t length, int32_t line = 3) {
    auto s = std::make_shared<ZemSnippet>();
    s->text = text;
    s->keywordOffset = offset;
    s->keywordLength = length;
    s->line = line;
    std::lock_guard<std::mutex> lock(w_->shared->snippetLock);
    w_->shared->snippets[id] = s;
  }
  FakeResult fake_;
  static inline int decoded_ = 0;
};

TEST_F(RowData, SnippetsSplitAtWholeUtf16Positions) {
  struct Case {
    int32_t offset, length;
    std::wstring runs;
  } cases[] = {
      {6, 3, L"中文 [key]"},
      {4, 3, L"中文 [k] ey"},  // the offset falls inside 文
      {100, 3, L"中文key"},    // beyond the text: nothing highlighted
      {0, 0, L"中文key"},
      {-1, 3, L"中文key"},
  };
  for (const Case& c : cases) {
    ZemRowDetails d;
    d.fileId = 105;
    Snippet(105, "中文key", c.offset, c.length);
    ZemFillSnippet(d);
    EXPECT_EQ(Show(d.snippetRuns), c.runs) << c.offset;
    EXPECT_EQ(d.snippetLine, 3);
  }
  EXPECT_EQ(ZemUtf8OffsetToUtf16("a\xF0\x9F\x98\x80z", 5), 3);  // an emoji is two code units
}

TEST_F(RowData, APendingSnippetIsFilledOnALaterHit) {
  Fakes().contentSearch = true;
  w_->shared->searching.store(true);
  ZemRowDetails* d = ZemGetRowDetails(2);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(d->snippetPending);
  EXPECT_TRUE(d->snippetRuns.empty());
  d->snippetLayout.width = 50;
  Snippet(102, "ab-cd", 3, 2);
  d = ZemGetRowDetails(2);
  EXPECT_FALSE(d->snippetPending);
  EXPECT_EQ(Show(d->snippetRuns), L"ab- [cd]");
  EXPECT_EQ(d->snippetLayout.width, -1);  // the fitting is made again
  ASSERT_TRUE(ZemGetRowDetails(4)->snippetPending);
  // After the search, a row without a snippet stops asking: a new record
  // is not pending, and one fetched during the search stops at its next hit.
  w_->shared->searching.store(false);
  EXPECT_FALSE(ZemGetRowDetails(3)->snippetPending);
  EXPECT_FALSE(ZemGetRowDetails(4)->snippetPending);
}

TEST_F(RowData, DetailsAreCheckedAgainstTheFileIdOfTheRow) {
  fake_.keywords = "{\"文件名\":[\"f\"]}";
  ZemRowDetails* a = ZemGetRowDetails(3);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->fileId, 103);
  EXPECT_EQ(a->name, L"f103.txt");
  EXPECT_EQ(Show(a->nameRuns), L"[f] 103.txt");
  EXPECT_EQ(a->rating, -2);
  EXPECT_EQ(a->parentPath, L"C:\\dir");
  int names = Calls("db_GetName");
  EXPECT_EQ(ZemGetRowDetails(3), a);  // a hit costs no engine call but the row's id
  EXPECT_EQ(Calls("db_GetName"), names);
  // A re-sort puts file 117 at row 3.
  std::swap(fake_.ids[3], fake_.ids[17]);
  ZemRowDetails* b = ZemGetRowDetails(3);
  EXPECT_EQ(b->fileId, 117);
  EXPECT_EQ(b->name, L"f117.txt");
  EXPECT_EQ(w_->listView.rowDetailsCache.size(), 1u);
  // The snapshot's caller asks with -1: any cached record answers.
  EXPECT_EQ(ZemGetRowDetailsFor(3, -1)->fileId, 117);
  EXPECT_EQ(ZemGetRowDetailsFor(30, -1), nullptr);
}

TEST_F(RowData, TheDetailCacheHoldsAtMost4096Records) {
  fake_ = FakeResult::Rows(5000);
  fake_.Install();
  w_->rowCount = 5000;
  for (int r = 0; r < 4096; ++r) ASSERT_NE(ZemGetRowDetails(r), nullptr);
  EXPECT_EQ(w_->listView.rowDetailsCache.size(), 4096u);
  ZemGetRowDetails(4096);
  EXPECT_EQ(w_->listView.rowDetailsCache.size(), 1u);
}

TEST_F(RowData, StatisticsText) {
  fake_.luaKeys = "[{\"主键\":\"大小\"},{\"主键\":\"n\",\"类型\":\"数值\"},{\"主键\":\"t\",\"类型\":\"文本\"},{\"主键\":\"never\"}]";
  fake_.luaNumbers["大小"][104] = 1024;
  fake_.luaNumbers["n"][104] = -3;
  fake_.luaTexts["t"][104] = "x";
  EXPECT_EQ(ZemStatsText(FakeResult::Handle(), 104, {L"大小"}), L"大小:1 KB n:-3 t:x");
  // Without the size label the size is a plain number; broken key lists give nothing.
  EXPECT_EQ(ZemStatsText(FakeResult::Handle(), 104, {}), L"大小:1024 n:-3 t:x");
  for (const char* keys : {"", "{}", "[1,\"a\",{\"主键\":3},{\"主键\":\"\"}]", "[{\"主键\":\"n\""}) {
    fake_.luaKeys = keys;
    EXPECT_EQ(ZemStatsText(FakeResult::Handle(), 104, {L"大小"}), L"") << keys;
  }
  // The row's record carries it while the statistics columns are shown.
  fake_.luaKeys = "[{\"主键\":\"n\"}]";
  w_->listView.hasStatColumns = true;
  w_->listView.sizeStatLabels = {L"大小"};
  EXPECT_EQ(ZemGetRowDetails(4)->statsText, L"n:-3");
  w_->listView.sizeStatLabels.clear();
  w_->listView.rowDetailsCache.clear();
  EXPECT_EQ(ZemGetRowDetails(4)->statsText, L"stats");
}

TEST_F(RowData, IconsAreCountedAndTheCacheHoldsAtMost511) {
  ZemImageRef* first = ZemRowIcon(0, 100, 16, nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->refCount, 2);  // the cache's and the caller's
  EXPECT_EQ(fake_.iconTags.back(), "row:16");
  ZemImageRef* again = ZemRowIcon(0, 100, 16, "preview");
  EXPECT_EQ(again, first);
  EXPECT_EQ(first->refCount, 3);
  ZemBitmapRelease(again);
  EXPECT_EQ(decoded_, 1);
  for (int k = 1; k < 511; ++k) ZemBitmapRelease(ZemRowIcon(0, 100 + k, 16, nullptr));
  EXPECT_EQ(w_->listView.iconCache.size(), 511u);
  // The 512th distinct (file, size) empties the cache first.
  ZemImageRef* next = ZemRowIcon(0, 100, 32, "preview");
  EXPECT_EQ(fake_.iconTags.back(), "preview:32");
  EXPECT_EQ(w_->listView.iconCache.size(), 1u);
  EXPECT_EQ(first->refCount, 1);  // the caller's reference still holds it
  ZemBitmapRelease(first);
  ZemBitmapRelease(next);
}

// Icons of the same bytes (one type's files) share one decoded bitmap while
// an entry of the cache holds it; other bytes decode apart.
TEST_F(RowData, RowsWhoseIconsHaveTheSameBytesShareOneDecode) {
  ZemImageRef* a = ZemRowIcon(0, 100, 16, nullptr);
  ZemImageRef* b = ZemRowIcon(1, 101, 16, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b, a);
  EXPECT_EQ(decoded_, 1);
  EXPECT_EQ(a->refCount, 4);  // two cache entries, two callers
  fake_.iconBytes = "icon of another type";
  ZemImageRef* c = ZemRowIcon(2, 102, 16, nullptr);
  EXPECT_NE(c, a);
  EXPECT_EQ(decoded_, 2);
  fake_.iconBytes = "icon";
  ZemImageRef* d = ZemRowIcon(3, 103, 16, nullptr);
  EXPECT_EQ(d, a);
  EXPECT_EQ(decoded_, 2);
  // Held by no entry of the cache, the bytes are decoded again.
  ZemClearIconCache();
  EXPECT_EQ(a->refCount, 3);  // the callers' a, b and d
  ZemImageRef* e = ZemRowIcon(4, 104, 16, nullptr);
  EXPECT_NE(e, a);
  EXPECT_EQ(decoded_, 3);
  for (ZemImageRef* i : {a, b, c, d, e}) ZemBitmapRelease(i);
}

TEST_F(RowData, PendingIconsAreDecodedEachTimeAndNeverCached) {
  fake_.pendingIcons = {100};
  for (int k = 0; k < 3; ++k) {
    ZemImageRef* icon = ZemRowIcon(0, 100, 16, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->refCount, 1);
    ZemBitmapRelease(icon);
  }
  EXPECT_EQ(decoded_, 3);
  EXPECT_TRUE(w_->listView.iconCache.empty());
  fake_.iconBytes.clear();
  EXPECT_EQ(ZemRowIcon(0, 101, 16, nullptr), nullptr);
  w_->result = nullptr;
  EXPECT_EQ(ZemRowIcon(0, 100, 16, nullptr), nullptr);
}

// Pending icons of one frame share one decode of the same bytes; the next frame decodes again.
TEST_F(RowData, PendingIconsOfOneFrameShareOneDecode) {
  fake_.pendingIcons = {100, 101};
  ZemRowIconsFrameBegin();
  ZemImageRef* a = ZemRowIcon(0, 100, 16, nullptr);
  ZemImageRef* b = ZemRowIcon(1, 101, 16, nullptr);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(b, a);
  EXPECT_EQ(decoded_, 1);
  ZemRowIconsFrameEnd();
  EXPECT_EQ(a->refCount, 2);  // the callers' only
  ZemBitmapRelease(a);
  ZemBitmapRelease(b);
  ZemRowIconsFrameBegin();
  ZemImageRef* c = ZemRowIcon(0, 100, 16, nullptr);
  EXPECT_EQ(decoded_, 2);
  ZemRowIconsFrameEnd();
  EXPECT_EQ(c->refCount, 1);
  ZemBitmapRelease(c);
  EXPECT_TRUE(w_->listView.iconCache.empty());
}

// Bytes the engine handed out as a placeholder, later without a request (a
// failed drawing it remembers) are kept for the row but asked for again every
// 10 s: the engine's retry, once it comes, replaces them.
int64_t g_iconClock = 0;
int64_t IconClock() { return g_iconClock; }

TEST_F(RowData, APlaceholderKeptForAFailedDrawingGivesWayToTheRetry) {
  g_iconClock = 1'000'000;
  ZemSetClockForTests(IconClock);
  auto asked = [this] { return Calls("result_GetFileIco"); };
  auto icon = [](int32_t fileId) {
    ZemImageRef* image = ZemRowIcon(0, fileId, 16, nullptr);
    ZemBitmapRelease(image);
    return image;
  };
  fake_.iconBytes = "default";
  fake_.pendingIcons = {100};
  icon(100);  // queued: the bytes are a placeholder
  fake_.pendingIcons.clear();
  ZemImageRef* standIn = icon(100);  // the drawing failed: the same bytes, nothing queued
  const int before = asked();
  EXPECT_EQ(icon(100), standIn);
  EXPECT_EQ(icon(101), standIn);  // another row answered with the placeholder at once
  EXPECT_EQ(asked(), before + 1);
  g_iconClock += kZemStandInRecheckMs;
  EXPECT_EQ(icon(100), standIn);  // asked again, still the placeholder: no new decode
  EXPECT_EQ(asked(), before + 2);
  const int decodes = decoded_;
  // The retry is queued, then drawn.
  g_iconClock += kZemStandInRecheckMs;
  fake_.pendingIcons = {100};
  icon(100);
  EXPECT_EQ(w_->listView.iconCache.count(100 * 65536 + 16), 0u);
  fake_.pendingIcons.clear();
  fake_.iconBytes = "drawn";
  ZemImageRef* drawn = icon(100);
  EXPECT_NE(drawn, standIn);
  EXPECT_EQ(decoded_, decodes + 2);
  g_iconClock += 3 * kZemStandInRecheckMs;
  const int settled = asked();
  EXPECT_EQ(icon(100), drawn);  // a drawn icon is kept without asking again
  EXPECT_EQ(asked(), settled);
  EXPECT_EQ(icon(101), drawn);  // row 101's placeholder, asked for again, gives way too
  EXPECT_EQ(asked(), settled + 1);
  ZemSetClockForTests(nullptr);
}

// An icon that arrived for a row repaints that row's band (or the visible
// row now showing the file, or the preview pane showing it), nothing else.
TEST_F(RowData, AnArrivedIconRepaintsItsRowOnly) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemIconArrivedTest";
  RegisterClassW(&wc);
  HWND h = CreateWindowExW(0, L"ZemIconArrivedTest", L"", WS_POPUP, 0, 0, 1000, 640, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(h, nullptr);
  ShowWindow(h, SW_SHOWNOACTIVATE);
  w_->hwnd = h;
  w_->shared->hwnd.store(h);
  w_->view = kZemViewList;  // rows of 34 pixels from y 68
  w_->shared->firstVisibleRow.store(0);
  w_->shared->lastVisibleRow.store(15);
  w_->layout.previewRect = ZemRectF{700, 68, 1000, 600};
  const struct {
    const char* name;
    int32_t row, fileId;
    RECT dirty;  // empty: nothing
  } cases[] = {
      {"its row", 3, fake_.ids[3], {0, 170, 1000, 204}},
      {"the row that shows the file now", 3, fake_.ids[5], {0, 238, 1000, 272}},
      {"a row out of view", 18, fake_.ids[18], {0, 0, 0, 0}},
      {"a file no row shows", 3, 999999, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    ValidateRect(h, nullptr);
    ZemListIconArrived(c.row, c.fileId);
    RECT dirty{};
    GetUpdateRect(h, &dirty, FALSE);
    EXPECT_TRUE(EqualRect(&dirty, &c.dirty)) << c.name << ": " << dirty.left << "," << dirty.top << ","
                                             << dirty.right << "," << dirty.bottom;
  }
  ValidateRect(h, nullptr);
  w_->shared->previewFileId.store(fake_.ids[18]);
  ZemListIconArrived(18, fake_.ids[18]);
  RECT dirty{};
  GetUpdateRect(h, &dirty, FALSE);
  EXPECT_TRUE(EqualRect(&dirty, std::array<RECT, 1>{RECT{700, 68, 1000, 600}}.data())) << dirty.left << "," << dirty.top;
  w_->hwnd = nullptr;
  w_->shared->hwnd.store(nullptr);
  DestroyWindow(h);
}

TEST_F(RowData, WithoutResultOrEngineThereAreNoRecords) {
  ZemSetEngine(nullptr);
  EXPECT_EQ(ZemGetRowDetails(1), nullptr);
  ZemSetEngine(FakeResult::Engine());
  w_->result = nullptr;
  EXPECT_EQ(ZemGetRowDetails(1), nullptr);
  EXPECT_EQ(ZemRowFileId(1), -1);
  w_->result = FakeResult::Handle();
  EXPECT_EQ(ZemRowFileId(-1), -1);
  EXPECT_EQ(ZemGetRowDetails(99), nullptr);  // past the end: id -1
  // A name that is not UTF-8 still shows.
  fake_.names[101] = "bad\xff\xfe";
  ASSERT_NE(ZemGetRowDetails(1), nullptr);
  EXPECT_FALSE(ZemGetRowDetails(1)->name.empty());
}

struct VolumeFake {
  static inline std::wstring label;
  static inline bool infoOk = true, spaceOk = true;
  static inline int64_t total = 0, free = 0;
  static bool Info(const std::wstring&, std::wstring* l, uint32_t* serial, std::wstring* fs) {
    if (!infoOk) return false;
    *l = label;
    *serial = 0x1234;
    *fs = L"NTFS";
    return true;
  }
  static bool Space(const std::wstring&, int64_t* t, int64_t* f) {
    if (!spaceOk) return false;
    *t = total;
    *f = free;
    return true;
  }
};

TEST_F(RowData, DriveRows) {
  ZemVolumeQueries q{&VolumeFake::Info, &VolumeFake::Space};
  ZemSetVolumeQueries(&q);
  struct Case {
    std::wstring label;
    bool infoOk, spaceOk;
    int64_t total, free;
    int32_t percent;
    std::wstring second;
  } cases[] = {
      {L"", true, true, 500LL << 30, 100LL << 30, 80, ZemTr(L"预览.本地磁盘") + L" (500 GB)"},
      {L"Data", true, true, 0, 0, 0, L"Data (0 Byte)"},
      {L"Data", false, false, 0, 0, 0, ZemTr(L"预览.本地磁盘") + L" (0 Byte)"},
      {L"Full", true, true, 1000, 0, 100, L"Full (1000 Byte)"},
  };
  for (const Case& c : cases) {
    VolumeFake::label = c.label;
    VolumeFake::infoOk = c.infoOk;
    VolumeFake::spaceOk = c.spaceOk;
    VolumeFake::total = c.total;
    VolumeFake::free = c.free;
    ZemRowDetails d;
    ZemFillDriveFacts(d, L"D:");
    EXPECT_EQ(d.usedPercent, c.percent) << c.label;
    EXPECT_EQ(d.parentPath, c.second) << c.label;
  }
  // A drive root's row: its name line, drive facts and the used percentage in the size column.
  fake_.driveRoots = {105};
  VolumeFake::infoOk = VolumeFake::spaceOk = true;
  VolumeFake::total = 200;
  VolumeFake::free = 50;
  fake_.names[105] = "D:";
  EXPECT_TRUE(ZemIsDriveRoot(5));
  EXPECT_FALSE(ZemIsDriveRoot(6));
  ZemRowDetails* d = ZemGetRowDetails(5);
  ASSERT_TRUE(d && d->isDriveRoot);
  EXPECT_EQ(d->usedPercent, 75);
  EXPECT_EQ(ZemCellText("文件大小", *d), ZemFormat(ZemTr(L"列表.已用百分比"), L"75"));
  EXPECT_EQ(ZemCellText("修改时间", *d), L"-");
  ZemSetVolumeQueries(nullptr);
}

TEST_F(RowData, UsageBarColourAndDriveList) {
  auto eq = [](ZemColor a, ZemColor b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; };
  EXPECT_TRUE(eq(ZemUsageBarColor(-5), ZemUsageBarColor(0)));
  EXPECT_TRUE(eq(ZemUsageBarColor(150), ZemUsageBarColor(100)));
  ZemColor half = ZemUsageBarColor(50);
  EXPECT_NEAR(half.r * 255, 149, 1e-3);
  EXPECT_NEAR(half.g * 255, 99, 1e-3);
  EXPECT_NEAR(half.b * 255, 157, 1e-3);
  EXPECT_NEAR(ZemUsageBarColor(100).r * 255, 239, 1e-3);
  std::vector<ZemDriveEntry> drives{{1, 1}};
  fake_.drivesJson = "[{\"盘符\":\"c\",\"盘类型\":3},{\"盘符\":\"D\",\"盘类型\":4},{\"盘类型\":2},{\"盘符\":\"E\",\"盘类型\":2}]";
  ZemDrivesJsonRead(drives);
  ASSERT_EQ(drives.size(), 2u);
  EXPECT_EQ(drives[0].letter, 'C');
  EXPECT_EQ(drives[0].driveType, 3);
  EXPECT_EQ(drives[1].letter, 'E');
  EXPECT_EQ(drives[1].driveType, 2);
  for (const char* bad : {"", "{}", "[", "[1,\"x\",{\"盘符\":5,\"盘类型\":3},{\"盘符\":\"F\",\"盘类型\":\"3\"}]"}) {
    fake_.drivesJson = bad;
    ZemDrivesJsonRead(drives);
    EXPECT_TRUE(drives.empty()) << bad;
  }
}

}  // namespace
