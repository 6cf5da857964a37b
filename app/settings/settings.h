// The settings window: one window of class ZEM_SettingsWnd that edits the
// settings of one search window (the target) and the program's own, page by
// page. What other subsystems call. UI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "app/base/win32.h"

// Opens the window (or brings it forward) for the current search window;
// page is a page id, or -1 for no particular page.
void ZemSettingsOpen(int page);
// Page id of a category name (its key without "设置分类."); the group header has none.
bool ZemSettingsPageByName(const std::wstring& name, int* pageId);
// The names of every row with a page id, in table order, joined with "/".
std::wstring ZemSettingsCategoryNames();
// The title: the first "%s" of the title text replaced by the target's name
// (every other character, "%" included, as written), at most 63 characters.
void ZemSettingsTitle(wchar_t buffer[64]);
// True when the settings window is open and visible and edits that window.
bool ZemIsSettingsTargetVisible(HWND window);
// The trimmed text as a decimal number of at most 99999; -1 otherwise.
int ZemSetParseTypeNumber(const std::wstring& text);
// The rebuild last chosen in the dialog (重建记忆), for a build nobody asked
// for there (no index loaded at the start): the fields the dialog would start
// with, and as the scan's list the drives it would start with checked. Empty
// selection (every drive) when no choice is remembered or none of its drives
// is here.
void ZemRememberedRebuild(bool fields[7], std::wstring* selection);
// The settings window's procedure.
LRESULT CALLBACK ZemSetWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Program start: the state record's initial values.
void ZemSettingsStateInit();
// The settings window's outcome slots of the engine job queue (the other
// slots stay); once, at start.
void ZemSettingsInstallJobHooks();
