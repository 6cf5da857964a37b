// Goldens of the result list on the GDI+ back end: the list view with a
// selection, a cut row, the rubber band, a moving column and the horizontal
// thumb; the large icon view with captions; the empty state of an SQL search
// in a category.
#define WIDL_EXPLICIT_AGGREGATE_RETURNS
#include "app/base/win32.h"
#include <d2d1.h>
#include <dwrite.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <mutex>

#include "app/searchbox/compile/submission.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/d2d/d2d_ops.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/render/win32_objects.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/views/paint/cell_painters.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/paint/list_paint.h"
#include "app/views/tests/fake_result.h"
#include "app/testing/surface_image.h"
#include "app/views/tests/views_fixture.h"

void ZemSetEngine(zem_engine* engine);

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  if (const ZemSearchWindow* w = ZemSearchWindow::Cur()) {
    out->dpiScale = w->dpiScale;
    out->zoomTenths = w->zoomTenths;
  }
  return true;
}

const std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
    {L"名称", L"Name"},
    {L"列.名称", L"Name"},
    {L"列.别名", L"Alias"},
    {L"列.文件夹", L"Folder"},
    {L"列.评分", L"Rating"},
    {L"列.大小", L"Size"},
    {L"列.修改时间", L"Modified"},
    {L"列表.空态未找到", L"No matching files"},
    {L"列表.空态无匹配模式分类", L"Nothing in {1} with the {0} mode"},
    {L"列表.空态切换分类", L"Try the category \"All\""},
    {L"状态栏.正在加载数据库", L"Loading the index"},
    {L"列表.空态正在扫描", L"Scanning drive {0}"},
    {L"状态栏.正在建立索引", L"Building the index"},
    {L"列表.空态输入关键词", L"Type a keyword"},
    {L"列表.空态欢迎语", L"Find any file by its name"},
    {L"列表.已用百分比", L"{0}% used"},
    {L"预览.本地磁盘", L"Local Disk"},
    {L"片段.行号", L"Line {0}"},
    {L"列.统计结果", L"Count"},
    {L"状态栏.共N项", L"{0} items"},
    {L"时间.N天", L"{0} days ago"},
    {L"时间.N个月", L"{0} months ago"},
    {L"时间.N年", L"{0} years ago"},
};

// Thursday 2026-03-12 10:30 UTC.
int64_t PinnedNow() { return 1773311400000LL; }

class ListGdiPlus : public ViewsTest {
 protected:
  void SetUp() override {
    ViewsTest::SetUp();
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l][key] = text;
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemListGolden";
    RegisterClassW(&wc);
    g_hwnd = CreateWindowExW(0, L"ZemListGolden", L"", WS_POPUP, 0, 0, 760, 420, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_hwnd, nullptr);
    ZemSetDrawWindowSource(&Source);
    ZemCreateDeviceResources();
    ASSERT_NE(g_res.drawingSurface, nullptr);
    SetListArea(0, 28, 760, 420);
    fake_ = FakeResult::Rows(30);
    const char* names[] = {"季度报表.xlsx", "客户报告.docx", "财务报告.pptx", "产品路线图.pdf", "采购清单.txt",
                           "技术报告_2024年第一季度最终版.docx"};
    for (int i = 0; i < 30; ++i) fake_.names[100 + i] = names[i % 6];
    fake_.iconBytes.clear();
    fake_.Install();
    ZemSetEngine(FakeResult::Engine());
    w_->result = FakeResult::Handle();
    w_->rowCount = 30;
    w_->hwnd = g_hwnd;
    ZemListPressState() = ZemListPress();
    ZemSetClockForTests(&PinnedNow);
    ZemSetViewsClockForTests(&PinnedNow);
  }
  void TearDown() override {
    ZemSetViewsClockForTests(nullptr);
    ZemSetClockForTests(nullptr);
    ZemListPressState() = ZemListPress();
    ZemSetEngine(nullptr);
    w_->hwnd = nullptr;
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l].erase(key);
    ZemShutdownGdiPlus();
    ViewsTest::TearDown();
  }
  bool Matches(const char* name) {
    ZemRenderTarget* t = g_res.drawingSurface;
    ZemActiveOps->BeginDraw(t);
    ZemWindowBackgroundPaint();  // as the window paints first
    ZemListPaint();
    ZemActiveOps->EndDraw(t);
    ZemImage img;
    return ZemSurfaceImage(t, &img) && ZemMatchesGolden(img, name);
  }
  FakeResult fake_;
};

