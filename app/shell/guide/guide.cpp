// The first-run guide's steps, start and end, input and layout.
#include "app/shell/guide/guide.h"

#include <algorithm>

#include "app/config/config_model.h"
#include "app/searchbox/box/search_box.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

// Listed in the order shown. A window's guide stores indexes into this table, so steps whose area
// is missing can be left out. The search box appears three times with different texts, which is
// why a step can't be identified by its target.
const ZemGuideStep ZEM_GUIDE_STEPS[kZemGuideStepCount] = {
    {kZemGuideSearchBox, L"引导.搜索框标题", L"引导.搜索框文本", 1},
    {kZemGuideModeButton, L"引导.搜索模式标题", L"引导.搜索模式文本", 2},
    {kZemGuideHistoryButton, L"引导.搜索历史标题", L"引导.搜索历史文本", 2},
    {kZemGuideSearchBox, L"引导.右键菜单标题", L"引导.右键菜单文本", 2},
    {kZemGuideResultList, L"引导.文件列表标题", L"引导.文件列表文本", 2},
    {kZemGuidePreviewPane, L"引导.预览面板标题", L"引导.预览面板文本", 0},
    {kZemGuideSearchBox, L"引导.历史导航标题", L"引导.历史导航文本", 0},
    {kZemGuideMenuButton, L"引导.主菜单标题", L"引导.主菜单文本", 0},
    {kZemGuideCategoryFilter, L"引导.分类筛选标题", L"引导.分类筛选文本", 0},
    {kZemGuideStatusBar, L"引导.状态栏标题", L"引导.状态栏文本", 0},
};

