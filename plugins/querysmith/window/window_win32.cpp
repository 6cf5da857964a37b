// The builder window: opening, frame, sizing, DPI, and the routing of window
// messages to the page's controls. The HWND never leaves window/ except as
// an opaque pointer.
#include <windows.h>
#include <dwmapi.h>
#include <gdiplus.h>
#include <imm.h>
#include <windowsx.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plugins/querysmith/paint/paint.h"
#include "plugins/querysmith/window/window.h"

namespace querysmith {

namespace {

const wchar_t kClassName[] = L"ZemSqlGenWnd";
bool g_classRegistered = false;
unsigned g_dpiOverride = 0;
std::wstring (*g_imeReader)(void*) = nullptr;
bool g_compositionPlaced = false;
float g_compositionX = 0, g_compositionY = 0;

HWND Hwnd() { return static_cast<HWND>(Plugin().window); }

unsigned DpiOf(HWND hwnd) {
  if (g_dpiOverride) return g_dpiOverride;
  const unsigned dpi = hwnd ? GetDpiForWindow(hwnd) : 0;
  return dpi ? dpi : 96;
}

HMODULE OwnModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &m);
  return m;
}

GdiplusMeasure* g_measure = nullptr;

GdiplusMeasure& Measure() {
  if (!g_measure) g_measure = new GdiplusMeasure();
  return *g_measure;
}

// The off-screen frame: a top-down 32-bit DIB section that GDI+ paints
// through a bitmap over its bits and that goes to the window in one BitBlt.
struct BackBuffer {
  HDC dc = nullptr;
  HBITMAP dib = nullptr;
  HGDIOBJ old = nullptr;
  void* bits = nullptr;
  int w = 0, h = 0;
  Gdiplus::Bitmap* bitmap = nullptr;
  // The background painted once at this size and in these colours.
  std::vector<uint32_t> background;
  uint32_t backgroundTop = 0, backgroundBottom = 0;
  void Release() {
    background.clear();
    delete bitmap;
    bitmap = nullptr;
    if (dc) {
      SelectObject(dc, old);
      DeleteDC(dc);
    }
    if (dib) DeleteObject(dib);
    dc = nullptr;
    dib = nullptr;
    w = h = 0;
  }
  bool Ensure(HDC screen, int width, int height) {
    if (bitmap && width == w && height == h) return true;
    Release();
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib) return false;
    dc = CreateCompatibleDC(screen);
    old = SelectObject(dc, dib);
    w = width;
    h = height;
    bitmap = new Gdiplus::Bitmap(width, height, width * 4, PixelFormat32bppPARGB, static_cast<BYTE*>(bits));
    if (bitmap->GetLastStatus() != Gdiplus::Ok) {
      Release();
      return false;
    }
    return true;
  }
  bool BackgroundCurrent(const BuilderTheme& theme) const {
    return background.size() == static_cast<size_t>(w) * static_cast<size_t>(h) && backgroundTop == theme.bg1 &&
           backgroundBottom == theme.bg2;
  }
  // Lays the kept background into the frame within `area`, painting it
  // first (whole) if the size or the colours changed.
  void LayBackground(const BuilderTheme& theme, const RECT& area) {
    const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);
    if (!BackgroundCurrent(theme)) {
      {
        Gdiplus::Graphics g(bitmap);
        PaintPageBackground(&g, static_cast<float>(w), static_cast<float>(h), theme);
      }
      const uint32_t* px = static_cast<const uint32_t*>(bits);
      background.assign(px, px + n);
      backgroundTop = theme.bg1;
      backgroundBottom = theme.bg2;
      return;
    }
    const size_t span = static_cast<size_t>(area.right - area.left) * sizeof(uint32_t);
    for (LONG y = area.top; y < area.bottom; ++y) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(area.left);
      memcpy(static_cast<uint32_t*>(bits) + at, background.data() + at, span);
    }
  }
};

BackBuffer g_back;

// While a typed character is handled, the repaints it asks for are only noted.
bool g_gatherRepaints = false;
bool g_repaintAsked = false;

