// The custom search-mode dialog drawn inside the search window.
#include "app/searchbox/modes/mode_dialog.h"
#include "app/searchbox/modes/mode_dialog_state.h"

#include <windows.h>

#include <algorithm>

#include "app/config/config_model.h"
#include "app/ui/controls/notices.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/searchbox/box/box_state.h"
#include "app/searchbox/box/box_parts.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/searchbox.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

// The bridge's (app/core/bridge/bridge.h, which names the menu message as the controls do).
void ZemClearRowCache(ZemSearchWindow* window);

namespace {

constexpr size_t kMaxModes = 100;

struct Kind {
  const wchar_t* stored;
  const wchar_t* nameKey;  // null: the fixed name
  const wchar_t* fixedName;
  const wchar_t* hintKey;
};
const Kind kKinds[5] = {
    {L"wildcard", L"搜索模式.通配符", nullptr, L"搜索框.提示通配符"},
    {L"regex", L"搜索模式.正则", nullptr, L"搜索框.提示正则"},
    {L"sql", nullptr, L"SQL", L"搜索框.提示SQL"},
    {L"lua", nullptr, L"Lua", L"搜索框.提示Lua"},
    {L"lua-exec", L"搜索模式.Lua执行", nullptr, L"搜索框.提示LuaExec"},
};

uint64_t SystemTicks() { return GetTickCount64(); }
uint64_t (*g_ticks)() = &SystemTicks;

bool Inside(const ZemRect& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

std::wstring TrimEnds(const std::wstring& s) {
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
  size_t a = 0, b = s.size();
  while (a < b && blank(s[a])) ++a;
  while (b > a && blank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

ZemModeDlgState* State(ZemSearchWindow* w) { return w ? &ZemBoxOf(w).modeDlg : nullptr; }

void Repaint(ZemSearchWindow* w) {
  if (w) w->Invalidate();
}

// What a resize also does on opening and closing: the window laid out again
// and painted whole.
void Relayout(ZemSearchWindow* w) {
  ZemLayoutWindow();
  Repaint(w);
}

ZemSearchMode* FindMode(const std::wstring& id) {
  for (ZemSearchMode& m : ZemSearchModes())
    if (m.id == id) return &m;
  return nullptr;
}

void Notice(ZemSearchWindow* w, const std::wstring& text, int kind) {
  ZemShowNotice(w ? w->hwnd : nullptr, text, kind, ZemScale(1));
}

void Focus(ZemSearchWindow* w, ZemEditBox* box) {
  ZemEditBox::SetFocused(box, w->hwnd, true);
  Repaint(w);
}

ZemTextFormat* BoxFormat() { return ZemFmtRow; }

// Places the boxes where the layout puts them, so that the routing finds
// them before the first paint.
void PlaceBoxes(ZemSearchWindow* w, ZemModeDlgState& d, ZemModeDlgRects* rects) {
  ZemModeDlgLayout(w->layout.clientWidth, w->layout.clientHeight, rects);
  const float inset = ZemScaleF(10);
  auto place = [&](ZemEditBox& box, const ZemRect& r, bool multi) {
    box.rect = multi ? ZemRect{r.left + inset, r.top + ZemScaleF(6), r.right - ZemScaleF(4), r.bottom - ZemScaleF(6)}
                     : ZemRect{r.left + inset, r.top, r.right - inset, r.bottom};
    box.format = BoxFormat();
  };
  place(d.name, rects->name, false);
  place(d.description, rects->description, false);
  place(d.templ, rects->templ, true);
}

void RunTagSearch(ZemSearchWindow* w, const std::wstring& name) {
  for (const ZemCapsule& c : ZemBoxChain(w))
    if (c.dim == 0 && ZemEqualsIgnoreCase(c.key, name)) {
      ZemRunSearch(ZemBoxOf(w).edit.text, false);
      ZemBoxUndoPush();
      return;
    }
}

std::wstring Base36LowFirst(uint64_t v) {
  static const wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring out;
  do {
    out.push_back(kDigits[v % 36]);
    v /= 36;
  } while (v);
  return out;
}

}  // namespace

// ---- Kinds ----

std::wstring ZemModeKindName(int32_t index) {
  if (index < 0 || index > 4) return {};
  const Kind& k = kKinds[index];
  return k.nameKey ? ZemTr(k.nameKey) : std::wstring(k.fixedName);
}

const wchar_t* ZemModeKindText(int32_t index) { return kKinds[std::clamp(index, 0, 4)].stored; }

int32_t ZemModeKindIndex(const std::wstring& kind) {
  for (int32_t i = 1; i < 5; ++i)
    if (kind == kKinds[i].stored) return i;
  return 0;
}

std::wstring ZemModeDlgNewId(uint64_t ticks) {
  std::wstring id = L"m" + Base36LowFirst(ticks);
  while (FindMode(id)) id = L"m" + Base36LowFirst(++ticks);
  return id;
}

void ZemSetModeDlgTicksForTests(uint64_t (*ticks)()) { g_ticks = ticks ? ticks : &SystemTicks; }

// ---- Layout ----

void ZemModeDlgLayout(float W, float H, ZemModeDlgRects* out) {
  const float u = ZemScale(1);
  auto s = [u](float v) { return v * u; };
  ZemModeDlgRects& r = *out;
  const float left = std::max(s(8), (W - s(470)) / 2), top = std::max(s(8), (H - s(532)) / 2);
  r.dialog = ZemRect{left, top, left + s(470), top + s(532)};
  const float L = left + s(20), R = r.dialog.right - s(20), bottom = r.dialog.bottom;
  r.title = ZemRect{left + s(20), top + s(14), r.dialog.right - s(20), top + s(44)};
  r.name = ZemRect{L, top + s(76), R, top + s(106)};
  r.description = ZemRect{L, top + s(140), R, top + s(170)};
  const float kw = (R - L - s(24)) / 5;
  for (int i = 0; i < 5; ++i) {
    const float x = L + i * (kw + s(6));
    r.kinds[i] = ZemRect{x, top + s(204), x + kw, top + s(232)};
  }
  const float sw = (R - L - s(6)) / 2;
  for (int i = 0; i < 2; ++i) {
    const float x = L + i * (sw + s(6));
    r.scopes[i] = ZemRect{x, top + s(266), x + sw, top + s(294)};
  }
  r.templ = ZemRect{L, top + s(328), R, top + s(424)};
  r.save = ZemRect{R - s(76), bottom - s(50), R, bottom - s(20)};
  r.cancel = ZemRect{R - s(150), bottom - s(50), R - s(86), bottom - s(20)};
  r.del = ZemRect{L, bottom - s(50), L + s(96), bottom - s(20)};
  const float fieldTops[5] = {r.name.top, r.description.top, r.kinds[0].top, r.scopes[0].top, r.templ.top};
  for (int i = 0; i < 5; ++i) r.labels[i] = ZemRect{L, fieldTops[i] - s(22), R, fieldTops[i] - s(6)};
}

// ---- Opening and closing ----

ZemModeDlgState* ZemModeDlgCur() { return State(ZemSearchWindow::Cur()); }

bool ZemModeDlgIsOpen() {
  ZemModeDlgState* d = ZemModeDlgCur();
  return d && d->open;
}

void ZemModeDlgOpen(bool editExisting, const std::wstring& modeId) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemModeDlgState& d = *State(w);
  // 1.
  ZemSearchBoxFocus(false);
  // 2.
  d.open = true;
  d.editing = editExisting;
  d.editedId = modeId;
  d.kindIndex = 0;
  d.scope = 0;
  d.owner = w->name;
  d.deleteArmed = false;
  d.pressed = 0;
  Relayout(w);
  // 3.
  if (!d.attached || d.attachedTo != w->hwnd) {
    const HWND hwnd = w->hwnd;
    auto repaint = [hwnd] {
      if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
    };
    d.templ.multiLine = true;
    ZemEditBox::Attach(&d.name, hwnd, repaint);
    ZemEditBox::Attach(&d.description, hwnd, repaint);
    ZemEditBox::Attach(&d.templ, hwnd, repaint);
    d.attached = true;
    d.attachedTo = hwnd;
  }
  // 4.
  std::wstring name, description, templ;
  if (const ZemSearchMode* m = editExisting ? FindMode(modeId) : nullptr) {
    name = m->name;
    description = m->description;
    templ = m->templ;
    d.scope = m->privateFlag == 1 ? 1 : 0;
    d.kindIndex = ZemModeKindIndex(m->kind);
  }
  // 5.
  auto fill = [](ZemEditBox& box, const std::wstring& text, bool selectAll) {
    box.SetText(text, selectAll && !text.empty());
  };
  fill(d.name, name, editExisting);
  fill(d.description, description, false);
  fill(d.templ, templ, false);
  ZemModeDlgRects rects;
  PlaceBoxes(w, d, &rects);
  // 6.
  Focus(w, &d.name);
}

void ZemModeDlgClose() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d) return;
  d->open = false;
  d->deleteArmed = false;
  d->pressed = 0;
  for (ZemEditBox* box : {&d->name, &d->description, &d->templ})
    if (box->focused) ZemEditBox::SetFocused(box, w->hwnd, false);
  // The list's visible rows are read again, as after a new search.
  ZemClearRowCache(w);
  Relayout(w);
}

