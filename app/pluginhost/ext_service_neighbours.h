// What the mode, hosted-search and service extension functions use of the
// program, on the current window (the search box, the result, the dialogs,
// the link protocol, skins). Bound in ext_service_neighbours_shell.cpp; tests link a
// recording fake instead.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/searchbox/box/frame_services.h"  // ZemChainCheck

struct ZemSearchWindow;
struct HWND__;
typedef HWND__* HWND;

// The window's 窗口名称 (a private user mode names its owner window so).
std::wstring ZemExtWindowName(ZemSearchWindow* window);
// The current window's search-box text.
std::wstring ZemExtSearchText();
// Applies a mode by its name on the current window (a Lua program runs, any
// other mode becomes the box's mode capsule and the search runs).
void ZemExtApplySearchMode(const std::wstring& name);

// The skin names the program folder offers, in the program's order.
std::vector<std::wstring> ZemExtSkinNames();

// The selected count of the window's result and the file ids of the first
// selected rows in row order (every one for max 0); false without a result.
bool ZemExtSelectionOf(ZemSearchWindow* window, int32_t max, int64_t* selected, std::vector<int64_t>* ids);

// The latest file drag's paths and the tick when it ended (0 before any).
const std::vector<std::wstring>& ZemExtLastDragPaths(uint32_t* endTick);

// The current window's capsules of one dimension (op 0 toggle, 1 add, 2
// remove, 3 replace, 4 query); false when refused, nothing changed.
bool ZemExtCapsuleValues(const std::wstring& dimension, const std::wstring& value, uint32_t op,
                         std::vector<std::wstring>* values);
// The current window's chain and box text as one plain-speech line.
std::wstring ZemExtChainText();
// The clauses left as text of the current window's sentence capsule when it
// was read in part, else empty.
std::wstring ZemExtSentenceLeft();
// The current window against the program's last insertion into its box
// while the chain is as that left it, else its chain alone.
ZemChainCheck ZemExtChainCheck();
// The one-sentence tokens the box's token reader finds in a chain text.
int32_t ZemExtSentenceTokens(const std::wstring& text);

// The program's input dialog owned by the window, waited for in a nested
// loop: 1 with the text when confirmed, 0 when cancelled or gone.
int32_t ZemExtInputDialog(HWND owner, const std::wstring& title, const std::wstring& prompt,
                          const std::wstring& initial, const std::wstring& placeholder, std::wstring* answer);
// The program's question dialog: the chosen button, or -1.
int32_t ZemExtAskDialog(HWND owner, const std::wstring& title, const std::wstring& text, const std::string& buttons);

// A link of the program's protocol run for a plug-in on the window (with the
// plug-in link depth raised, so what it types is not offered to plug-ins).
bool ZemExtRunLink(const std::wstring& link, ZemSearchWindow* window, std::wstring* notice);
