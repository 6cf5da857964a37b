// In-place rename of a result row's file and the user aliases of rows. The
// rename box is one edit box per search window, painted by the list over the
// row and fed by the window's input while it is open. UI thread only, on the
// current window.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;
struct ZemEditBox;
struct ZemRect;
struct ZemSearchWindow;

// A window is going away: its rename state goes with it.
void ZemLinksForgetRename(const ZemSearchWindow* w);
bool ZemRenameActive();
int32_t ZemRenameRow();
bool ZemRenameStart(int32_t row);
void ZemRenameCommit(bool apply);
bool ZemRenameKey(unsigned vk);
bool ZemRenameOnChar(wchar_t ch);
bool ZemRenameOnIme(HWND window, uint32_t compositionFlags);
bool ZemRenameSelectWord(int32_t x, int32_t y);
bool ZemRenameContextMenu(int32_t screenX, int32_t screenY);
// Menu ids 1040..1044 as op 0..4 while the box is open: cut, copy, paste, select all, delete.
bool ZemRenameBoxCommand(int op);
void ZemRenameBoxMouseDown(int32_t x, int32_t y);
// A mouse selection in progress extended to the point; false when none.
bool ZemRenameMouseDrag(int32_t x, int32_t y);
void ZemRenameMouseUp();
bool ZemRenameTextRect(ZemRect* out);
void ZemRenameBoxPaint();
// The open box's edit record (null when closed); for tests and the painter.
ZemEditBox* ZemRenameEditBox();

// The localisation key of the first fault of a new name, empty when it may be used.
std::wstring ZemRenameNameFault(const std::wstring& name);
// Whether the engine's list of watched drives (zem_sync_GetMonitoredDrives:
// an array of entry texts such as {"盘符": "C:"}) names the drive letter.
bool ZemDriveListNames(const std::string& monitoredJson, wchar_t letter);
// The selection end of a name put into the box: before the extension of a file.
int32_t ZemRenameSelectionEnd(const std::wstring& name, bool isFolder);

void ZemAliasEditStart();
void ZemAliasApply(const std::vector<int32_t>& rows, const std::wstring& text);
constexpr int kZemAliasInputRequest = 1030;
// Engine job submission for the aliases (kind 1); tests record it. 0 done, 1 queued.
using ZemAliasSubmitFn = int (*)(int32_t fileId, const std::wstring& text);
void ZemSetAliasSubmitForTests(ZemAliasSubmitFn fn);
// The file move of a rename; tests may replace it.
using ZemRenameMoveFn = bool (*)(const std::wstring& from, const std::wstring& to);
void ZemSetRenameMoveForTests(ZemRenameMoveFn fn);
