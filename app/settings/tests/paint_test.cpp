// The painter on the recording back end: buttons and their looks, the
// category icons, scroll clamping, row frames, chips, the edit boxes' focus
// and a lost render target.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/config/user_data.h"
#include "app/settings/paint/paint.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/win32.h"
#include "app/ui/render/recording/recording_ops.h"

namespace {

class Paint : public SettingsTest {
 protected:
  void Ready(int width = 980, int height = 740) {
    MakeWindow(width, height);
    ZemSettings().pageId = kFixturePage;
    FixtureFillEditBoxes();
    ZemSetPaint(window);
    ASSERT_NE(ZemSettings().renderTarget, nullptr);
  }
  // One frame; the fault (if any) is set after the log is cleared.
  std::vector<std::string> Frame(void (*fault)() = nullptr) {
    ZemRecordingReset();
    if (fault) fault();
    ZemSetPaint(window);
    return ZemRecordingTakeCalls();
  }
  static std::string Id(const void* handle) {
    return "#" + std::to_string(ZemRecordingId(static_cast<const ZemHandle*>(handle)->native));
  }
  // The call names the handle as an argument (not a longer id that starts the same).
  static bool Names(const std::string& call, const std::string& id) {
    return call.find("," + id + ",") != std::string::npos || call.find("," + id + ")") != std::string::npos;
  }
  static int CountNaming(const std::vector<std::string>& calls, const std::string& id) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return Names(c, id); }));
  }
  static int Count(const std::vector<std::string>& calls, const std::string& part) {
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const std::string& c) { return c.find(part) != std::string::npos; }));
  }
};

TEST_F(Paint, ButtonsOutlineOrFillByTheirState) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  struct Case {
    std::wstring text;
    bool danger, chevron, hot;
    std::string call;
  } cases[] = {
      {L"", false, false, false, "DrawRoundRect(" + Id(s.renderTarget) + ",[464,85,500,115] r8,8," + Id(s.brushBorder)},
      {L"", false, true, false, "DrawRoundRect(" + Id(s.renderTarget) + ",[452,85,500,115] r8,8," + Id(s.brushBorder)},
      {L"删除", true, false, true, "FillRoundRect(" + Id(s.renderTarget) + ",[440,85,500,115] r8,8," + Id(s.brushRedAlt)},
      {L"删除", true, false, false, "DrawRoundRect(" + Id(s.renderTarget) + ",[440,85,500,115] r8,8," + Id(s.brushRedAlt)},
  };
  for (const Case& c : cases) {
    ZemRecordingReset();
    ZemSetPaintButton(500, 100, c.text, c.danger, c.chevron, c.hot);
    const auto calls = ZemRecordingTakeCalls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(Count(calls, c.call), 1) << c.call << "\n" << calls[0];
    EXPECT_EQ(Count(calls, "FillRoundRect("), c.hot ? 1 : 0);
    if (c.text.empty()) {
      EXPECT_EQ(Count(calls, "DrawText("), 0);
      EXPECT_EQ(Count(calls, "DrawLine("), 0) << "no chevron without a text";
    }
    if (c.danger) {
      EXPECT_EQ(Count(calls, "DrawText("), 1);
      EXPECT_TRUE(Names(calls.back(), c.hot ? Id(s.brushWhite) : Id(s.brushRedAlt))) << calls.back();
    }
  }
  // The hot-key field is at least 56 wide and centres its text.
  ZemRecordingReset();
  ZemSetPaintHotkeyButton(500, 100, L"K", false, false);
  const auto calls = ZemRecordingTakeCalls();
  EXPECT_EQ(Count(calls, "[444,85,500,115] r8,8"), 2);
  EXPECT_EQ(Count(calls, "[469,85,475,115]"), 1);
}

