#include "app/links/open_link.h"

#include "app/base/win32.h"

void ZemSetOpenLink(const wchar_t* target) {
  if (target && *target) ShellExecuteW(nullptr, L"open", target, nullptr, nullptr, SW_SHOWNORMAL);
}