// ---- Saving ----

void ZemModeDlgSave() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return;
  // 1.
  const std::wstring name = TrimEnds(d->name.text), description = TrimEnds(d->description.text),
                     templ = TrimEnds(d->templ.text);
  // 2.
  if (name.empty()) {
    Notice(w, ZemTr(L"模式对话框.请输入名称"), 2);
    Focus(w, &d->name);
    return;
  }
  if (templ.empty()) {
    Notice(w, ZemTr(L"模式对话框.请输入模板"), 2);
    Focus(w, &d->templ);
    return;
  }
  auto fillMode = [&](ZemSearchMode* m) {
    m->name = name;
    m->description = description;
    m->kind = ZemModeKindText(d->kindIndex);
    m->templ = templ;
    m->privateFlag = d->scope == 1 ? 1 : 0;
    m->owner = d->scope == 1 ? d->owner : std::wstring();
  };
  // 3.
  if (d->editing) {
    if (ZemSearchMode* m = FindMode(d->editedId)) fillMode(m);
    ZemModeDlgClose();
    ZemSaveConfig();
    RunTagSearch(w, name);
    return;
  }
  // 4.
  ZemSearchMode m;
  m.id = ZemModeDlgNewId(g_ticks());
  fillMode(&m);
  std::vector<ZemSearchMode>& modes = ZemSearchModes();
  modes.insert(modes.begin(), std::move(m));
  if (modes.size() > kMaxModes) {
    const size_t dropped = modes.size() - kMaxModes;
    modes.resize(kMaxModes);
    Notice(w, ZemFormat(ZemTr(L"模式对话框.超上限提示"), std::to_wstring(dropped)), 2);
  }
  ZemSaveConfig();
  ZemModeDlgClose();
  ZemApplySearchMode(name, false);
}

