// Goldens of the pane on GDI+ (400 wide): the empty pane with its hint, a
// text file with its status line, a Markdown file, a picture at fit and a
// drive at 37 %, a PDF page through the scripted renderer and the failure
// card of the real one, a plug-in's picture and a plug-in panel's frame, and
// the text card at DPI 144 with zoom 1.2.
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/preview/input/lightbox.h"
#include "app/preview/markdown/md_view.h"
#include "app/preview/testing/media_backend_fake.h"
#include "app/preview/media/media_view.h"
#include "app/preview/media/player.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/testing/pdf_scripted.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/testing/screenshot.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

HWND g_hwnd = nullptr;
ZemWindowDeviceResources g_res;
// Source and Factor both read these at call time, so a test can change them midway. Sizes already
// built from the old values, such as text formats, must then be made again.
float g_dpi = 1, g_zoom = 1;
bool Source(ZemDrawWindow* out) {
  out->hwnd = g_hwnd;
  out->resources = &g_res;
  out->dpiScale = g_dpi;
  // Adding 0.5 before the cut rounds to the nearest tenth: a zoom of 1.2 gives 12.5 and so 12.
  out->zoomTenths = static_cast<int>(g_zoom * 10 + 0.5f);
  return true;
}
float Factor() { return g_dpi * g_zoom; }

// Key and English text for the labels the goldens show. SetUp writes them to each language table,
// so the pictures do not depend on the language chosen, and TearDown erases the same keys.
const std::pair<const wchar_t*, const wchar_t*> kTexts[] = {
    {L"通用词.预览", L"Preview"},           {L"预览.单击预览", L"Select a file to preview it"},
    {L"预览.本地磁盘", L"Local Disk"},      {L"预览.已用", L"Used"},
    {L"预览.剩余", L"Free"},                {L"预览.总容量", L"Capacity"},
    {L"预览.文件系统", L"File system"},     {L"预览.序列号", L"Serial number"},
    {L"预览.可用空间", L"Free space"},      {L"预览.盘符", L"Drive"},
    {L"通用词.复制", L"Copy"},              {L"预览.查找大目录", L"Find big folders"},
    {L"预览.查找大文件", L"Find big files"}, {L"预览.定位文件", L"Show in folder"},
    {L"通用词.打开", L"Open"},              {L"预览.文本加载中", L"Loading text…"},
    {L"预览.继续滚动", L"Scroll on to load more"}, {L"列.大小", L"Size"},
    {L"列.修改时间", L"Modified"},          {L"列.评分", L"Rating"},
    {L"列.别名", L"Alias"},                 {L"预览.子项数量", L"Items inside"},
    {L"预览.分组统计", L"Group statistics"}, {L"预览.共N组", L"{0} groups"},
    {L"预览.已展开N组", L"{0} expanded"},    {L"预览.按文件数", L"By files"},
    {L"预览.按目录数", L"By folders"},      {L"预览.按空间", L"By space"},
    {L"预览.按空文件", L"Empty files"},     {L"预览.包含其他", L"Include rest"},
    {L"预览.其他", L"Others"},              {L"预览.未进前十", L"not in the top ten"},
    {L"预览.适应", L"Fit"},                 {L"预览.媒体载入", L"Loading media…"},
    {L"预览.媒体不支持", L"This file cannot be played"},
};

uint64_t g_ticks = 0;
// Stands in for the preview clock in the media tests, so time moves only when a test sets g_ticks.
uint64_t Ticks() { return g_ticks; }

