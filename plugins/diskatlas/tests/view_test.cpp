// The root of the fixture drive M: as the map lays it out and paints it at
// 1150 x 800 with the side bar collapsed: the tile list against a text
// golden, the picture against screenshot goldens in sort modes 0 and 2.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "app/testing/screenshot.h"
#include "plugins/diskatlas/tests/drive_fixture.h"
#include "plugins/diskatlas/data/folders.h"
#include "plugins/diskatlas/paint/paint.h"
#include "zemlok.h"

namespace diskatlas {
namespace {

// The tiles point into list_, so each test finishes filling list_ before it makes tiles. A later
// change to the vector would leave their node pointers dangling.
class View : public ::testing::Test {
 protected:
  // engine_ is assigned inside the assertion, so an engine that fails to start shows up as a
  // failure of the suite's setup.
  static void SetUpTestSuite() { ASSERT_NE(engine_ = StartDriveEngine(), nullptr); }
  static void TearDownTestSuite() { StopDriveEngine(engine_); }
  // The steps feed each other: the tree gives totals_, whose bytes size the toolbar texts, these
  // shape geometry_, and its map rectangle bounds the tiles. Expansion comes before the tiles
  // because it changes the list they are built from.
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
};
zem_engine* View::engine_ = nullptr;

TEST_F(View, TheRootsTileListEqualsTheLayoutGolden) {
  Lay(0);
  std::string text;
  for (const MapTile& t : tiles_) {
    char line[160];
    // %g prints up to six significant digits and drops trailing zeros, so 100.0 reads as 100 in
    // the golden.
    snprintf(line, sizeof line, " %g,%g,%g,%g depth=%d header=%g\n", t.rect.x, t.rect.y, t.rect.w, t.rect.h, t.depth,
             t.headerHeight);
    // The path is joined outside the buffer, so its length does not count against the 160
    // characters.
    text += WideToUtf8(t.node->path) + line;
  }
  const std::wstring path = kGoldens + L"\\root_tiles.txt";
  // With the variable set the file is written first and then read back below, so the comparison
  // passes against the new text. Binary mode on both sides keeps the line ends as they are.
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
    // The scene holds a pointer to this local, so it has to live until the painting is done.
    float scroll = 0;
    scene.scrollX = &scroll;
    ZemImage image = PaintedImage(&scene, 1150, 800);
    // Without the test fonts the scene is still painted, but the picture is not compared.
    if (ZemTestFontsReplaced())
      EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, "root_mode" + std::to_string(mode))) << mode;
  }
  // State() outlives the test, so the mode left at 2 by the loop is put back.
  State().sortMode = 0;
}

// Single tiles placed by hand: a 29 px file tile (colour and outline only),
// 40 x 20 (the name alone), a 100 x 70 folder (name, badge, count line),
// 100 x 40 (no count line), depths 3 and 5 (one colour), and one tile with
// all four marks.
TEST_F(View, SingleTilesPaintAsTheirGolden) {
  State().sortMode = 0;
  State().sideBarCollapsed = true;
  ComputeGeometry(1150, 800, 1, true, 280, MeasureToolbarTexts(1, L"M:", 0), &geometry_);
  auto node = [](const wchar_t* name, bool dir, uint64_t size, uint64_t items) {
    N n;
    n.path = std::wstring(L"M:\\t\\") + name;
    n.name = name;
    n.isDir = dir;
    n.size = size;
    n.items = items;
    return n;
  };
  list_ = {node(L"small.bin", false, 10, 0),     node(L"name.bin", false, 20, 0), node(L"folder", true, 3000, 12),
           node(L"one line", true, 2000, 3),     node(L"depth3", true, 100, 1),   node(L"depth5", true, 100, 1),
           node(L"marks.bin", false, 500, 0)};
  // The rows leave out depth, which makes it 0. The tiles at index 4 and 5 get their depths after
  // the loop. Rows and nodes pair up by index, seven of each.
  const struct {
    float x, y, w, h;
    int32_t depth;
  } at[] = {{20, 120, 29, 29}, {60, 120, 40, 20}, {110, 120, 100, 70}, {220, 120, 100, 40},
            {330, 120, 60, 40}, {400, 120, 60, 40}, {470, 120, 120, 90}};
  tiles_.clear();
  for (size_t i = 0; i < list_.size(); ++i) {
    MapTile t;
    t.node = &list_[i];
    t.rect = Rect4{at[i].x, at[i].y, at[i].w, at[i].h};
    t.depth = at[i].depth;
    tiles_.push_back(t);
  }
  tiles_[4].depth = 3;
  tiles_[5].depth = 5;
  std::set<std::wstring> selected = {L"M:\\t\\marks.bin"};
  std::vector<std::wstring> stack = {L"M:\\"};
  PaintScene scene;
  scene.geometry = &geometry_;
  scene.tiles = &tiles_;
  scene.currentList = &list_;
  scene.navStack = &stack;
  scene.selectedSet = &selected;
  // The focus key is in lower case, while the selected and the marked path keep the case of the
  // node's path.
  scene.focusKey = L"m:\\t\\marks.bin";
  scene.markedFilePath = L"M:\\t\\marks.bin";
  // Index 6 is marks.bin, so hover, focus, selection and file mark all fall on one tile.
  scene.hoveredTile = 6;
  float scroll = 0;
  scene.scrollX = &scroll;
  ZemImage image = PaintedImage(&scene, 1150, 800, 12, 104, 600, 120);
  if (ZemTestFontsReplaced()) EXPECT_TRUE(ZemMatchesGoldenIn(kGoldens, image, "single_tiles"));
}

}  // namespace
}  // namespace diskatlas
