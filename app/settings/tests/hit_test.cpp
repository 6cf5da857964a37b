// Hit tests: rounded regions, row controls and secondary buttons, tabs,
// gallery tiles, rule chips, link words and the locked category cells.
#include <gtest/gtest.h>

#include "app/settings/hit/hit.h"
#include "app/settings/tests/settings_fixture.h"

namespace {

using Hit = SettingsTest;

TEST_F(Hit, RoundedRegionsMissOutsideTheirCornerArcs) {
  ZemHitRegion round{10, 10, 110, 50, 1, 8};
  ZemHitRegion square{10, 10, 110, 50, 1, 0};
  EXPECT_FALSE(round.Contains(10, 10));
  EXPECT_TRUE(square.Contains(10, 10));
  EXPECT_TRUE(round.Contains(18, 10)) << "the straight edge counts";
  EXPECT_TRUE(round.Contains(12.4f, 12.4f)) << "inside the arc";
  EXPECT_FALSE(round.Contains(12, 11.5f));
  EXPECT_TRUE(square.Contains(110, 50));
  EXPECT_FALSE(square.Contains(110.01f, 50));
}

TEST_F(Hit, ControlsAndSecondaryButtons) {
  ZemSetRow sw;
  sw.kind = kZemSetSwitch;
  sw.controlWidth = 42;
  sw.y = 100;
  sw.height = 44;
  const float mid = 122;
  struct Case {
    float x, y;
    bool hit;
  } cases[] = {{740, mid, true}, {782, mid, true}, {739, mid, false}, {783, mid, false},
               {760, mid - 13, false}, {760, mid + 13, false}, {760, mid - 12, true}};
  for (const Case& c : cases) EXPECT_EQ(ZemSetRowControlHit(sw, c.x, c.y, 800), c.hit) << c.x << "," << c.y;
  ZemSetRow note = sw;
  note.kind = kZemSetNote;
  EXPECT_FALSE(ZemSetRowControlHit(note, 760, mid, 800));
  ZemSetRow button = sw;
  button.kind = kZemSetButton;
  button.controlWidth = 90;
  button.secondaryId = 9;
  button.secondaryWidth = 60;
  // Content right 800: the control ends at 782, the secondary button at 782 - 90 - 10.
  EXPECT_TRUE(ZemSetRowSecondaryHit(button, 800 - 178 + 9, mid, 800));
  EXPECT_TRUE(ZemSetRowSecondaryHit(button, 800 - 118, mid, 800));
  EXPECT_FALSE(ZemSetRowSecondaryHit(button, 800 - 117, mid, 800));
  EXPECT_FALSE(ZemSetRowSecondaryHit(button, 800 - 179, mid, 800));
  // A stacked note carries it in its top line at the right edge.
  ZemSetRow stacked = button;
  stacked.kind = kZemSetNote;
  stacked.stacked = true;
  EXPECT_TRUE(ZemSetRowSecondaryHit(stacked, 760, 118, 800));
  EXPECT_FALSE(ZemSetRowSecondaryHit(stacked, 760, 140, 800));
  button.secondaryId = 0;
  EXPECT_FALSE(ZemSetRowSecondaryHit(button, 800 - 150, mid, 800));
}

TEST_F(Hit, TilesTabsAndChipsExcludeTheirRightAndBottomEdges) {
  ZemSetRow row;
  row.y = 200;
  row.galleryRects = {{100, 10, 200, 60}, {218, 10, 318, 60}};
  row.tabRects = row.galleryRects;
  row.chipRects = row.galleryRects;
  EXPECT_EQ(ZemGalleryTileAt(row, 100, 210), 0);
  EXPECT_EQ(ZemGalleryTileAt(row, 200, 230), -1);
  EXPECT_EQ(ZemGalleryTileAt(row, 150, 260), -1);
  EXPECT_EQ(ZemGalleryTileAt(row, 250, 259.9f), 1);
  EXPECT_EQ(ZemSetTabAt(row, 318, 230), -1);
  EXPECT_EQ(ZemSetTabAt(row, 317.9f, 230), 1);
  EXPECT_EQ(ZemRuleChipAt(row, 150, 209.9f), -1);
  const ZemRect d = ZemRuleChipDeleteRect(row.chipRects[0]);
  EXPECT_FLOAT_EQ(d.left, 174);
  EXPECT_FLOAT_EQ(d.right, 194);
  EXPECT_FLOAT_EQ(d.top, 25);
  EXPECT_TRUE(ZemRuleChipOnDelete(row, 0, 174));
  EXPECT_FALSE(ZemRuleChipOnDelete(row, 0, 173));
  EXPECT_FALSE(ZemRuleChipOnDelete(row, 2, 500));
  const ZemGalleryTileSize views = ZemGalleryTileGeometry(kZemGalleryViews);
  EXPECT_FLOAT_EQ(views.previewHeight, 128);
  EXPECT_FLOAT_EQ(ZemGalleryTileGeometry(42).previewHeight, 150) << "unknown kinds are skins";
  EXPECT_EQ(ZemGalleryTileGeometry(kZemGalleryPositions).columns, 5);
}

TEST_F(Hit, TheExtensionsCellOfATypeZeroOr255CategoryIsLocked) {
  MakeWindow(980, 740);
  ZemSetCreateDeviceResources(window);
  ZemSettingsState& s = ZemSettings();
  s.pageId = kFixturePage;
  FixtureFillEditBoxes();
  ZemSetLayout();
  const ZemSetRow& r = FixtureRowOf(kRowCategory);
  const ZemRect cell = ZemSetEntryCellRect(r, 2, ZemSetSidebarWidth() + 24, 980 - 28, r.y, r.y + r.height);
  const ZemPoint inside{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  struct Case {
    const wchar_t* type;
    bool locked;
  } cases[] = {{L" 255 ", true}, {L"0", true}, {L"256", false}, {L"abc", false}, {L"3", false}};
  for (const Case& c : cases) {
    ZemCategoryEditBoxes()[1]->SetText(c.type, false);
    EXPECT_EQ(ZemSetCategoryTypeClick(window, inside), c.locked) << c.type;
  }
  ZemCategoryEditBoxes()[1]->SetText(L"255", false);
  EXPECT_FALSE(ZemSetCategoryTypeClick(window, {cell.left - 20, inside.y})) << "the name cell";
  // Scrolled: the page y is the client y plus the offset.
  s.scrollY = 50;
  EXPECT_TRUE(ZemSetCategoryTypeClick(window, {inside.x, inside.y - 50}));
  EXPECT_FALSE(ZemSetCategoryTypeClick(window, inside));
}

TEST_F(Hit, EntryCellsShareTheAvailableWidth) {
  ZemSetRow three;
  three.entryColumns = 3;
  three.controlWidth = 60;
  const float left = 200, right = 900;
  const float available = right - 18 - 70 - (left + 18) - 2 * 8;
  const float widths[3] = {0.26f, 0.12f, 0.62f};
  float x = left + 18;
  for (int c = 0; c < 3; ++c) {
    const ZemRect r = ZemSetEntryCellRect(three, c, left, right, 100, 144);
    EXPECT_FLOAT_EQ(r.left, x) << c;
    EXPECT_FLOAT_EQ(r.right - r.left, available * widths[c]) << c;
    EXPECT_FLOAT_EQ(r.top, 122 - 15);
    x += available * widths[c] + 8;
  }
  ZemSetRow two;
  two.entryColumns = 2;
  const ZemRect r = ZemSetEntryCellRect(two, 1, left, right, 100, 144);
  const float availableTwo = right - 18 - (left + 18) - 8;
  EXPECT_FLOAT_EQ(r.right - r.left, availableTwo * 0.46f);
}

TEST_F(Hit, LinkWordsAreFoundOutsideTheScrollbarStrip) {
  MakeWindow(980, 740);
  ZemSettingsState& s = ZemSettings();
  ZemSetCard card;
  ZemSetRow row;
  row.linkWord = L"x";
  row.linkTarget = L"https://example.invalid/";
  row.linkRects = {{900, 300, 975, 316}};
  card.rows.push_back(row);
  s.sections = {card};
  EXPECT_NE(ZemSetLinkAt(window, {920, 305}), nullptr);
  EXPECT_EQ(ZemSetLinkAt(window, {972, 305}), nullptr) << "under the scrollbar strip";
  EXPECT_EQ(ZemSetLinkAt(window, {920, 316}), nullptr);
  s.scrollY = 100;
  EXPECT_NE(ZemSetClickableRowAt(window, {920, 205}), nullptr);
  EXPECT_EQ(ZemSetLinkAt(window, {100, 205}), nullptr) << "the sidebar";
}

}  // namespace
