// The builder window's paint path: a character typed into a value field
// (regeneration, layout, the full paint through the off-screen bitmap),
// Backspace, Delete and a paste there, a keystroke and Backspace in the
// preview, a layout pass alone, and a caret blink's repaint in the field and
// in the preview. Medians of many runs.
#include <windows.h>
#include <zemlok.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "bench/bench_timing.h"
#include "plugins/querysmith/plugin/entry.h"
#include "plugins/querysmith/window/window.h"

using namespace querysmith;

namespace {

double MedianMs(int runs, const std::function<void()>& f) {
  return zem::bench::Median(zem::bench::TimeRunsMs(runs, f));
}

}  // namespace

int main() {
  zem_engine* engine = zem_Create();
  zem_SetDefaultEngine(engine);
  ZemPluginHandle handle{0x5A454D50, 0};
  if (PluginInit(&handle, nullptr) != 0) return 1;
  PluginOnCommand("open-sqlgen", 0);
  HWND hwnd = static_cast<HWND>(Plugin().window);
  if (!hwnd) return 2;
  BuilderPage& p = Page();
  for (int i = 0; i < 9; ++i) AddConditionRowOnPage(&p);
  for (int i = 0; i < 10; ++i) ChangeConditionField(p.builder, i, i % kFieldKindCount);
  ChangeConditionField(p.builder, 4, kFieldFName);
  Relayout(&p);
  const BuilderHitRegion* field = p.layout.Find(kValueBox, 4);
  if (!field) return 3;
  const RectF r = p.layout.WindowRect(*field);
  PagePress(&p, r.x + 10, r.y + 10);
  PageRelease(&p, r.x + 10, r.y + 10);
  RECT rc;
  GetClientRect(hwnd, &rc);
  auto paint = [&] { RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW); };
  paint();
  int n = 0;
  const double typed = MedianMs(200, [&] {
    SendMessageW(hwnd, WM_CHAR, (n++ % 2) ? L'a' : L'b', 0);
    UpdateWindow(hwnd);
  });
  // The edits through the window's key messages, Ctrl as the thread's key
  // state; the 200 typed characters give Backspace and Delete their text.
  auto key = [&](WPARAM vk) {
    SendMessageW(hwnd, WM_KEYDOWN, vk, 0);
    UpdateWindow(hwnd);
  };
  const double back = MedianMs(100, [&] { key(VK_BACK); });
  key(VK_HOME);
  const double del = MedianMs(50, [&] { key(VK_DELETE); });
  if (OpenClipboard(hwnd)) {
    EmptyClipboard();
    if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 3 * sizeof(wchar_t))) {
      memcpy(GlobalLock(h), L"ab", 3 * sizeof(wchar_t));
      GlobalUnlock(h);
      if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
    }
    CloseClipboard();
  }
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  const size_t before = p.S().conditions[4].value.size();
  const double paste = MedianMs(50, [&] { key('V'); });
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  const bool pasted = p.S().conditions[4].value.size() == before + 100;
  const double layout = MedianMs(2000, [&] { Relayout(&p); });
  const double blink = MedianMs(200, [&] {
    SendMessageW(hwnd, WM_TIMER, 1, 0);
    UpdateWindow(hwnd);
  });
  // The same keystroke in the preview, at the end of its first line.
  const RectF& box = p.layout.previewBox;
  PagePress(&p, box.x + box.w - 4, box.y + 17);
  PageRelease(&p, box.x + box.w - 4, box.y + 17);
  paint();
  const double previewTyped = MedianMs(100, [&] {
    SendMessageW(hwnd, WM_CHAR, (n++ % 2) ? L'a' : L'b', 0);
    UpdateWindow(hwnd);
  });
  const double previewBack = MedianMs(50, [&] { key(VK_BACK); });
  const double previewBlink = MedianMs(200, [&] {
    SendMessageW(hwnd, WM_TIMER, 1, 0);
    UpdateWindow(hwnd);
  });
  printf("client %ld x %ld, %zu rows\n", rc.right, rc.bottom, p.S().conditions.size());
  printf("keystroke in a value field to its painted frame: median %.2f ms\n", typed);
  printf("Backspace there: median %.2f ms; Delete: median %.2f ms\n", back, del);
  printf("paste of two characters there: median %.2f ms%s\n", paste, pasted ? "" : " (the clipboard was not read)");
  printf("keystroke in the preview: median %.2f ms; Backspace there: median %.2f ms\n", previewTyped, previewBack);
  printf("layout pass: median %.3f ms\n", layout);
  printf("caret blink repaint: median %.2f ms in the value field, %.2f ms in the preview\n", blink, previewBlink);
  printf("load average: %s\n", zem::bench::LoadAverage().c_str());
  PluginShutdown();
  zem_Destroy(engine);
  return 0;
}
