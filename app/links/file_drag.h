// Files dragged out of a result list, and drops received by a search window:
// only a plug-in's sidebar group whose plug-in takes drops accepts them.
// UI thread only; OLE must be initialised on it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a drop hands to a plug-in's sidebar group: its files and its text.
struct ZemDropPayload {
  std::vector<std::wstring> paths;
  std::wstring text;
};

struct HWND__;
typedef HWND__* HWND;
struct IDataObject;
struct IDropTarget;

// More files than this are dragged as our own file list, without the shell's items.
constexpr size_t kZemDragShellItemsMax = 2000;
// Drags the files of these ids (drive roots left out); returns when the drag ends.
void ZemStartFileDrag(const std::vector<int32_t>& fileIds);

// The paths of the latest file drag and the tick count when it ended (0 before the first).
struct ZemLastDragPaths {
  std::vector<std::wstring> paths;
  uint32_t endTick = 0;
};
const ZemLastDragPaths& ZemLastDrag();

// A data object offering the files as CF_HDROP and "Preferred DropEffect" 1
// (when the shell gives none for the items); one reference for the caller.
IDataObject* ZemFileDataObjectCreate(const std::vector<std::wstring>& paths);

// Files and text of a data object; every name is read within its block.
void ZemReadDropPayload(IDataObject* data, ZemDropPayload* payload);
// The names of a CF_HDROP block (wide or ANSI) up to the empty name or the block's end.
std::vector<std::wstring> ZemFileListFromBlock(const void* block, size_t bytes);

// What a drop target asks of the window's sidebar and of the plug-in host; the
// program installs the views' and the host's entry points, tests fakes.
struct ZemDropHooks {
  // The group and item slot under a client point (item -1: the group's area); false when none.
  bool (*hitTest)(int x, int y, int* group, int* item) = nullptr;
  bool (*droppable)(int group) = nullptr;
  void (*dropOver)(int group, int item) = nullptr;
  // Sets the sidebar's drop-in-progress state (false also clears the target).
  void (*dropActive)(bool active) = nullptr;
  bool (*dropActiveNow)() = nullptr;
  void (*deliver)(int group, int item, const ZemDropPayload& payload) = nullptr;
};
void ZemSetDropHooks(const ZemDropHooks& hooks);
const ZemDropHooks& ZemDropHooksInstalled();

// The window's drop target with one reference (RegisterDragDrop takes its own).
IDropTarget* ZemDropTargetCreate(HWND hwnd);
// Registers a drop target for the window (its reference released after); false when registration fails.
bool ZemDropTargetRegister(HWND hwnd);
void ZemDropTargetRevoke(HWND hwnd);
