// Entry points the settings window calls that their own subsystems do not
// offer yet: the window model's current-window switch, zoom factor, tool
// window and repaint timer, and the per-window skin. The Markdown view is the
// preview's (app/preview/markdown/md_view.h). The program and the tests link
// the stand-ins of app/settings/shell/standins.cpp
// (library app_settings_standins); each subsystem takes its entry points over
// when it builds them, and the stand-in goes.
#pragma once
#include "app/shell/model/search_window.h"
#include "app/ui/render/render_ops.h"

// ---- Window model ----
// Makes the window current (null: none) and returns the window current before.
ZemSearchWindow* ZemSwitchCur(ZemSearchWindow* window);
// The saved window becomes current again when it is still live; else none is.
void ZemRestoreCur(ZemSearchWindow* saved);
// The current window's zoom (tenths, 5..20) / 10; 1 without a current window.
float ZemZoomFactor();
// Reloads the palette when the window's skin is not the loaded one.
void ZemSearchWindowApplySkin(ZemSearchWindow* window);
// A top-level window of the class, centred on the current window (or the
// screen) and kept on the screen; null when it cannot be made.
HWND ZemCreateToolWindow(const wchar_t* windowClass, const wchar_t* title, int width, int height);
// A timer procedure that stops its timer and repaints its window.
void __stdcall ZemRepaintTimerProc(HWND hwnd, unsigned message, uintptr_t id, unsigned long tick);
// DPI of a window (the shell's ZemGetDpi unless a test replaces the source).
int ZemSettingsWindowDpi(HWND hwnd);
void ZemSetSettingsDpiSourceForTests(int (*source)(HWND hwnd));

// ---- Pages and editors not built yet ----
// The rebuild-index dialog: closing it, and acting on a region id (2 Cancel,
// 3 Start, 100..106 field flags, 200 + i drive i).
void ZemRebuildDialogClose();
void ZemRebuildDialogAct(int32_t id);
// Submits the excluded-folder path typed in the index page's field.
void ZemAddExcludedDir(const std::wstring& path);
// The performance page's refresh signature (timer 10).
std::wstring ZemPerfSignature();

// ---- Shell integration ----
// Whether the program's autostart task exists; creating or deleting it.
bool ZemAutostartQuery();
bool ZemAutostartSet(bool on);
// Registers or removes the link protocol and the Explorer verbs.
void ZemUrlProtocolRegister(bool on);
void ZemExplorerVerbsRegister(bool on);
// The window's language (-1 follows the system), saved and applied.
void ZemSetLanguage(ZemSearchWindow* window, int language);
// The program's build time, and the operating system's name and version.
std::wstring ZemBuildTimeText();
std::wstring ZemOsNameText();
// Opens the rebuild-index dialog over the page.
void ZemRebuildDialogOpen();
// Opens a link word's target with the shell verb "open".
void ZemSetOpenLink(const wchar_t* target);
// Copies a timing text of the performance page (0 load and save, 1 scan, 2 sync).
void ZemCopyPerfText(int which);
// The content-read rule editor: the chip selection, editing a rule (index
// -1: a new one) and applying a changed copy of the rule set (the engine
// updated, saved, reported).
void ZemRuleChipRangeSelect(int list, int chip);
void ZemRuleChipToggleSelect(int list, int chip);
void ZemEditReadRule(HWND owner, int list, int index);
struct ZemFileReadRuleSet;
void ZemReadRulesApply(const ZemFileReadRuleSet& rules);
// The table editors: saving each table; true (and a notice) while the engine scans.
void ZemSaveCategoryTable();
void ZemSaveAliasTable();
void ZemSaveFavoriteTable();
bool ZemRefuseWhileScanning();

// ---- Window model and views ----
// Gives the window the skin, loads it, saves the configuration and tells the
// plug-ins (event 16); nothing for the window's own skin, nothing either
// while an earlier change is being told (ZemSkinChangeUnderWay).
void ZemSetWindowSkin(ZemSearchWindow* window, const std::wstring& skin);
bool ZemSkinChangeUnderWay();
// The current window's view (0 dense .. 4 large) and its preview pane.
void ZemSetView(int view);
void ZemPreviewToggle();
// The shell integration's folder picker over the window: true with a chosen folder.
bool ZemPickFolderDialog(HWND owner, std::wstring* path);