TEST_F(ListGdiPlus, ListViewWithItsOverlays) {
  w_->view = kZemViewList;
  for (int i = 0; i < w_->listColumns.count; ++i) w_->listColumns.columns[i].stretch = false;
  w_->listColumns.columns[3].width = 260;  // the folder column: the columns overflow sideways
  ZemSelectToggle(1);
  ZemSelectToggle(2);
  Fakes().cutRowSet = {2, 4};
  w_->listView.boxArmed = w_->listView.boxMoved = true;
  const float box[4] = {300, 200, 520, 290};
  std::copy(box, box + 4, w_->listView.boxRect);
  ZemListPress& p = ZemListPressState();
  p.headerPressed = p.headerDragging = true;
  p.dragSource = 1;
  p.dropTarget = 4;
  p.dragStartX = 200;
  p.dragX = 290;
  EXPECT_TRUE(Matches("list-view-overlays-gdiplus"));
}

TEST_F(ListGdiPlus, LargeIconsWithCaptions) {
  w_->view = kZemViewLarge;
  ZemSelectToggle(3);
  EXPECT_TRUE(Matches("list-large-icons-gdiplus"));
}

TEST_F(ListGdiPlus, EmptyStateOfAnSqlSearchInACategory) {
  fake_ = FakeResult::Rows(0);
  fake_.Install();
  w_->rowCount = 0;
  w_->view = kZemViewDetails;
  w_->boxText = L"SELECT * FROM alltable WHERE Size > 1";
  w_->searchMode = 2;
  ZemFilterNames() = {L"全部", L"图片"};
  w_->selectedFilter = 1;
  EXPECT_TRUE(Matches("list-empty-sql-category-gdiplus"));
  ZemFilterNames().clear();
}

// The rest of the screenshot table, one capture per case: each case sets
// up the window on top of the fixture's 30 rows.
struct Capture {
  const char* name;
  void (*setUp)(ZemSearchWindow* w, FakeResult& fake);
};

bool DriveInfo(const std::wstring&, std::wstring* label, uint32_t* serial, std::wstring* fs) {
  *label = L"";
  *serial = 1;
  *fs = L"NTFS";
  return true;
}
bool DriveSpace(const std::wstring& root, int64_t* total, int64_t* free) {
  *total = 500LL << 30;
  *free = (root[0] == L'C' ? 410LL : 60LL) << 30;
  return true;
}
const ZemVolumeQueries kDrives{&DriveInfo, &DriveSpace};

void DriveRows(ZemSearchWindow* w, FakeResult& fake) {
  fake.driveRoots = {100, 101};
  fake.names[100] = "C:";
  fake.names[101] = "D:";
  ZemSetVolumeQueries(&kDrives);
  w->view = kZemViewDetails;
}

const Capture kCaptures[] = {
    {"list-dense-gdiplus",
     [](ZemSearchWindow* w, FakeResult&) {
       w->view = kZemViewDense;
       ZemSelectToggle(2);
     }},
    {"list-details-gdiplus",
     [](ZemSearchWindow* w, FakeResult&) {
       w->view = kZemViewDetails;
       ZemSelectToggle(1);
     }},
    {"list-details-dpi144-gdiplus",
     [](ZemSearchWindow* w, FakeResult&) {
       w->view = kZemViewDetails;
       w->dpiScale = 1.5f;
       ZemCreateTextFormats();  // at 144 DPI
       ZemSelectToggle(1);
     }},
    {"list-medium-icons-gdiplus",
     [](ZemSearchWindow* w, FakeResult&) {
       w->view = kZemViewMedium;
       ZemSelectToggle(4);
     }},
    {"list-content-snippets-gdiplus",
     [](ZemSearchWindow* w, FakeResult&) {
       w->view = kZemViewList;
       Fakes().contentSearch = true;
       std::lock_guard<std::mutex> lock(w->shared->snippetLock);
       for (int id = 100; id < 106; ++id)
         w->shared->snippets[id] = std::make_shared<const ZemSnippet>(
             ZemSnippet{"the quarterly report lists every supplier by region", 4, 9, 10 + id - 100});
     }},
    {"list-drive-bars-under-name-gdiplus",
     [](ZemSearchWindow* w, FakeResult& fake) {
       DriveRows(w, fake);
       w->driveProgressBar = 1;
     }},
    {"list-drive-bars-across-gdiplus",
     [](ZemSearchWindow* w, FakeResult& fake) {
       DriveRows(w, fake);
       w->driveProgressBar = 2;
     }},
    {"list-empty-loading-gdiplus",
     [](ZemSearchWindow* w, FakeResult& fake) {
       fake.engineState = 1;
       w->boxText = L"abc";
     }},
    {"list-empty-scanning-gdiplus",
     [](ZemSearchWindow*, FakeResult& fake) {
       fake.scanning = true;
       Fakes().scanDrive = L"C";
       Fakes().scanDone = 42;
       Fakes().scanTotal = 100;
     }},
    {"list-empty-welcome-gdiplus", [](ZemSearchWindow* w, FakeResult&) { w->boxText = L""; }},
    // Groups by month: the first one open, share bars of their sizes and
    // the key-time badges.
    {"list-aggregate-tree-gdiplus",
     [](ZemSearchWindow* w, FakeResult& fake) {
       const char* keys[] = {"2026-03", "2026-01", "2025-06", "2023-11"};
       const int64_t sums[] = {5 << 20, 12 << 20, 2 << 20, 700 << 10};
       fake.groups.clear();
       for (int g = 0; g < 4; ++g) {
         FakeResult::Group group;
         group.key = keys[g];
         group.sum = sums[g];
         group.countValue = 3 + g;
         for (int m = 0; m < 3 + g; ++m) group.members.push_back(100 + 6 * g + m);
         fake.groups.push_back(group);
       }
       fake.InstallAggregate();
       w->view = kZemViewList;
       // Count, name, size and modified: room for the badges beside the keys.
       for (int i : {2, 3, 4}) w->listColumns.columns[i].shown = false;
       w->listColumns.columns[1].width = 240;
       ZemAggregateRefresh();
       ZemGroupToggle(0);
       ZemStatsColumnRefresh();
       ZemSelectToggle(2);
     }},
};

