// Geometry, treemap and hit tests of the map, on hand-made node lists.
#include <gtest/gtest.h>

#include "plugins/diskatlas/layout/layout.h"

namespace diskatlas {
namespace {

// EXPECT_FLOAT_EQ allows for float rounding, which the scaled cases need; what names the rectangle
// in a failure.
void ExpectRect(const Rect4& r, float x, float y, float w, float h, const char* what) {
  EXPECT_FLOAT_EQ(r.x, x) << what;
  EXPECT_FLOAT_EQ(r.y, y) << what;
  EXPECT_FLOAT_EQ(r.w, w) << what;
  EXPECT_FLOAT_EQ(r.h, h) << what;
}

// Fixed text lengths keep the toolbar geometry independent of fonts.
ToolbarTexts Texts() {
  ToolbarTexts t;
  t.chip = 18;
  t.sortLabel = 66;
  t.totalSize = 60;
  t.totalCaption = 27;
  return t;
}

// The name is used as given, so a nested node made from "dir\\a" has the right path but a name
// that includes its parent.
N File(const std::wstring& name, uint64_t size) {
  N n;
  n.path = L"M:\\" + name;
  n.name = name;
  n.size = size;
  return n;
}

N Folder(const std::wstring& name, uint64_t size, uint64_t files, uint64_t folders) {
  N n = File(name, size);
  n.isDir = true;
  n.files = files;
  n.folders = folders;
  n.items = files + folders;
  return n;
}

// At scale 1 the right margin of 12 ends the side bar at 1138. Taking off its 280 gives 858, the
// splitter's 3 gives 855, and the map gets 855 - 12 = 843.
TEST(Geometry, At1150By800WithTheSideBarOpenAndCollapsed) {
  ViewGeometry g;
  ComputeGeometry(1150, 800, 1, false, 280, Texts(), &g);
  ExpectRect(g.pin, 992, 6, 30, 28, "pin");
  EXPECT_FLOAT_EQ(g.minimize.x, 1032);
  EXPECT_FLOAT_EQ(g.maximize.x, 1072);
  EXPECT_FLOAT_EQ(g.close.x, 1112);
  ExpectRect(g.toolbar, 12, 50, 1126, 44, "toolbar");
  ExpectRect(g.map, 12, 104, 843, 640, "map");
  ExpectRect(g.splitter, 855, 104, 3, 640, "splitter");
  ExpectRect(g.sideBar, 858, 104, 280, 640, "side bar");
  ExpectRect(g.sideClose, 1106, 112, 24, 24, "side-bar close");
  ExpectRect(g.status, 12, 754, 1126, 34, "status");
  EXPECT_EQ(g.sideOpen.w, 0);

  // The same g is filled again on purpose: rectangles that do not apply when collapsed must be
  // zeroed, or hit tests would still find the old splitter and close button.
  ComputeGeometry(1150, 800, 1, true, 280, Texts(), &g);
  ExpectRect(g.map, 12, 104, 1126, 640, "map, collapsed");
  ExpectRect(g.sideOpen, 1098, 59, 26, 26, "open button");
  EXPECT_EQ(g.splitter.w, 0);
  EXPECT_EQ(g.sideClose.w, 0);
  EXPECT_EQ(HitTestControl(g, false, 1110, 120), kNoControl) << "where the close button was";
  EXPECT_EQ(HitTestControl(g, false, 1100, 60), kSideOpen);
  EXPECT_EQ(HitTestControl(g, false, 856, 300), kNoControl) << "no splitter";

  // At 144 DPI every length scales by 1.5.
  ComputeGeometry(1725, 1200, 1.5f, false, 280, Texts(), &g);
  // At scale 1 the pin starts 1150 - 992 = 158 from the right edge, and 158 x 1.5 = 237. The
  // side-bar width goes in unscaled: 280 becomes 420.
  ExpectRect(g.pin, 1725 - 237, 9, 45, 42, "pin at 1.5");
  ExpectRect(g.sideBar, 1725 - 18 - 420, 156, 420, 1200 - 240, "side bar at 1.5");
}

TEST(Geometry, HitTestControlOnTheSplitterAndANarrowToolbar) {
  ViewGeometry g;
  ComputeGeometry(1150, 800, 1, false, 280, Texts(), &g);
  // Rectangles are half-open: the splitter at 855 with width 3 owns 855 to 857, and 858 already
  // belongs to the side bar.
  for (int x : {855, 856, 857}) EXPECT_EQ(HitTestControl(g, true, x, 400), kSplitter) << x;
  EXPECT_EQ(HitTestControl(g, true, 854, 400), kNoControl);
  EXPECT_EQ(HitTestControl(g, true, 858, 400), kNoControl);
  EXPECT_EQ(HitTestControl(g, true, 1000, 10), kPin);
  EXPECT_EQ(HitTestControl(g, true, 1115, 10), kClose);
  EXPECT_EQ(HitTestControl(g, true, 1110, 120), kSideClose);
  // Side-bar codes only while it is open, and only inside its body.
  g.agree = Rect4{900, 300, 100, 30};
  EXPECT_EQ(HitTestControl(g, true, 910, 310), kAgree);
  EXPECT_EQ(HitTestControl(g, false, 910, 310), kNoControl);

  ComputeGeometry(300, 800, 1, false, 280, Texts(), &g);
  // At this width the path box is held at 40 instead of shrinking further, so what follows it
  // keeps its spacing and runs over the toolbar's end.
  EXPECT_FLOAT_EQ(g.pathBox.w, 40);
  EXPECT_FLOAT_EQ(g.sortButton.x, g.pathBox.x + 40 + 16);
  EXPECT_GT(g.totalBlock.x + g.totalBlock.w, g.toolbar.x + g.toolbar.w) << "past the toolbar's end";
}

// The weights add up to 24 on 600 x 400, so one unit covers 10000 square pixels. The two sixes
// fill a column 120000 / 400 = 300 wide. In the 300 x 400 left over, 4 and 3 form a row 70000 /
// 300 = 233.33 high, split 4:3 into 171.43 and 128.57. The rest, 300 x 166.67, is divided 2:2:1
// into widths 120, 120 and 60.
TEST(Squarify, TheSevenWeightsOfTheClassicExample) {
  std::vector<N> nodes;
  for (uint64_t w : {6, 6, 4, 3, 2, 2, 1}) nodes.push_back(File(L"f" + std::to_wstring(nodes.size()), w));
  // The pointers are taken after the vector is complete, since a push_back that reallocates would
  // leave them dangling.
  std::vector<N*> list;
  for (N& n : nodes) list.push_back(&n);
  std::vector<Placement> out;
  SquarifyChildren(list, 0, 0, 600, 400, 0, &out);
  ASSERT_EQ(out.size(), 7u);
  const float want[7][4] = {{0, 0, 300, 200},          {0, 200, 300, 200},          {300, 0, 171.43f, 233.33f},
                            {471.43f, 0, 128.57f, 233.33f}, {300, 233.33f, 120, 166.67f}, {420, 233.33f, 120, 166.67f},
                            {540, 233.33f, 60, 166.67f}};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(out[i].node, list[i]) << i;
    EXPECT_NEAR(out[i].x, want[i][0], 0.01) << i;
    EXPECT_NEAR(out[i].y, want[i][1], 0.01) << i;
    EXPECT_NEAR(out[i].w, want[i][2], 0.01) << i;
    EXPECT_NEAR(out[i].h, want[i][3], 0.01) << i;
  }
}

TEST(Squarify, EqualWeightsKeepTheirOrderAndTinyMapsGetNoTiles) {
  std::vector<N> nodes = {File(L"a", 5), File(L"b", 5), File(L"c", 5)};
  std::vector<N*> list = {&nodes[0], &nodes[1], &nodes[2]};
  std::vector<Placement> out;
  SquarifyChildren(list, 0, 0, 300, 100, 0, &out);
  ASSERT_EQ(out.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(out[i].node, list[i]);

  std::vector<MapTile> tiles;
  // A map under 10 in either direction gets no tiles; exactly 10 x 10 still does.
  for (Rect4 map : {Rect4{0, 0, 9, 100}, Rect4{0, 0, 100, 9}}) {
    BuildTiles(&nodes, map, 1, false, 0, &tiles);
    EXPECT_TRUE(tiles.empty()) << map.w << "x" << map.h;
  }
  BuildTiles(&nodes, Rect4{0, 0, 10, 10}, 1, false, 0, &tiles);
  EXPECT_FALSE(tiles.empty());
}

TEST(Treemap, NestingHeadersAndTheFiftyChildLimit) {
  // One child fills the children area.
  N one = Folder(L"one", 10, 1, 0);
  one.expanded = true;
  one.children.push_back(File(L"one\\x", 10));
  std::vector<MapTile> tiles;
  // The child starts at x 4 and y 18 + 4 = 22; its width is 200 - 2 x 4 = 192 and its height 100 -
  // 22 - 4 = 74.
  TreemapLayout(&one, Rect4{0, 0, 200, 100}, 10, 0, 1, 0, &tiles);
  ASSERT_EQ(tiles.size(), 2u);
  EXPECT_TRUE(tiles[0].hasHeader);
  EXPECT_FLOAT_EQ(tiles[0].headerHeight, 18);
  ExpectRect(tiles[1].rect, 4, 22, 192, 74, "the child inside header 18 and pad 4");
  EXPECT_EQ(tiles[1].depth, 1);

  // 60 children: 50 tiles, all 60 weights in siblingTotal.
  N big = Folder(L"big", 600, 60, 0);
  big.expanded = true;
  for (int i = 0; i < 60; ++i) big.children.push_back(File(L"big\\" + std::to_wstring(i), 10));
  tiles.clear();
  TreemapLayout(&big, Rect4{0, 0, 800, 600}, 600, 0, 1, 0, &tiles);
  // The folder's own tile comes first, then 50 children. siblingTotal stays at 60 x 10 = 600, so a
  // share worked out from it still counts the ten children without a tile.
  ASSERT_EQ(tiles.size(), 51u);
  for (size_t i = 1; i < tiles.size(); ++i) EXPECT_EQ(tiles[i].siblingTotal, 600u);

  // 51 wide: no header and the flag is cleared.
  N narrow = one;
  narrow.expanded = true;
  tiles.clear();
  // The layout writes to the node it is given, so a folder too narrow to show children does not
  // stay marked as expanded.
  TreemapLayout(&narrow, Rect4{0, 0, 51, 100}, 10, 0, 1, 0, &tiles);
  ASSERT_EQ(tiles.size(), 1u);
  EXPECT_FALSE(tiles[0].hasHeader);
  EXPECT_FALSE(narrow.expanded);
}

TEST(Treemap, TopLevelTilesStretchToTheEdgeAndHitTests) {
  // Two files of 1 and 1000: the small one ends within 2 px of the right edge.
  std::vector<N> list = {Folder(L"dir", 999, 3, 0), File(L"tiny", 1)};
  list[0].expanded = true;
  list[0].children = {File(L"dir\\a", 600), File(L"dir\\b", 399)};
  std::vector<MapTile> tiles;
  Rect4 map{12, 104, 843.5f, 640};
  // The map's right edge is 12 + 843.5 = 855.5, and the stretched tile ends on the whole pixel
  // 855. Unstretched, a weight of 1 in 1000 would be less than one pixel wide.
  BuildTiles(&list, map, 1, true, 0, &tiles);
  ASSERT_GE(tiles.size(), 4u);
  // Tiles point into list, so a tile can be found by its node's address, and list must not be
  // resized while the tiles are in use.
  const MapTile* tiny = nullptr;
  for (const MapTile& t : tiles)
    if (t.node == &list[1]) tiny = &t;
  ASSERT_NE(tiny, nullptr);
  EXPECT_FLOAT_EQ(tiny->rect.x + tiny->rect.w, 855) << "stretched to the map's right edge";
  EXPECT_FLOAT_EQ(tiles[0].rect.y, 128) << "below the 24 px back band";
  // Nested tiles are never stretched: they end inside the parent's pad.
  const MapTile& parent = tiles[0];
  for (size_t i = 1; i < tiles.size(); ++i) {
    if (tiles[i].depth == 1) EXPECT_LE(tiles[i].rect.x + tiles[i].rect.w, parent.rect.x + parent.rect.w - 1);
  }
  // The deepest tile under a point; the header gives the folder; the back band nothing.
  const MapTile& child = tiles[1];
  // The result is an index into tiles. This point lies in both the folder (0) and its child (1),
  // and the deeper one wins.
  EXPECT_EQ(HitTestTile(tiles, static_cast<int>(child.rect.x) + 5, static_cast<int>(child.rect.y) + 5), 1);
  EXPECT_EQ(HitTestTile(tiles, static_cast<int>(parent.rect.x) + 10, static_cast<int>(parent.rect.y) + 2), 0);
  EXPECT_EQ(HitTestTile(tiles, 100, 110), -1);
  // Exactly on a right edge: the neighbour.
  int edge = static_cast<int>(child.rect.x + child.rect.w);
  int32_t at = HitTestTile(tiles, edge, static_cast<int>(child.rect.y) + 5);
  // The right edge is outside the child, yet the point still has to hit some tile, be it a
  // neighbour or the folder.
  EXPECT_NE(at, 1);
  EXPECT_GE(at, 0);
}

// Folder a is collapsed but its child b is marked expanded: b's path is still reported and a's is
// not, so a collapsed parent does not end the walk.
TEST(Treemap, ExpandedPathsWalkTheWholeLoadedTree) {
  std::vector<N> list = {Folder(L"a", 1, 0, 1)};
  list[0].children = {Folder(L"a\\b", 1, 0, 0)};
  list[0].children[0].expanded = true;
  std::set<std::wstring> paths = ExpandedPaths(list);
  EXPECT_EQ(paths, std::set<std::wstring>{L"M:\\a\\b"});
}

// Mode 2 orders by file count, where both folders have 5 and size decides. Mode 0 orders by size,
// which puts the 50 of the file between 90 and 10.
TEST(Order, SortModesAndTies) {
  std::vector<N> list = {Folder(L"small", 10, 5, 0), Folder(L"large", 90, 5, 0), File(L"file", 50)};
  SortList(&list, 2);
  EXPECT_EQ(list[0].name, L"large") << "equal file counts: by size";
  EXPECT_EQ(list[1].name, L"small");
  EXPECT_EQ(SortWeight(list[2], 2), 1u) << "a count of 0 weighs 1";
  SortList(&list, 0);
  EXPECT_EQ(list[1].name, L"file");
}

}  // namespace
}  // namespace diskatlas
