#include <algorithm>

#include "app/base/win32.h"
#include <windowsx.h>

#include "app/config/user_data.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/dialogs/dialog_window.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/render/device_resources.h"

namespace {

constexpr wchar_t kClass[] = L"ZEM_RuleDialog";
constexpr int kOk = 1, kCancel = 2, kLimit = 5;
constexpr int kLimitMenuBase = 7000;

enum Brush {
  kPanel, kBorder, kPanel2, kBorderStrong, kAccent, kText, kTextDim, kTextFaint, kAccentSoft, kErr, kRowHover,
  kBrushCount
};

struct Rule {
  ZemDialogSurface surface;
  bool running = false, result = false, showLimit = false;
  ZemFileReadRule* rule = nullptr;
  std::wstring title, error;
  ZemEditBox wildcard, description;
  int limit = 0;
  ZemRuleLayout layout;
  int pressed = 0, hover = 0;
};

Rule& R() {
  static Rule* r = new Rule;
  return *r;
}

bool In(const ZemRect& r, float x, float y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

void Repaint() {
  if (R().surface.hwnd) InvalidateRect(R().surface.hwnd, nullptr, FALSE);
}

std::wstring Trim(const std::wstring& s) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t a = s.find_first_not_of(blanks);
  if (a == std::wstring::npos) return {};
  return s.substr(a, s.find_last_not_of(blanks) - a + 1);
}

int ButtonAt(float x, float y) {
  const Rule& d = R();
  if (In(d.layout.ok, x, y)) return kOk;
  if (In(d.layout.cancel, x, y)) return kCancel;
  if (d.showLimit && In(d.layout.limit, x, y)) return kLimit;
  return 0;
}

std::vector<ZemColor> Colours() {
  const ZemPalette& p = R().surface.palette;
  return {p[kZemPanel],   p[kZemBorder],  p[kZemPanel2],     p[kZemBorderStrong], p[kZemAccent], p[kZemText],
          p[kZemTextDim], p[kZemTextFaint], p[kZemAccentSoft], p[kZemErr],        p[kZemRowHover]};
}

void Text(ZemRenderTarget* t, const std::wstring& s, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) {
  if (s.empty() || !f || !b) return;
  ZemActiveOps->DrawText(t, s.c_str(), static_cast<uint32_t>(s.size()), f, &r, b, 0, 0);
}

void Draw(ZemRenderTarget* t, ZemBrush* const* b) {
  Rule& d = R();
  const ZemRenderOps* ops = ZemActiveOps;
  const ZemRuleLayout& l = d.layout;
  const float W = l.width, m = ZemScaleF(18), r7 = ZemScaleF(7);
  ZemColor panel = d.surface.palette[kZemPanel];
  ops->Clear(t, &panel);
  const ZemRect frame{0.5f, 0.5f, W - 0.5f, l.height - 0.5f};
  ops->DrawRect(t, &frame, b[kBorder], 1, nullptr);
  Text(t, d.title, ZemFmtUi, ZemRect{m, ZemScaleF(14), W - m, ZemScaleF(40)}, b[kText]);
  auto label = [&](const wchar_t* key, float y) {
    Text(t, ZemTr(key), ZemFmtSmall, ZemRect{m, ZemScaleF(y), W - m, ZemScaleF(y + 16)}, b[kTextFaint]);
  };
  label(L"对话框.规则通配符", 48);
  label(L"对话框.规则说明", 110);
  if (d.showLimit) label(L"对话框.规则本条上限", 172);
  const struct { ZemEditBox* box; const ZemRect* r; const wchar_t* placeholder; } fields[] = {
      {&d.wildcard, &l.wildcard, L"设置.内容搜索限制.添加占位"},
      {&d.description, &l.description, L"设置.内容搜索限制.说明占位"}};
  for (const auto& f : fields) {
    const ZemRoundRect rr{*f.r, r7, r7};
    ops->FillRoundRect(t, &rr, b[kPanel2]);
    ops->DrawRoundRect(t, &rr, b[f.box->focused ? kAccent : kBorderStrong], 1, nullptr);
    if (ZemFmtRow) {
      const std::wstring placeholder = ZemTr(f.placeholder);
      ZemEditField::Paint(f.box, t, ZemRect{f.r->left + ZemScaleF(10), f.r->top, f.r->right - ZemScaleF(6), f.r->bottom},
                          ZemFmtRow, b[kText], b[kAccentSoft], b[kText], placeholder.c_str(), b[kTextFaint],
                          b[kTextFaint], b[kTextDim]);
    }
  }
  if (d.showLimit) {
    const ZemRoundRect rr{l.limit, r7, r7};
    ops->FillRoundRect(t, &rr, b[kPanel2]);
    ops->DrawRoundRect(t, &rr, b[d.hover == kLimit ? kAccent : kBorderStrong], 1, nullptr);
    Text(t, ZemRuleLimitText(d.limit), ZemFmtRow,
         ZemRect{l.limit.left + ZemScaleF(10), l.limit.top, l.limit.right - ZemScaleF(24), l.limit.bottom}, b[kText]);
    const float cx = l.limit.right - ZemScaleF(14), cy = (l.limit.top + l.limit.bottom) / 2, h = ZemScaleF(1.5f);
    const ZemPoint p0{cx - ZemScaleF(3), cy - h}, p1{cx, cy + h}, p2{cx + ZemScaleF(3), cy - h};
    ops->DrawLine(t, p0, p1, b[kTextDim], 1.3f, nullptr);
    ops->DrawLine(t, p1, p2, b[kTextDim], 1.3f, nullptr);
  }
  if (!d.error.empty())
    Text(t, d.error, ZemFmtSmall, ZemRect{m, l.wildcard.bottom + ZemScaleF(1), W - m, l.wildcard.bottom + ZemScaleF(17)},
         b[kErr]);
  const struct { int id; const ZemRect* r; const wchar_t* key; Brush outline, text; } buttons[] = {
      {kOk, &l.ok, L"通用词.确定", kAccent, kAccent}, {kCancel, &l.cancel, L"通用词.取消", kBorder, kTextDim}};
  for (const auto& bt : buttons) {
    const ZemRoundRect rr{*bt.r, r7, r7};
    ops->FillRoundRect(t, &rr, b[d.hover == bt.id ? kRowHover : kPanel2]);
    ops->DrawRoundRect(t, &rr, b[bt.outline], 1, nullptr);
    // ZemFmtUi's font, centred.
    Text(t, ZemTr(bt.key), ZemFmtCenter ? ZemFmtCenter : ZemFmtUi, *bt.r, b[bt.text]);
  }
}

void ShowLimitMenu(HWND hwnd) {
  Rule& d = R();
  std::vector<ZemMenuItem> items;
  for (int i = 0; i < 11; ++i) {
    ZemMenuItem it;
    it.id = kLimitMenuBase + i;
    it.label = ZemRuleLimitText(kZemRuleLimitChoices[i]);
    it.marked = kZemRuleLimitChoices[i] == d.limit;
    items.push_back(it);
  }
  POINT pt{static_cast<LONG>(d.layout.limit.left), static_cast<LONG>(d.layout.limit.bottom)};
  ClientToScreen(hwnd, &pt);
  ZemShowPopupMenu(hwnd, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)}, items, ZemScale(150));
}