TEST_F(Paint, CategoryIconsLieOnTheGrid) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  ZemRecordingReset();
  ZemSetPaintCategoryIcon(s.renderTarget, 14, 100, 50, s.brushText, s.roundStroke);
  auto calls = ZemRecordingTakeCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_NE(calls[0].find("DrawEllipse(" + Id(s.renderTarget) + ",(100,50) r5.5,5.5"), std::string::npos) << calls[0];
  EXPECT_NE(calls[2].find("(100,49.4),(100,53.4)"), std::string::npos) << calls[2];
  struct Case {
    int page;
    size_t calls;
  } cases[] = {{0, 9}, {1, 7}, {2, 2}, {3, 3}, {4, 3}, {5, 4}, {6, 6}, {7, 4},
               {8, 11}, {9, 4}, {10, 6}, {11, 4}, {12, 6}, {13, 0}, {-1, 0}};
  for (const Case& c : cases) {
    ZemRecordingReset();
    ZemSetPaintCategoryIcon(s.renderTarget, c.page, 100, 50, s.brushText, s.roundStroke);
    EXPECT_EQ(ZemRecordingTakeCalls().size(), c.calls) << c.page;
  }
  ZemRecordingReset();
  ZemSetPaintCategoryIcon(s.renderTarget, 0, 100, 50, s.brushText, nullptr);
  EXPECT_TRUE(ZemRecordingTakeCalls().empty());
}

TEST_F(Paint, ScrollOffsetsAreClampedEveryFrame) {
  Ready(980, 300);
  ZemSettingsState& s = ZemSettings();
  s.scrollY = 100000;
  s.sidebarScrollY = 100000;
  Frame();
  EXPECT_FLOAT_EQ(s.scrollY, s.contentHeight - 300);
  EXPECT_FLOAT_EQ(s.sidebarScrollY, ZemSetSidebarContentHeight(15) - 300);
  // The last rows go: the next frame clamps again.
  ZemSetRegisterPage(kFixturePage, [] { ZemSetAddCard(0, L"短"); });
  s.layoutDirty = true;
  const auto calls = Frame();
  EXPECT_FLOAT_EQ(s.scrollY, 0);
  s.windowGroupExpanded = false;
  Frame();
  EXPECT_FLOAT_EQ(s.sidebarScrollY, ZemSetSidebarContentHeight(10) - 300);
}

TEST_F(Paint, RowFramesOutlineFramedRowsAndGroupPositionRows) {
  Ready();
  const ZemSettingsState& s = ZemSettings();
  // Card 2: document (none), chips, tabs (none), and the three position rows as one.
  const float bottom = 1e6f;
  EXPECT_EQ(ZemSetDrawRowFrames(s.sections[2], 200, 900, 0, bottom, false), 2);
  EXPECT_EQ(ZemSetDrawRowFrames(s.sections[1], 200, 900, 0, bottom, false), 0);
  EXPECT_EQ(ZemSetDrawRowFrames(s.sections[0], 200, 900, 0, bottom, false), 8);
  ZemSetCard one;
  ZemSetRow sw;
  sw.kind = kZemSetSwitch;
  one.rows = {sw};
  EXPECT_EQ(ZemSetDrawRowFrames(one, 200, 900, 0, bottom, false), 1);
  ZemRecordingReset();
  ZemSetDrawRowFrames(s.sections[2], 200, 900, 0, bottom, true);
  const auto calls = ZemRecordingTakeCalls();
  ASSERT_EQ(calls.size(), 2u);
  const ZemSetRow& first = FixtureRowOf(kRowPositions0);
  const ZemSetRow& last = FixtureRowOf(kRowPositions2);
  char expect[128];
  snprintf(expect, sizeof expect, "[210.5,%g,889.5,%g] r10,10", std::floor(first.y) + 0.5,
           std::ceil(last.y + last.height) - 0.5);
  EXPECT_NE(calls[1].find(expect), std::string::npos) << calls[1] << " " << expect;
}

TEST_F(Paint, OnlyTheCommonPrefixOfChipsAndRulesIsDrawn) {
  Ready();
  ZemSettings().scrollY = FixtureRowOf(kRowChips).y - 200;
  ZemReadRules().allow.resize(2);
  const auto calls = Frame();
  EXPECT_EQ(Count(calls, "\"×\""), 2) << "one delete mark per drawn chip";
  ZemReadRules().allow.clear();
  EXPECT_EQ(Count(Frame(), "\"×\""), 0);
}

