#include <algorithm>

#include "app/base/win32.h"
#include <dwmapi.h>
#include <windowsx.h>

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialog_window.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

namespace {

constexpr wchar_t kClass[] = L"ZEM_InputDialog";
constexpr UINT kInputResult = WM_USER + 108;

enum Brush { kPanel, kBorderStrong, kPanel2, kText, kTextDim, kTextFaint, kAccent, kAccentSoft, kBrushCount };

struct Input {
  ZemDialogSurface surface;
  HWND& hwnd = surface.hwnd;
  HWND& owner = surface.owner;
  ZemPalette& palette = surface.palette;
  int request = 0;
  std::wstring title, prompt, placeholder;
  ZemEditBox box;
  ZemTextFormat* promptFormat = nullptr;
  ZemInputLayout layout;
  int pressed = 0, hover = 0;
  ZemInputDialogWaiter waiter;
};

Input& I() {
  static Input* i = new Input;
  return *i;
}

bool In(const ZemRect& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

void Repaint() {
  if (I().hwnd) InvalidateRect(I().hwnd, nullptr, FALSE);
}

void PlaceIme() {
  Input& d = I();
  if (d.hwnd) d.box.UpdateImeWindow(d.hwnd, d.layout.text, ZemFmtRow);
}

void AfterEdit() {
  Input& d = I();
  if (ZemFmtRow) d.box.ScrollCaretIntoView(d.layout.text, ZemFmtRow);
  PlaceIme();
  Repaint();
}

std::vector<ZemColor> Colours() {
  const ZemPalette& p = I().palette;
  return {p[kZemPanel],   p[kZemBorderStrong], p[kZemPanel2], p[kZemText],
          p[kZemTextDim], p[kZemTextFaint],    p[kZemAccent], p[kZemAccentSoft]};
}

void Label(ZemRenderTarget* target, const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) {
  if (text.empty() || !f || !b) return;
  ZemActiveOps->DrawText(target, text.c_str(), static_cast<uint32_t>(text.size()), f, &r, b, 0, 0);
}

void Draw(ZemRenderTarget* target, ZemBrush* const* b) {
  Input& d = I();
  const ZemRenderOps* ops = ZemActiveOps;
  const ZemInputLayout& l = d.layout;
  ZemColor panel = d.palette[kZemPanel];
  ops->Clear(target, &panel);
  const ZemRect frame{0.5f, 0.5f, l.width - 0.5f, l.height - 0.5f};
  ops->DrawRect(target, &frame, b[kBorderStrong], 1, nullptr);
  Label(target, d.title, ZemFmtTitle, ZemRect{ZemScaleF(16), ZemScaleF(12), l.width - ZemScaleF(16), ZemScaleF(34)},
        b[kText]);
  Label(target, d.prompt, d.promptFormat ? d.promptFormat : ZemFmtSmall,
        ZemRect{ZemScaleF(16), ZemScaleF(36), l.width - ZemScaleF(16), ZemScaleF(36) + l.promptHeight},
        b[kTextDim]);
  const float r6 = ZemScaleF(6);
  const ZemRoundRect field{l.field, r6, r6};
  ops->FillRoundRect(target, &field, b[kPanel2]);
  ops->DrawRoundRect(target, &field, b[kAccent], 1.2f, nullptr);
  if (ZemFmtRow)
    ZemEditField::Paint(&d.box, target, l.text, ZemFmtRow, b[kText], b[kAccentSoft], b[kText],
                        d.placeholder.empty() ? nullptr : d.placeholder.c_str(), b[kTextFaint], b[kTextFaint],
                        b[kTextDim]);
  const struct { int id; const ZemRect* r; const wchar_t* key; Brush outline, text; } buttons[] = {
      {1, &l.ok, L"通用词.确定", kAccent, kAccent}, {2, &l.cancel, L"通用词.取消", kBorderStrong, kTextDim}};
  for (const auto& bt : buttons) {
    const ZemRoundRect rr{*bt.r, r6, r6};
    ops->FillRoundRect(target, &rr, b[d.hover == bt.id ? kBorderStrong : kPanel2]);
    ops->DrawRoundRect(target, &rr, b[bt.outline], 1, nullptr);
    // The button format of the window, centred.
    Label(target, ZemTr(bt.key), ZemFmtCenter ? ZemFmtCenter : ZemFmtUi, *bt.r, b[bt.text]);
  }
}

int ButtonAt(float x, float y) {
  const ZemInputLayout& l = I().layout;
  if (In(l.ok, x, y)) return 1;
  if (In(l.cancel, x, y)) return 2;
  return 0;
}

void RunMenuCommand(int id) {
  ZemEditBox& e = I().box;
  switch (id) {
    case 9000: e.Cut(); break;
    case 9001: e.Copy(); break;
    case 9002: e.Paste(); break;
    case 9003:
      e.anchor = 0;
      e.caret = static_cast<int32_t>(e.text.size());
      break;
    case 9004:
      if (e.HasSelection()) {
        e.SaveUndo();
        e.DeleteSelection();
        e.anchor = -1;
        e.changed = true;
      }
      break;
    default: return;
  }
  AfterEdit();
}

LRESULT CALLBACK InputProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Input& d = I();
  const float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
  // A dialog being replaced or closed is forgotten first: it answers nothing.
  if (hwnd != d.hwnd && message != WM_DESTROY) return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      ZemDialogPaint(&d.surface, Colours(), Draw);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        ZemInputDialogClose(true);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        ZemInputDialogClose(false);
        return 0;
      }
      if (d.box.OnKeyDown(static_cast<uint32_t>(wParam), ZemFmtRow)) AfterEdit();
      return 0;
    case WM_CHAR:
      if (d.box.OnChar(static_cast<wchar_t>(wParam))) AfterEdit();
      return 0;
    case WM_IME_CHAR:
      return 0;
    case WM_IME_COMPOSITION:
      if (d.box.OnImeComposition(hwnd, static_cast<uint32_t>(lParam))) {
        AfterEdit();
        return 0;
      }
      PlaceIme();
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_SETCONTEXT: {
      const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      PlaceIme();
      return r;
    }
    case WM_TIMER:
      if (wParam == kZemCaretTimerId) ZemCaretBlinkTick(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (d.box.selecting) {
        d.box.OnMouseDrag(ZemPoint{x, y}, d.layout.text, ZemFmtRow);
        Repaint();
      } else if (ButtonAt(x, y) != d.hover) {
        d.hover = ButtonAt(x, y);
        Repaint();
      }
      return 0;
    case WM_LBUTTONDOWN:
      d.pressed = ButtonAt(x, y);
      if (!d.pressed && In(d.layout.field, x, y) && ZemFmtRow) {
        d.box.OnMouseDown(ZemPoint{x, y}, d.layout.text, ZemFmtRow);
        SetCapture(hwnd);
        PlaceIme();
        Repaint();
      }
      return 0;
    case WM_LBUTTONUP: {
      d.box.EndMouse();
      d.box.pressIndex = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      const int pressed = d.pressed;
      d.pressed = 0;
      if (pressed && ButtonAt(x, y) == pressed) ZemInputDialogClose(pressed == 1);
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (In(d.layout.field, x, y) && ZemFmtRow && d.box.SelectWordAt(ZemPoint{x, y}, d.layout.text, ZemFmtRow))
        Repaint();
      return 0;
    case WM_RBUTTONDOWN:
      if (In(d.layout.field, x, y)) {
        std::vector<ZemMenuItem> items;
        d.box.BuildContextMenu(&items, kZemEditMenuBase);
        POINT pt{};
        GetCursorPos(&pt);
        ZemShowPopupMenu(hwnd, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)}, items, ZemScale(150));
      }
      return 0;
    case kZemWmMenuCommand:
      RunMenuCommand(static_cast<int>(wParam));
      return 0;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        const float px = static_cast<float>(pt.x), py = static_cast<float>(pt.y);
        SetCursor(LoadCursorW(nullptr, In(d.layout.field, px, py) ? IDC_IBEAM : ButtonAt(px, py) ? IDC_HAND : IDC_ARROW));
        return 1;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        SetFocus(hwnd);
        ZemCaretSetFocus(hwnd, true);
      } else if (!ZemPopupMenuWindow()) {
        ZemInputDialogClose(false);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kZemDialogRepaintTimer);
      ZemCaretDetachWindow(hwnd);
      ZemSystemCaretDestroy(hwnd);
      ZemDialogFreeTarget(&d.surface);
      ZemReleaseTextFormat(d.promptFormat);
      d.promptFormat = nullptr;
      d.pressed = 0;
      if (d.hwnd == hwnd) d.hwnd = nullptr;
      ZemInvalidateOwner(d.owner);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

