// Text on and off the clipboard. Opening retries 10 times, 20 ms apart, and
// gives up silently; no failure is reported to the user.
#include "app/ui/controls/clipboard.h"

#include <cstring>

#include "app/base/win32.h"
#include "app/ui/render/device_resources.h"

namespace {

unsigned long g_ownSequence = 0;

}  // namespace

bool ZemClipboardOpen(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    if (attempt < 9) Sleep(20);
  }
  return false;
}

std::wstring ZemClipboardTextFromBlock(const wchar_t* data, size_t bytes) {
  const size_t units = bytes / sizeof(wchar_t);
  size_t n = 0;
  while (n < units && data[n] != L'\0') ++n;
  return std::wstring(data, n);
}

void ZemClipboardSetTextOwned(HWND owner, const std::wstring& text) {
  if (!ZemClipboardOpen(owner)) return;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (memory) {
    void* p = GlobalLock(memory);
    if (p) {
      std::memcpy(p, text.c_str(), bytes);
      GlobalUnlock(memory);
      if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    } else {
      GlobalFree(memory);
    }
  }
  CloseClipboard();
  g_ownSequence = GetClipboardSequenceNumber();
}

void ZemClipboardSetText(const std::wstring& text) {
  // Only the window handle is needed (a window without drawing resources still owns it).
  ZemDrawWindow w;
  ZemCurrentDrawWindow(&w);
  if (!w.hwnd) return;
  ZemClipboardSetTextOwned(w.hwnd, text);
}

unsigned long ZemClipboardOwnSequence() { return g_ownSequence; }
void ZemClipboardNoteOwnChange() { g_ownSequence = GetClipboardSequenceNumber(); }

bool ZemClipboardGetText(std::wstring* out) {
  out->clear();
  if (!ZemClipboardOpen(nullptr)) return false;
  bool ok = false;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (const void* p = GlobalLock(h)) {
      *out = ZemClipboardTextFromBlock(static_cast<const wchar_t*>(p), GlobalSize(h));
      GlobalUnlock(h);
      ok = true;
    }
  }
  CloseClipboard();
  return ok;
}

bool ZemClipboardHasText() { return IsClipboardFormatAvailable(CF_UNICODETEXT) != FALSE; }
