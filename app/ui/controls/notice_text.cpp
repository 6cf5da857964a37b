// Notices from a held string, each noted in the debug log. Alone in its
// file, so a test program that answers it itself does not link this one.
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/ui/controls/notices.h"

void ZemShowNotice(HWND hwnd, const std::wstring& text, int kind, float scale) {
  ZemDebugLog("notice %d %s", kind, ZemWideToUtf8(text).c_str());
  if (hwnd && !text.empty()) ZemShowNotice(hwnd, text.c_str(), kind, scale);
}
