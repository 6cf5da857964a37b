// Goldens of the manager window on GDI+ (96 DPI, fonts replaced, Chinese
// texts): the list page, an empty filter, the detail page with every kind
// of row, and the same at 150 %.
#include <gtest/gtest.h>

#include <cmath>

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/pluginhost/manager/tests/manager_fixture.h"
#include "app/base/win32.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/testing/surface_image.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Runs the manager on real GDI+ with the Chinese texts, so that tests can compare the pixels of
// its render target.
class ManagerGdiPlus : public ManagerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    ManagerTest::SetUp();
    // Has to follow the base SetUp, which selects the recording back end.
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ++ZemPaletteGeneration;
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    // Stops here if the language file is missing, as each picture would otherwise show keys in
    // place of texts.
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
  }
  void TearDown() override {
    if (HWND h = ZemMarketWindowHandle()) DestroyWindow(h);
    // Brushes and bitmaps are GDI+ objects, so they are released before GDI+ is shut down at the
    // end.
    ZemMkReleaseResources();
    ManagerTest::TearDown();
    // The table is global. Left filled, it would change the texts of later tests that expect keys.
    ZemLanguageTables()[0].clear();
    ZemShutdownGdiPlus();
  }
  ZemImage Picture() {
    // Paints first, so the picture includes whatever the test changed since the last paint.
    Paint();
    ZemImage img;
    ZemSurfaceImage(ZemMk().target, &img);
    return img;
  }
};

TEST_F(ManagerGdiPlus, ListPageWithTwoProbesOneBrokenAndTheSamples) {
  AddProbe("probe-a", "\"版本\":\"1.4.2\",\"作者\":\"Ann Lee\",\"简介\":\"在结果列表里按颜色标出最近改过的文件。\"");
  // Cut off after the first member, so this manifest does not parse and the card shows its error.
  AddFolder(L"probe-b", "{\"标识\":\"probe-b\",");
  StartOnThisThread();
  Open(L"", 880, 640);
  EXPECT_TRUE(ZemMatchesGolden(Picture(), "manager-list-gdiplus"));
}

TEST_F(ManagerGdiPlus, PlaceholderGlyphsAreRasterisedOnceAndDrawnInTheirColours) {
  AddProbe("probe-a", "");
  StartOnThisThread();
  Open(L"", 880, 640);
  auto inColour = [](uint32_t argb, ZemColor c) {
    const int want[3] = {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
                         static_cast<int>(c.b * 255 + 0.5f)};
    // Red, green and blue sit at bits 16, 8 and 0. Each may be off by 40 of 255, which leaves room
    // for edge pixels blended with the background.
    for (int i = 0; i < 3; ++i)
      if (std::abs(static_cast<int>((argb >> (16 - 8 * i)) & 0xff) - want[i]) > 40) return false;
    return true;
  };
  const ZemImage img = Picture();
  // The first card's cube is centred on (236, 136), where its three inner edges meet.
  EXPECT_TRUE(inColour(img.At(236, 136), ZemCurrentPalette[kZemAccent])) << std::hex << img.At(236, 136);
  // Ten pixels left of the centre lies between the cube's edges, so a glyph filled in solid would
  // fail here.
  EXPECT_FALSE(inColour(img.At(226, 136), ZemCurrentPalette[kZemAccent])) << std::hex << img.At(226, 136);
  // The third card (the coloured-folder sample, centre (236, 250)): its coral dot at (230.5, 252.3).
  EXPECT_TRUE(inColour(img.At(230, 252), ZemColor{229 / 255.f, 112 / 255.f, 92 / 255.f, 1})) << std::hex << img.At(230, 252);
  // The cube and the three samples' glyphs, each made once.
  EXPECT_EQ(ZemMk().glyphs.size(), 4u);
  Paint();
  Paint();
  // Still four after two more paints: the entries are found again, not added anew.
  EXPECT_EQ(ZemMk().glyphs.size(), 4u);
  for (const ZemMkGlyphEntry& g : ZemMk().glyphs) EXPECT_NE(g.bitmap, nullptr) << g.glyph;
}

