// No-op neighbours of the service extension functions for the test host and the bench.
#include "app/pluginhost/ext_service_neighbours.h"

// Answers each service extension call at once with an empty, zero, false or -1 result and works on
// no window or dialog, so a program can link without the shell. Nothing is remembered between
// calls. Two functions also write through an out pointer, which must therefore not be null.
std::wstring ZemExtWindowName(ZemSearchWindow*) { return {}; }
std::wstring ZemExtSearchText() { return {}; }
void ZemExtApplySearchMode(const std::wstring&) {}
std::vector<std::wstring> ZemExtSkinNames() { return {}; }
bool ZemExtSelectionOf(ZemSearchWindow*, int32_t, int64_t*, std::vector<int64_t>*) { return false; }
const std::vector<std::wstring>& ZemExtLastDragPaths(uint32_t* endTick) {
  // Static because the function returns a reference, which has to outlive the call.
  static const std::vector<std::wstring> none;
  *endTick = 0;
  return none;
}
bool ZemExtCapsuleValues(const std::wstring&, const std::wstring&, uint32_t, std::vector<std::wstring>*) {
  return false;
}
std::wstring ZemExtChainText() { return {}; }
std::wstring ZemExtSentenceLeft() { return {}; }
ZemChainCheck ZemExtChainCheck() { return {}; }
int32_t ZemExtSentenceTokens(const std::wstring&) { return 0; }
int32_t ZemExtInputDialog(HWND, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                          std::wstring*) {
  return 0;
}
int32_t ZemExtAskDialog(HWND, const std::wstring&, const std::wstring&, const std::string&) { return -1; }
bool ZemExtRunLink(const std::wstring&, ZemSearchWindow*, std::wstring* notice) {
  *notice = L"没有可用窗口";
  return false;
}