// ---- Mouse ----

bool ZemModeDlgMouseDown(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return false;
  // 1.
  d->pressed = 0;
  ZemModeDlgRects r;
  PlaceBoxes(w, *d, &r);
  const ZemPoint p{static_cast<float>(x), static_cast<float>(y)};
  if (ZemEditBoxOnMouseDown(w->hwnd, p)) return true;
  // 2.
  const float fx = p.x, fy = p.y;
  for (int i = 0; i < 5 && !d->pressed; ++i)
    if (Inside(r.kinds[i], fx, fy)) d->pressed = i + 1;
  for (int i = 0; i < 2 && !d->pressed; ++i)
    if (Inside(r.scopes[i], fx, fy)) d->pressed = 6 + i;
  if (!d->pressed && Inside(r.cancel, fx, fy)) d->pressed = 8;
  if (!d->pressed && Inside(r.save, fx, fy)) d->pressed = 9;
  if (!d->pressed && d->editing && Inside(r.del, fx, fy)) d->pressed = 10;
  if (d->pressed) return true;
  // 3.
  if (Inside(r.dialog, fx, fy)) d->deleteArmed = false;
  else ZemModeDlgClose();
  Repaint(w);
  return true;
}

bool ZemModeDlgMouseUp(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return false;
  // 1.
  const int32_t item = d->pressed;
  d->pressed = 0;
  if (!item) return false;
  // 2.
  ZemModeDlgRects r;
  ZemModeDlgLayout(w->layout.clientWidth, w->layout.clientHeight, &r);
  const ZemRect* rect = item <= 5    ? &r.kinds[item - 1]
                        : item <= 7  ? &r.scopes[item - 6]
                        : item == 8  ? &r.cancel
                        : item == 9  ? &r.save
                                     : &r.del;
  if (!Inside(*rect, static_cast<float>(x), static_cast<float>(y))) return true;
  // 3.
  if (item <= 5) {
    d->kindIndex = item - 1;
    d->deleteArmed = false;
  } else if (item <= 7) {
    d->scope = item - 6;
    d->deleteArmed = false;
  } else if (item == 8) {
    ZemModeDlgClose();
  } else if (item == 9) {
    ZemModeDlgSave();
  } else if (d->deleteArmed) {
    const std::wstring id = d->editedId;
    std::vector<ZemSearchMode>& modes = ZemSearchModes();
    modes.erase(std::remove_if(modes.begin(), modes.end(), [&](const ZemSearchMode& m) { return m.id == id; }),
                modes.end());
    ZemSaveConfig();
    ZemCapsulesDropMode(id);
    ZemModeDlgClose();
    Notice(w, ZemTr(L"模式对话框.已删除"), 1);
  } else {
    d->deleteArmed = true;
  }
  // 4.
  Repaint(w);
  return true;
}

