// Entry points of the program's neighbouring subsystems (views, search box,
// preview, settings, links, plug-in host, commands, configuration, controls)
// that the shell calls, by their own names; the program links each owner's,
// tests a recording fake.
#pragma once
#include <cstdint>
#include <string>

struct HWND__;
typedef HWND__* HWND;
struct ZemSearchWindow;

// ---- Views ----
void ZemTopBarButtonsPaint();
void ZemTopBarPaint();
void ZemSidebarPaint();
void ZemListPaint();
void ZemStatusBarPaint();
void ZemMouseMoveHover(int x, int y);
int ZemWindowHitTest(int x, int y);
bool ZemTopBarHoverActive();
void ZemListClampScroll();
void ZemListScrollBy(float pixels);
void ZemListSelectOnly(int row);
void ZemListScrollToRow(int row);
void ZemRowCommand(unsigned virtualKey);
void ZemAggregateRefresh();
void ZemStatsColumnRefresh();
// The list row under a client point, -1 when none.
int ZemRowAtPoint(int x, int y);

// ---- Search box ----
void ZemLayoutWindow();
const std::wstring& ZemSearchText();
// Without searching, caret at the end.
void ZemSetSearchText(const std::wstring& text);
void ZemSetSearchTextAndRun(const std::wstring& text);
// True when the box took the key.
bool ZemSearchBoxKeyDown(unsigned virtualKey);
bool ZemSearchBoxChar(wchar_t c);
// An input-method result string.
bool ZemSearchBoxImeResult(const std::wstring& text);
void ZemSearchBoxInvalidate();
// Mouse over the box (client points; the context menu in screen points).
bool ZemSearchBoxMouseDown(int x, int y);
void ZemSearchBoxMouseMove(int x, int y);
void ZemSearchBoxMouseUp(int x, int y);
bool ZemSearchBoxDblClick(int x, int y);
void ZemSearchBoxContextMenu(int screenX, int screenY);
// Moves belong to the box (selection, pressed or dragged capsule, pending window drag).
bool ZemSearchBoxTracksMouse();
bool ZemCapsuleStripHit(int x, int y);
// Painted by the top bar after the box frame.
void ZemCapsuleStripPaint();
// 0 cut, 1 copy, 2 paste, 3 select all, 4 delete (menu ids 1020-1024).
void ZemSearchBoxClipboardCmd(unsigned command);
// The text-changed search path's capsule steps: completed tokens become
// capsules (true: already searched); a typed mode name; the chain cleared;
// an undo snapshot; the chain searched with the box words.
bool ZemBoxParseCapsules();
bool ZemApplyTypedMode(const std::wstring& text);
void ZemCapsulesClear();
void ZemBoxUndoPush();
bool ZemRunSearch(const std::wstring& boxWords, bool recordHistory);
void ZemSuggestRefresh(const std::wstring& text);
void ZemSuggestPaint();
// The suggestion dropdown takes the mouse, the wheel and Up/Down first (true: taken).
bool ZemSuggestKey(unsigned vk);
bool ZemSuggestMouseDown(int x, int y);
bool ZemSuggestMouseUp(int x, int y);
bool ZemSuggestMouseMove(int x, int y);
bool ZemSuggestClick(int x, int y);
bool ZemSuggestWheel(int x, int y, int delta);

// ---- Preview ----
void ZemPreviewPaint();
void ZemPreviewRequest();

// ---- Commands and status texts ----
void ZemCommand(int id);
void ZemStatusCountText(int count);
std::wstring ZemStatusSearchText(ZemSearchWindow* w);

// ---- Links and shell integration ----
std::wstring ZemUrlExecute(const std::wstring& link);
void ZemDoubleCtrlHookStart();
void ZemDoubleCtrlHookStop();

// ---- Settings window ----
// The window procedure of the class ZEM_SettingsWnd (app/settings/settings.h).
intptr_t __stdcall ZemSetWndProc(HWND hwnd, unsigned message, uintptr_t wParam, intptr_t lParam);

// ---- Plug-in host ----
void ZemPluginsStart();
// Plug-ins from the last to the first: OnHostGone, then Shutdown.
void ZemPluginsShutdown();
// An event to the plug-ins subscribed to it, naming the window by its token
// (0 with no window) and its engine result.
void ZemPluginWindowEvent(int32_t event, HWND window, const void* result);

// ---- Configuration and user data (app/config, linked by the shell) ----
void ZemLoadConfig();
void ZemSaveConfig();
void ZemLoadUserData();
void ZemApplyReadLimitRules();
void ZemApplyPerfSwitches();
// 绘制引擎: 1 GDI+, else Direct2D.
int ZemConfigDrawingEngine();
void ZemConfigSetDrawingEngine(int engine);
// Saved main-window rectangle (left, top, width, height, DPI); false when none.
bool ZemConfigMainRect(int* left, int* top, int* width, int* height, int* dpi);

// ---- Controls ----
void ZemShowNotice(HWND hwnd, const std::wstring& text, int kind, float scale);
bool ZemPopupMenuPreTranslate(void* msg);

// ---- Drawing (app/shell/window/drawing_surface.h, which the program links as objects) ----
bool ZemDrawingStart();
void ZemDrawingStop();