class WindowHost : public ControlsHost, public BuilderView {
 public:
  void Repaint() override {
    if (g_gatherRepaints) {
      g_repaintAsked = true;
      return;
    }
    if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
  }
  void ResetInteraction() override { ResetPageInteraction(&Page()); }
  float ClientWidth() override {
    RECT rc{};
    if (Hwnd()) GetClientRect(Hwnd(), &rc);
    return static_cast<float>(rc.right);
  }
  float ClientHeight() override {
    RECT rc{};
    if (Hwnd()) GetClientRect(Hwnd(), &rc);
    return static_cast<float>(rc.bottom);
  }
  bool ReadClipboard(std::wstring* text) override {
    if (!OpenClipboard(Hwnd())) return false;
    bool ok = false;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
        const size_t cap = GlobalSize(h) / sizeof(wchar_t);
        size_t n = 0;
        while (n < cap && p[n]) ++n;
        text->assign(p, n);
        GlobalUnlock(h);
        ok = true;
      }
    }
    CloseClipboard();
    return ok;
  }
  bool WriteClipboard(const std::wstring& text) override {
    if (!Plugin().platform) return false;
    Plugin().platform->SetClipboardOwner(Hwnd());
    return Plugin().platform->WriteClipboard(text);
  }
  void PlaceComposition(float x, float y) override {
    g_compositionPlaced = true;
    g_compositionX = x;
    g_compositionY = y;
    HWND hwnd = Hwnd();
    if (!hwnd) return;
    if (HIMC imc = ImmGetContext(hwnd)) {
      COMPOSITIONFORM cf{};
      cf.dwStyle = CFS_POINT;
      cf.ptCurrentPos = {static_cast<LONG>(x), static_cast<LONG>(y)};
      ImmSetCompositionWindow(imc, &cf);
      ImmReleaseContext(hwnd, imc);
    }
  }
  void CloseWindow() override {
    if (Hwnd()) DestroyWindow(Hwnd());
  }
};

WindowHost& Host() {
  static WindowHost host;
  return host;
}

