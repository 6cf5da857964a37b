#include "app/base/window_class.h"

bool ZemEnsureToolWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSEXW wc{sizeof wc};
  if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &wc)) return true;
  wc = WNDCLASSEXW{sizeof wc};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = procedure;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}