// Paints the pane into an off-screen GDI+ surface and compares the pixels with stored pictures.
// Tests fill the preview state by hand or through fakes, call Capture, and hand the image to
// ZemMatchesGolden.
class PaneGdiPlus : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    // Other fonts would change the glyphs and fail nearly all the goldens, so the test stops here
    // with a clear reason.
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l][key] = text;
    // Put back for each test, since TextCardAtDpi144AndZoom12 leaves its own values behind.
    g_dpi = 1, g_zoom = 1;
    ZemSetScaleSource(Factor);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemPaneGolden";
    // From the second test on the class already exists and this call fails; the result is not
    // needed, as the window creation below is what gets checked.
    RegisterClassW(&wc);
    // A popup without a border, so the client area is the full 400 x 600. It is never made
    // visible.
    g_hwnd = CreateWindowExW(0, L"ZemPaneGolden", L"", WS_POPUP, 0, 0, 400, 600, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(g_hwnd, nullptr);
    // Has to come before the device resources, which reach g_hwnd and g_res through this source.
    ZemSetDrawWindowSource(&Source);
    ZemCreateDeviceResources();
    ZemCreateTextFormats();
    ASSERT_NE(g_res.drawingSurface, nullptr);
    w_->layout.clientWidth = 1200;
    w_->layout.previewRect = ZemRectF{0, 0, 400, 600};
    // The hovered element is a global; one left by an earlier test would be painted as hot.
    ZemPreviewHot = 0;
  }
  void TearDown() override {
    // Preview state goes first, while the device resources and GDI+ that its bitmaps depend on are
    // still there. GDI+ itself is shut down last.
    ZemPreviewForget(w_);
    ZemSearchWindowReleaseDeviceResources(&g_res);
    ZemFreeTextFormats();
    ZemSetDrawWindowSource(nullptr);
    ZemSetScaleSource(nullptr);
    DestroyWindow(g_hwnd);
    g_hwnd = nullptr;
    for (int l = 0; l < kZemLanguageCount; ++l)
      for (const auto& [key, text] : kTexts) ZemLanguageTables()[l].erase(key);
    ZemShutdownGdiPlus();
    PreviewTest::TearDown();
  }
  // Paints one frame and returns a copy of its pixels. Painting also has effects: it asks for
  // pages or video frames at the size drawn, so several tests call this once for the request and
  // again for the picture.
  ZemImage Capture() {
    ZemRenderTarget* t = g_res.drawingSurface;
    ZemActiveOps->BeginDraw(t);
    const ZemColor clear{0, 0, 0, 1};
    ZemActiveOps->Clear(t, &clear);
    ZemPreviewPaint();
    ZemLightboxPaintOver(g_hwnd);       // when open
    ZemMediaFullViewPaintOver(g_hwnd);  // when shown
    ZemActiveOps->EndDraw(t);
    int width = 0, height = 0;
    const uint32_t* p = ZemGdiSurfacePixels(t, &width, &height);
    ZemImage img;
    img.width = width;
    img.height = height;
    // Copied because the pixels belong to the surface and the next Capture overwrites them.
    // Without a surface pointer the image keeps no pixels.
    if (p) img.pixels.assign(p, p + static_cast<size_t>(width) * height);
    // Alpha is forced to opaque, so the goldens compare colour only, whatever alpha the drawing
    // calls left.
    for (uint32_t& px : img.pixels) px |= 0xff000000u;
    return img;
  }
  // Twelve extension groups by file count and space; .png expanded in the list, .jpg highlighted.
  void Groups() {
    Fakes().aggregate = true;
    ZemAggregateState& a = w_->listView.aggregate;
    const wchar_t* names[] = {L".jpg", L".png", L".txt", L".pdf", L".docx", L".mp4",
                              L".zip", L".md",  L".log", L".exe", L".dll",  L".ini"};
    // In falling order already, so the top ten below are simply the first ten, with no sort.
    const int64_t files[] = {420, 310, 150, 90, 60, 30, 22, 15, 12, 9, 6, 4};
    a.groupCount = 12;
    // The expanded group is named twice, as a key in the list state and as index 1 in the fake;
    // both have to mean .png.
    a.expandedGroupKeys = {L"1"};
    Fakes().expanded = {1};
    ZemAggChartData& d = a.chart;
    d.valid = true;
    d.groupCount = 12;
    // Only measures 0 and 2 have data: the file counts, and the same numbers times 1000 as space.
    d.have[0] = d.have[2] = true;
    for (int m : {0, 2}) {
      d.values[m].assign(files, files + 12);
      for (int64_t& v : d.values[m]) v *= m == 2 ? 1000 : 1;
      d.topCount[m] = 10;
      // The total covers all twelve groups, not just the top ten: 1128 files against 1118, which
      // leaves 10 for the rest slice.
      d.total[m] = 0;
      for (int64_t v : d.values[m]) d.total[m] += v;
      for (int i = 0; i < 10; ++i) d.top[m][i] = ZemAggChartTop{i, d.values[m][i], names[i]};
    }
    ZemPreviewState* p = P();
    p->chartHighlight = 0;
    // 1 is the end of the highlight's animation, so the picture does not depend on time.
    p->chartHighlightProgress = 1;
    p->chartNameGroup = 0;
    p->chartName = L".jpg";
    w_->layout.statusBarRect = ZemRectF{0, 600, 400, 624};
  }
  // Puts a text file in the pane as if its loader had finished. Both targets must equal the
  // focused id, as they tie the lines to this file.
  void TextFile(int32_t id, int lines) {
    AddFile(id, "release-notes.txt", 4096);
    // A fixed time, so the date on the card is the same on each run.
    Fakes().files[id].modified = 1765000000000;
    Focus(id);
    ZemPreviewState* p = P();
    p->previewTarget = id;
    p->textLinesTarget = id;
    for (int i = 0; i < lines; ++i)
      p->textLines.push_back(i % 7 == 3 ? L"" : L"Line " + std::to_wstring(i + 1) + L": the reader keeps long lines on one row");
    p->textMore = true;
  }
};

