// Carrying out tolvar:// links: the entry points (a link of the command line
// or forwarded by a second instance, a plug-in's link), picking or creating
// the target window, applying a parsed link to it behind its gates and
// confirmations, and the one notice text every link ends in. Also the
// command line's "/dir" folder and the current user's registry entries.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/links/url_parse.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;
struct ZemSearchWindow;

// What link execution asks of the program; the program installs its
// entry points, tests record them. A slot left null is skipped.
struct ZemUrlHost {
  bool (*scanning)() = nullptr;
  // ZemNewSearchWindow(profile): the newest window when the count grew, else null.
  ZemSearchWindow* (*newWindow)(int profile) = nullptr;
  void (*forceForeground)(HWND hwnd) = nullptr;
  void (*dismiss)(HWND hwnd) = nullptr;
  void (*saveConfig)() = nullptr;
  void (*setView)(int index) = nullptr;
  void (*previewToggle)() = nullptr;
  void (*setZoom)(int tenths) = nullptr;
  std::vector<std::wstring> (*skins)() = nullptr;
  void (*setSkin)(ZemSearchWindow* w, const std::wstring& skin) = nullptr;
  void (*moveClamped)(HWND hwnd, int32_t x, int32_t y, int32_t width, int32_t height) = nullptr;
  void (*applyWindowSettings)(ZemSearchWindow* w, const std::string& json) = nullptr;
  void (*applyAppearPosition)(ZemSearchWindow* w) = nullptr;
  bool (*setHotKey)(int32_t modifiers, int32_t key) = nullptr;
  std::wstring (*hotkeyText)(int32_t modifiers, int32_t key) = nullptr;
  // The profile's 排序字段 and 排序方向, then the result's order.
  void (*setSort)(ZemSearchWindow* w, const std::wstring& field, bool ascending) = nullptr;
  void (*applyScope)(ZemSearchWindow* w) = nullptr;
  void (*applySearchSettings)(ZemSearchWindow* w) = nullptr;
  bool (*applyFilter)(const std::vector<std::wstring>& names) = nullptr;
  bool (*deleteMode)(const std::wstring& id) = nullptr;
  bool (*addMode)(const std::wstring& name, const std::wstring& description, const std::wstring& type,
                  const std::wstring& templ, bool privateMode, const std::wstring& owner) = nullptr;
  void (*capsulesClear)() = nullptr;
  void (*setSearchText)(const std::wstring& text) = nullptr;
  // With the box's outside-text marker raised first; answers what the
  // chain then lacks of the text (empty when it holds it all).
  std::wstring (*setSearchTextFromOutside)(const std::wstring& text) = nullptr;
  bool (*applySearchMode)(const std::wstring& name) = nullptr;
  // The text put into the box, then the mode applied; both answer what
  // the chain then lacks of the text (empty when it holds it all).
  std::wstring (*applySearchModeToText)(const std::wstring& name, const std::wstring& text) = nullptr;
  std::wstring (*applyChain)(const std::vector<ZemChainStep>& steps, const std::wstring& text, int32_t mode) = nullptr;
  void (*startSearch)() = nullptr;
  // Reveal: false when the item could not be shown.
  bool (*explore)(const std::wstring& path) = nullptr;
  void (*properties)(const std::wstring& path) = nullptr;
  void (*openFile)(const std::wstring& path) = nullptr;
  bool (*pathExists)(const std::wstring& path) = nullptr;  // empty: GetFileAttributesW
  int (*ask)(HWND owner, const std::wstring& title, const std::wstring& message, const std::string& buttons) = nullptr;
  // The settings window's category of that name (-1 none), the names joined with "/", opening a page.
  int (*settingsPage)(const std::wstring& name) = nullptr;
  std::wstring (*settingsPageNames)() = nullptr;
  void (*settingsOpen)(int page) = nullptr;
  // The window-choice menu at a screen point with its minimum width.
  void (*showMenu)(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width) = nullptr;
  void (*repaint)(ZemSearchWindow* w) = nullptr;
  // An in-window notice of kind 2.
  void (*showNotice)(HWND hwnd, const std::wstring& text) = nullptr;
};
void ZemSetUrlHost(const ZemUrlHost& host);
const ZemUrlHost& ZemUrlHostInstalled();

// Steps of ms, folders of scope and names of filter a link uses at most.
constexpr size_t kZemUrlMaxSteps = 64;

// ---- Notices ----
void ZemNoticeAppend(std::wstring* notice, const std::wstring& text);

// ---- Windows by name ----
// A live window of that name comes forward (existed); else the first saved
// profile after the main one with that name is opened (existed); else a new
// window is made with `context` current and given the name, unless the name
// is taken, its private modes following it (existed false). Null for an
// empty name or when no window could be made.
ZemSearchWindow* ZemOpenWindowByName(const std::wstring& name, ZemSearchWindow* context, bool* existed);
// "默认窗口", or the name of a live window other than `w`; never an empty name.
bool ZemIsWindowNameTaken(const std::wstring& name, const ZemSearchWindow* w);

// ---- Execution ----
ZemSearchWindow* ZemUrlPickWindow(const ZemUrlCommand& c, std::wstring* notice, bool* existed);
void ZemUrlApply(const ZemUrlCommand& c, std::wstring* notice, ZemSearchWindow* w, bool existed);
void ZemUrlApplyToWindow(const ZemUrlCommand& c, std::wstring* notice, ZemSearchWindow* w);
bool ZemUrlChooseWindowCommand(int id);
bool ZemUrlGate(const ZemUrlCommand& c, bool existed, uint32_t bit);
std::wstring ZemWindowShortName(const std::wstring& name);
std::wstring ZemModeScopeLabel(bool privateMode, const std::wstring& owner);
// The first custom mode of that name (ignoring case) shared or private to the window; false when none.
struct ZemSearchMode;
bool ZemFindModeForWindow(const std::wstring& name, const std::wstring& windowName, ZemSearchMode* out);

// ---- Entry points ----
std::wstring ZemUrlClean(const std::wstring& text);
bool ZemUrlExecute(const std::wstring& text, std::wstring* notice);
bool ZemUrlRunFromPlugin(const std::wstring& text, ZemSearchWindow* w, std::wstring* notice);

// ---- Command lines ----
std::wstring ZemCmdLineLink(const std::wstring& commandLine);
std::wstring ZemCmdLineDirPath(const std::wstring& commandLine);

// ---- Registration (HKCU\Software\Classes) ----
struct ZemRegistryOps {
  // Creates or opens the key for writing and sets a REG_SZ value (empty name: default); false on failure.
  bool (*createKey)(const std::wstring& key) = nullptr;
  bool (*setValue)(const std::wstring& key, const std::wstring& name, const std::wstring& data) = nullptr;
  void (*deleteTree)(const std::wstring& key) = nullptr;
};
void ZemSetRegistryOpsForTests(const ZemRegistryOps* ops);
// The program's path for the entries ("" when unknown: nothing is written).
void ZemSetRegisteredProgramForTests(const std::wstring* path);
void ZemUrlProtocolRegister(bool enable);
void ZemExplorerVerbsRegister(bool enable);
