#include <algorithm>

#include "app/base/win32.h"
#include <dwmapi.h>
#include <windowsx.h>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialog_window.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"

namespace {

constexpr wchar_t kClass[] = L"ZEM_AskDialog";

enum Brush { kPanel, kPanel2, kBorder, kText, kTextDim, kAccent, kErr, kErrFaint, kWhite, kBrushCount };

struct Ask {
  ZemDialogSurface surface;
  HWND& hwnd = surface.hwnd;
  HWND& owner = surface.owner;
  ZemPalette& palette = surface.palette;
  bool running = false;
  std::wstring title, message;
  ZemDialogButton buttons[4];
  int count = 0;
  ZemAskLayout layout;
  int hover = -1, pressed = -1, focus = 0, result = -1;
  bool tracking = false;
  ZemTextFormat* formats[3] = {};
};

Ask& A() {
  static Ask* a = new Ask;
  return *a;
}
int g_loops = 0;

void FreeFormats() {
  for (ZemTextFormat*& f : A().formats) {
    ZemReleaseTextFormat(f);
    f = nullptr;
  }
}

void MakeFormats() {
  FreeFormats();
  const float f = ZemScaleFactor();
  ZemTextFormat** out = A().formats;
  ZemMakeTextFormat(&out[0], 16, f, kZemWeightSemibold, kZemAlignLeading, kZemParagraphCentre, kZemWrapCharacter,
                    false);
  ZemMakeTextFormat(&out[1], 12.5f, f, kZemWeightNormal, kZemAlignLeading, kZemParagraphNear, kZemWrapCharacter,
                    false);
  ZemMakeTextFormat(&out[2], 12, f, kZemWeightMedium, kZemAlignCentre, kZemParagraphCentre, kZemNoWrap, false);
  if (ZemActiveOps) {
    if (out[0]) ZemActiveOps->SetFormatLineSpacing(out[0], kZemLineSpacingUniform, 22 * f, 15 * f);
    if (out[1]) ZemActiveOps->SetFormatLineSpacing(out[1], kZemLineSpacingUniform, 18.8f * f, 14.1f * f);
  }
}

float TextHeight(const std::wstring& text, ZemTextFormat* format, float width) {
  if (text.empty() || !format || !ZemActiveOps) return 0;
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), format, width, 10000, &l) < 0 ||
      !l)
    return 0;
  ZemTextMetrics m{};
  const float h = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 ? m.height : 0;
  ZemCachedLayoutFree(l);
  return h;
}

float TextWidth(const std::wstring& text, ZemTextFormat* format) {
  if (text.empty() || !format || !ZemActiveOps) return 0;
  ZemTextLayout* l = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), format, 100, 10000, &l) < 0 ||
      !l)
    return 0;
  ZemTextMetrics m{};
  const float w = ZemActiveOps->GetLayoutMetrics(l, &m) >= 0 ? m.widthIncludingTrailingWhitespace : 0;
  ZemCachedLayoutFree(l);
  return w;
}

void Invalidate() {
  if (A().hwnd) InvalidateRect(A().hwnd, nullptr, FALSE);
}

// The window is forgotten before it goes, so its deactivation while being
// destroyed chooses nothing.
void Choose(int index) {
  Ask& a = A();
  HWND h = a.hwnd;
  if (!h) return;
  a.result = index;
  a.hwnd = nullptr;
  DestroyWindow(h);
}

std::vector<ZemColor> Colours() {
  const ZemPalette& p = A().palette;
  ZemColor errFaint = p[kZemErr];
  errFaint.a *= 0.08f;
  return {p[kZemPanel], p[kZemPanel2], p[kZemBorder], p[kZemText], p[kZemTextDim],
          p[kZemAccent], p[kZemErr], errFaint, {1, 1, 1, 1}};
}