TEST_F(PaneGdiPlus, EmptyPaneTextAndMarkdownCards) {
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-empty"));

  TextFile(1, 60);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-text"));

  AddFile(2, "guide.md", 300);
  Focus(2);
  ZemPreviewState* p = P();
  p->previewTarget = 2;
  p->textLines = {L"# Guide", L"", L"Some **bold** and *italic* words with `code`.", L"", L"- one", L"- two", L"",
                  L"| a | b |", L"|---|---|", L"| 1 | 2 |"};
  p->textLinesTarget = 2;
  // TextFile left textMore on, and the pane state is shared between the two cards.
  p->textMore = p->textLoading = false;
  p->renderAsMarkdown = true;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-markdown"));
}

TEST_F(PaneGdiPlus, PictureAtFitAndDriveCard) {
  AddFile(3, "photo.png", 5000);
  Focus(3);
  ZemPreviewState* p = P();
  p->previewTarget = 3;
  p->imageNaturalWidth = 300;
  p->imageNaturalHeight = 200;
  Capture();  // asks for the page at the drawn size
  // The paint stored the size it wants in slot 0. The bitmap made below has to have exactly that
  // size.
  ASSERT_GT(p->pages[0].width, 0);
  const int w = p->pages[0].width, h = p->pages[0].height;
  // Red grows from left to right and green from top to bottom, so a flipped, turned or cropped
  // picture would not match.
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      pixels[static_cast<size_t>(y) * w + x] =
          0xff000000u | (static_cast<uint32_t>(255 * x / w) << 16) | (static_cast<uint32_t>(255 * y / h) << 8) | 0x80u;
  p->pages[0].bitmap = ZemBitmapFromPixels(pixels.data(), w, h, w * 4);
  // Done by hand, since the bitmap is put in the slot without an answer from the page thread.
  p->pages[0].pending = false;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-picture"));

  AddFile(4, "C:");
  ZemRowDetails d;
  d.fileId = 4;
  d.isDriveRoot = true;
  d.name = L"C:";
  d.volumeLabel = L"System";
  d.fileSystem = L"NTFS";
  d.totalBytes = 500000000000;
  d.usedBytes = 185000000000;
  d.freeBytes = 315000000000;
  // Given outright, not worked out from the bytes, so the two must agree: 185 of 500 billion is 37
  // %, and the 315 free make up the rest.
  d.usedPercent = 37;
  d.volumeSerial = 0x1A2B3C4D;
  Fakes().rowDetails[4] = d;
  Focus(4);
  p->previewTarget = 4;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-drive-37"));
}