LRESULT CALLBACK RuleProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  Rule& d = R();
  if (hwnd != d.surface.hwnd && message != WM_DESTROY) return DefWindowProcW(hwnd, message, wParam, lParam);
  const float x = static_cast<float>(GET_X_LPARAM(lParam)), y = static_cast<float>(GET_Y_LPARAM(lParam));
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
        ZemRuleDialogClose(true);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        ZemRuleDialogClose(false);
        return 0;
      }
      if (ZemEditBoxOnKey(hwnd, message, wParam)) Repaint();
      return 0;
    case WM_CHAR:
      if (ZemEditBoxOnKey(hwnd, message, wParam)) Repaint();
      return 0;
    case WM_IME_CHAR:
      return 0;
    case WM_IME_COMPOSITION:
      if (ZemEditBoxOnChar(hwnd, static_cast<uint32_t>(lParam))) {
        ZemEditBoxUpdateIme(hwnd);
        Repaint();
        return 0;
      }
      ZemEditBoxUpdateIme(hwnd);
      break;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_SETCONTEXT: {
      const LRESULT r = DefWindowProcW(hwnd, message, wParam, lParam);
      ZemEditBoxUpdateIme(hwnd);
      return r;
    }
    case WM_TIMER:
      if (wParam == kZemCaretTimerId) ZemCaretBlinkTick(hwnd);
      return 0;
    case WM_MOUSEMOVE:
      if (ZemEditBoxOnMouseMove(hwnd, ZemPoint{x, y})) {
        Repaint();
      } else if (ButtonAt(x, y) != d.hover) {
        d.hover = ButtonAt(x, y);
        Repaint();
      }
      return 0;
    case WM_LBUTTONDOWN:
      d.pressed = ButtonAt(x, y);
      if (!d.pressed) {
        ZemEditBoxOnMouseDown(hwnd, ZemPoint{x, y});
        Repaint();
      }
      return 0;
    case WM_LBUTTONUP: {
      ZemEditBoxOnMouseUp(hwnd);
      const int pressed = d.pressed;
      d.pressed = 0;
      if (pressed && ButtonAt(x, y) == pressed) {
        if (pressed == kLimit) ShowLimitMenu(hwnd);
        else ZemRuleDialogClose(pressed == kOk);
      }
      return 0;
    }
    case WM_LBUTTONDBLCLK:
      if (ZemEditBoxOnDoubleClick(hwnd, ZemPoint{x, y})) Repaint();
      return 0;
    case WM_RBUTTONDOWN:
      ZemEditBoxOnContextMenu(hwnd, ZemPoint{x, y});
      return 0;
    case kZemWmMenuCommand: {
      const int id = static_cast<int>(wParam);
      if (id >= kZemEditMenuBase && id <= kZemEditMenuBase + 4) {
        ZemEditBoxCommand(hwnd, id - kZemEditMenuBase);
      } else if (id >= kLimitMenuBase && id < kLimitMenuBase + 11) {
        d.limit = kZemRuleLimitChoices[id - kLimitMenuBase];
      } else {
        return 0;
      }
      Repaint();
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        POINT pt{};
        GetCursorPos(&pt);
        ScreenToClient(hwnd, &pt);
        const ZemPoint p{static_cast<float>(pt.x), static_cast<float>(pt.y)};
        SetCursor(LoadCursorW(nullptr, ZemEditBoxHitTest(hwnd, p) ? IDC_IBEAM : ButtonAt(p.x, p.y) ? IDC_HAND : IDC_ARROW));
        return 1;
      }
      break;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        SetFocus(hwnd);
        ZemCaretSetFocus(hwnd, true);
      } else if (!ZemPopupMenuWindow()) {
        ZemRuleDialogClose(false);
      }
      return 0;
    case WM_DESTROY:
      KillTimer(hwnd, kZemDialogRepaintTimer);
      ZemEditBoxDetachWindow(hwnd);
      ZemSystemCaretDestroy(hwnd);
      ZemDialogFreeTarget(&d.surface);
      d.pressed = d.hover = 0;
      if (d.surface.hwnd == hwnd) d.surface.hwnd = nullptr;
      d.running = false;
      ZemInvalidateOwner(d.surface.owner);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

}  // namespace