class ListCaptures : public ListGdiPlus, public ::testing::WithParamInterface<Capture> {
 protected:
  void TearDown() override {
    ZemSetVolumeQueries(nullptr);
    Fakes().contentSearch = false;
    {
      std::lock_guard<std::mutex> lock(w_->shared->snippetLock);
      w_->shared->snippets.clear();
    }
    ListGdiPlus::TearDown();
  }
};

TEST_P(ListCaptures, MatchesItsGolden) {
  const Capture& c = GetParam();
  const bool empty = std::string(c.name).find("-empty-") != std::string::npos;
  if (empty) {
    fake_ = FakeResult::Rows(0);
    w_->rowCount = 0;
    w_->view = kZemViewDetails;
  }
  c.setUp(w_, fake_);
  if (!fake_.aggregate) fake_.Install();
  ZemClearRowDetailsCache();
  EXPECT_TRUE(Matches(c.name));
}

INSTANTIATE_TEST_SUITE_P(Table, ListCaptures, ::testing::ValuesIn(kCaptures),
                         [](const ::testing::TestParamInfo<Capture>& info) {
                           std::string n;
                           for (const char* p = info.param.name; *p; ++p)
                             if (std::isalnum(static_cast<unsigned char>(*p))) n += *p;
                           return n;
                         });

}  // namespace