TEST_F(PaneGdiPlus, GroupStatisticsWideAndNarrow) {
  Groups();
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-groups-wide"));
  // 340 wide: the legend goes under the pie; the rest slice is on.
  w_->layout.previewRect = ZemRectF{60, 0, 400, 600};
  // The pie now counts all 1128 files, with an extra slice for the 10 outside the top ten.
  P()->chartIncludeRest = true;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-groups-narrow"));
}

TEST_F(PaneGdiPlus, LightboxInPageMode) {
  // SetUp gives a client area 1200 wide; the lightbox is painted over the whole client area, so
  // here it must match the 400 x 600 surface.
  w_->layout.clientWidth = 400;
  w_->layout.clientHeight = 600;
  AddFile(3, "diagram.pdf", 5000);
  Focus(3);
  ZemPreviewState* p = P();
  p->previewTarget = 3;
  p->imageNaturalWidth = 612;
  p->imageNaturalHeight = 792;
  p->imageRotation = 1;
  ZemLightboxOpen();
  Capture();  // asks for the page at the drawn size, turned
  // The lightbox uses page slot 1, while the pane uses slot 0. The size asked for is that of the
  // page after its quarter turn.
  ASSERT_GT(p->pages[1].width, 0);
  const int w = p->pages[1].width, h = p->pages[1].height;
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h, 0xffffffffu);
  // Dividing the first test by h gives |x - y * w / h| < 2, a line about four pixels wide from
  // corner to corner. The second fills the top-left sixth. Both are drawn at the turned size, so
  // nothing turns them again.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (std::abs(x * h - y * w) < h * 2 || (x < w / 6 && y < h / 6))
        pixels[static_cast<size_t>(y) * w + x] = 0xff2050c0u;
  p->pages[1].bitmap = ZemBitmapFromPixels(pixels.data(), w, h, w * 4);
  p->pages[1].pending = false;
  ZemLightboxHot = kZemLightboxRotateRight;
  const ZemImage img = Capture();
  // A global that SetUp does not reset, so it is cleared here or a later lightbox would show the
  // button as hot.
  ZemLightboxHot = 0;
  EXPECT_TRUE(ZemMatchesGolden(img, "lightbox-page"));
}

// Handles the page thread's answers until `count` came (or 10 s passed).
int PumpPages(int count) {
  // Counts each page message taken, even one whose result is then dropped. After the deadline the
  // count may fall short, so callers compare it with what they expected.
  int handled = 0;
  const ULONGLONG end = GetTickCount64() + 10000;
  while (handled < count && GetTickCount64() < end) {
    MSG m;
    // The filter takes page answers only, for any window of this thread; other messages stay in
    // the queue.
    if (!PeekMessageW(&m, nullptr, kZemWmPreviewPage, kZemWmPreviewPage, PM_REMOVE)) {
      // Sleeps until something arrives or 20 ms pass, which keeps the loop from spinning and lets
      // it see the deadline.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
      continue;
    }
    ++handled;
    // lParam carries only a number by which the receiver finds the result.
    ZemPageResultReceive(m.hwnd, static_cast<uint64_t>(m.lParam));
  }
  return handled;
}

bool WriteFakePdf(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD wrote = 0;
  // 24 is the length of the text without its terminating null. A short write counts as failure,
  // and the handle is closed either way.
  const bool ok = WriteFile(f, "%PDF-1.4 not a real page", 24, &wrote, nullptr) && wrote == 24;
  CloseHandle(f);
  return ok;
}

