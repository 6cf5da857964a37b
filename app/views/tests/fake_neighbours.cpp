#include "app/views/tests/fake_neighbours.h"

#include <algorithm>

#include "app/interim/neighbours.h"

namespace {
void Call(const char* name) { Fakes().calls.emplace_back(name); }
HDC g_dc = nullptr;
}  // namespace

int ViewsFakes::Count(const std::string& name) const {
  return static_cast<int>(std::count(calls.begin(), calls.end(), name));
}

ViewsFakes& Fakes() {
  static auto* f = new ViewsFakes;
  return *f;
}
void FakesReset() { Fakes() = ViewsFakes(); }

// ---- The views' neighbours ----
ZemListRects ZemListLayoutRects() { return Fakes().rects; }
void ZemStatColumnLabels(std::vector<std::wstring>* labels) { *labels = Fakes().statLabels; }
int32_t ZemRenameRow() { return Fakes().renameRow; }
bool ZemIsContentSearch() { return Fakes().contentSearch; }
void ZemCutRowsClear() { Call("ZemCutRowsClear"); }

// ---- The shell's neighbours the views do not define ----
void ZemTopBarButtonsPaint() {}
void ZemTopBarPaint() {}
void ZemSidebarPaint() {}
void ZemListPaint() {}
void ZemStatusBarPaint() {}
void ZemMouseMoveHover(int, int) {}
int ZemWindowHitTest(int, int) { return 0; }
bool ZemTopBarHoverActive() { return false; }
void ZemLayoutWindow() {}
std::wstring ZemSearchText() { return {}; }
void ZemSetSearchTextAndRun(const std::wstring&) { Call("ZemSetSearchTextAndRun"); }
bool ZemSearchBoxKeyDown(unsigned) { return false; }
void ZemSearchBoxChar(wchar_t) {}
void ZemSearchBoxInvalidate() {}
void ZemSuggestPaint() {}
void ZemPreviewPaint() {}
void ZemPreviewRequest() { Call("ZemPreviewRequest"); }
void ZemCommand(int) {}
void ZemStatusCountText(int) {}
std::wstring ZemStatusSearchText(ZemSearchWindow*) { return {}; }
std::wstring ZemUrlExecute(const std::wstring&) { return {}; }
void ZemDoubleCtrlHookStart() {}
void ZemDoubleCtrlHookStop() {}
void ZemPluginsStart() {}
void ZemPluginsShutdown() {}
void ZemLoadConfig() {}
void ZemSaveConfig() { Call("ZemSaveConfig"); }
void ZemShowNotice(HWND, const std::wstring&, int, float) { Call("ZemShowNotice"); }
bool ZemPopupMenuPreTranslate(void*) { return false; }
void ZemShowTrayMenu(HWND) {}
bool ZemDrawingStart() { return true; }
void ZemDrawingStop() {}
HDC ZemFrameDc() { return g_dc; }
void ZemSetFrameDc(HDC dc) { g_dc = dc; }