TEST_F(Paint, TheArmedChipShowsItsTooltipAboveAndNearTheTopBelow) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  s.scrollY = FixtureRowOf(kRowChips).y - 200;
  int card = 0, index = 0;
  FixtureRowAt(kRowChips, &card, &index);
  s.hoverWidget = card * 1000 + index;
  s.hoverListRow = 1;
  s.tooltipShown = true;
  s.tooltipRow = {0, 1};
  std::vector<std::string> calls = Frame();
  auto drawn = [&calls](const std::string& text) {
    return std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
      return c.rfind("DrawText(", 0) == 0 && c.find(text) != std::string::npos;
    });
  };
  EXPECT_EQ(drawn("\"设置.内容搜索限制.自定义条目 · 设置.内容搜索限制.按完整路径 · 设置.内容搜索限制.本条上限\""), 1);
  s.armedDelete = {0, 1};
  calls = Frame();
  EXPECT_EQ(drawn("\"设置.内容搜索限制.确认删除\""), 1);
  EXPECT_EQ(CountNaming(calls, Id(s.brushErr)), 3) << "outline, badge and tooltip text";
}

TEST_F(Paint, AFocusedFieldScrolledOutOfViewLosesTheFocus) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  Frame();
  EXPECT_TRUE(s.excludeEdit.focused);
  EXPECT_GT(s.excludeEdit.rect.right, s.excludeEdit.rect.left);
  s.scrollY = 700;
  Frame();
  EXPECT_FALSE(s.excludeEdit.focused);
  EXPECT_EQ(ZemEditBoxFocused(window), nullptr);
  // A table cell: attached when first drawn, focus dropped when its row goes.
  ZemEditBox* cell = ZemCategoryEditBoxes()[0].get();
  EXPECT_EQ(cell->caretState.window, window);
  s.scrollY = 0;
  Frame();
  ZemEditBox::SetFocused(cell, window, true);
  s.scrollY = 1e6f;
  Frame();
  EXPECT_FALSE(cell->focused);
}

TEST_F(Paint, TheCategoryPlaceholderFollowsTheTypeCell) {
  Ready();
  ZemCategoryEditBoxes()[2]->SetText(L"", false);
  ZemCategoryEditBoxes()[1]->SetText(L" 255 ", false);
  EXPECT_EQ(Count(Frame(), "设置.文件分类.无需后缀"), 1);
  ZemCategoryEditBoxes()[1]->SetText(L"256", false);
  auto calls = Frame();
  EXPECT_EQ(Count(calls, "设置.文件分类.无需后缀"), 0);
  EXPECT_EQ(Count(calls, "设置.文件分类.占位.后缀"), 1);
}

TEST_F(Paint, ALostTargetIsReleasedAndTheNextFramePaints) {
  Ready();
  ZemSettingsState& s = ZemSettings();
  ShowWindow(window, SW_SHOWNA);
  ValidateRect(window, nullptr);
  Frame([] { ZemRecordingFailEndDraw(true); });
  EXPECT_EQ(s.renderTarget, nullptr);
  RECT dirty;
  EXPECT_TRUE(GetUpdateRect(window, &dirty, FALSE));
  const auto calls = Frame();
  EXPECT_NE(s.renderTarget, nullptr);
  EXPECT_EQ(Count(calls, "CreateTarget("), 1);
  EXPECT_EQ(Count(calls, "EndDraw("), 1);
}

TEST_F(Paint, NoTargetDrawsNothingAndRestoresTheCurrentWindow) {
  MakeWindow(980, 740);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow::SetCur(other);
  const auto calls = Frame([] { ZemRecordingFailCreate(1); });
  EXPECT_EQ(Count(calls, "BeginDraw("), 0);
  EXPECT_EQ(ZemSearchWindow::Cur(), other);
}

}  // namespace