// ---- Input ----

bool ZemModeDlgProc(HWND hwnd, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return false;
  ZemModeDlgRects rects;
  PlaceBoxes(w, *d, &rects);
  const ZemPoint p{static_cast<float>(static_cast<short>(LOWORD(lParam))),
                   static_cast<float>(static_cast<short>(HIWORD(lParam)))};
  switch (message) {
    case WM_KEYDOWN: {
      if (wParam == VK_ESCAPE) {
        ZemModeDlgClose();
        return true;
      }
      if (wParam == VK_RETURN) {
        const bool ctrl = ZemCurrentKeyModifiers().ctrl;
        ZemEditBox* focused = ZemEditBoxFocused(hwnd);
        if (!ctrl && focused && focused->multiLine) ZemEditBoxOnKey(hwnd, message, wParam);
        else ZemModeDlgSave();
        return true;
      }
      ZemEditBoxOnKey(hwnd, message, wParam);
      break;
    }
    case WM_IME_COMPOSITION:
      ZemEditBoxOnChar(hwnd, static_cast<uint32_t>(lParam));
      break;
    case WM_MOUSEMOVE: {
      ZemEditBoxOnMouseMove(hwnd, p);
      const int32_t before = d->templ.hoverThumb;
      d->templ.UpdateThumbHover(p);
      if (d->templ.hoverThumb != before) Repaint(w);
      return true;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      if (hwnd) ScreenToClient(hwnd, &pt);
      ZemEditBoxOnWheel(hwnd, static_cast<short>(HIWORD(wParam)), message == WM_MOUSEHWHEEL,
                        ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)});
      break;
    }
    case WM_LBUTTONUP:
      ZemEditBoxOnMouseUp(hwnd);
      ZemModeDlgMouseUp(static_cast<int>(p.x), static_cast<int>(p.y));
      break;
    case WM_LBUTTONDBLCLK:
      ZemEditBoxOnDoubleClick(hwnd, p);
      break;
    case WM_RBUTTONDOWN:
      ZemEditBoxOnContextMenu(hwnd, p);
      break;
    case WM_CHAR:
      // Enter and Esc come as keys; their characters add nothing.
      if (wParam == L'\r' || wParam == L'\n' || wParam == 27) return true;
      ZemEditBoxOnKey(hwnd, message, wParam);
      break;
    default:
      ZemEditBoxOnKey(hwnd, message, wParam);
      break;
  }
  Repaint(w);
  return true;
}

void ZemModeDlgImePlace() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return;
  ZemModeDlgRects rects;
  PlaceBoxes(w, *d, &rects);
  ZemEditBoxUpdateIme(w->hwnd);
}

bool ZemModeDlgEditHit(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  if (!d || !d->open) return false;
  ZemModeDlgRects rects;
  PlaceBoxes(w, *d, &rects);
  return ZemEditBoxHitTest(w->hwnd, ZemPoint{static_cast<float>(x), static_cast<float>(y)});
}

// ---- Painting ----

