// The root of the fixture drive M: as the map lays it out and paints it at
// 1150 x 800 with the side bar collapsed: the tile list against a text
// golden, the picture against screenshot goldens in sort modes 0 and 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/testing/screenshot.h"
#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/paint/paint.h"
#include "zemlok.h"

namespace diskatlas {
namespace {

// The goldens folder, reached through the build folder's drive T:.
const std::wstring kGoldens = L"T:\\plugins\\diskatlas\\tests\\goldens";

class View : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&token_, &input, nullptr);
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    zem_db_AddField(engine_, "文件大小", nullptr);
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"M:\\\\\"]", 0), 1);
    zem_SetDefaultEngine(engine_);
  }
  static void TearDownTestSuite() {
    zem_SetDefaultEngine(nullptr);
    zem_Destroy(engine_);
    ClearFontCache();
    Gdiplus::GdiplusShutdown(token_);
  }
  void Lay(int32_t mode) {
    State().sortMode = mode;
    State().sideBarCollapsed = true;
    list_ = BuildFolderTree(L"M:\\", &totals_, mode);
    DefaultExpansion(&list_, mode);
    ComputeGeometry(1150, 800, 1, true, 280, MeasureToolbarTexts(1, L"M:", totals_.bytes), &geometry_);
    BuildTiles(&list_, geometry_.map, 1, false, mode, &tiles_);
  }
  std::vector<N> list_;
  FolderTotals totals_;
  ViewGeometry geometry_;
  std::vector<MapTile> tiles_;
  static zem_engine* engine_;
  static ULONG_PTR token_;
};
zem_engine* View::engine_ = nullptr;
ULONG_PTR View::token_ = 0;

TEST_F(View, TheRootsTileListEqualsTheLayoutGolden) {
  Lay(0);
  std::string text;
  for (const MapTile& t : tiles_) {
    char line[160];
    snprintf(line, sizeof line, " %g,%g,%g,%g depth=%d header=%g\n", t.rect.x, t.rect.y, t.rect.w, t.rect.h, t.depth,
             t.headerHeight);
    text += WideToUtf8(t.node->path) + line;
  }
  const std::wstring path = kGoldens + L"\\root_tiles.txt";
  if (getenv("ZEM_UPDATE_GOLDENS")) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  FILE* f = _wfopen(path.c_str(), L"rb");
  ASSERT_NE(f, nullptr);
  std::string golden;
  char buf[4096];
  for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) golden.append(buf, n);
  fclose(f);
  EXPECT_EQ(text, golden);
}

TEST_F(View, TheRootPaintsAsItsGoldensInSortModes0And2) {
  for (int32_t mode : {0, 2}) {
    Lay(mode);
    std::vector<std::wstring> stack = {L"M:\\"};
    PaintScene scene;
    scene.geometry = &geometry_;
    scene.tiles = &tiles_;
    scene.currentList = &list_;
    scene.totals = totals_;
    scene.navStack = &stack;
    scene.statusText = L"磁盘 M:";
    float scroll = 0;
    scene.scrollX = &scroll;
    Gdiplus::Bitmap bitmap(1150, 800, PixelFormat32bppARGB);
    {
      Gdiplus::Graphics g(&bitmap);
      PaintLayers(&g, 1150, 800, &scene);
    }
    ZemImage image;
    image.width = 1150;
    image.height = 800;
    image.pixels.resize(1150 * 800);
    for (int y = 0; y < 800; ++y)
      for (int x = 0; x < 1150; ++x) {
        Gdiplus::Color c;
        bitmap.GetPixel(x, y, &c);
        image.pixels[y * 1150 + x] = 0xFF000000u | (c.GetR() << 16) | (c.GetG() << 8) | c.GetB();
      }
    if (ZemTestFontsReplaced())
      EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, "root_mode" + std::to_string(mode))) << mode;
  }
  State().sortMode = 0;
}

}  // namespace
}  // namespace diskatlas