// A panel drawn from its rasterised bitmap (in pieces on GDI+) against the
// same panel filled and outlined directly, over a plain ground: the same
// inside, the outline's ink within a third (GDI+ under Wine does not
// smooth edges), nothing outside, one bitmap for each panel kept, and the
// pieces the same as that bitmap drawn whole. Switches the same against
// ZemDrawToggle, the knob at the right end.
TEST_F(ManagerGdiPlus, PanelsDrawnFromTheirBitmapMatchTheDirectDrawing) {
  StartOnThisThread();
  Open(L"", 880, 640);
  Paint();
  struct Case {
    const char* what;
    ZemRect r;
    float radius;
    int fill, edge;
    float line;
    bool kept;
    int toggle = 0;  // 1 a switch off, 2 on (ZemDrawToggle directly)
  } cases[] = {
      {"a card: corners and edges from the bitmap", {40, 40, 421, 138}, 10, kMkPanel, kMkBorder, 1.2f, true},
      {"a button without outline", {40, 40, 104, 66}, 6, kMkBorderStrong, -1, 0, true},
      {"too small to cut up: the whole bitmap", {40, 40, 56, 56}, 8, kMkPanel2, kMkAccent, 1.2f, true},
      {"a light panel on a wide outline", {40, 40, 240, 120}, 12, kMkWhite, kMkAccent, 2.5f, true},
      {"a translucent panel: each pixel covered once", {40, 40, 340, 120}, 10, kMkAccentSoft, kMkBorderStrong, 1.2f, true},
      {"half a pixel off: drawn directly", {40.5f, 40, 200, 90}, 8, kMkPanel, kMkBorder, 1.2f, false},
      {"a switch off", {40, 40, 82, 64}, 12, kMkBorderStrong, kMkWhite, 0, true, 1},
      {"a switch on", {40, 40, 82, 64}, 12, kMkAccent, kMkWhite, 0, true, 2},
      {"a switch half a pixel off", {40, 40.5f, 82, 64.5f}, 12, kMkAccent, kMkWhite, 0, false, 2},
  };
  // A colour of its own, so that pixels left untouched can be told from those drawn.
  const ZemColor ground{0.1f, 0.12f, 0.16f, 1};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Emptied for each case, so that entry 0 and the count below belong to this panel alone.
    ZemMk().grounds.clear();
    ZemRenderTarget* t = ZemMk().target;
    ASSERT_NE(t, nullptr);
    ZemActiveOps->BeginDraw(t);
    ZemActiveOps->Clear(t, &ground);
    // The direct drawing goes 200 pixels lower. The tallest panel ends at y = 138, so the two
    // never touch.
    const ZemRect below{c.r.left, c.r.top + 200, c.r.right, c.r.bottom + 200};
    if (c.toggle) {
      ZemMkDrawToggle(c.r, c.toggle == 2);
      const ZemToggleBrushes b{ZemMk().brushes[kMkAccent], ZemMk().brushes[kMkBorderStrong], ZemMk().brushes[kMkWhite],
                               nullptr};
      ZemDrawToggle(t, ZemMk().dpiScale, &below, &b, c.toggle == 2, false);
    } else {
      // The call under test. The two below it draw the same panel directly, first the fill and
      // then the outline, so that the outline lies on top.
      ZemMkFillAndStrokeRound(c.r, c.radius, c.fill, c.edge, c.line);
      ZemMkFillRound(below, c.radius, c.fill);
      // An edge of -1 means no outline, and it must not be used as a brush index.
      if (c.edge >= 0) ZemMkStrokeRound(below, c.radius, c.edge, c.line);
    }
    // The kept bitmap drawn whole to the right: the pieces must add up to it.
    ZemBitmap* kept = ZemMk().grounds.empty() ? nullptr : ZemMk().grounds[0].bitmap;
    const ZemSize size = kept ? ZemActiveOps->GetBitmapSize(kept) : ZemSize{0, 0};
    // The bitmap is larger than the panel by the same margin on each side. One 385 pixels wide for
    // a panel of 381 would give m = 2.
    const float m = (size.width - (c.r.right - c.r.left)) / 2;
    // 430 pixels to the right clears the widest panel, which ends at x = 421, and its copy ends
    // near 851, within the 880 pixel window.
    const ZemRect whole{c.r.left + 430 - m, c.r.top - m, c.r.right + 430 + m, c.r.bottom + m};
    if (kept) ZemActiveOps->DrawBitmap(t, kept, &whole, 1.0f, 0, nullptr);
    ZemActiveOps->EndDraw(t);
    // A panel off the pixel grid must leave nothing behind, as it is drawn directly.
    EXPECT_EQ(ZemMk().grounds.size(), c.kept ? 1u : 0u);
    EXPECT_EQ(kept != nullptr, c.kept);
    ZemImage img;
    ASSERT_TRUE(ZemSurfaceImage(t, &img));
    // The pixel at (5, 5) is outside all the drawings, so it gives the ground as it was really
    // stored after rounding.
    const uint32_t plain = img.At(5, 5) & 0xffffff;
    auto channel = [](uint32_t v, int k) { return static_cast<int>((v >> (8 * k)) & 0xff); };
    double inkMine = 0, inkDirect = 0;
    int insideOff = 0, outsideOff = 0, piecesOff = 0;
    // How far ink may reach past the panel: half the outline rounded up, and two pixels to spare.
    // A line of 1.2 gives 3, one of 2.5 gives 4.
    const int grow = static_cast<int>(std::ceil(c.line / 2)) + 2;
    // Far enough in to miss the rounded corners and the outline: radius 10 with a line of 1.2
    // gives 12 + 1 = 13.
    const int inset = static_cast<int>(std::ceil(c.radius + c.line)) + 1;
    // Goes two pixels beyond grow on each side, so there are pixels that must still show the plain
    // ground.
    for (int y = static_cast<int>(c.r.top) - grow - 2; y < static_cast<int>(c.r.bottom) + grow + 2; ++y) {
      for (int x = static_cast<int>(c.r.left) - grow - 2; x < static_cast<int>(c.r.right) + grow + 2; ++x) {
        const uint32_t mine = img.At(x, y) & 0xffffff, direct = img.At(x, y + 200) & 0xffffff;
        // Tested at whole pixels. What is neither in nor out is the band around the edge, where
        // the two ways of drawing may differ.
        const bool in = x >= c.r.left + inset && x < c.r.right - inset && y >= c.r.top + inset && y < c.r.bottom - inset;
        const bool out = x < c.r.left - grow || x >= c.r.right + grow || y < c.r.top - grow || y >= c.r.bottom + grow;
        for (int k = 0; k < 3; ++k) {
          const int d = std::abs(channel(mine, k) - channel(direct, k));
          // Up to 2 of 255 is allowed for rounding between a blended bitmap and a direct fill.
          if (in && d > 2) ++insideOff;
          if (!in && !out) {
            // In the edge band the distance from the ground is summed up instead of compared pixel
            // by pixel, so an edge placed slightly differently still passes if it carries about
            // the same ink.
            inkMine += std::abs(channel(mine, k) - channel(plain, k));
            inkDirect += std::abs(channel(direct, k) - channel(plain, k));
          }
        }
        // Checks both drawings, so a reference that spills over fails too.
        if (out && (mine != plain || direct != plain)) ++outsideOff;
        // Most pixels are equal at once. Only where they differ are the channels compared, with
        // the same tolerance of 2.
        if (kept && (img.At(x, y) & 0xffffff) != (img.At(x + 430, y) & 0xffffff)) {
          for (int k = 0; k < 3; ++k)
            if (std::abs(channel(mine, k) - channel(img.At(x + 430, y), k)) > 2) ++piecesOff;
        }
      }
    }
    EXPECT_EQ(insideOff, 0);
    EXPECT_EQ(outsideOff, 0);
    EXPECT_EQ(piecesOff, 0);
    // Needed for the next check, which would pass with 0 against 0 if nothing had been drawn at
    // all.
    EXPECT_GT(inkDirect, 0);
    EXPECT_NEAR(inkMine, inkDirect, inkDirect / 3);
    if (c.toggle) {
      // The knob's centre, 3 + 9 pixels in from its end: white in both.
      const int kx = static_cast<int>(c.toggle == 2 ? c.r.right - 12 : c.r.left + 12), ky = static_cast<int>(c.r.top) + 12;
      // The switch that is on spans x from 40 to 82, so its knob is centred on (70, 52). The
      // centre has to be exactly white, without tolerance.
      EXPECT_EQ(img.At(kx, ky) & 0xffffff, 0xffffffu);
      EXPECT_EQ(img.At(kx, ky + 200) & 0xffffff, 0xffffffu);
    }
  }
}

