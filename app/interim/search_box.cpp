// Interim search box: one line of text with a caret in the top bar. A change
// searches (ZemStartSearch(false)); Enter submits (ZemStartSearch(true)).
#include "app/interim/interim_paint.h"
#include "app/interim/neighbours.h"
#include "app/shell/bridge/submission.h"
#include "app/shell/localisation.h"
#include "app/shell/program_utils.h"
#include "app/shell/scale.h"

using namespace interim;

void ZemLayoutWindow() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->hwnd) return;
  RECT rc;
  GetClientRect(w->hwnd, &rc);
  float W = static_cast<float>(rc.right), H = static_cast<float>(rc.bottom);
  float bar = ZemScale(40);
  ZemWindowLayout& l = w->layout;
  l = ZemWindowLayout();
  l.topBar = {0, 0, W, bar};
  l.menuButton = {ZemScale(8), ZemScale(6), ZemScale(36), bar - ZemScale(6)};
  l.searchBox = {ZemScale(96), ZemScale(6), W - ZemScale(96), bar - ZemScale(6)};
  if (l.searchBox.right < l.searchBox.left) l.searchBox.right = l.searchBox.left;
  float status = w->showStatusBar ? ZemScale(26) : 0;
  l.statusBar = {0, H - status, W, H};
  l.list = {0, bar, W, H - status};
}

std::wstring ZemSearchText() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->boxText : std::wstring();
}

void ZemSearchBoxInvalidate() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->hwnd) return;
  RECT r = ToRect(w->layout.searchBox);
  InvalidateRect(w->hwnd, &r, FALSE);
}

namespace {

void TextChanged(ZemSearchWindow* w) {
  w->listTopRow = 0;
  ZemStartSearch(false);
  ZemSearchBoxInvalidate();
}

}  // namespace

void ZemSetSearchTextAndRun(const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  w->boxText = text;
  w->boxCaret = static_cast<int32_t>(text.size());
  TextChanged(w);
}

bool ZemSearchBoxKeyDown(unsigned vk) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return false;
  int n = static_cast<int>(w->boxText.size());
  if (w->boxCaret > n) w->boxCaret = n;
  switch (vk) {
    case VK_LEFT: if (w->boxCaret > 0) --w->boxCaret; break;
    case VK_RIGHT: if (w->boxCaret < n) ++w->boxCaret; break;
    case VK_HOME: w->boxCaret = 0; break;
    case VK_END: w->boxCaret = n; break;
    case VK_DELETE:
      if (w->boxCaret < n) {
        w->boxText.erase(static_cast<size_t>(w->boxCaret), 1);
        TextChanged(w);
      }
      return true;
    case VK_RETURN: ZemStartSearch(true); return true;
    case VK_ESCAPE:
      if (!w->boxText.empty()) ZemSetSearchTextAndRun(L"");
      return true;
    default: return false;
  }
  ZemSearchBoxInvalidate();
  return true;
}

void ZemSearchBoxChar(wchar_t c) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  if (w->boxCaret > static_cast<int32_t>(w->boxText.size())) w->boxCaret = static_cast<int32_t>(w->boxText.size());
  if (c == L'\b') {
    if (w->boxCaret > 0) {
      w->boxText.erase(static_cast<size_t>(--w->boxCaret), 1);
      TextChanged(w);
    }
    return;
  }
  if (c == 0x16) {  // Ctrl+V
    if (!ZemOpenClipboardRetry(w->hwnd)) return;
    std::wstring paste;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      if (auto* p = static_cast<const wchar_t*>(GlobalLock(h))) {
        paste = p;
        GlobalUnlock(h);
      }
    }
    CloseClipboard();
    for (auto& ch : paste)
      if (ch == L'\r' || ch == L'\n' || ch == L'\t') ch = L' ';
    if (paste.empty()) return;
    w->boxText.insert(static_cast<size_t>(w->boxCaret), paste);
    w->boxCaret += static_cast<int32_t>(paste.size());
    TextChanged(w);
    return;
  }
  if (c < 0x20 || c == 0x7F) return;
  w->boxText.insert(static_cast<size_t>(w->boxCaret), 1, c);
  ++w->boxCaret;
  TextChanged(w);
}

void ZemTopBarButtonsPaint() {}

void ZemTopBarPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  HDC dc = ZemFrameDc();
  if (!w || !dc) return;
  const ZemWindowLayout& l = w->layout;
  RECT bar = ToRect(l.topBar);
  Fill(dc, bar, kBar);
  RECT line{bar.left, bar.bottom - 1, bar.right, bar.bottom};
  Fill(dc, line, kLine);
  HGDIOBJ old = SelectObject(dc, UiFont(static_cast<int>(ZemScale(15))));
  RECT name{static_cast<LONG>(ZemScale(14)), bar.top, static_cast<LONG>(l.searchBox.left), bar.bottom};
  Text(dc, name, L"Tolvar", kAccent);
  RECT box = ToRect(l.searchBox);
  Fill(dc, box, RGB(242, 243, 245));
  Frame(dc, box, w->searchBoxFocused ? kAccent : kLine);
  RECT inner = box;
  inner.left += static_cast<LONG>(ZemScale(10));
  inner.right -= static_cast<LONG>(ZemScale(10));
  SelectObject(dc, UiFont(static_cast<int>(ZemScale(14))));
  if (w->boxText.empty()) {
    Text(dc, inner, ZemTr(L"搜索框.占位"), kMuted);
  } else {
    Text(dc, inner, w->boxText, kText);
  }
  if (w->searchBoxFocused) {
    SIZE sz{0, 0};
    int caret = w->boxCaret < static_cast<int32_t>(w->boxText.size()) ? w->boxCaret
                                                                      : static_cast<int>(w->boxText.size());
    if (caret > 0) GetTextExtentPoint32W(dc, w->boxText.c_str(), caret, &sz);
    LONG x = inner.left + sz.cx;
    if (x < inner.right) {
      RECT c{x, box.top + static_cast<LONG>(ZemScale(7)), x + 1, box.bottom - static_cast<LONG>(ZemScale(7))};
      Fill(dc, c, kText);
    }
  }
  SelectObject(dc, old);
}

void ZemSuggestPaint() {}
