// The path box's keys, its text insertion, Enter and the clipboard.
#include <windows.h>
#include <imm.h>

#include <algorithm>

#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

ImeResultReader g_imeReader = nullptr;

// Asks twice: the first call, without a buffer, gives the length in bytes, the second fetches the
// text. 6 bytes make a string of 3 characters. Zero or a negative error code gives an empty
// string, and the context is released either way.
std::wstring SystemImeResult(HWND hwnd) {
  std::wstring text;
  HIMC imc = ImmGetContext(hwnd);
  if (!imc) return text;
  LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
  if (bytes > 0) {
    text.resize(static_cast<size_t>(bytes) / sizeof(wchar_t));
    ImmGetCompositionStringW(imc, GCS_RESULTSTR, &text[0], static_cast<DWORD>(bytes));
  }
  ImmReleaseContext(hwnd, imc);
  return text;
}

// An anchor of -1 means no selection; an anchor equal to the caret is an empty one and counts as
// none.
bool HasSelection(const MapWindowState& w) { return w.anchor >= 0 && w.anchor != w.caret; }

// Call only when HasSelection holds: an anchor of -1 would turn into a huge offset in erase. The
// caret ends where the selection began.
void DeleteSelection(MapWindowState& w) {
  int32_t lo = std::min(w.caret, w.anchor), hi = std::max(w.caret, w.anchor);
  w.pathText.erase(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  w.caret = lo;
  w.anchor = -1;
}

bool IsStop(wchar_t c) { return c == L'\\' || c == L' ' || c == L':'; }

}  // namespace

void SetImeResultReader(ImeResultReader reader) { g_imeReader = reader; }

std::wstring ReadImeResult(HWND hwnd) { return g_imeReader ? g_imeReader(hwnd) : SystemImeResult(hwnd); }

// The offsets are clamped to the text before it is cut. With "C:\abc", caret 3 and anchor 6,
// inserting "x" gives "C:\x" and caret 4.
void InsertPathBoxText(const std::wstring& text) {
  MapWindowState& w = Win();
  const int32_t length = static_cast<int32_t>(w.pathText.size());
  int32_t other = w.anchor >= 0 ? w.anchor : w.caret;
  int32_t lo = std::max(0, std::min(w.caret, other)), hi = std::min(length, std::max(w.caret, other));
  if (lo > hi) lo = hi;
  // Room is counted as if the selection were already gone: a full box with 10 characters selected
  // accepts 10, so a paste of 15 loses its last 5. The inner min keeps the unsigned subtraction
  // from wrapping.
  size_t room = kMaxPathBoxText - std::min(kMaxPathBoxText, w.pathText.size() - static_cast<size_t>(hi - lo));
  std::wstring piece = text.substr(0, std::min(text.size(), room));
  w.pathText = w.pathText.substr(0, static_cast<size_t>(lo)) + piece + w.pathText.substr(static_cast<size_t>(hi));
  w.caret = lo + static_cast<int32_t>(piece.size());
  w.anchor = -1;
  RepaintPathBox();
}

bool CopyPathBoxSelection() {
  MapWindowState& w = Win();
  if (!HasSelection(w)) return false;
  int32_t lo = std::min(w.caret, w.anchor), hi = std::max(w.caret, w.anchor);
  std::wstring part = w.pathText.substr(static_cast<size_t>(lo), static_cast<size_t>(hi - lo));
  if (!OpenClipboard(w.hwnd)) return false;
  bool done = false;
  EmptyClipboard();
  // The clipboard wants a movable block with a terminating 0, hence the + 1. Once SetClipboardData
  // succeeds the system owns the block; it is freed here only when that didn't happen.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (part.size() + 1) * sizeof(wchar_t));
  if (block) {
    if (void* p = GlobalLock(block)) {
      memcpy(p, part.c_str(), (part.size() + 1) * sizeof(wchar_t));
      GlobalUnlock(block);
      done = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!done) GlobalFree(block);
  }
  CloseClipboard();
  return done;
}

