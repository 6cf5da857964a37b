// Goldens of the settings window on GDI+ (96 DPI, fonts replaced): the
// fixture page whole at 100 % and at 150 % scrolled with the group closed,
// crops of hot controls, the chip tooltip above and below a chip, and the
// focused text field with its caret.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/layout/layout.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/testing/screenshot.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/skin/palette.h"

namespace {

class SettingsGdiPlus : public SettingsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(ZemTestFontsReplaced()) << "the test prefix lacks the font replacements";
    SettingsTest::SetUp();
    ASSERT_TRUE(ZemInitGdiPlus());
    ZemDefaultPalette(&ZemCurrentPalette);
    ++ZemPaletteGeneration;
    // The program's Chinese texts, copied beside the executable by the build.
    ZemLoadLanguageFile(ZemExeDir() + L"\\languages\\zh.json", &ZemLanguageTables()[0]);
    ASSERT_FALSE(ZemLanguageTables()[0].empty());
    ZemSettings().pageId = kFixturePage;
    FixtureFillEditBoxes();
  }
  void TearDown() override {
    ZemSetReleaseDeviceResources();
    SettingsTest::TearDown();
    ZemShutdownGdiPlus();
  }
  void Open(int width, int height) {
    // The client size given, whatever the screen lets the window be.
    ZemSetClientSizeForTests(true, static_cast<float>(width), static_cast<float>(height));
    MakeWindow(width, height);
    ZemSetPaint(window);
    ASSERT_NE(ZemSettings().renderTarget, nullptr);
  }
  // A frame; the part {x, y, w, h} of it (the whole frame when w is 0).
  ZemImage Shot(int x = 0, int y = 0, int w = 0, int h = 0) {
    ZemSetPaint(window);
    int width = 0, height = 0;
    const uint32_t* p = ZemGdiSurfacePixels(ZemSettings().renderTarget, &width, &height);
    ZemImage img;
    if (!p) return img;
    if (w == 0) x = 0, y = 0, w = width, h = height;
    img.width = w, img.height = h;
    for (int row = y; row < y + h; ++row)
      for (int col = x; col < x + w; ++col) img.pixels.push_back(p[static_cast<size_t>(row) * width + col] | 0xff000000u);
    return img;
  }
  void Hover(FixtureRow row, int part, int listRow = -1) {
    int card = 0, index = 0;
    FixtureRowAt(row, &card, &index);
    ZemSettings().hoverWidget = card * 1000 + index;
    ZemSettings().hoverPart = part;
    ZemSettings().hoverListRow = listRow;
  }
  // The crop around a row: the page band, the row's height and 8 px either side.
  ZemImage RowShot(FixtureRow row) {
    const ZemSetRow& r = FixtureRowOf(row);
    const float left = ZemSetSidebarWidth();
    const int top = static_cast<int>(r.y - ZemSettings().scrollY) - 8;
    return Shot(static_cast<int>(left), top, 980 - static_cast<int>(left), static_cast<int>(r.height) + 16);
  }
};

TEST_F(SettingsGdiPlus, FixturePage) {
  Open(980, 740);
  EXPECT_TRUE(ZemMatchesGolden(Shot(), "settings-fixture-gdiplus"));
}

TEST_F(SettingsGdiPlus, FixturePageAt150PercentScrolledWithTheGroupClosed) {
  ZemSettings().scale = 1.5f;
  ZemSettings().windowGroupExpanded = false;
  Open(1470, 1110);
  ZemSettings().scrollY = 400;
  EXPECT_TRUE(ZemMatchesGolden(Shot(), "settings-fixture-150-gdiplus"));
}

TEST_F(SettingsGdiPlus, HotControls) {
  Open(980, 740);
  Hover(kRowDropdown, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowDropdown), "settings-hot-dropdown-gdiplus"));
  Hover(kRowDanger, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowDanger), "settings-hot-danger-gdiplus"));
  Hover(kRowSwitch, 1);
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowSwitch), "settings-hot-switch-gdiplus"));
}

TEST_F(SettingsGdiPlus, ChipTooltipAboveAChip) {
  Open(980, 740);
  ZemSettingsState& s = ZemSettings();
  Hover(kRowChips, 0, 1);
  s.tooltipRow = {0, 1};
  s.tooltipShown = true;
  s.scrollY = FixtureRowOf(kRowChips).y - 300;
  EXPECT_TRUE(ZemMatchesGolden(Shot(static_cast<int>(ZemSetSidebarWidth()), 220, 600, 140),
                               "settings-tooltip-above-gdiplus"));
}

