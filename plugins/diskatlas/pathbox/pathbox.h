// The path box's editing, the tile menu and the commands of the window's
// drop-down list, the clipboard, and dragging items out as Shell items.
#pragma once
#include <windows.h>
#include <ole2.h>

#include <cstdint>
#include <string>

#include "plugins/diskatlas/data/node.h"

namespace diskatlas {

// The longest text the box holds (a paste or typing past it is cut there).
constexpr size_t kMaxPathBoxText = 32767;

// One editing key (ctrl and shift as the window read them).
void HandlePathBoxKey(UINT key, bool ctrl, bool shift);
// Replaces the selection, or inserts at the caret.
void InsertPathBoxText(const std::wstring& text);
// Enter: opens the typed drive or folder.
void CommitPathBox();
// The selection onto the clipboard; false when nothing was copied.
bool CopyPathBoxSelection();
void PastePathBox();

// The result string of the window's input method (read through one function
// a test may replace; null restores the system's).
using ImeResultReader = std::wstring (*)(HWND hwnd);
void SetImeResultReader(ImeResultReader reader);
std::wstring ReadImeResult(HWND hwnd);

// Opens a tile's item through the host (locate 1: selected in its folder)
// by the id its path has now; when the path is gone nothing opens and the
// status line says so.
void OpenNodeFile(const N& node, int32_t locate);

void ShowMapContextMenu(const std::wstring& path, bool isFolder, POINT screen);
// The chosen row of the open list.
void HandleMapCommand(uint64_t value);

// Drag-out of a tile's item, or of the selection when the tile is in it.
// DoDragDrop goes through one function a test may replace (null restores
// the system's).
using DoDragDropFn = HRESULT (*)(IDataObject* data, IDropSource* source, DWORD effects, DWORD* effect);
void SetDoDragDrop(DoDragDropFn fn);
void StartDragOut(const std::wstring& path);

class DropSource : public IDropSource {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override;
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;

 private:
  ULONG refs_ = 1;
};

}  // namespace diskatlas
