// A window's plug-in panel as its preview pane keeps it, and the pane's entry
// points the plug-in host's panel slots call (defined in
// app/preview/plugins/panel_host.cpp).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemSearchWindow;

// The fields marked locked are written under the panel lock (recursive,
// process-wide) and read under it off the UI thread.
struct ZemPanelState {
  bool panelOpen = false;          // locked
  std::wstring panelPluginId;      // locked
  uint64_t panelSurfaceToken = 0;  // locked
  int32_t panelX = 0, panelY = 0, panelWidth = 0, panelHeight = 0;  // locked
  float panelScale = 1.0f;         // locked
  bool panelKeyFocus = false;
  int32_t panelImeX = 0, panelImeY = 0;
  std::vector<uint8_t> panelFrame;  // locked, with its size and generation
  int32_t panelFrameWidth = 0, panelFrameHeight = 0, panelFrameStride = 0;
  uint64_t panelFrameGeneration = 0;
};
// Null when the window has no pane that can hold a panel.
ZemPanelState* ZemPanelStateOf(ZemSearchWindow* window);
void ZemPanelLock();
void ZemPanelUnlock();
// Closes the window's panel (event 2 to its owner first); with giveBack the
// pane returns to the state it had before the panel opened.
void ZemPanelClose(ZemSearchWindow* window, bool giveBack);
// Before a panel opens: media playback stopped, the pane's shown flag saved,
// key focus, capture and the relayout flag cleared.
void ZemPanelOpenPrepare(ZemSearchWindow* window);
// After it opened: the pane shown, its remembered file forgotten, the window
// laid out again.
void ZemPanelShowPane(ZemSearchWindow* window);
// Measures the current window's panel again (surface token +1 when the
// rectangle or scale changed); with notify, event 3 then.
void ZemPanelResizeNotify(ZemSearchWindow* window, bool notify);
void ZemPanelImePlace(ZemSearchWindow* window);
void ZemPanelRect(ZemSearchWindow* window, float* left, float* top, float* right, float* bottom);
// Repaints the panel's rectangle (the whole window when it is empty); any thread.
void ZemPanelInvalidate(ZemSearchWindow* window);