namespace {

double SystemTick() { return static_cast<double>(GetTickCount64()); }
// The guide's times are read through this pointer, so a test can replace the clock.
double (*g_now)() = &SystemTick;

ZemSearchWindow* Cur() { return ZemSearchWindow::Cur(); }

void Repaint(const ZemSearchWindow* w) {
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

// Each change of step resets the start time, so time is counted from the moment the step appeared.
void RestartStep(ZemSearchWindow* w) { w->guide.stepStart = g_now(); }

// With ten steps the last position is 9. A guide with no steps also counts as being at its last.
bool AtLast(const ZemGuideState& g) { return g.position >= g.count - 1; }

// Finishing and "don't show again" keep the guide from starting by itself.
void Dismiss() {
  // Set before saving, or the saved configuration would miss it.
  ZemGlobals().guideDismissed = true;
  ZemSaveConfig();
  ZemGuideEnd();
}

// Going on from the last step counts as finishing, so it also stops later automatic starts.
void Forward(ZemSearchWindow* w) {
  if (AtLast(w->guide)) {
    Dismiss();
    return;
  }
  ++w->guide.position;
  RestartStep(w);
}

void Back(ZemSearchWindow* w) {
  // At the first step nothing changes and the step's clock runs on.
  if (w->guide.position <= 0) return;
  --w->guide.position;
  RestartStep(w);
}

ZemRect FromF(const ZemRectF& r) { return ZemRect{r.left, r.top, r.right, r.bottom}; }

// The right and bottom edges are excluded, so a point on the border of two touching rectangles
// belongs to just one.
bool Contains(const ZemRect& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

}  // namespace

double ZemGuideNow() { return g_now(); }

// Null brings the system clock back.
void ZemGuideSetTickSourceForTests(double (*now)()) { g_now = now ? now : &SystemTick; }

ZemRect ZemGuideTargetRect(const ZemSearchWindow* w, int target) {
  if (!w) return ZemRect{0, 0, 0, 0};
  const ZemWindowLayout& l = w->layout;
  switch (target) {
    case kZemGuideSearchBox: return FromF(l.searchBoxRect);
    case kZemGuideModeButton: return FromF(l.modeButtonRect);
    case kZemGuideHistoryButton: return FromF(l.historyButtonRect);
    case kZemGuideResultList: return FromF(l.listRect);
    case kZemGuidePreviewPane: return FromF(l.previewRect);
    case kZemGuideMenuButton: return FromF(l.menuButtonRect);
    case kZemGuideCategoryFilter: return FromF(l.filterButtonRect);
    case kZemGuideStatusBar: return FromF(l.statusBarRect);
    default: return ZemRect{0, 0, 0, 0};
  }
}

// Works from its input alone, without a window or fonts. With unit 1, a 1000 by 700 client area, a
// target at 100,50 to 300,80 and a body 40 high, the card is 320 by 170 at 100,94. The body then
// starts at 136, the navigation row at 188 and the bottom row at 224.
ZemGuideLayout ZemGuideComputeLayoutFor(const ZemGuideLayoutInput& in) {
  const float u = in.unit, W = in.clientWidth, H = in.clientHeight;
  const ZemRect& t = in.target;
  ZemGuideLayout l;
  l.target = t;
  const float cw = 320 * u, margin = 8 * u, gap = 14 * u;
  const float ch = 130 * u + in.bodyHeight;
  // Lines the card up with the target's left edge but keeps it inside the right margin: a target
  // at 900 in a width of 1000 moves it to 672. In a window narrower than the card, the left margin
  // wins.
  float x = t.left < margin ? margin : std::min(t.left, std::max(margin, W - cw - margin));
  float y = t.bottom + gap;
  // Without room below, the card goes above the target. A target from 650 to 680 in a height of
  // 700 puts a card 170 high at 466.
  if (y + ch > H - margin) y = std::max(margin, t.top - ch - gap);
  // Covers the case where neither side has room: the card is pushed back inside and may then cover
  // the target.
  y = y < margin ? margin : std::min(y, std::max(margin, H - ch - margin));
  l.card = ZemRect{x, y, x + cw, y + ch};
  l.buttonHeight = 26 * u;
  l.bodyTop = y + 42 * u;
  l.bottomRowTop = y + ch - 14 * u - l.buttonHeight;
  l.navRowTop = l.bottomRowTop - 10 * u - l.buttonHeight;
  const float r2 = l.bottomRowTop, r1 = l.navRowTop, bh = l.buttonHeight, pad = 16 * u;
  ZemRect& never = l.buttons[0];
  never = ZemRect{x + pad, r2, x + pad + in.labelWidths[0] + 12 * u, r2 + bh};
  // The bottom row is built from the left, so a longer first label pushes the skip button along.
  const float skipLeft = never.right + 8 * u;
  l.buttons[1] = ZemRect{skipLeft, r2, skipLeft + in.labelWidths[1] + 24 * u, r2 + bh};
  const float nextRight = x + cw - pad;
  // The navigation row is built from the right: next is placed first because previous ends 8 units
  // before its left edge.
  ZemRect& next = l.buttons[3];
  next = ZemRect{nextRight - (in.labelWidths[3] + 24 * u), r1, nextRight, r1 + bh};
  const float prevRight = next.left - 8 * u;
  l.buttons[2] = ZemRect{prevRight - (in.labelWidths[2] + 24 * u), r1, prevRight, r1 + bh};
  return l;
}

int ZemGuideHitTest(const ZemGuideLayout& layout, float x, float y, bool atFirstStep) {
  if (Contains(layout.buttons[0], x, y)) return 1;
  if (Contains(layout.buttons[1], x, y)) return 2;
  // At the first step there is nothing to go back to, so a point on that button counts as no
  // button.
  if (!atFirstStep && Contains(layout.buttons[2], x, y)) return 3;
  if (Contains(layout.buttons[3], x, y)) return 4;
  return 0;
}

// Both the card's height and the line split come from here. An empty line still takes up height,
// and an empty text gives one empty line.
float ZemGuideMeasureBody(const std::wstring& bodyKey, float width, std::vector<std::wstring>* lines) {
  const std::wstring body = ZemTr(bodyKey);
  std::vector<std::wstring> parts;
  size_t start = 0;
  for (;;) {
    const size_t lf = body.find(L'\n', start);
    parts.push_back(body.substr(start, lf == std::wstring::npos ? std::wstring::npos : lf - start));
    if (lf == std::wstring::npos) break;
    start = lf + 1;
  }
  const float fallback = ZemScaleF(20.4f);
  float total = 0;
  for (const std::wstring& line : parts) {
    float h = 0;
    if (!line.empty() && ZemFmtGuideBody) h = ZemMeasureTextHeight(line.c_str(), ZemFmtGuideBody, width, 0);
    // The fallback serves for empty lines, for a missing text format and for a measured height of
    // 0, so no line collapses.
    total += h > 0 ? h : fallback;
  }
  // Moved out last, because the loop above still reads the parts.
  if (lines) *lines = std::move(parts);
  return total;
}

ZemGuideLayout ZemGuideComputeLayout(float clientWidth, float clientHeight) {
  const ZemSearchWindow* w = Cur();
  ZemGuideLayoutInput in;
  in.clientWidth = clientWidth;
  in.clientHeight = clientHeight;
  in.unit = ZemScale(1);
  // Without a window or steps the result is a card for an empty target with no body or label
  // widths.
  if (!w || w->guide.count <= 0) return ZemGuideComputeLayoutFor(in);
  const int position = std::clamp(w->guide.position, 0, w->guide.count - 1);
  // Two lookups: the position picks an entry of the window's own list, which is an index into the
  // table. With the list 0, 2, 4, position 1 shows table entry 2, the history button.
  const ZemGuideStep& step = ZEM_GUIDE_STEPS[w->guide.steps[position]];
  in.target = ZemGuideTargetRect(w, step.target);
  // The text width is the card's 320 less 16 on each side. It must follow the card width and
  // padding in ZemGuideComputeLayoutFor, or the measured height won't fit.
  in.bodyHeight = ZemGuideMeasureBody(step.bodyKey, ZemScaleF(320 - 2 * 16), nullptr);
  const bool last = AtLast(w->guide);
  // The last button's label changes at the last step, and its width and the previous button's
  // place change with it.
  const wchar_t* keys[4] = {L"引导.不再提示", L"引导.跳过引导", L"引导.上一步", last ? L"引导.完成" : L"引导.下一步"};
  for (int i = 0; i < 4; ++i) {
    const std::wstring text = ZemTr(keys[i]);
    in.labelWidths[i] = ZemFmtCenter ? ZemMeasureTextWidth(text.c_str(), ZemFmtCenter) : 0;
  }
  return ZemGuideComputeLayoutFor(in);
}

// Starts from the first step, also when the guide is already running. It doesn't look at the
// dismissed setting, so the menu command works after "don't show again".
void ZemGuideStart() {
  if (ZemPopupMenuWindow()) return;
  ZemSearchWindow* w = Cur();
  if (!w || !w->hwnd) return;
  ZemGuideState& g = w->guide;
  int count = 0;
  for (int i = 0; i < kZemGuideStepCount; ++i) {
    const ZemRect r = ZemGuideTargetRect(w, ZEM_GUIDE_STEPS[i].target);
    // Areas less than one pixel wide or high are left out, so the number of steps depends on the
    // layout at the start.
    if (r.right - r.left >= 1 && r.bottom - r.top >= 1) g.steps[count++] = i;
  }
  ZemDebugLog("guide start steps=%d", count);
  if (count == 0) return;
  ZemSearchBoxFocus(false);
  g.count = count;
  g.active = true;
  g.position = 0;
  g.pressed = g.hovered = 0;
  RestartStep(w);
  // Ticks about every 30 milliseconds to keep the overlay moving. Setting the same id again
  // replaces the timer, so a restart doesn't add a second one.
  SetTimer(w->hwnd, kZemGuideTimerId, 30, nullptr);
  Repaint(w);
}

void ZemGuideMaybeStart(HWND hwnd) {
  // The automatic start is the one that respects the dismissed setting.
  if (ZemGlobals().guideDismissed || ZemDebugSwitch("ZEM_DEBUG_NO_GUIDE")) return;
  if (!hwnd || !IsWindowVisible(hwnd) || IsIconic(hwnd)) {
    ZemDebugLog("guide not started: the window is hidden");
    return;
  }
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w) return;
  ZemSearchWindow* prev = Cur();
  // ZemGuideStart works on the current window, so this one is made current for the call and the
  // former one is put back if it is still alive.
  ZemSearchWindow::SetCur(w);
  ZemGuideStart();
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(prev) ? prev : w);
}