TEST_F(ManagerGdiPlus, ListPageFilteredToNothing) {
  StartOnThisThread();
  Open(L"", 880, 640);
  // No probe is installed and no sample matches this text, so the list is left without a card.
  ZemMk().search.SetText(L"没有这种插件", false);
  ZemMkFilter();
  EXPECT_TRUE(ZemMatchesGolden(Picture(), "manager-list-empty-gdiplus"));
}

}  // namespace

namespace {

// The multi-line entry stands under the last group, so folding that group hides just this one row.
const char kGoldenSchema[] = R"("版本":"0.9","作者":"Tolvar","配置":[
  {"类型":"分组","名称":"常规"},
  {"类型":"开关","名称":"启用预览","键":"k1","默认":"1"},
  {"类型":"下拉","名称":"主题","键":"k2","选项":[{"值":"a","标签":"浅色"},{"值":"b","标签":"深色"}]},
  {"类型":"分段","名称":"模式","键":"k3","选项":["快速","均衡","仔细"],"默认":"均衡"},
  {"类型":"整数","名称":"数量","键":"k4","最小":1,"最大":99},
  {"类型":"滑条","名称":"音量","键":"k5","最小":0,"最大":100,"步进":5},
  {"类型":"文本","名称":"名字","键":"k6","说明":"列表里显示的名字，详见帮助页","链接文字":"帮助页","链接地址":"https://example.com/help"},
  {"类型":"路径","名称":"目录","键":"k8","默认":"C:\\数据"},
  {"类型":"密钥","名称":"密钥","键":"k9","默认":"secret"},
  {"类型":"信息","名称":"版本信息在关于页"},
  {"类型":"按钮","名称":"测试连接","标识":"ping"},
  {"类型":"分组","名称":"高级"},
  {"类型":"多行","名称":"备注","键":"k7","行数":3}])";

