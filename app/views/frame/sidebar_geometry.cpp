// The sidebar's geometry and hit tests over the rectangles the last paint
// recorded: close band, headers, rows, scroll thumb and resize grip.
#include <algorithm>
#include <cmath>

#include "app/config/config_model.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

namespace {

ZemFrameState* F() { return ZemFrameCur(); }
// The strip as the layout placed it (empty without a window).
ZemRect Strip() {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? ZemRectOf(w->layout.sidebarRect) : ZemRect{0, 0, 0, 0};
}
// A strip at most one pixel wide counts as hidden, which also covers the empty rectangle Strip
// gives without a window.
bool Shown(const ZemFrameState* f) { return f && Strip().right - Strip().left > 1; }

}  // namespace

bool ZemSidebarContains(float x, float y) {
  ZemFrameState* f = F();
  return Shown(f) && ZemRectHas(Strip(), x, y);
}

// A pinned header sits between 4 and 28 units below the strip top, so the painter clips the rows
// at this height.
float ZemSidebarContentTop() {
  ZemFrameState* f = F();
  return Strip().top + ZemU(28);
}

float ZemSidebarListTop() {
  ZemFrameState* f = F();
  return Strip().top + ZemU(4);
}

// An untitled group has no header to click, so it never counts as collapsed. An empty key also
// reads as expanded.
bool ZemSidebarGroupCollapsed(int group, const ZemSidebarGroup* g) {
  if (!g || g->title.empty()) return false;
  const std::wstring key = zem::frame_up::SidebarGroupKey(group);
  const std::vector<std::wstring> collapsed = ZemSidebarCollapsedGet();
  return !key.empty() && std::find(collapsed.begin(), collapsed.end(), key) != collapsed.end();
}

// A title takes 24 units and each item 32, so a titled group of three is 120 units open and 24
// collapsed. ZemSidebarPaint steps by the same numbers; changing one side alone would move the
// scroll range and drop positions away from what is drawn.
float ZemSidebarGroupHeight(int group, const ZemSidebarGroup* g) {
  if (!g) return 0;
  float h = g->title.empty() ? 0 : ZemU(24);
  if (!ZemSidebarGroupCollapsed(group, g)) h += ZemU(32) * static_cast<float>(g->items.size());
  return h;
}

// Inverts SidebarGroupOrderAt by linear search, giving a group's display position or -1.
int ZemSidebarGroupPosition(int group) {
  const int n = zem::frame_up::PluginSidebarGroupCount();
  for (int i = 0; i < n; ++i)
    if (zem::frame_up::SidebarGroupOrderAt(i) == group) return i;
  return -1;
}

int ZemSidebarHeaderAt(float x, float y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = F();
  if (!w || !w->showSidebar || !Shown(f)) return -1;
  // Backwards, because the next group's header slides over a pinned one and is painted later;
  // where the two overlap, the one on top wins.
  for (auto it = f->sidebarHeaders.rbegin(); it != f->sidebarHeaders.rend(); ++it)
    if (ZemRectHas(it->rect, x, y)) return it->group;
  return -1;
}

// The result indexes sidebarRows, so it holds only until a paint or ZemSidebarResetAll changes
// that list.
int ZemSidebarRowAt(float x, float y) {
  ZemFrameState* f = F();
  if (!Shown(f)) return -1;
  for (size_t i = 0; i < f->sidebarRows.size(); ++i)
    if (ZemRectHas(f->sidebarRows[i].rect, x, y)) return static_cast<int>(i);
  return -1;
}

float ZemSidebarContentHeight() {
  float h = ZemU(4);
  const int n = zem::frame_up::PluginSidebarGroupCount();
  for (int i = 0; i < n; ++i) {
    const int g = zem::frame_up::SidebarGroupOrderAt(i);
    const ZemSidebarGroup* rec = nullptr;
    if (g < 0 || !zem::frame_up::PluginSidebarGroupAt(g, nullptr, &rec) || !rec) continue;
    h += ZemSidebarGroupHeight(g, rec);
  }
  return h + ZemU(2);
}

float ZemSidebarMaxScroll() {
  ZemFrameState* f = F();
  if (!Shown(f)) return 0;
  return std::max(0.0f, ZemSidebarContentHeight() - (Strip().bottom - Strip().top));
}

// With the strip hidden the maximum is 0, so a call then returns the scroll to the top.
void ZemSidebarClampScroll() {
  ZemFrameState* f = F();
  if (!f) return;
  const double max = ZemSidebarMaxScroll();
  if (f->sidebarScroll > max) f->sidebarScroll = max;
  if (f->sidebarScroll < 0) f->sidebarScroll = 0;
}

