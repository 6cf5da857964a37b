// The extension functions' view of the program: the search box, the result,
// the dialogs, the link protocol and the skins.
#include "app/pluginhost/ext_service_neighbours.h"

#include "app/links/file_drag.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/modes/chains.h"
#include "app/searchbox/modes/modes.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/core/model/search_window.h"
#include "app/base/win32.h"
#include "app/base/message_loop.h"
#include "app/ui/dialogs/dialogs.h"
#include "app/ui/skin/palette.h"
#include "zemlok.h"

std::wstring ZemExtWindowName(ZemSearchWindow* window) { return window ? window->name : std::wstring(); }
std::wstring ZemExtSearchText() { return ZemSearchText(); }
void ZemExtApplySearchMode(const std::wstring& name) { ZemApplySearchMode(name, false); }
std::vector<std::wstring> ZemExtSkinNames() { return ZemListSkins(); }

bool ZemExtSelectionOf(ZemSearchWindow* window, int32_t max, int64_t* selected, std::vector<int64_t>* ids) {
  zem_result* r = window ? window->result : nullptr;
  if (!r) return false;
  const int count = zem_result_GetSelectedCount(r);
  *selected = count;
  if (count <= 0) return true;
  const int limit = max <= 0 || max > count ? count : max;
  const int rows = zem_result_GetCount(r);
  for (int row = 0; row < rows && static_cast<int>(ids->size()) < limit; ++row) {
    if (!zem_result_IsSelectedByIndex(r, row)) continue;
    const int id = zem_result_GetFileId(r, row);
    if (id >= 0) ids->push_back(id);
  }
  return true;
}

const std::vector<std::wstring>& ZemExtLastDragPaths(uint32_t* endTick) {
  const ZemLastDragPaths& last = ZemLastDrag();
  *endTick = last.endTick;
  return last.paths;
}

bool ZemExtCapsuleValues(const std::wstring& dimension, const std::wstring& value, uint32_t op,
                         std::vector<std::wstring>* values) {
  return ZemHostedToggle(dimension, value, op, values);
}

std::wstring ZemExtChainText() { return ZemChainToText(ZemSearchText()); }
std::wstring ZemExtSentenceLeft() { return ZemOneSentenceLeft(); }
ZemChainCheck ZemExtChainCheck() { return ZemChainCheckLastInsert(); }
// The words alone, as the chain reader finds its tokens: no value is read,
// so no path value probes the disk.
int32_t ZemExtSentenceTokens(const std::wstring& text) {
  int32_t n = 0;
  const size_t size = text.size();
  for (size_t i = 0; i < size;) {
    while (i < size && ZemIsBlank(text[i])) ++i;
    size_t e = i;
    while (e < size && !ZemIsBlank(text[e])) ++e;
    if (e > i && (text[i] == L'@' || text[i] == 0xFF20)) {
      int32_t dim = 0, mode = -1, target = -1, statSort = -2;
      std::wstring raw;
      if (ZemCapsuleTokenParse(text.substr(i, e - i), &dim, &raw, &mode, &target, &statSort) && dim == kZemDimSentence)
        ++n;
    }
    i = e;
  }
  return n;
}

int32_t ZemExtInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt,
                          const std::wstring& initial, const std::wstring& placeholder, std::wstring* answer) {
  ZemShowInputDialog(owner, title, prompt, initial, 0, placeholder);
  HWND dialog = ZemInputDialogWindow();
  if (!dialog) return 0;
  bool done = false, confirmed = false;
  ZemInputWaiter() = ZemInputDialogWaiter{answer, &done, &confirmed};
  // Until it is closed, replaced by another input dialog, or gone.
  MSG msg;
  while (!done && ZemInputDialogWindow() == dialog && IsWindow(dialog)) {
    const BOOL got = ZemGetLoopMessage(&msg);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    if (got < 0) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  if (!done && ZemInputWaiter().done == &done) ZemInputWaiter() = ZemInputDialogWaiter();
  return done && confirmed ? 1 : 0;
}

int32_t ZemExtAskDialog(HWND owner, const std::wstring& title, const std::wstring& text, const std::string& buttons) {
  return ZemShowAskDialog(owner, title, text, buttons);
}

// The link protocol's entry for plug-ins (app/links; its header and the search
// box's both define the chain step).
bool ZemUrlRunFromPlugin(const std::wstring& text, ZemSearchWindow* w, std::wstring* notice);

bool ZemExtRunLink(const std::wstring& link, ZemSearchWindow* window, std::wstring* notice) {
  return ZemUrlRunFromPlugin(link, window, notice);
}