std::wstring ReadImeResult(void* hwnd) {
  HIMC imc = ImmGetContext(static_cast<HWND>(hwnd));
  if (!imc) return std::wstring();
  std::wstring out;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    out.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(imc, GCS_RESULTSTR, &out[0], static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(static_cast<HWND>(hwnd), imc);
  return out;
}

void InvalidateArea(HWND hwnd, const RectF& a) {
  const RECT r{static_cast<LONG>(std::floor(a.x)), static_cast<LONG>(std::floor(a.y)),
               static_cast<LONG>(std::ceil(a.Right())), static_cast<LONG>(std::ceil(a.Bottom()))};
  InvalidateRect(hwnd, a.w > 0 && a.h > 0 ? &r : nullptr, FALSE);
}

// True when keys and characters go to a focused text field.
bool FieldTakesInput(const BuilderUiState& ui) {
  return ui.focusedFieldKind != kHitNone && !ui.previewFocused && !ui.dropdownOpen;
}

// The preview lines whose text changed or that gained or lost the caret
// (the caret's line also when `caretFlipped`), painted again (each clipped
// to the box), and the status line if its text changed; false when
// the preview gained or lost lines, scrolled, or holds a different
// selection, for which its whole pane is.
bool InvalidatePreviewLines(HWND hwnd, BuilderPage* p, const PreviewState& before, float scrollX,
                            const std::wstring& status, bool caretFlipped) {
  const PreviewState& e = p->S().preview;
  const bool hadSelection =
      before.selecting && !(before.anchorLine == before.caretLine && before.anchorCol == before.caretCol);
  const bool hasSelection = PreviewHasSelection(p->S());
  const bool selectionKept = hadSelection == hasSelection &&
                             (!hasSelection || (e.anchorLine == before.anchorLine && e.anchorCol == before.anchorCol &&
                                                e.caretLine == before.caretLine && e.caretCol == before.caretCol));
  if (e.lines.size() != before.lines.size() || e.scrollY != before.scrollY || p->layout.previewScrollX != scrollX ||
      !selectionKept)
    return false;
  const RectF& box = p->layout.previewBox;
  for (size_t i = 0; i < e.lines.size(); ++i) {
    const int32_t line = static_cast<int32_t>(i);
    const bool caret = (line == e.caretLine) != (line == before.caretLine) ||
                       (line == e.caretLine && (e.caretCol != before.caretCol || caretFlipped));
    if (e.lines[i] == before.lines[i] && !caret) continue;
    const RectF band = PreviewLineRect(p->layout, e, i);
    const float top = std::max(band.y, box.y), bottom = std::min(band.Bottom(), box.Bottom());
    if (bottom > top) InvalidateArea(hwnd, {band.x, top, band.w, bottom - top});
  }
  if (p->S().statusText != status) InvalidateArea(hwnd, p->layout.statusLine);
  return true;
}

// A key, character or input-method result for the focused preview changes
// only the preview pane (its text, caret, selection, scroll and the status
// line below it): the lines it changed are painted again, or the whole pane
// (see above), or the whole page when the edit moved the focus, opened a
// list, scrolled the form or changed the layout.
template <typename Edit>
void EditPreview(HWND hwnd, BuilderPage* p, Edit edit) {
  const float scroll = p->layout.formScroll;
  const size_t regions = p->layout.regions.size();
  const PreviewState before = p->S().preview;
  const std::wstring status = p->S().statusText;
  const float scrollX = p->layout.previewScrollX;
  const bool phase = p->ui.caretPhase;
  g_gatherRepaints = true;
  g_repaintAsked = false;
  edit();
  g_gatherRepaints = false;
  if (!g_repaintAsked) return;
  Relayout(p);
  const bool same = p->ui.previewFocused && p->ui.focusedFieldKind == kHitNone && !p->ui.dropdownOpen &&
                    p->layout.formScroll == scroll && p->layout.regions.size() == regions;
  if (!same)
    InvalidateRect(hwnd, nullptr, FALSE);
  else if (!InvalidatePreviewLines(hwnd, p, before, scrollX, status, p->ui.caretPhase != phase))
    InvalidateArea(hwnd, p->layout.previewPane);
}

// Why a row makes no condition (empty for none or a row that does).
std::wstring RowProblemOf(BuilderPage* p, int32_t row) {
  const std::vector<SqlCondition>& rows = p->S().conditions;
  return row >= 0 && row < static_cast<int32_t>(rows.size()) ? ConditionProblem(rows[static_cast<size_t>(row)])
                                                             : std::wstring();
}

// Keys, characters and input-method results for the focused control. An
// edit in a text field (a typed character, Backspace, Delete, a paste or
// cut, the caret keys, an input method's result) changes that field
// and the SQL preview: only the field and the preview lines whose text
// changed are painted again (the status line too if it changed). When the
// preview gained or lost lines, scrolled or holds a different selection, its
// whole pane is; when the edit moved the focus, opened a list, scrolled the
// form, changed the layout or marked or cleared its row (the row's other
// fields and its tip change too), the whole page is.
template <typename Edit>
void EditFocusedControl(HWND hwnd, BuilderPage* p, Edit edit) {
  const BuilderUiState& ui = p->ui;
  if (ui.previewFocused && !ui.dropdownOpen) {
    EditPreview(hwnd, p, edit);
    return;
  }
  if (!FieldTakesInput(ui)) {
    edit();
    return;
  }
  const BuilderHitKind kind = ui.focusedFieldKind;
  const int32_t row = ui.focusedRow;
  const float scroll = p->layout.formScroll;
  const size_t regions = p->layout.regions.size();
  const RectF field = CaretArea(p);
  const PreviewState before = p->S().preview;
  const std::wstring status = p->S().statusText;
  const float scrollX = p->layout.previewScrollX;
  const std::wstring problem = RowProblemOf(p, row);
  g_gatherRepaints = true;
  g_repaintAsked = false;
  edit();
  g_gatherRepaints = false;
  if (!g_repaintAsked) return;
  Relayout(p);
  const bool same = ui.focusedFieldKind == kind && ui.focusedRow == row && !ui.dropdownOpen &&
                    p->layout.formScroll == scroll && p->layout.regions.size() == regions &&
                    RowProblemOf(p, row) == problem;
  if (!same) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  InvalidateArea(hwnd, field);
  if (!InvalidatePreviewLines(hwnd, p, before, scrollX, status, false)) InvalidateArea(hwnd, p->layout.previewPane);
}

// The rectangles of the window's update region (clipped to the client), at
// most a few; a region of many bands is painted as its bounding box. The
// region comes in horizontal bands: a rectangle that another one beside it
// cuts into bands is joined again, so each is painted once.
std::vector<RECT> UpdateAreas(HWND hwnd, const RECT& client) {
  std::vector<RECT> out;
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  const int kind = rgn ? GetUpdateRgn(hwnd, rgn, FALSE) : ERROR;
  if (kind == SIMPLEREGION || kind == COMPLEXREGION) {
    const DWORD bytes = GetRegionData(rgn, 0, nullptr);
    std::vector<char> data(bytes);
    if (bytes && GetRegionData(rgn, bytes, reinterpret_cast<RGNDATA*>(data.data())) == bytes) {
      const RGNDATA* rd = reinterpret_cast<const RGNDATA*>(data.data());
      const RECT* r = reinterpret_cast<const RECT*>(rd->Buffer);
      if (rd->rdh.nCount <= 8) {
        for (DWORD i = 0; i < rd->rdh.nCount; ++i) {
          RECT in;
          if (IntersectRect(&in, &r[i], &client)) out.push_back(in);
        }
      } else {
        RECT in;
        if (IntersectRect(&in, &rd->rdh.rcBound, &client)) out.push_back(in);
      }
    }
  }
  if (rgn) DeleteObject(rgn);
  if (kind == ERROR) out.push_back(client);
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < out.size() && !joined; ++i)
      for (size_t j = 0; j < out.size() && !joined; ++j)
        if (i != j && out[i].left == out[j].left && out[i].right == out[j].right && out[i].bottom == out[j].top) {
          out[i].bottom = out[j].bottom;
          out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
          joined = true;
        }
  }
  return out;
}