// The text is copied out and the clipboard closed before the box changes. The box has one line, so
// every CR and LF becomes a space; a CR LF pair leaves two.
void PastePathBox() {
  std::wstring text;
  if (!OpenClipboard(Win().hwnd)) return;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const wchar_t* p = static_cast<const wchar_t*>(GlobalLock(h))) {
      // The block may lack its terminating 0: read no further than its size.
      size_t most = GlobalSize(h) / sizeof(wchar_t);
      size_t n = 0;
      while (n < most && p[n]) ++n;
      text.assign(p, n);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  if (text.empty()) return;
  for (wchar_t& c : text)
    if (c == L'\r' || c == L'\n') c = L' ';
  InsertPathBoxText(text);
}

// Clipboard keys and deletions return from their own case; only the caret moves reach the anchor
// handling at the end. Ctrl with another key falls through to the second switch, which is how
// Ctrl+Left and Ctrl+Right get there.
void HandlePathBoxKey(UINT key, bool ctrl, bool shift) {
  MapWindowState& w = Win();
  if (ctrl) {
    switch (key) {
      case 'A':
        w.anchor = 0;
        w.caret = static_cast<int32_t>(w.pathText.size());
        RepaintPathBox();
        return;
      case 'C': CopyPathBoxSelection(); return;
      case 'X':
        // Only what reached the clipboard is cut: a failed copy keeps the text.
        if (CopyPathBoxSelection()) {
          DeleteSelection(w);
          RepaintPathBox();
        }
        return;
      case 'V': PastePathBox(); return;
      default: break;
    }
  }
  const int32_t length = static_cast<int32_t>(w.pathText.size());
  const int32_t before = w.caret;
  switch (key) {
    case VK_BACK:
      if (HasSelection(w)) {
        DeleteSelection(w);
      } else if (w.caret > 0) {
        w.pathText.erase(static_cast<size_t>(w.caret - 1), 1);
        --w.caret;
      }
      RepaintPathBox();
      return;
    case VK_DELETE:
      if (HasSelection(w)) {
        DeleteSelection(w);
      } else if (w.caret < length) {
        w.pathText.erase(static_cast<size_t>(w.caret), 1);
      }
      RepaintPathBox();
      return;
    case VK_HOME: w.caret = 0; break;
    case VK_END: w.caret = length; break;
    // With Ctrl the caret goes on to just after a stop. In "C:\abc\de" it moves from 9 to 7, then
    // to 3. The first step is taken unconditionally, so a caret already beside a stop still moves.
    case VK_LEFT: {
      int32_t base = !shift && HasSelection(w) ? std::min(w.caret, w.anchor) : w.caret;
      int32_t target = std::max(0, base - 1);
      if (ctrl)
        while (target > 0 && !IsStop(w.pathText[static_cast<size_t>(target - 1)])) --target;
      w.caret = target;
      break;
    }
    // Ctrl halts before the next stop here, not after it: in "C:\abc\de" from 3 to 6, then to 9.
    case VK_RIGHT: {
      int32_t base = !shift && HasSelection(w) ? std::max(w.caret, w.anchor) : w.caret;
      int32_t target = std::min(length, base + 1);
      if (ctrl)
        while (target < length && !IsStop(w.pathText[static_cast<size_t>(target)])) ++target;
      w.caret = target;
      break;
    }
    default: return;
  }
  // A move without Shift ends the selection. The first one with Shift anchors it at the old caret
  // and later ones keep that anchor: Shift+Right twice from 3 gives anchor 3, caret 5.
  if (!shift) {
    w.anchor = -1;
  } else if (w.anchor < 0) {
    w.anchor = before;
  }
  RepaintPathBox();
}

// "D:" makes the stack {"D:\"}, and "D:\a\b" makes {"D:\", "D:\a\b\"}, without an entry for the
// folder between. Whether the path exists isn't checked here. Empty input leaves the box in
// editing; text without a colon in second place ends editing with a message.
void CommitPathBox() {
  MapWindowState& w = Win();
  std::wstring t = TrimTrailingSeparators(w.pathText);
  if (t.empty()) return;
  w.editing = false;
  if (t.size() >= 2 && t[1] == L':') {
    SaveExpandedPaths();
    std::wstring root = t.substr(0, 2) + L"\\";
    if (t.size() == 2) {
      w.navStack = {root};
      View().statusText.clear();
    } else {
      w.navStack = {root, t + L"\\"};
    }
    ShowFolder(w.navStack.back());
    return;
  }
  View().statusText = L"请输入有效的路径 (如 D:\\xxx 或 D:)";
  Repaint();
}

}  // namespace diskatlas