TEST_F(SettingsGdiPlus, ChipTooltipBelowAChipNearTheTop) {
  // A low window, so that the page scrolls far enough to bring the chips to the top.
  Open(980, 300);
  ZemSettingsState& s = ZemSettings();
  Hover(kRowChips, 0, 1);
  s.tooltipRow = {0, 1};
  s.tooltipShown = true;
  s.scrollY = FixtureRowOf(kRowChips).y - 4;
  EXPECT_TRUE(ZemMatchesGolden(Shot(static_cast<int>(ZemSetSidebarWidth()), 0, 600, 120),
                               "settings-tooltip-below-gdiplus"));
}

TEST_F(SettingsGdiPlus, FocusedTextFieldWithItsCaret) {
  Open(980, 740);
  ZemSettingsState& s = ZemSettings();
  s.excludeEdit.SetText(L"D:\\临时文件", false);
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  s.excludeEdit.caretState.phaseOn = true;
  s.excludeEdit.caretState.windowFocused = true;
  EXPECT_TRUE(ZemMatchesGolden(RowShot(kRowTextField), "settings-text-field-gdiplus"));
}

// A card's outline drawn in pieces has every pixel of the one figure it
// stands for: whole and fractional sides, radii of 100 %, 125 % and 150 %,
// cards cut by the buffer's top edge, short and taller than the window.
TEST_F(SettingsGdiPlus, ACardOutlineInPiecesHasThePixelsOfTheWholeFigure) {
  Open(980, 740);
  ZemSettingsState& s = ZemSettings();
  ZemRenderTarget* t = s.renderTarget;
  ZemGdiMemoEnable(false);
  auto frame = [&](const ZemRect& card, float radius, bool pieces) {
    ZemActiveOps->BeginDraw(t);
    const ZemRect all{0, 0, 980, 740};
    ZemActiveOps->FillRect(t, &all, s.brushBg);
    const ZemRoundRect ground{{std::round(card.left), std::round(card.top), std::round(card.right),
                               std::round(card.bottom)},
                              std::round(radius), std::round(radius)};
    ZemActiveOps->FillRoundRect(t, &ground, s.brushPanel);
    if (pieces) {
      ZemSetPaintCardOutline(t, card, radius, s.brushBorder, nullptr);
    } else {
      const ZemRoundRect whole{card, radius, radius};
      ZemActiveOps->DrawRoundRect(t, &whole, s.brushBorder, 1, nullptr);
    }
    ZemActiveOps->EndDraw(t);
    int w = 0, h = 0;
    const uint32_t* p = ZemGdiSurfacePixels(t, &w, &h);
    return std::vector<uint32_t>(p, p + static_cast<size_t>(w) * h);
  };
  int compared = 0;
  for (float left : {200.0f, 200.25f, 200.5f, 213.4f})
    for (float top : {-16.0f, 3.3f, 20.0f})
      for (float radius : {12.0f, 15.0f, 18.0f})
        for (float height : {60.0f, 500.0f, 800.0f}) {
          const ZemRect card{left, top, left + 752, top + height};
          const std::vector<uint32_t> whole = frame(card, radius, false), pieces = frame(card, radius, true);
          size_t differing = 0;
          for (size_t i = 0; i < whole.size(); ++i) differing += whole[i] != pieces[i];
          EXPECT_EQ(differing, 0u) << "left " << left << ", top " << top << ", radius " << radius << ", height "
                                   << height;
          ++compared;
        }
  ZemGdiMemoEnable(true);
  EXPECT_EQ(compared, 108);
}


// ---- Frames that draw part of the window ----

// Drawing calls made through the table, counted.
int g_drawCalls = 0;
ZemRenderOps g_countingOps;
template <typename F>
struct Counted;
template <typename R, typename... A>
struct Counted<R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;
  static R Call(A... a) {
    ++g_drawCalls;
    return real(a...);
  }
};
template <typename F>
F CountCalls(F real) {
  Counted<F>::real = real;
  return &Counted<F>::Call;
}