// A PDF through the page thread: measured, then rendered at the drawn size by
// the scripted renderer (a white page with its diagonal and corner mark); and
// the real renderer under Wine, which fails: the file card with no picture box.
TEST_F(PaneGdiPlus, PdfPageThroughTheScriptedRendererAndTheFailureCard) {
  wchar_t dir[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // The page thread tells a PDF by its path's extension.
  const std::wstring pdf = std::wstring(dir) + L"zem-pane-" + std::to_wstring(GetCurrentProcessId()) + L".pdf";
  ASSERT_TRUE(WriteFakePdf(pdf));
  // This test needs real answers from the page thread, so the window gets a handle that can
  // receive messages. Both copies are nulled again at the end, before TearDown destroys the
  // window.
  w_->hwnd = g_hwnd;
  w_->shared->hwnd.store(g_hwnd);
  ZemSetPdfRendererForTests(ZemPdfRendererScripted());
  ZemPdfScript script;
  script.pageWidth = 612.4;
  script.pageHeight = 791.6;
  ZemPdfScriptSet(pdf, script);
  AddFile(5, "report.pdf", 48000, ZemWideToUtf8(pdf));
  Fakes().files[5].modified = 1765000000000;
  Focus(5);
  ZemPreviewState* p = P();
  p->previewTarget = 5;
  // With the natural size still unknown, the paint can ask only for a measurement. The render
  // request follows from the next Capture, once 612.4 x 791.6 has come back as 612 x 792.
  Capture();  // measures the page
  ASSERT_EQ(p->pageMeasureTarget, 5);
  ASSERT_TRUE(p->pages[0].pending);
  ASSERT_EQ(PumpPages(1), 1);
  EXPECT_EQ(p->imageNaturalWidth, 612);
  Capture();  // asks for the page at the drawn size
  ASSERT_EQ(PumpPages(1), 1);
  ASSERT_NE(p->pages[0].bitmap, nullptr);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-pdf-scripted"));

  // The file's icon: a grey page with a red band, as PNG bytes from the index.
  ZemImage icon;
  icon.width = icon.height = 64;
  icon.pixels.assign(64 * 64, 0u);
  // The page covers columns 12 to 51 and rows 4 to 59, the red band rows 35 to 45; everything
  // around them stays transparent.
  for (int y = 4; y < 60; ++y)
    for (int x = 12; x < 52; ++x) icon.pixels[y * 64 + x] = y > 34 && y < 46 ? 0xffd03030u : 0xffe8e8e8u;
  const std::wstring iconPath = pdf + L".png";
  // ZemWritePng writes to a path, so the PNG bytes the fake index needs take a detour through a
  // temporary file.
  ASSERT_TRUE(ZemWritePng(iconPath, icon));
  HANDLE f = CreateFileW(iconPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  Fakes().icon.resize(GetFileSize(f, nullptr));
  DWORD got = 0;
  ReadFile(f, Fakes().icon.data(), static_cast<DWORD>(Fakes().icon.size()), &got, nullptr);
  CloseHandle(f);
  DeleteFileW(iconPath.c_str());

  ZemSetPdfRendererForTests(ZemPdfRendererWinRt());
  // Drops the page rendered for file 5, so the failure card cannot show it.
  ZemPreviewPagesClear(w_);
  AddFile(6, "minutes.pdf", 52000, ZemWideToUtf8(pdf));
  Fakes().files[6].modified = 1765000000000;
  Focus(6);
  p->previewTarget = 6;
  // No size and no measured target make the next paint ask for a measurement again, this time from
  // the WinRT renderer.
  p->imageNaturalWidth = p->imageNaturalHeight = 0;
  p->pageMeasureTarget = -1;
  Capture();
  ASSERT_EQ(PumpPages(1), 1);
  EXPECT_EQ(p->imageNaturalWidth, 0);
  const ZemImage failed = Capture();
  // Read after the Capture above, since the rectangle has to reflect that paint.
  EXPECT_EQ(p->pictureRect.right - p->pictureRect.left, 0) << "no picture box";
  EXPECT_TRUE(ZemMatchesGolden(failed, "pane-pdf-failed"));
  ZemSetPdfRendererForTests(nullptr);
  ZemPdfScriptsClear();
  w_->hwnd = nullptr;
  w_->shared->hwnd.store(nullptr);
  DeleteFileW(pdf.c_str());
}

// A preview plug-in's picture answer at fit, and a plug-in panel's frame over the whole pane.
TEST_F(PaneGdiPlus, PluginPictureAndPanelFrame) {
  AddFile(7, "scan.raw", 800000);
  Fakes().files[7].modified = 1765000000000;
  Focus(7);
  ZemPreviewState* p = P();
  p->previewTarget = 7;
  // The picture is used for the file this names, so it must match the previewed id. Setting it to
  // -1 further down takes the picture away before the panel opens.
  p->pluginPreviewTarget = 7;
  const int pw = 160, ph = 100;
  p->pluginPicture.resize(static_cast<size_t>(pw) * ph * 4);
  for (int y = 0; y < ph; ++y)
    for (int x = 0; x < pw; ++x) {
      // Squares of 20 pixels, eight across and five down, in two colours.
      const uint32_t c = ((x / 20 + y / 20) % 2) ? 0xff3070d0u : 0xfff0c040u;
      memcpy(&p->pluginPicture[(static_cast<size_t>(y) * pw + x) * 4], &c, 4);
    }
  p->pluginPictureWidth = pw;
  p->pluginPictureHeight = ph;
  p->pluginPictureStride = pw * 4;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-plugin-picture"));

  p->pluginPreviewTarget = -1;
  ZemPanelOpenPrepare(w_);
  p->panel.panelOpen = true;
  p->panel.panelPluginId = L"probe";
  ZemPanelShowPane(w_);
  ZemPanelResizeNotify(w_, false);
  ZemPanelState& s = p->panel;
  // Three pixels less than the 400 of the pane at scale 1. The frame below is built to the panel's
  // own size, so a change in that layout shows up here first.
  ASSERT_EQ(s.panelWidth, 397);
  s.panelFrame.resize(static_cast<size_t>(s.panelWidth) * s.panelHeight * 4);
  for (int y = 0; y < s.panelHeight; ++y)
    for (int x = 0; x < s.panelWidth; ++x) {
      uint32_t c = 0xff003040u | (static_cast<uint32_t>(255 * x / s.panelWidth) << 16);
      // Later lines win: the white corner covers the gradient, and the green diagonal covers both.
      if (x < 40 && y < 40) c = 0xffffffffu;
      if (std::abs(x - y) < 2) c = 0xff00ff00u;
      memcpy(&s.panelFrame[(static_cast<size_t>(y) * s.panelWidth + x) * 4], &c, 4);
    }
  s.panelFrameWidth = s.panelWidth;
  s.panelFrameHeight = s.panelHeight;
  s.panelFrameStride = s.panelWidth * 4;
  // Raised last, once the pixels, sizes and stride all describe the same frame.
  ++s.panelFrameGeneration;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-panel-frame"));
  // Released while the surface still exists, before TearDown takes the device resources away.
  ZemPanelBitmapRelease(w_);
}

// Media cards on the scripted engine with the clock pinned (the spinner's angle).
class MediaGdiPlus : public PaneGdiPlus {
 protected:
  void SetUp() override {
    PaneGdiPlus::SetUp();
    g_ticks = 1000225;  // a quarter turn
    // The clock and the fake engine must be in place before Show opens a player.
    ZemSetPreviewTicksForTests(Ticks);
    ZemSetMediaBackendMakerForTests(ZemMediaBackendFakeNew);
    ZemMediaFakeClearScripts();
    wchar_t dir[MAX_PATH], file[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    // A 0 as the third argument makes Windows create the file as well as choose its name, so the
    // path exists when the player opens it. TearDown deletes it.
    GetTempFileNameW(dir, L"zmg", 0, file);
    path_ = file;
  }
  void TearDown() override {
    // The player must go while the fake engine and pinned clock are still set.
    // PaneGdiPlus::TearDown makes the same call again later.
    ZemPreviewForget(w_);
    ZemMediaFakeClearScripts();
    ZemSetMediaBackendMakerForTests(nullptr);
    ZemSetPreviewTicksForTests(nullptr);
    DeleteFileW(path_.c_str());
    PaneGdiPlus::TearDown();
  }
  // The file shown in the pane and opened by its player; ready after `ticks` ticks.
  ZemMediaPlayer* Show(const char* name, ZemMediaFakeScript script, int ticks) {
    AddFile(9, name, 3000000);
    Fakes().files[9].modified = 1765000000000;
    Focus(9);
    P()->previewTarget = 9;
    // Set before ZemMediaOpen, so the engine finds its script from the start.
    ZemMediaFakeSetScript(path_, script);
    // Tests show several files under the same id 9, so the earlier player is stopped first.
    // Callers should use the pointer returned here and not one from a previous Show.
    ZemMediaStop(w_);
    ZemMediaOpen(w_, 9, path_);
    ZemMediaPlayer* p = ZemMediaPlayerOf(w_);
    p->volumeDisplayUntil = 0;  // no bubble but where a test asks for one
    for (int i = 0; i < ticks; ++i) ZemMediaTick(w_);
    return p;
  }
  std::wstring path_;
};

TEST_F(MediaGdiPlus, AudioVideoAndFailedCards) {
  ZemMediaFakeScript audio;
  audio.duration = 245;
  // With -1 the data and metadata do not arrive, which holds the card in its loading state.
  audio.dataTick = -1;
  audio.metadataTick = -1;
  Show("song.mp3", audio, 0);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-audio-loading"));

  audio.dataTick = 2;
  audio.metadataTick = 1;
  // Metadata is due at tick 1 and data at tick 2, so three ticks are enough to end loading.
  ZemMediaPlayer* p = Show("song.mp3", audio, 3);
  ASSERT_FALSE(p->loading);
  p->position = 62;
  // Stepping the volume brings up the bubble that Show had switched off. As the clock stands
  // still, it cannot run out before the Capture.
  w_->previewVolume = 0.3f;
  ZemMediaStepVolume(w_, 1);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-audio-paused-bubble"));

  ZemMediaFakeScript video;
  video.width = 1280, video.height = 720, video.duration = 30;
  video.colour = 0xff2a6f4du;
  p = Show("clip.mp4", video, 2);
  Capture();  // the painter asks for the frame at the drawn size
  // The frame asked for by that paint is delivered on this tick; without it there would be no
  // pixels to draw.
  ZemMediaTick(w_);
  ASSERT_FALSE(p->pixels.empty());
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-video-paused"));

  ZemMediaFakeScript broken;
  // The failure comes during opening, as the card is captured without a single tick.
  broken.failStep = 2;
  Show("broken.mp4", broken, 0);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-failed"));
}

TEST_F(MediaGdiPlus, FullViewOfVideoAndOfLoadingAudio) {
  w_->layout.clientWidth = 400;
  w_->layout.clientHeight = 600;
  ZemMediaFakeScript video;
  video.width = 1280, video.height = 720, video.duration = 30;
  video.colour = 0xff2a6f4du;
  ZemMediaPlayer* p = Show("clip.mp4", video, 2);
  ZemMediaFullViewToggle();
  Capture();  // the painter asks for the frame at the drawn size
  ZemMediaTick(w_);
  ASSERT_FALSE(p->pixels.empty());
  // Set after the last tick, so the bar stands at exactly 12 of 30 seconds.
  p->position = 12;
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-full-video"));

  ZemMediaFakeScript audio;
  audio.dataTick = audio.metadataTick = -1;
  Show("song.mp3", audio, 0);
  // Opens the full view anew, which relies on the ZemMediaStop inside Show having ended the one
  // for the video.
  ZemMediaFullViewToggle();
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "media-full-audio-loading"));
}

TEST_F(PaneGdiPlus, TextCardAtDpi144AndZoom12) {
  g_dpi = 1.5f;
  g_zoom = 1.2f;
  // SetUp built the formats at factor 1; they are made again so the text follows 1.5 x 1.2 = 1.8.
  // The pane keeps its 400 x 600 pixels, so less text fits.
  ZemCreateTextFormats();
  w_->layout.previewRect = ZemRectF{0, 0, 400, 600};
  TextFile(5, 40);
  EXPECT_TRUE(ZemMatchesGolden(Capture(), "pane-text-dpi144-zoom12"));
}

}  // namespace