// Adds a detail page that shows the schema above at a chosen scale, with states that would
// otherwise need input.
class DetailGdiPlus : public ManagerGdiPlus {
 protected:
  ZemImage EveryKind(float dpi) {
    // Set before the window opens, so that it is created at this scale.
    MkOwner().windows[MkWindow(0)].dpiScale = dpi;
    AddProbe("probe-a", kGoldenSchema);
    StartOnThisThread();
    // A folded group is stored as the plug-in's id, the separator 0x1f and the group's name.
    const std::vector<std::wstring> folded{std::wstring(L"probe-a") + L'\x1f' + L"高级"};
    // Also ahead of Open, so that the page is laid out with the group closed from the start.
    ZemManagerCollapsedSet(folded);
    // The window grows with the scale, so both goldens show the same content: 1.5 gives 1320 by
    // 1290 pixels.
    Open(L"probe-a", static_cast<int>(880 * dpi), static_cast<int>(860 * dpi));
    for (size_t i = 0; i < ZemMk().rows.size(); ++i) {
      ZemConfigRow& r = ZemMk().rows[i];
      // Emptied after opening, so that the picture shows an integer field without text. A row
      // holds only the index of its field.
      if (r.kind == kZemCfgInteger) ZemMk().fields[r.field]->SetText(L"", false);
      if (r.kind == kZemCfgSlider) {
        // Gives the slider a value of 65 through the manager's state, without any mouse input.
        ZemMk().sliderRow = static_cast<int>(i);
        ZemMk().sliderValue = 65;
      }
    }
    return Picture();
  }
};