void Draw(ZemRenderTarget* target, ZemBrush* const* b) {
  Ask& a = A();
  const ZemRenderOps* ops = ZemActiveOps;
  const float W = a.layout.width, H = a.layout.height;
  ZemColor panel = a.palette[kZemPanel];
  ops->Clear(target, &panel);
  const ZemRect frame{0.5f, 0.5f, W - 0.5f, H - 0.5f};
  ops->DrawRect(target, &frame, b[kBorder], 1, nullptr);
  const float th = a.layout.titleHeight, mh = a.layout.messageHeight;
  const ZemRect titleBox{ZemScaleF(24), ZemScaleF(20), W - ZemScaleF(24), ZemScaleF(20) + th};
  const ZemRect messageBox{ZemScaleF(24), ZemScaleF(28) + th, W - ZemScaleF(24), ZemScaleF(28) + th + mh};
  if (!a.title.empty() && a.formats[0])
    ops->DrawText(target, a.title.c_str(), static_cast<uint32_t>(a.title.size()), a.formats[0], &titleBox, b[kText],
                  0, 0);
  if (!a.message.empty() && a.formats[1])
    ops->DrawText(target, a.message.c_str(), static_cast<uint32_t>(a.message.size()), a.formats[1], &messageBox,
                  b[kTextDim], 0, 0);
  const float radius = ZemScaleF(8);
  for (int i = 0; i < a.count && i < static_cast<int>(a.layout.buttons.size()); ++i) {
    const ZemRect& r = a.layout.buttons[static_cast<size_t>(i)];
    const bool hot = a.hover == i || a.focus == i;
    const ZemRoundRect rr{r, radius, radius};
    ZemBrush* label = b[kText];
    switch (a.buttons[i].style) {
      case 1:
        ops->FillRoundRect(target, &rr, b[kAccent]);
        label = b[kWhite];
        break;
      case 2:
        ops->FillRoundRect(target, &rr, b[hot ? kErr : kErrFaint]);
        ops->DrawRoundRect(target, &rr, b[kErr], 1, nullptr);
        label = b[hot ? kWhite : kErr];
        break;
      default:
        ops->FillRoundRect(target, &rr, b[kPanel2]);
        ops->DrawRoundRect(target, &rr, b[hot ? kTextDim : kBorder], 1, nullptr);
        break;
    }
    if (a.focus == i) {
      const float g = ZemScaleF(3);
      const ZemRoundRect ring{ZemRect{r.left - g, r.top - g, r.right + g, r.bottom + g}, radius + g, radius + g};
      ops->DrawRoundRect(target, &ring, b[a.buttons[i].style == 2 ? kErr : kAccent], 1, nullptr);
    }
    const std::wstring& text = a.buttons[i].label;
    if (a.formats[2])
      ops->DrawText(target, text.c_str(), static_cast<uint32_t>(text.size()), a.formats[2], &r, label, 0, 0);
  }
}

void MoveFocus(int delta) {
  Ask& a = A();
  if (a.count <= 0) return;
  int f = a.focus < 0 || a.focus >= a.count ? 0 : a.focus;
  a.focus = ((f + delta) % a.count + a.count) % a.count;
  Invalidate();
}

