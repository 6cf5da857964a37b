// The search box's block of the window record: the edit model of the typed
// words, the undo stack of box snapshots, the strip's rectangles and the
// hovered capsule. Made on first use by ZemBoxOf and freed with the record.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/model/capsule.h"
#include "app/searchbox/modes/mode_dialog_state.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/core/model/search_window.h"
#include "app/ui/controls/edit_box.h"

// One undo step: the whole box as it was.
struct ZemBoxSnapshot {
  std::wstring stateKey;
  std::wstring boxText;
  int32_t caret = 0;
  std::wstring savedWords;
  int32_t editedCapsule = -1;
  int32_t capsuleCursor = 0;
  std::vector<ZemCapsule> capsules;
};

constexpr size_t kZemBoxUndoMax = 60;

struct ZemSearchBoxState {
  ZemEditBox edit;
  std::vector<ZemBoxSnapshot> undo;  // newest last
  bool imePlacing = false;           // re-entry guard of ZemSearchBoxImePlace
  // Capsule strip, rebuilt by every layout (client pixels after scrolling).
  std::vector<ZemRectF> capsuleRects;
  ZemRectF caretBar, stripRect, editedValueRect, wordsRect;
  // Kept by the strip's hover handling: capsule index (-1 none) and part
  // (0 label, 1 value, 2 list arrow, 3 delete part).
  int32_t hoverCapsule = -1;
  int32_t hoverPart = 0;
  // The suggestion dropdown.
  ZemSuggestState suggest;
  // The custom search-mode dialog.
  ZemModeDlgState modeDlg;
  // The program's last insertion into the box, and the chain text it left:
  // what a caller's answer compares with while the chain stays so.
  std::wstring insertedText;
  std::wstring insertedChain;
};

ZemSearchBoxState& ZemBoxOf(ZemSearchWindow* w);
inline ZemCapsuleState& ZemChainOf(ZemSearchWindow* w) { return w->chain; }
inline std::vector<ZemCapsule>& ZemBoxChain(ZemSearchWindow* w) { return w->chain.capsules; }
// The record's copies of the box text and caret follow the edit model.
void ZemBoxSyncRecord(ZemSearchWindow* w);

// Block selection boundaries: the chain's fields hold capsule boundaries
// 0..count (anchor, moving end), -1 none.
int32_t& ZemBlockAnchor(ZemSearchWindow* w);
int32_t& ZemBlockEnd(ZemSearchWindow* w);

// Modifier and button state as the box reads it (GetKeyState unless a test
// sets a source): held for a virtual key.
void ZemSetBoxKeyStateSourceForTests(bool (*held)(unsigned vk));
bool ZemBoxKeyHeld(unsigned vk);

// Unicode text onto the clipboard (ZemClipboardSetText unless a test records it).
void ZemBoxClipboardSet(const std::wstring& text);
void ZemSetBoxClipboardForTests(void (*sink)(const std::wstring& text));

// The process-wide paste marker.
bool& ZemBoxPasteMarker();