class SettingsPartialFrames : public SettingsGdiPlus {
 protected:
  // The window shown (Wine keeps no update region for a hidden one) with the
  // settings procedure, so that input and WM_PAINT take the program's path.
  void OpenShown() {
    Open(980, 740);
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ZemSetWndProc));
    ShowWindow(window, SW_SHOWNOACTIVATE);
    UpdateWindow(window);
    real_ = ZemActiveOps;
    g_countingOps = *real_;
    g_countingOps.FillRect = CountCalls(real_->FillRect);
    g_countingOps.FillRoundRect = CountCalls(real_->FillRoundRect);
    g_countingOps.DrawRoundRect = CountCalls(real_->DrawRoundRect);
    g_countingOps.DrawLine = CountCalls(real_->DrawLine);
    g_countingOps.DrawText = CountCalls(real_->DrawText);
    g_countingOps.DrawTextLayout = CountCalls(real_->DrawTextLayout);
    g_countingOps.DrawEllipse = CountCalls(real_->DrawEllipse);
    ZemActiveOps = &g_countingOps;
  }
  void TearDown() override {
    if (real_) ZemActiveOps = real_;
    SettingsGdiPlus::TearDown();
  }
  // The frame the window's paint leaves, and its drawing calls.
  ZemImage Painted(int* calls) {
    g_drawCalls = 0;
    UpdateWindow(window);
    *calls = g_drawCalls;
    return Pixels();
  }
  ZemImage Pixels() {
    int width = 0, height = 0;
    const uint32_t* p = ZemGdiSurfacePixels(ZemSettings().renderTarget, &width, &height);
    ZemImage img;
    img.width = width, img.height = height;
    if (p) img.pixels.assign(p, p + static_cast<size_t>(width) * height);
    return img;
  }
  // The frame a whole paint of the same state draws.
  ZemImage Whole(int* calls) {
    g_drawCalls = 0;
    ZemSetPaint(window);
    *calls = g_drawCalls;
    return Pixels();
  }
  static std::string Differences(const ZemImage& a, const ZemImage& b) {
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return "sizes differ";
    int n = 0, x = -1, y = -1;
    for (size_t i = 0; i < a.pixels.size(); ++i)
      if ((a.pixels[i] | 0xff000000u) != (b.pixels[i] | 0xff000000u) && n++ == 0)
        x = static_cast<int>(i % static_cast<size_t>(a.width)), y = static_cast<int>(i / static_cast<size_t>(a.width));
    return n == 0 ? std::string() : std::to_string(n) + " pixels differ, the first at " + std::to_string(x) + "," +
                                        std::to_string(y);
  }
  const ZemRenderOps* real_ = nullptr;
};

// A character typed into a cell draws that cell (and, for a category's type,
// the extension cell whose placeholder follows it) and nothing else, giving
// the pixels a whole frame gives.
TEST_F(SettingsPartialFrames, AKeystrokeDrawsItsCellAloneAsAWholeFrameWould) {
  struct Case {
    const char* name;
    int table;  // 0 categories, 1 aliases, 2 favourites, 3 the path field
    int box;
    const wchar_t* before;
    wchar_t typed;
  };
  const Case cases[] = {
      {"alias path", 1, 0, nullptr, L'x'},
      {"category name", 0, 0, nullptr, L'y'},
      {"category type becoming 255 (the extension's placeholder changes)", 0, 1, L"25", L'5'},
      {"favourite content", 2, 2, nullptr, L'z'},
      {"path field", 3, 0, L"D:\\", L'a'},
  };
  OpenShown();
  ZemSettingsState& s = ZemSettings();
  ZemCategoryEditBoxes()[2]->SetText(L"", false);
  s.scrollY = FixtureRowOf(kRowTextField).y - 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZemEditBox* box = c.table == 3 ? &s.excludeEdit
                      : c.table == 0 ? ZemCategoryEditBoxes()[c.box].get()
                      : c.table == 1 ? ZemAliasEditBoxes()[c.box].get()
                                     : ZemFavoriteEditBoxes()[c.box].get();
    if (c.before) box->SetText(c.before, false);
    InvalidateRect(window, nullptr, FALSE);
    int calls = 0;
    Painted(&calls);
    ZemEditBox::SetFocused(box, window, true);
    box->caretState.phaseOn = true;
    box->caretState.windowFocused = true;
    Painted(&calls);
    SendMessageW(window, WM_CHAR, c.typed, 0);
    int partCalls = 0, wholeCalls = 0;
    const ZemImage part = Painted(&partCalls);
    const ZemImage whole = Whole(&wholeCalls);
    EXPECT_EQ(Differences(part, whole), "");
    EXPECT_GT(partCalls, 0);
    EXPECT_LT(partCalls * 4, wholeCalls);
    ZemEditBox::SetFocused(box, window, false);
  }
}