void ZemRuleDialogLayout(bool showLimit, ZemRuleLayout* out) {
  ZemRuleLayout& l = *out;
  const float W = ZemScaleF(420), m = ZemScaleF(18);
  l.width = W;
  l.wildcard = ZemRect{m, ZemScaleF(68), W - m, ZemScaleF(98)};
  l.description = ZemRect{m, ZemScaleF(130), W - m, ZemScaleF(160)};
  l.limit = showLimit ? ZemRect{m, ZemScaleF(192), W - m, ZemScaleF(222)} : ZemRect{0, 0, 0, 0};
  const float B = ZemScaleF(showLimit ? 234 : 172) + ZemScaleF(16);
  l.ok = ZemRect{W - ZemScaleF(98), B, W - m, B + ZemScaleF(32)};
  l.cancel = ZemRect{W - ZemScaleF(186), B, W - ZemScaleF(106), B + ZemScaleF(32)};
  l.height = B + ZemScaleF(32) + ZemScaleF(14);
}

std::wstring ZemRuleLimitText(int limitMb) {
  if (limitMb <= 0) return ZemTr(L"设置.内容搜索限制.跟随全局");
  return ZemFormat(ZemTr(L"设置.内容搜索限制.上限MB"), std::to_wstring(limitMb));
}