void Paint(HWND hwnd) {
  RECT rc;
  GetClientRect(hwnd, &rc);
  // A frame painted before holds everything outside the update region; a new
  // or resized buffer is painted whole.
  const bool fresh = !g_back.bitmap || g_back.w != rc.right || g_back.h != rc.bottom ||
                     !g_back.BackgroundCurrent(Plugin().theme);
  std::vector<RECT> areas = fresh ? std::vector<RECT>{rc} : UpdateAreas(hwnd, rc);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (rc.right > 0 && rc.bottom > 0 && !areas.empty() && g_back.Ensure(dc, rc.right, rc.bottom)) {
    BuilderPage& p = Page();
    Relayout(&p);
    for (const RECT& area : areas) {
      if (area.right <= area.left || area.bottom <= area.top) continue;
      g_back.LayBackground(Plugin().theme, area);
      {
        Gdiplus::Graphics g(g_back.bitmap);
        PageScene scene{&p.S(), &p.layout, &p.ui, &Plugin().theme, p.measure};
        scene.backgroundLaid = true;
        if (!EqualRect(&area, &rc)) {
          scene.dirty = {static_cast<float>(area.left), static_cast<float>(area.top),
                         static_cast<float>(area.right - area.left), static_cast<float>(area.bottom - area.top)};
          g.SetClip(Gdiplus::Rect(area.left, area.top, area.right - area.left, area.bottom - area.top));
        }
        PaintSqlBuilderPage(&g, static_cast<float>(rc.right), static_cast<float>(rc.bottom), &scene);
      }
      BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, g_back.dc, area.left, area.top,
             SRCCOPY);
    }
  }
  EndPaint(hwnd, &ps);
}