float PromptHeight(const std::wstring& prompt, ZemTextFormat* format, float width) {
  if (prompt.empty() || !format || !ZemActiveOps) return ZemScaleF(18);
  ZemTextLayout* l = nullptr;
  float h = 0;
  if (ZemActiveOps->CreateTextLayout(prompt.c_str(), static_cast<uint32_t>(prompt.size()), format, width, 10000, &l) >=
          0 &&
      l) {
    ZemTextMetrics m{};
    if (ZemActiveOps->GetLayoutMetrics(l, &m) >= 0) h = m.height;
    ZemCachedLayoutFree(l);
  }
  return std::max(h, ZemScaleF(18));
}

}  // namespace

void ZemInputDialogLayout(const std::wstring& prompt, ZemTextFormat* promptFormat, ZemInputLayout* out) {
  ZemInputLayout& l = *out;
  const float W = ZemScaleF(380);
  l.width = W;
  l.promptHeight = PromptHeight(prompt, promptFormat, W - ZemScaleF(32));
  const float u = ZemScaleF(36) + l.promptHeight + ZemScaleF(6);
  l.field = ZemRect{ZemScaleF(16), u, W - ZemScaleF(16), u + ZemScaleF(30)};
  l.text = ZemRect{l.field.left + ZemScaleF(9), l.field.top + ZemScaleF(2), l.field.right - ZemScaleF(6),
                   l.field.bottom - ZemScaleF(2)};
  l.height = u + ZemScaleF(30) + ZemScaleF(26) + ZemScaleF(30) + ZemScaleF(12);
  const float H = l.height;
  l.ok = ZemRect{W - ZemScaleF(112), H - ZemScaleF(42), W - ZemScaleF(32), H - ZemScaleF(12)};
  l.cancel = ZemRect{W - ZemScaleF(200), H - ZemScaleF(42), W - ZemScaleF(120), H - ZemScaleF(12)};
}

void ZemShowInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt, const std::wstring& text,
                        int request, const std::wstring& placeholder) {
  Input& d = I();
  if (d.hwnd) {
    HWND old = d.hwnd;
    d.hwnd = nullptr;
    DestroyWindow(old);
  }
  // The replaced dialog's waiter goes with it: its flag stays as it was.
  d.waiter = ZemInputDialogWaiter();
  const ZemControlsHost& host = ZemControlsHostHooks();
  if (host.inputOpening) host.inputOpening();
  if (!ZemDialogRegisterClass(kClass, InputProc)) return;
  ZemDialogTakePalette(&d.surface, owner);
  d.request = request;
  d.title = title;
  d.prompt = prompt;
  d.placeholder = placeholder;
  d.box.SetText(text, false);
  d.pressed = d.hover = 0;
  void* token = host.enterOwner ? host.enterOwner(owner) : nullptr;
  const float f = ZemScaleFactor();
  ZemReleaseTextFormat(d.promptFormat);
  d.promptFormat = nullptr;
  ZemMakeTextFormat(&d.promptFormat, 11, f, kZemWeightNormal, kZemAlignLeading, kZemParagraphNear, kZemWrapCharacter,
                    false);
  if (d.promptFormat && ZemActiveOps)
    ZemActiveOps->SetFormatLineSpacing(d.promptFormat, kZemLineSpacingUniform, 16.5f * f, 11.2f * f);
  ZemInputDialogLayout(prompt, d.promptFormat ? d.promptFormat : ZemFmtSmall, &d.layout);
  if (host.leaveOwner) host.leaveOwner(token);
  const int W = static_cast<int>(d.layout.width), H = static_cast<int>(d.layout.height + 0.999f);
  if (!ZemDialogCreate(&d.surface, kClass, ZemDialogCentre(ZemDialogOwnerRect(owner), W, H), W, H)) {
    ZemReleaseTextFormat(d.promptFormat);
    d.promptFormat = nullptr;
    return;
  }
  HWND self = d.hwnd;
  ZemCaretAttach(&d.box.caretState, self, [self] { InvalidateRect(self, nullptr, FALSE); });
  d.box.focused = true;
  d.box.caretState.active = true;
  ZemCaretRestartBlink(&d.box.caretState);
  ZemDialogShow(&d.surface);
  PlaceIme();
}

void ZemInputDialogClose(bool ok) {
  Input& d = I();
  HWND hwnd = d.hwnd;
  if (!hwnd) return;
  if (d.waiter.result || d.waiter.done || d.waiter.confirmed) {
    if (ok && d.waiter.result) *d.waiter.result = d.box.text;
    if (d.waiter.confirmed) *d.waiter.confirmed = ok;
    if (d.waiter.done) *d.waiter.done = true;
    d.waiter = ZemInputDialogWaiter();
    d.hwnd = nullptr;
    if (hwnd) DestroyWindow(hwnd);
    return;
  }
  wchar_t* copy = nullptr;
  if (ok) {
    copy = new wchar_t[d.box.text.size() + 1];
    std::copy(d.box.text.begin(), d.box.text.end(), copy);
    copy[d.box.text.size()] = 0;
  }
  d.hwnd = nullptr;
  if (hwnd) DestroyWindow(hwnd);
  if (!PostMessageW(d.owner, kInputResult, static_cast<WPARAM>(d.request), reinterpret_cast<LPARAM>(copy)))
    delete[] copy;
}

HWND ZemInputDialogWindow() { return I().hwnd; }
ZemInputDialogWaiter& ZemInputWaiter() { return I().waiter; }
HWND ZemInputDialogOwner() { return I().hwnd ? I().owner : nullptr; }
const ZemInputLayout& ZemInputDialogCurrentLayout() { return I().layout; }
ZemEditBox& ZemInputDialogBox() { return I().box; }