bool ZemShowRuleEditDialog(HWND owner, const std::wstring& title, ZemFileReadRule* rule, bool showLimit) {
  Rule& d = R();
  if (d.surface.hwnd) {
    HWND old = d.surface.hwnd;
    d.surface.hwnd = nullptr;
    DestroyWindow(old);
  }
  if (!ZemDialogRegisterClass(kClass, RuleProc)) return false;
  const ZemControlsHost& host = ZemControlsHostHooks();
  void* token = host.enterOwner ? host.enterOwner(owner) : nullptr;
  ZemDialogTakePalette(&d.surface, owner);
  d.rule = rule;
  d.showLimit = showLimit;
  d.title = title;
  d.error.clear();
  d.result = false;
  d.limit = rule ? rule->sizeLimitMb : 0;
  d.wildcard.SetText(rule ? rule->wildcard : std::wstring(), false);
  d.description.SetText(rule ? rule->description : std::wstring(), false);
  d.wildcard.focused = d.description.focused = false;
  d.pressed = d.hover = 0;
  ZemRuleDialogLayout(showLimit, &d.layout);
  const int W = static_cast<int>(d.layout.width), H = static_cast<int>(d.layout.height + 0.999f);
  if (!ZemDialogCreate(&d.surface, kClass, ZemDialogCentre(ZemDialogWorkArea(), W, H), W, H)) {
    if (host.leaveOwner) host.leaveOwner(token);
    return false;
  }
  HWND self = d.surface.hwnd;
  auto repaint = [self] { InvalidateRect(self, nullptr, FALSE); };
  ZemEditBox::Attach(&d.wildcard, self, repaint);
  ZemEditBox::Attach(&d.description, self, repaint);
  ZemEditBox::SetFocused(&d.wildcard, self, true);
  d.running = true;
  ZemDialogShow(&d.surface);
  ZemEditBoxUpdateIme(self);
  ZemDialogModalLoop(&d.running);
  if (host.leaveOwner) host.leaveOwner(token);
  return d.result;
}

void ZemRuleDialogClose(bool ok) {
  Rule& d = R();
  HWND hwnd = d.surface.hwnd;
  if (!hwnd) return;
  if (ok) {
    const std::wstring wildcard = Trim(d.wildcard.text);
    if (wildcard.empty()) {
      d.error = ZemTr(L"对话框.规则通配符必填");
      Repaint();
      return;
    }
    if (d.rule) {
      d.rule->wildcard = wildcard;
      d.rule->description = Trim(d.description.text);
      d.rule->sizeLimitMb = d.showLimit ? d.limit : 0;
    }
    d.result = true;
  }
  d.surface.hwnd = nullptr;
  d.running = false;
  DestroyWindow(hwnd);
}

HWND ZemRuleDialogWindow() { return R().surface.hwnd; }
const ZemRuleLayout& ZemRuleDialogCurrentLayout() { return R().layout; }
const std::wstring& ZemRuleDialogError() { return R().error; }
int ZemRuleDialogLimit() { return R().limit; }
ZemEditBox& ZemRuleDialogBox(int which) { return which == 0 ? R().wildcard : R().description; }