LRESULT HitTestFrame(HWND hwnd, LPARAM lp) {
  POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
  RECT wr;
  GetWindowRect(hwnd, &wr);
  const float scale = Page().layout.scale;
  if (!IsZoomed(hwnd)) {
    const int band = static_cast<int>(8 * scale);
    const bool left = pt.x < wr.left + band, right = pt.x >= wr.right - band;
    const bool top = pt.y < wr.top + band, bottom = pt.y >= wr.bottom - band;
    if (top && left) return HTTOPLEFT;
    if (top && right) return HTTOPRIGHT;
    if (bottom && left) return HTBOTTOMLEFT;
    if (bottom && right) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  ScreenToClient(hwnd, &pt);
  if (const BuilderHitRegion* close = Page().layout.Find(kCloseButton, -1))
    if (close->rect.Contains(static_cast<float>(pt.x), static_cast<float>(pt.y))) return HTCLIENT;
  return pt.y < 40 * scale ? HTCAPTION : HTCLIENT;
}

bool Ctrl() { return GetKeyState(VK_CONTROL) < 0; }
bool Shift() { return GetKeyState(VK_SHIFT) < 0; }

void TrackLeave(HWND hwnd) {
  TRACKMOUSEEVENT tme{sizeof tme, TME_LEAVE, hwnd, 0};
  TrackMouseEvent(&tme);
}

// Neither a list open nor a drag: the pointer only hovers.
bool Hovering(const BuilderPage& p) { return !p.ui.dropdownOpen && !p.ui.previewDragging && !p.ui.fieldDragging; }

// The I-beam over the preview and over the focused text field, else the arrow.
void SetHoverCursor(BuilderPage* p, float x, float y) {
  const BuilderHitRegion* hit = p->layout.HitTest(x, y);
  const bool beam = hit && (hit->kind == kPreviewBox || (hit->kind == p->ui.focusedFieldKind &&
                                                          hit->index == p->ui.focusedRow &&
                                                          FieldText(p, hit->kind, hit->index)));
  SetCursor(LoadCursorW(nullptr, beam ? IDC_IBEAM : IDC_ARROW));
}

LRESULT CALLBACK SqlBuilderWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  BuilderPage& p = Page();
  const float x = static_cast<float>(GET_X_LPARAM(lp)), y = static_cast<float>(GET_Y_LPARAM(lp));
  switch (msg) {
    case WM_CREATE: SetTimer(hwnd, 1, 530, nullptr); return 0;
    case WM_DESTROY:
      KillTimer(hwnd, 1);
      if (hwnd == Hwnd()) {
        if (Plugin().platform) Plugin().platform->SetClipboardOwner(nullptr);
        g_back.Release();
        Plugin().window = nullptr;
        Plugin().builder.view = nullptr;
        p.host = nullptr;
      }
      return 0;
    case WM_NCCALCSIZE:
      // Both forms carry the proposed window rectangle first.
      if (lp) {
        RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
        if (!IsZoomed(hwnd)) InflateRect(r, -1, -1);
        return 0;
      }
      break;
    case WM_NCPAINT: return 0;
    case WM_NCACTIVATE: return DefWindowProcW(hwnd, msg, wp, -1);
    case WM_NCHITTEST: return HitTestFrame(hwnd, lp);
    case WM_GETMINMAXINFO: {
      DefWindowProcW(hwnd, msg, wp, lp);
      auto* mmi = reinterpret_cast<MINMAXINFO*>(lp);
      const unsigned dpi = DpiOf(hwnd);
      mmi->ptMinTrackSize.x = static_cast<LONG>(780 * dpi / 96.0f);
      mmi->ptMinTrackSize.y = static_cast<LONG>(520 * dpi / 96.0f);
      MONITORINFO mi{sizeof mi};
      if (GetMonitorInfoW(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST), &mi)) {
        mmi->ptMaxPosition = {mi.rcWork.left - mi.rcMonitor.left, mi.rcWork.top - mi.rcMonitor.top};
        mmi->ptMaxSize = {mi.rcWork.right - mi.rcWork.left, mi.rcWork.bottom - mi.rcWork.top};
      }
      return 0;
    }
    case WM_SETCURSOR:
      // The class cursor would replace the hover cursor before every move.
      if (LOWORD(lp) == HTCLIENT && Hovering(p)) {
        POINT pt;
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        SetHoverCursor(&p, static_cast<float>(pt.x), static_cast<float>(pt.y));
        return TRUE;
      }
      break;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_KEYMENU) return 0;
      break;
    case WM_DPICHANGED: {
      p.layout.scale = HIWORD(wp) / 96.0f;
      if (p.layout.scale <= 0) p.layout.scale = 1;
      ClearFontCache();
      Measure().Clear();
      const RECT* r = reinterpret_cast<const RECT*>(lp);
      if (r && r->right > r->left && r->bottom > r->top)
        SetWindowPos(hwnd, nullptr, r->left, r->top, r->right - r->left, r->bottom - r->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      Relayout(&p);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_SIZE:
      Relayout(&p);
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_TIMER:
      if (wp == 1) CheckRunOutcome(&Plugin().builder);
      if (wp == 1 && PageCaretTick(&p)) {
        const RectF area = CaretArea(&p);
        if (area.w > 0 && area.h > 0) InvalidateArea(hwnd, area);
      }
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      const bool listOpen = p.ui.dropdownOpen;
      PagePress(&p, x, y);
      if (!listOpen && (p.ui.pressedKind != kHitNone || p.ui.fieldDragging || p.ui.previewDragging)) SetCapture(hwnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      // Releasing the capture sends WM_CAPTURECHANGED, which forgets the
      // press: the release acts on the press taken before.
      const BuilderHitKind kind = p.ui.pressedKind;
      const int32_t index = p.ui.pressedIndex;
      if (GetCapture() == hwnd) ReleaseCapture();
      p.ui.pressedKind = kind;
      p.ui.pressedIndex = index;
      PageRelease(&p, x, y);
      return 0;
    }
    case WM_MOUSEMOVE: {
      const BuilderHitKind before = p.ui.hoverKind;
      const int32_t beforeIndex = p.ui.hoverIndex;
      const bool repaint = PageMove(&p, x, y);
      if (Hovering(p)) {
        SetHoverCursor(&p, x, y);
        if (before != p.ui.hoverKind || beforeIndex != p.ui.hoverIndex) TrackLeave(hwnd);
      }
      if (repaint) InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
      ScreenToClient(hwnd, &pt);
      PageWheel(&p, static_cast<float>(pt.x), static_cast<float>(pt.y),
                GET_WHEEL_DELTA_WPARAM(wp) / 120.0f);
      return 0;
    }
    case WM_CAPTURECHANGED:
      p.ui.previewDragging = p.ui.fieldDragging = false;
      p.ui.pressedKind = kHitNone;
      return 0;
    case WM_MOUSELEAVE:
      if (p.ui.hoverKind != kHitNone) {
        p.ui.hoverKind = kHitNone;
        p.ui.hoverIndex = -1;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      return 0;
    case WM_KEYDOWN: {
      const bool ctrl = Ctrl(), shift = Shift();
      EditFocusedControl(hwnd, &p, [&] { PageKeyDown(&p, static_cast<int32_t>(wp), ctrl, shift); });
      return 0;
    }
    case WM_CHAR: {
      const wchar_t ch = static_cast<wchar_t>(wp);
      EditFocusedControl(hwnd, &p, [&] { PageChar(&p, ch); });
      return 0;
    }
    case WM_IME_COMPOSITION:
      if (lp & GCS_RESULTSTR) {
        const std::wstring text = (g_imeReader ? g_imeReader : ReadImeResult)(hwnd);
        EditFocusedControl(hwnd, &p, [&] { PageImeResult(&p, text); });
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(hwnd, msg, wp, lp);
}

}  // namespace

PluginState& Plugin() {
  static PluginState state;
  return state;
}

BuilderPage& Page() {
  static BuilderPage page;
  if (!page.builder) page.builder = &Plugin().builder;
  return page;
}

void BindHost(ZemPluginHandle* handle, const ZemHostApi* api) {
  PluginState& st = Plugin();
  st.handle = handle;
  st.api = api;
  st.platform = std::make_unique<HostPlatform>(handle, api);
  st.builder.platform = st.platform.get();
}

void SetBuilderDpiOverride(unsigned dpi) { g_dpiOverride = dpi; }
void SetImeResultReader(std::wstring (*reader)(void*)) { g_imeReader = reader; }
bool LastCompositionPoint(float* x, float* y) {
  *x = g_compositionX;
  *y = g_compositionY;
  return g_compositionPlaced;
}

void LoadSqlBuilderTheme(ZemWindowToken token) {
  PluginState& st = Plugin();
  const ZemHostApi* api = st.api;
  if (api) {
    char buf[512] = {};
    int32_t r = 0;
    if (api->size < 256) {
      if (api->ThemeJson) r = api->ThemeJson(st.handle, buf, sizeof buf);
    } else {
      if (api->ThemeJsonOf) r = api->ThemeJsonOf(st.handle, token, buf, sizeof buf);
      if (r <= 0 && api->ThemeJson) r = api->ThemeJson(st.handle, buf, sizeof buf);
    }
    if (r > 0) {
      const size_t n = std::min<size_t>(static_cast<size_t>(r), sizeof buf);
      ApplyThemeJson(std::string(buf, strnlen(buf, n)), &st.theme);
    }
  }
  DeriveThemeColours(&st.theme);
}

void RepaintBuilderWindow() {
  if (Hwnd()) InvalidateRect(Hwnd(), nullptr, FALSE);
}

void ReleaseWindowResources() {
  g_back.Release();
  delete g_measure;
  g_measure = nullptr;
  Page().measure = nullptr;
  ReleasePaintObjects();
}

void DestroySqlBuilderWindow() {
  if (Hwnd() && IsWindow(Hwnd())) DestroyWindow(Hwnd());
  Plugin().window = nullptr;
}

void OpenSqlBuilderWindow(ZemWindowToken token) {
  PluginState& st = Plugin();
  BuilderPage& p = Page();
  st.builder.state.windowToken = token;
  if (!st.builder.platform) BindHost(st.handle, st.api);
  ChooseStringTable(st.builder.platform, token);
  LoadSqlBuilderTheme(token);
  HWND hwnd = Hwnd();
  if (hwnd && IsWindow(hwnd)) {
    if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
    ResetSqlBuilder(&st.builder);
    InvalidateRect(hwnd, nullptr, FALSE);
  } else {
    HMODULE module = OwnModule();
    if (!module) return;
    if (!g_classRegistered) {
      WNDCLASSEXW wc{sizeof wc};
      wc.lpfnWndProc = SqlBuilderWndProc;
      wc.hInstance = module;
      wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
      wc.lpszClassName = kClassName;
      if (!RegisterClassExW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
      g_classRegistered = true;
    }
    hwnd = CreateWindowExW(0, kClassName, L"SQL 生成器",
                           WS_POPUP | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, CW_USEDEFAULT,
                           CW_USEDEFAULT, 1100, 680, nullptr, nullptr, module, nullptr);
    if (!hwnd) {
      if (st.api && ZEM_HOST_HAS_SLOT(st.api, 14) && st.api->ShowToast)
        st.api->ShowToast(st.handle, token, "SQL 生成器窗口创建失败", 3);
      return;
    }
    const float scale = DpiOf(hwnd) / 96.0f;
    const int w = static_cast<int>(1100 * scale), h = static_cast<int>(680 * scale);
    RECT work{0, 0, 1024, 768};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    SetWindowPos(hwnd, nullptr, work.left + (work.right - work.left - w) / 2, work.top + (work.bottom - work.top - h) / 2,
                 w, h, SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // Under Wine both calls fail; the window draws its own frame either way.
    const DWORD corner = 2;  // rounded
    DwmSetWindowAttribute(hwnd, 33 /* corner preference */, &corner, sizeof corner);
    const MARGINS margins{0, 0, 1, 0};
    DwmExtendFrameIntoClientArea(hwnd, &margins);
    if (st.api) {
      HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(32512));
      if (icon) {
        SendMessageW(hwnd, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(hwnd, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
      }
    }
    st.window = hwnd;
    if (st.platform) st.platform->SetClipboardOwner(hwnd);
    p.host = &Host();
    p.measure = &Measure();
    p.layout.scale = scale;
    st.builder.view = &Host();
    ResetSqlBuilder(&st.builder);
    Relayout(&p);
    ShowWindow(hwnd, SW_SHOW);
  }
  if (st.api && ZEM_HOST_HAS_SLOT(st.api, 15) && st.api->ActivateWindow) st.api->ActivateWindow(st.handle, hwnd);
}

}  // namespace querysmith