// A page of one card taller than the window: 60 category entries.
constexpr int kTallPage = 41;
void TallPage() {
  ZemSetAddCard(0, L"分类");
  for (int i = 0; i < 60; ++i) {
    ZemSetRowInit init;
    init.id = 2100 + i;
    init.kind = kZemSetTableEntry;
    init.value = L"删除";
    ZemSetRow* r = ZemSetAddRow(init);
    r->entryIndex = i, r->entryColumns = 3, r->entryTable = 0;
  }
}

// A wheel notch over the page moves what the last frame drew inside the
// cards and draws only the strips it exposed: the pixels and edit rectangles
// of a whole frame, with fewer drawing calls. Two notches before one paint,
// or any other change, take a whole frame.
TEST_F(SettingsPartialFrames, AWheelNotchMovesTheKeptPixelsAsAWholeFrameWould) {
  OpenShown();
  ZemSettingsState& s = ZemSettings();
  ZemSetRegisterPage(kTallPage, &TallPage);
  auto& categories = ZemCategoryEditBoxes();
  while (categories.size() < 180) {
    categories.push_back(std::make_unique<ZemEditBox>());
    categories.back()->SetText(categories.size() % 3 == 2 ? std::to_wstring(categories.size() % 254) : L"文档 doc",
                               false);
  }
  constexpr float kAcrossBottom = 1e6f, kAcrossTop = 2e6f;
  const struct {
    const char* name;
    int page;
    float scale;
    float from;     // negative: that far before the end; or the document row across an edge
    int notches;    // negative: towards the end
  } cases[] = {
      {"down", kFixturePage, 1, 0, -1},
      {"up", kFixturePage, 1, 150, 1},
      {"to the end (clamped)", kFixturePage, 1, -40, -1},
      {"two down, then painted", kFixturePage, 1, 0, -2},
      {"a card taller than the window, down", kTallPage, 1, 700, -1},
      {"a card taller than the window, up", kTallPage, 1, 700, 1},
      {"at 150 %, down", kFixturePage, 1.5f, 0, -1},
      {"at 150 %, a card taller than the window, up", kTallPage, 1.5f, 900, 1},
      {"the document row across the bottom edge, down", kFixturePage, 1, kAcrossBottom, -1},
      {"the document row across the top edge, up", kFixturePage, 1, kAcrossTop, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (s.pageId != c.page || s.scale != c.scale) {
      s.pageId = c.page, s.scale = c.scale;
      ZemSetReleaseDeviceResources();
      s.layoutDirty = true;
    }
    int calls = 0;
    InvalidateRect(window, nullptr, FALSE);
    Painted(&calls);
    const float end = std::max(0.0f, s.contentHeight - 740);
    ASSERT_GT(end, 300);
    if (c.from >= kAcrossBottom) {
      const ZemSetRow& document = FixtureRowOf(kRowDocument);
      s.scrollY = document.y + document.height / 2 - (c.from == kAcrossBottom ? 740 : 0);
    } else {
      s.scrollY = c.from < 0 ? end + c.from : c.from;
    }
    InvalidateRect(window, nullptr, FALSE);
    Painted(&calls);
    const float from = s.scrollY;
    for (int i = 0; i < std::abs(c.notches); ++i)
      SendMessageW(window, WM_MOUSEWHEEL, MAKEWPARAM(0, c.notches < 0 ? -WHEEL_DELTA : WHEEL_DELTA),
                   MAKELPARAM(500, 300));
    ASSERT_NE(s.scrollY, from);
    int partCalls = 0, wholeCalls = 0;
    const ZemImage part = Painted(&partCalls);
    std::vector<ZemRect> rects;
    for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
      for (auto& b : *boxes) rects.push_back(b->rect);
    rects.push_back(s.excludeEdit.rect);
    const ZemImage whole = Whole(&wholeCalls);
    EXPECT_EQ(Differences(part, whole), "");
    size_t i = 0;
    for (auto* boxes : {&ZemCategoryEditBoxes(), &ZemAliasEditBoxes(), &ZemFavoriteEditBoxes()})
      for (auto& b : *boxes) {
        EXPECT_EQ(rects[i].top, b->rect.top) << "box " << i;
        EXPECT_EQ(rects[i].left, b->rect.left) << "box " << i;
        ++i;
      }
    EXPECT_EQ(rects[i].top, s.excludeEdit.rect.top);
    if (std::abs(c.notches) == 1)
      EXPECT_LT(partCalls * 2, wholeCalls);
    else
      EXPECT_EQ(partCalls, wholeCalls);
  }
  ZemSetRegisterPage(kTallPage, nullptr);
}

}  // namespace