ZemRect ZemSidebarThumbRect() {
  ZemFrameState* f = F();
  const float max = ZemSidebarMaxScroll();
  if (!f || max <= 0.5f) return ZemRect{0, 0, 0, 0};
  const ZemRect s = Strip();
  const float track = s.bottom - (s.top + ZemU(4));
  const float content = ZemSidebarContentHeight();
  // The thumb covers the visible share of the track, but at least 24 units. At scale 1 with a
  // strip from 0 to 304 and content of 600, the track is 300, the thumb 150 and the maximum scroll
  // 296; a scroll of 148 puts the thumb's top at 79.
  const float len = std::max(ZemU(24), track * track / content);
  const float top = static_cast<float>(f->sidebarScroll) / max * (track - len) + s.top + ZemU(4);
  return ZemRect{s.right - ZemU(6), top, s.right - ZemU(2), top + len};
}

// Counts the groups whose middle lies above y, leaving out the dragged one, so the result is a
// position among the others. With others 100 and 60 high, a content offset of 120 is past 50 but
// short of 130 and gives 1.
int ZemSidebarInsertPosition(float y) {
  ZemFrameState* f = F();
  const int n = zem::frame_up::PluginSidebarGroupCount();
  if (!f || n <= 0) return 0;
  const float pos = y - (Strip().top + ZemU(4)) + static_cast<float>(f->sidebarScroll);
  float sum = 0;
  int count = 0;
  for (int i = 0; i < n; ++i) {
    const int g = zem::frame_up::SidebarGroupOrderAt(i);
    if (g < 0 || g == f->sidebarPressedHeader) continue;
    const ZemSidebarGroup* rec = nullptr;
    if (!zem::frame_up::PluginSidebarGroupAt(g, nullptr, &rec) || !rec) continue;
    const float h = ZemSidebarGroupHeight(g, rec);
    if (pos < sum + h / 2) break;
    ++count;
    sum += h;
  }
  return std::clamp(count, 0, n - 1);
}

bool ZemSidebarEmptyButtonHit(float x, float y) {
  ZemFrameState* f = F();
  return Shown(f) && f->sidebarEmptyButtonRect.right - f->sidebarEmptyButtonRect.left > 1 &&
         ZemRectHas(f->sidebarEmptyButtonRect, x, y);
}

// The grip overlaps part of the thumb, which spans 6 to 2 units from the right edge;
// ZemSidebarMouseDown tests the grip first, so it wins there.
bool ZemSidebarSplitterHit(float x, float y) {
  ZemFrameState* f = F();
  if (!Shown(f)) return false;
  const ZemRect s = Strip();
  return x >= s.right - ZemU(4) && x <= s.right && y >= s.top && y <= s.bottom;
}

bool ZemSidebarDragging() {
  ZemFrameState* f = F();
  return f && f->sidebarGroupDragging;
}

void ZemSidebarInvalidate() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f || !w->hwnd) return;
  const ZemRect s = Strip();
  // Rounded outwards with a margin, so fractional edges are repainted too.
  RECT r{static_cast<LONG>(std::floor(s.left - 1)), static_cast<LONG>(std::floor(s.top)),
         static_cast<LONG>(std::ceil(s.right + 1)), static_cast<LONG>(std::ceil(s.bottom + 1))};
  InvalidateRect(w->hwnd, &r, FALSE);
}

// Accepts exactly # and six hex digits, and leaves *out untouched on failure. "#FF8000" gives 1,
// 128/255 and 0 with alpha 1.
bool ZemParseHexColor(const std::wstring& text, ZemColor* out) {
  if (text.size() != 7 || text[0] != L'#') return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    const wchar_t c = text[static_cast<size_t>(i) + 1];
    if (c >= L'0' && c <= L'9') v[i] = c - L'0';
    else if (c >= L'a' && c <= L'f') v[i] = c - L'a' + 10;
    else if (c >= L'A' && c <= L'F') v[i] = c - L'A' + 10;
    else return false;
  }
  *out = ZemColor{(v[0] * 16 + v[1]) / 255.0f, (v[2] * 16 + v[3]) / 255.0f, (v[4] * 16 + v[5]) / 255.0f, 1};
  return true;
}

// Turns a client x into an unscaled width that leaves 320 units for the rest of the window. The
// minimum of 140 is applied last and beats the other limits: at scale 1.5 a client width of 600
// allows only 80, yet the result is 140.
int ZemSidebarWidthForX(float x, float clientWidth, float scale) {
  if (!(scale > 0)) scale = 1;
  int width = static_cast<int>(std::lround(x / scale));
  const int most = static_cast<int>((clientWidth - 320 * scale) / scale);
  width = std::min(width, most);
  width = std::min(width, 400);
  return std::max(width, 140);
}