LRESULT CALLBACK AskProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Ask& a = A();
  if (hwnd != a.hwnd && message != WM_DESTROY && message != WM_NCDESTROY)
    return DefWindowProcW(hwnd, message, wParam, lParam);
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      ZemDialogPaint(&a.surface, Colours(), Draw);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE && !ZemPopupMenuWindow()) Choose(-1);
      return 0;
    case WM_KEYDOWN:
      switch (wParam) {
        case VK_TAB: MoveFocus((GetKeyState(VK_SHIFT) & 0x8000) ? -1 : 1); return 0;
        case VK_LEFT: case VK_UP: MoveFocus(-1); return 0;
        case VK_RIGHT: case VK_DOWN: MoveFocus(1); return 0;
        case VK_RETURN: case VK_SPACE: Choose(a.focus >= 0 && a.focus < a.count ? a.focus : -1); return 0;
        case VK_ESCAPE: Choose(-1); return 0;
        default: break;
      }
      break;
    case WM_MOUSEMOVE: {
      if (!a.tracking) {
        TRACKMOUSEEVENT t{sizeof t, TME_LEAVE, hwnd, 0};
        a.tracking = TrackMouseEvent(&t) != FALSE;
      }
      const int hover = ZemAskButtonAt(a.layout, static_cast<float>(GET_X_LPARAM(lParam)),
                                       static_cast<float>(GET_Y_LPARAM(lParam)), false);
      if (hover != a.hover) {
        a.hover = hover;
        Invalidate();
      }
      return 0;
    }
    case WM_MOUSELEAVE:
      a.tracking = false;
      if (a.hover != -1) {
        a.hover = -1;
        Invalidate();
      }
      return 0;
    case WM_LBUTTONDOWN:
      a.pressed = ZemAskButtonAt(a.layout, static_cast<float>(GET_X_LPARAM(lParam)),
                                 static_cast<float>(GET_Y_LPARAM(lParam)), true);
      if (a.pressed >= 0) SetCapture(hwnd);
      return 0;
    case WM_LBUTTONUP: {
      const int pressed = a.pressed;
      a.pressed = -1;
      if (GetCapture() == hwnd) ReleaseCapture();
      if (pressed >= 0 && pressed < static_cast<int>(a.layout.buttons.size())) {
        const ZemRect& r = a.layout.buttons[static_cast<size_t>(pressed)];
        const float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
        if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) Choose(pressed);
      }
      return 0;
    }
    case WM_DESTROY: {
      KillTimer(hwnd, kZemDialogRepaintTimer);
      a.running = false;
      a.tracking = false;
      a.pressed = -1;
      ZemDialogFreeTarget(&a.surface);
      FreeFormats();
      if (a.hwnd == hwnd) a.hwnd = nullptr;
      ZemInvalidateOwner(a.owner);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

int ZemParseDialogButtons(const char* json, ZemDialogButton out[4]) {
  int n = 0;
  std::string error;
  const picojson::value v = ZemParseJson(json ? json : "", &error);
  if (error.empty() && v.is<picojson::array>()) {
    for (const picojson::value& e : v.get<picojson::array>()) {
      if (!e.is<picojson::object>() || n == 4) break;
      const picojson::object& o = e.get<picojson::object>();
      auto text = o.find("text");
      if (text == o.end() || !text->second.is<std::string>() || text->second.get<std::string>().empty()) continue;
      ZemDialogButton b;
      b.label = ZemUtf8ToWide(text->second.get<std::string>());
      auto style = o.find("style");
      if (style != o.end() && style->second.is<std::string>()) {
        const std::string& s = style->second.get<std::string>();
        b.style = s == "primary" ? 1 : s == "danger" ? 2 : 0;
      }
      out[n++] = b;
    }
  }
  if (n == 0) {
    out[0] = ZemDialogButton{ZemTr(L"通用词.确定"), 1};
    n = 1;
  }
  return n;
}

void ZemAskDialogLayout(const std::wstring& title, const std::wstring& message, const ZemDialogButton* buttons,
                        int count, ZemTextFormat* titleFormat, ZemTextFormat* messageFormat,
                        ZemTextFormat* buttonFormat, ZemAskLayout* out) {
  ZemAskLayout& l = *out;
  l = ZemAskLayout();
  const float W = ZemScaleF(380), wrap = W - ZemScaleF(48);
  l.width = W;
  l.titleHeight = title.empty() ? ZemScaleF(22) : std::max(TextHeight(title, titleFormat, wrap), ZemScaleF(22));
  l.messageHeight = message.empty() ? 0 : TextHeight(message, messageFormat, wrap);
  l.buttonsTop = ZemScaleF(24) + l.titleHeight + ZemScaleF(8) + l.messageHeight + ZemScaleF(18);
  l.buttons.resize(static_cast<size_t>(count > 0 ? count : 0));
  float right = W - ZemScaleF(24);
  for (int i = count - 1; i >= 0; --i) {
    const float width = TextWidth(buttons[i].label, buttonFormat) + ZemScaleF(36);
    const float left = std::max(right - width, ZemScaleF(24));
    l.buttons[static_cast<size_t>(i)] = ZemRect{left, l.buttonsTop, right, l.buttonsTop + ZemScaleF(30)};
    right = left - ZemScaleF(8);
  }
  l.height = l.buttonsTop + ZemScaleF(30) + ZemScaleF(24);
}

int ZemAskButtonAt(const ZemAskLayout& layout, float x, float y, bool last) {
  int found = -1;
  for (size_t i = 0; i < layout.buttons.size(); ++i) {
    const ZemRect& r = layout.buttons[i];
    if (x >= r.left && x <= r.right && y >= r.top && y <= r.bottom) {
      found = static_cast<int>(i);
      if (!last) break;
    }
  }
  return found;
}

int ZemShowAskDialog(HWND owner, const std::wstring& title, const std::wstring& message,
                     const std::string& buttonsJson) {
  if (g_loops > 0) return -1;
  Ask& a = A();
  if (a.hwnd) Choose(-1);
  ZemDialogTakePalette(&a.surface, owner);
  a.count = ZemParseDialogButtons(buttonsJson.c_str(), a.buttons);
  a.title = title;
  a.message = message;
  a.result = a.hover = a.pressed = -1;
  a.focus = 0;
  const ZemControlsHost& host = ZemControlsHostHooks();
  void* token = host.enterOwner ? host.enterOwner(owner) : nullptr;
  MakeFormats();
  ZemAskDialogLayout(a.title, a.message, a.buttons, a.count, a.formats[0], a.formats[1], a.formats[2], &a.layout);
  if (host.leaveOwner) host.leaveOwner(token);
  if (owner && (IsIconic(owner) || !IsWindowVisible(owner))) {
    ShowWindow(owner, IsIconic(owner) ? SW_RESTORE : SW_SHOW);
    SetForegroundWindow(owner);
  }
  const int W = static_cast<int>(a.layout.width), H = static_cast<int>(a.layout.height + 0.999f);
  a.running = true;
  if (!ZemDialogRegisterClass(kClass, AskProc) ||
      !ZemDialogCreate(&a.surface, kClass, ZemDialogCentre(ZemDialogOwnerRect(owner), W, H), W, H)) {
    a.running = false;
    FreeFormats();
    return -1;
  }
  ZemDialogShow(&a.surface);
  if (ZemDebugLogEnabled()) {
    // One line per box (its line breaks as \n): end-to-end cases read what the user was asked.
    std::string text = ZemWideToUtf8(title) + " | " + ZemWideToUtf8(message);
    for (size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2) text.replace(at, 1, "\\n");
    ZemDebugLog("ask %s", text.c_str());
  }
  ++g_loops;
  ZemDialogModalLoop(&a.running);
  --g_loops;
  return a.result;
}

bool ZemAskDialogRunning() { return g_loops > 0; }
HWND ZemAskDialogWindow() { return A().hwnd; }

bool ZemIsModalDialogWindow(HWND window) {
  return window && ((A().hwnd && A().owner == window) || ZemInputDialogOwner() == window);
}

void ZemInvalidateOwner(HWND window) {
  if (window && IsWindow(window)) InvalidateRect(window, nullptr, FALSE);
}

std::wstring ZemJsonErrorText(const std::string& utf8) {
  std::string error;
  const picojson::value v = ZemParseJson(utf8, &error);
  if (error.empty() && v.is<picojson::object>()) {
    const picojson::object& o = v.get<picojson::object>();
    auto it = o.find("错误信息");
    if (it != o.end() && it->second.is<std::string>()) return ZemUtf8ToWide(it->second.get<std::string>());
  }
  return ZemUtf8ToWide(utf8);
}