TEST_F(DetailGdiPlus, EveryKindOfRow) { EXPECT_TRUE(ZemMatchesGolden(EveryKind(1.0f), "manager-detail-gdiplus")); }

TEST_F(DetailGdiPlus, EveryKindOfRowAt150Percent) {
  EXPECT_TRUE(ZemMatchesGolden(EveryKind(1.5f), "manager-detail-150-gdiplus"));
}

// A small PNG of one colour.
std::string Png(uint32_t argb, int size) {
  ZemImage img;
  img.width = img.height = size;
  img.pixels.assign(static_cast<size_t>(size) * size, argb);
  // The process id keeps test programs running at the same time from using the same file.
  const std::wstring path = ZemExeDir() + L"\\pluginhost-tmp\\icon-" + std::to_wstring(GetCurrentProcessId()) + L".png";
  ZemWritePng(path, img);
  std::string bytes;
  ZemReadFile(path, &bytes, 0);
  // Only the bytes are wanted, so the file is gone before the caller goes on.
  DeleteFileW(path.c_str());
  return bytes;
}

TEST_F(ManagerGdiPlus, AReplacedIconShowsAtTheNextPaintAndAnOversizedOneShowsTheCube) {
  AddProbe("probe-a", "\"图标\":\"icon.png\"");
  const std::wstring icon = plugins_ + L"\\probe-a\\icon.png";
  // Written before the plug-ins start, so the first paint already finds the picture.
  WriteBytes(icon, Png(0xffff0000u, 16));
  StartOnThisThread();
  Open(L"", 880, 640);
  // The icon box of the first card is at {214, 114, 258, 158}.
  EXPECT_EQ(Picture().At(236, 136) & 0xffffffu, 0xff0000u);
  // A new write time: the new picture.
  WriteBytes(icon, Png(0xff0000ffu, 16));
  FILETIME later;
  GetSystemTimeAsFileTime(&later);
  // File times count units of 100 ns, so 10,000,000 of them are a second and this adds a minute.
  // Two writes in quick succession could otherwise carry the same time and go unnoticed.
  reinterpret_cast<ULARGE_INTEGER*>(&later)->QuadPart += 10000000ull * 60;
  // The right to write attributes is enough to set the time, and the contents are not touched.
  HANDLE f = CreateFileW(icon.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(f, nullptr, nullptr, &later);
  CloseHandle(f);
  EXPECT_EQ(Picture().At(236, 136) & 0xffffffu, 0x0000ffu);
  // Above 256 KiB: not decoded, the glyph instead (its centre is background).
  std::string big = Png(0xff00ff00u, 16);
  // Zero bytes after a complete small picture bring the file to 307200 bytes against a limit of
  // 262144. The picture itself stays readable, so its size alone keeps it from being shown.
  big.resize(300 * 1024, '\0');
  WriteBytes(icon, big);
  // A minute on top of the previous time, so this write counts as newer than the blue picture.
  reinterpret_cast<ULARGE_INTEGER*>(&later)->QuadPart += 10000000ull * 60;
  f = CreateFileW(icon.c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  SetFileTime(f, nullptr, nullptr, &later);
  CloseHandle(f);
  const ZemImage img = Picture();
  EXPECT_NE(img.At(236, 136) & 0xffffffu, 0x00ff00u);
  // The same entry is reused for all three files. After the refusal it stays with a null bitmap,
  // so the blue picture is not kept either.
  EXPECT_EQ(ZemMk().icons.size(), 1u);
  EXPECT_EQ(ZemMk().icons[0].bitmap, nullptr);
}

}  // namespace
