// The neighbours of the settings and window extension functions as no-ops
// (no windows, nothing open), for programs that link the host without the
// shell: the test host and bench/pluginhost (which reads facts of windows of
// its own through ZemExtNoneSetFactsReader).
#include "app/pluginhost/ext_neighbours.h"

namespace {
void (*g_facts)(ZemSearchWindow*, ZemExtWindowFacts*) = nullptr;
}  // namespace
void ZemExtNoneSetFactsReader(void (*reader)(ZemSearchWindow*, ZemExtWindowFacts*)) { g_facts = reader; }
void ZemExtWindowFactsOf(ZemSearchWindow* w, ZemExtWindowFacts* f) {
  if (g_facts) g_facts(w, f);
}
void ZemExtWindowApply(ZemSearchWindow*, ZemExtSettingKey, int32_t, const std::wstring&) {}
bool ZemExtSkinChanging() { return false; }
bool ZemExtSkinListed(const std::wstring&) { return false; }
std::wstring ZemExtDoubleCtrlTarget() { return {}; }
void ZemExtSetDoubleCtrlTarget(const std::wstring&) {}
bool ZemExtDrawsWithGdiPlus() { return false; }
void ZemExtSetDrawsWithGdiPlus(bool) {}
int32_t ZemExtProfileNamed(const std::wstring&) { return -1; }
std::string ZemExtSentenceJson(const std::wstring&) { return "{}"; }
bool ZemExtIndexBuilding() { return false; }
ZemSearchWindow* ZemExtWindowOfProfile(int32_t) { return nullptr; }
void ZemExtNewWindow(int32_t) {}
ZemSearchWindow* ZemExtOpenWindowByName(const std::wstring&) { return nullptr; }
void ZemExtWindowCommand(ZemSearchWindow*, int32_t) {}
void ZemExtMoveWindow(HWND, int32_t, int32_t, int32_t, int32_t) {}
bool ZemExtIsWindow(HWND) { return false; }
bool ZemExtSelect(const ZemExtSelection&, ZemExtSelectionReply*) { return false; }
int32_t ZemExtFileIdOfPath(const std::wstring&) { return -1; }
int32_t ZemExtRowFileId(int32_t) { return -1; }
std::wstring ZemExtFileFullPath(int32_t) { return {}; }
std::wstring ZemExtFileName(int32_t) { return {}; }
int32_t ZemExtSelectedCount() { return 0; }
void ZemExtPutSelectionOnClipboard(bool) {}
void ZemExtClearCapsules() {}
void ZemExtSetBoxText(const std::wstring&, bool) {}
bool ZemExtWindowSnippet(ZemSearchWindow*, int32_t, ZemExtSnippet*) { return false; }
bool ZemExtSettingsPage(const std::wstring&, int32_t*) { return false; }
std::vector<std::wstring> ZemExtSettingsPageNames() { return {}; }
void ZemExtSettingsOpen(int32_t) {}
HWND ZemExtSettingsHwnd() { return nullptr; }
int32_t ZemExtSettingsCurrentPage() { return 0; }
void ZemExtSettingsClose() {}
void ZemExtMarketOpen(const std::wstring&) {}
void ZemExtMarketClose() {}
HWND ZemExtMarketHwnd() { return nullptr; }
std::wstring ZemExtMarketDetailId() { return {}; }
void ZemExtMarketRefresh() {}