namespace {

// Mean colour of each 8-pixel strip across the image.
std::vector<std::array<double, 3>> StripMeans(const ZemImage& img) {
  std::vector<std::array<double, 3>> out;
  for (int y0 = 0; y0 + 8 <= img.height; y0 += 8) {
    std::array<double, 3> m{};
    for (int y = y0; y < y0 + 8; ++y)
      for (int x = 0; x < img.width; ++x) {
        const uint32_t p = img.At(x, y);
        m[0] += (p >> 16) & 0xff;
        m[1] += (p >> 8) & 0xff;
        m[2] += p & 0xff;
      }
    for (double& c : m) c /= 8.0 * img.width;
    out.push_back(m);
  }
  return out;
}

// Direct2D's frames go to a memory bitmap through a DC render target made by
// the back end's own factory: on the screen, a window of another program on
// the shared test display may cover the window, and Direct2D's frames reach
// the screen late under Wine.
struct MemoryTarget {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  void* bits = nullptr;
  int width = 0, height = 0;
};
MemoryTarget g_memory;

int32_t CreateMemoryTarget(HWND hwnd, int32_t w, int32_t h, ZemRenderTarget** out) {
  ZemRenderTarget* probe = nullptr;
  if (ZemD2DRenderOps.CreateTarget(hwnd, w, h, &probe) != 0 || !probe) return -1;
  auto* real = static_cast<ID2D1RenderTarget*>(probe->native);
  ID2D1Factory* factory = nullptr;
  IDWriteRenderingParams* params = nullptr;
  real->GetFactory(&factory);
  real->GetTextRenderingParams(&params);
  ZemReleaseTarget(probe);
  HDC screen = GetDC(nullptr);
  g_memory.dc = CreateCompatibleDC(screen);
  g_memory.dib = ZemMakeTopDownDib(screen, w, h, &g_memory.bits);
  ReleaseDC(nullptr, screen);
  SelectObject(g_memory.dc, g_memory.dib);
  g_memory.width = w, g_memory.height = h;
  const D2D1_RENDER_TARGET_PROPERTIES props = D2D1::RenderTargetProperties(
      D2D1_RENDER_TARGET_TYPE_DEFAULT, D2D1::PixelFormat(DXGI_FORMAT_B8G8R8A8_UNORM, D2D1_ALPHA_MODE_IGNORE), 96, 96);
  ID2D1DCRenderTarget* target = nullptr;
  const RECT rc{0, 0, w, h};
  const bool ok = factory && SUCCEEDED(factory->CreateDCRenderTarget(&props, &target)) && target &&
                  SUCCEEDED(target->BindDC(g_memory.dc, &rc));
  if (ok && params) target->SetTextRenderingParams(params);
  if (params) params->Release();
  if (factory) factory->Release();
  if (!ok) {
    if (target) target->Release();
    return -1;
  }
  *out = new ZemHandle(static_cast<ID2D1RenderTarget*>(target));
  return 0;
}

void FreeMemoryTarget() {
  if (g_memory.dc) DeleteDC(g_memory.dc);
  if (g_memory.dib) DeleteObject(g_memory.dib);
  g_memory = MemoryTarget{};
}

// The details view on the Direct2D back end, against the GDI+ golden of the
// same window: text is drawn by another engine, so the strips' mean colours
// are compared, not the pixels. They show the same header and rows. The
// selected row is left out: under Wine its gradient, translucent on GDI+,
// comes out nearly opaque on Direct2D; that row is only checked to stand
// out from its neighbours on both. The same loss of alpha turns the window
// background's glow opaque, so the Direct2D frame is drawn on a flat ground.
TEST_F(ListGdiPlus, DetailsViewOnDirect2DDrawsTheSameLayout) {
  w_->view = kZemViewDetails;
  ZemSelectToggle(1);
  ZemImage gdi;
  ASSERT_TRUE(ZemReadPng(L"goldens\\list-details-gdiplus.png", &gdi));
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemShutdownGdiPlus();
  ASSERT_TRUE(ZemInitDirect2D());
  static ZemRenderOps memoryOps;  // outlives an early return: the tear-down still draws through it
  memoryOps = ZemD2DRenderOps;
  memoryOps.CreateTarget = &CreateMemoryTarget;
  ZemActiveOps = &memoryOps;
  ZemCreateDeviceResources();
  ASSERT_NE(g_res.drawingSurface, nullptr);
  ZemActiveOps->BeginDraw(g_res.drawingSurface);
  ZemActiveOps->Clear(g_res.drawingSurface, &ZemCurrentPalette[kZemBg1]);  // a flat ground: see above
  ZemListPaint();
  EXPECT_EQ(ZemActiveOps->EndDraw(g_res.drawingSurface), 0);
  GdiFlush();
  ZemImage d2d;
  d2d.width = g_memory.width, d2d.height = g_memory.height;
  const auto* px = static_cast<const uint32_t*>(g_memory.bits);
  d2d.pixels.assign(px, px + static_cast<size_t>(d2d.width) * d2d.height);
  for (uint32_t& p : d2d.pixels) p |= 0xff000000u;
  ZemWritePng(L"list-details-d2d.actual.png", d2d);  // for a person to look at
  ZemSearchWindowReleaseDeviceResources(&g_res);
  ZemFreeTextFormats();
  ZemActiveOps = &ZemD2DRenderOps;
  ZemShutdownDirect2D();
  FreeMemoryTarget();
  ASSERT_TRUE(ZemInitGdiPlus());  // for the fixture's tear-down
  ASSERT_EQ(d2d.width, gdi.width);
  ASSERT_EQ(d2d.height, gdi.height);
  const auto a = StripMeans(gdi), b = StripMeans(d2d);
  const float selectedTop = ZemListRowsRect().top + static_cast<float>(ZemRowHeight());
  const float selectedBottom = selectedTop + static_cast<float>(ZemRowHeight());
  auto inSelection = [&](size_t i) { return i * 8 + 8 > selectedTop && i * 8 < selectedBottom; };
  auto brightness = [](const std::array<double, 3>& m) { return m[0] + m[1] + m[2]; };
  double spread = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (inSelection(i)) {
      const size_t mid = static_cast<size_t>((selectedTop + selectedBottom) / 2 / 8);
      if (i == mid) {
        EXPECT_GT(brightness(a[i]), brightness(a[i + 8]) + 10) << "the selection on GDI+";
        EXPECT_GT(brightness(b[i]), brightness(b[i + 8]) + 10) << "the selection on Direct2D";
      }
      continue;
    }
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[i][c], b[i][c], 12.0) << "strip at y " << i * 8 << " channel " << c;
    for (size_t j = 0; j < i; ++j) spread = std::max(spread, std::abs(a[i][0] - a[j][0]) + std::abs(a[i][2] - a[j][2]));
  }
  EXPECT_GT(spread, 20.0) << "the GDI+ picture shows no rows";
}

}  // namespace