void ZemModeDlgPaint(ZemRenderTarget* target, float W, float H) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemModeDlgState* d = State(w);
  ZemDrawWindow dw;
  if (!d || !d->open || !target || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources) return;
  const ZemRenderOps& ops = *ZemActiveOps;
  ZemBrush* const* pal = dw.resources->paletteBrushes;
  ZemModeDlgRects r;
  ZemModeDlgLayout(W, H, &r);
  PlaceBoxes(w, *d, &r);
  const float r8 = ZemScaleF(8), r12 = ZemScaleF(12);
  auto text = [&](const std::wstring& s, const ZemRect& rect, ZemTextFormat* f, ZemBrush* b) {
    if (!s.empty() && f && b) ZemDrawText(s.c_str(), static_cast<uint32_t>(s.size()), f, &rect, b, 0);
  };
  auto round = [&](const ZemRect& rect, float radius, ZemBrush* fill, ZemBrush* line) {
    const ZemRoundRect rr{rect, radius, radius};
    if (fill) ops.FillRoundRect(target, &rr, fill);
    if (line) ops.DrawRoundRect(target, &rr, line, 1, nullptr);
  };
  // 1.
  ZemColor veil = ZemCurrentPalette[kZemBg1];
  veil.a *= 0.6f;
  if (ZemBrush* b = ZemBrushForColor(veil)) {
    const ZemRect all{0, 0, W, H};
    ops.FillRect(target, &all, b);
  }
  // 2.
  round(r.dialog, r12, pal[kZemBrushPanel], pal[kZemBrushBorder]);
  // 3.
  text(ZemTr(d->editing ? L"模式对话框.编辑标题" : L"模式对话框.添加标题"), r.title, ZemFmtLabelMedium,
       pal[kZemBrushTextDim]);
  // 4.
  static const wchar_t* const kLabels[5] = {L"模式对话框.模式名称", L"模式对话框.简介", L"模式对话框.类型",
                                            L"模式对话框.作用范围", L"模式对话框.模板内容"};
  for (int i = 0; i < 5; ++i) text(ZemTr(kLabels[i]), r.labels[i], ZemFmtSmall, pal[kZemBrushTextDim]);
  // 5. and 7.
  auto field = [&](ZemEditBox& box, const ZemRect& frame) {
    round(frame, r8, pal[kZemBrushPanel2], pal[box.focused ? kZemBrushAccent : kZemBrushBorder]);
    if (box.format)
      box.Draw(target, box.rect, box.format, pal[kZemBrushText], pal[kZemBrushAccentSoft], pal[kZemBrushAccent],
               nullptr, nullptr, box.focused && box.caretState.Shown(), pal[kZemBrushTextFaint],
               pal[kZemBrushTextDim]);
  };
  field(d->name, r.name);
  field(d->description, r.description);
  // 6.
  auto segment = [&](const ZemRect& rect, const std::wstring& name, bool selected) {
    round(rect, r8, pal[selected ? kZemBrushAccentSoft : kZemBrushPanel2],
          pal[selected ? kZemBrushAccent : kZemBrushBorder]);
    text(name, rect, ZemFmtHeadingCenter, pal[selected ? kZemBrushAccent : kZemBrushTextDim]);
  };
  for (int i = 0; i < 5; ++i) segment(r.kinds[i], ZemModeKindName(i), d->kindIndex == i);
  segment(r.scopes[0], ZemTr(L"模式对话框.全局共享"), d->scope == 0);
  segment(r.scopes[1], ZemTr(L"菜单.仅本窗口"), d->scope == 1);
  field(d->templ, r.templ);
  // 8.
  const ZemRect hint{r.templ.left, r.templ.bottom + ZemScaleF(6), r.templ.right, r.templ.bottom + ZemScaleF(22)};
  const ZemRect scope{r.templ.left, r.templ.bottom + ZemScaleF(22), r.templ.right, r.templ.bottom + ZemScaleF(38)};
  text(ZemTr(kKinds[std::clamp(d->kindIndex, 0, 4)].hintKey), hint, ZemFmtSmall, pal[kZemBrushTextFaint]);
  text(d->scope == 1 ? ZemFormat(ZemTr(L"模式对话框.仅本窗口说明"), d->owner) : ZemTr(L"模式对话框.全局共享说明"),
       scope, ZemFmtSmall, pal[kZemBrushTextFaint]);
  // 9.
  if (d->editing) {
    ZemBrush* red = ZemBrushForColor(ZemColor{0xE0 / 255.0f, 0x44 / 255.0f, 0x2E / 255.0f, 1});
    round(r.del, r8, nullptr, red);
    text(ZemTr(d->deleteArmed ? L"模式对话框.确定删除" : L"模式对话框.删除此模式"), r.del, ZemFmtCenter, red);
  }
  // 10.
  round(r.save, r8, pal[kZemBrushAccent], nullptr);
  ZemBrush* white = dw.resources->whiteBrush ? dw.resources->whiteBrush : ZemBrushForColor(ZemColor{1, 1, 1, 1});
  text(ZemTr(d->editing ? L"通用词.保存" : L"通用词.添加"), r.save, ZemFmtCenter, white);
  // 11.
  round(r.cancel, r8, nullptr, pal[kZemBrushBorder]);
  text(ZemTr(L"通用词.取消"), r.cancel, ZemFmtCenter, pal[kZemBrushTextDim]);
}
