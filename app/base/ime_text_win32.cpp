// The input method's result string, read for the window's own input and a
// plug-in panel's.
#include "app/base/ime_text.h"

#include "app/base/win32.h"
#include <imm.h>

bool ZemImeResultString(HWND hwnd, std::wstring* text) {
  HIMC imc = ImmGetContext(hwnd);
  if (!imc) return false;
  const LONG bytes = ImmGetCompositionStringW(imc, GCS_RESULTSTR, nullptr, 0);
  bool ok = false;
  if (bytes > 0) {
    std::wstring buffer(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
    ok = ImmGetCompositionStringW(imc, GCS_RESULTSTR, buffer.data(), static_cast<DWORD>(bytes)) > 0;
    while (!buffer.empty() && buffer.back() == L'\0') buffer.pop_back();
    *text = buffer;
  }
  ImmReleaseContext(hwnd, imc);
  return ok;
}