// Leaves the dismissed setting alone, so skipping or pressing Escape doesn't prevent a later
// automatic start. A second call does nothing.
void ZemGuideEnd() {
  ZemSearchWindow* w = Cur();
  if (!w || !w->guide.active) return;
  w->guide.active = false;
  w->guide.pressed = w->guide.hovered = 0;
  if (w->hwnd) KillTimer(w->hwnd, kZemGuideTimerId);
  Repaint(w);
}

// Changes no step; it asks for a repaint and returns false once the guide is inactive.
bool ZemGuideTick() {
  ZemSearchWindow* w = Cur();
  if (!w || !w->guide.active) return false;
  Repaint(w);
  return true;
}

bool ZemGuideActive(HWND hwnd) {
  const ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  return w && w->guide.active;
}

LRESULT ZemGuideOnInput(HWND hwnd, unsigned message, WPARAM wParam, LPARAM lParam) {
  ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
  if (!w || !w->guide.active) return 0;
  ZemGuideState& g = w->guide;
  // The coordinates are signed 16-bit values: 0xFFFB is -5, not 65531. For key messages these
  // numbers are not used.
  const float x = static_cast<float>(static_cast<short>(LOWORD(lParam)));
  const float y = static_cast<float>(static_cast<short>(HIWORD(lParam)));
  // Lays the card out anew for each test, so the buttons match the present step, labels and window
  // size.
  auto hit = [&] {
    return ZemGuideHitTest(ZemGuideComputeLayout(w->layout.clientWidth, w->layout.clientHeight), x, y,
                           g.position == 0);
  };
  switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (wParam == VK_ESCAPE) {
        ZemGuideEnd();
      } else if (wParam == VK_LEFT) {
        Back(w);
        Repaint(w);
      } else if (wParam == VK_RETURN || wParam == VK_SPACE || wParam == VK_RIGHT) {
        Forward(w);
        Repaint(w);
      }
      break;
    case WM_MOUSEMOVE: {
      const int h = hit();
      // Repaints just when the pointer enters or leaves a button, not on each move.
      if (h != g.hovered) {
        g.hovered = h;
        Repaint(w);
      }
      break;
    }
    case WM_LBUTTONDOWN:
      g.pressed = hit();
      Repaint(w);
      break;
    case WM_LBUTTONUP: {
      const int pressed = g.pressed;
      g.pressed = 0;
      // A click counts when press and release hit the same button. Pressing next and releasing
      // over skip does neither.
      if (pressed != 0 && hit() == pressed) {
        switch (pressed) {
          case 1: Dismiss(); break;
          case 2: ZemGuideEnd(); break;
          case 3: Back(w); break;
          case 4: Forward(w); break;
        }
      }
      Repaint(w);
      break;
    }
    default:
      break;
  }
  return 0;
}
