// The preview pane of a search window: following the focused row, opening
// and closing, the file-type tables, what is showing (for wheel routing),
// zoom and scroll steps, the fact record and icon of the previewed file, and
// the drive card's two searches. Everything acts on ZemSearchWindow::Cur, on
// the UI thread.
#pragma once
#include <cstdint>
#include <string>

#include "app/preview/model/preview_state.h"
#include "app/ui/render/render_ops.h"

struct ZemRowDetails;
struct ZemSearchWindow;

void ZemPreviewRequest();
void ZemPreviewToggle();

// What the pane asks of the plug-in host, which sits above it: the program
// installs the table at start (tests install recorders). An empty slot is a
// host that offers no preview plug-ins and hears of nothing.
struct ZemPreviewPluginRoutes {
  // A preview plug-in is enabled, loaded and declares the preview capability.
  bool (*previewAvailable)() = nullptr;
  // The current row changed: plug-in event 2 to its subscribers.
  void (*notifyCurrent)() = nullptr;
  // Offers a file to the preview plug-ins in registry order; true when one took it.
  bool (*previewRequest)(int32_t fileId, int32_t requestNo, uint64_t windowToken) = nullptr;
  // The current window's token (slot low, generation high); 0 when none.
  uint64_t (*currentWindowToken)() = nullptr;
  // A panel event to the owner of the token's open panel.
  void (*panelEvent)(uint64_t token, int32_t type, uint64_t surface, int32_t width, int32_t height, float scale,
                     int32_t a1, int32_t a2, int32_t a3, int32_t a4, int32_t a5) = nullptr;
};
void ZemSetPreviewPluginRoutes(const ZemPreviewPluginRoutes& routes);
const ZemPreviewPluginRoutes& ZemPreviewPluginRoutesInstalled();

// File-type tables over a file name (not a path); false for an empty name.
bool ZemIsImageExt(const std::wstring& name);
bool ZemIsPdfExt(const std::wstring& name);
bool ZemIsEmfExt(const std::wstring& name);
bool ZemIsTextFile(const std::wstring& name);
bool ZemIsMarkdownExt(const std::wstring& name);
bool ZemIsMediaExt(const std::wstring& name);
// The lower-cased text after the last "."; false when the name has no ".".
bool ZemPreviewExtension(const std::wstring& name, std::wstring* ext);

bool ZemTextPreviewShowing();
bool ZemImagePreviewShowing();
bool ZemMediaPreviewShowing();
bool ZemMarkdownPreviewShowing();

void ZemMarkdownPreviewBuild();
void ZemMarkdownPreviewFree(ZemSearchWindow* w);
void ZemPreviewPagesClear(ZemSearchWindow* w);
// Releases what the pane made on a drawing surface (its page bitmaps, a
// plug-in's picture, a panel's frame); the next paint makes them again from
// what the pane still holds.
void ZemPreviewReleaseDeviceObjects(ZemSearchWindow* w);

void ZemPreviewZoomStep(int direction);
void ZemPreviewScroll(int direction);

// Null for an id < 0 or without an engine; the fallback record is
// overwritten by the next call.
const ZemRowDetails* ZemPreviewFacts(int32_t fileId);
const ZemRowDetails* ZemPreviewFactsCur();
// The file's 128-pixel icon for the current window (the caller owns it); null when none.
ZemBitmap* ZemPreviewFileIcon(int32_t fileId);

void ZemPreviewSubfolderQuery();
void ZemPreviewLargeFilesQuery();
// How the drive card's SQL runs (default: search mode 2, then the text into
// the search box and searched); tests record it instead.
void ZemSetPreviewSqlSearchForTests(void (*run)(const std::wstring& sql));

// The next request number of the process (unique across windows).
int32_t ZemPreviewNextRequestNo();
// The pane's clock in ms (GetTickCount64; tests set their own).
uint64_t ZemPreviewTicks();
void ZemSetPreviewTicksForTests(uint64_t (*ticks)());
// Reads a file's size from the file system (GetFileAttributesExW); -1 on failure.
int64_t ZemPreviewFileSystemSize(const std::wstring& path);
