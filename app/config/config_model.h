// The configuration model: the records behind the keys of zem_config.json
// (window profiles, column layouts, custom search modes, capsule history and
// switches, rebuild memory, global switches), the profile list, and the two
// operations that move them between the document and program state:
// ZemLoadConfig once at start, ZemSaveConfig after every change.
//
// The window model's record derives from ZemWindowState, so the settings a
// window holds while it lives carry the same names as the profile's. The
// configuration reaches live windows only through ZemConfigHost.
// UI thread only.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <picojson.h>

constexpr int kZemModeCount = 5;           // wildcard, regex, sql, lua, lua-exec
constexpr int kZemMaxSearchModes = 100;    // custom modes, shared and private together
constexpr int kZemMaxHistory = 1000;       // texts per search mode
constexpr int kZemMaxScopeEntries = 50;
constexpr int kZemMaxCapsuleHistory = 20;  // entries per capsule dimension
constexpr int kZemMaxColumns = 10;
constexpr int kZemRebuildFieldCount = 7;

// The window's match options, handed to the engine as one block.
struct ZemMatchOptions {
  bool fullPinyin = true;         // 支持全拼
  bool initials = true;           // 支持首拼
  bool completePinyin = false;    // 拼音完整匹配
  bool asterisk = true;           // 支持星号
  bool questionMark = true;       // 支持问号
  bool fullWidth = false;         // 匹配全角
  bool simplifiedTraditional = false;  // 简繁互搜
  bool englishAbbreviations = false;   // 英文混合缩写
  int32_t homophones = 0;         // 同音别字容错, 0..2
  bool caseSensitive = false;     // 区分大小写
  bool emptyShowsAll = true;      // 搜索词为空时显示所有文件
  bool operator==(const ZemMatchOptions&) const = default;
};

struct ZemScopeEntry {
  std::wstring path;     // 路径
  bool recursive = true;  // 递归子目录
  bool operator==(const ZemScopeEntry&) const = default;
};

// One column of a result-list view.
struct ZemColumnDef {
  std::wstring titleKey;  // looked up with ZemTr
  int32_t width = 100;    // 96-DPI pixels
  std::string fieldKey;   // engine field name, the column's key in layout objects
  bool stretch = false;
  float stretchWeight = 0;
  bool shown = true;
  const void* painter = nullptr;  // cell painter of the result list, set by the views
  bool fixed = false;             // cannot be shown or hidden by the user
  bool operator==(const ZemColumnDef&) const = default;
};

// Up to ten columns in display order.
struct ZemColumnLayout {
  ZemColumnDef columns[kZemMaxColumns];
  int32_t count = 0;
  bool operator==(const ZemColumnLayout&) const = default;
};

// The built-in column sets of a new window record.
ZemColumnLayout ZemBuiltinListColumns();
ZemColumnLayout ZemBuiltinDetailsColumns();

// The settings a profile and a live window both hold, named as in the window
// record. Defaults are those of a new profile (no columns yet).
struct ZemWindowSettings {
  std::wstring skin = L"default";     // 皮肤
  int32_t hotKeyModifiers = 0;        // 快捷键.修饰键
  int32_t hotKeyVirtualKey = 0;       // 快捷键.虚拟键
  int32_t view = 1;                   // 视图: 0 dense .. 4 large
  int32_t searchMode = 0;             // 搜索模式: 0 wildcard .. 4 lua-exec
  bool contentSearch = false;         // 搜索内容
  bool previewVisible = true;         // 预览
  int32_t previewWidth = 400;         // 预览宽度
  bool previewMute = false;           // 预览静音
  bool openElevated = false;          // 打开提权
  bool openAsync = true;              // 异步打开
  bool hideAfterOpen = false;         // 打开后隐藏
  int32_t openRating = 2;             // 打开评分
  ZemMatchOptions matchOptions;       // 搜索设置
  bool scopeEnabled = false;          // 搜索范围启用
  std::vector<ZemScopeEntry> scopeList;  // 搜索范围
  std::vector<std::wstring> searchHistory[kZemModeCount];  // 搜索历史, newest first
  int32_t driveProgressBar = 1;       // 驱动器进度条
  bool hoverHighlight = true;         // 悬停高亮
  bool hoverTrail = true;             // 悬停残影
  int32_t focusLossBehaviour = 0;     // 失焦行为
  int32_t appearPosition = 0;         // 出现位置
  bool showControlButtons = true;     // 显示控制按钮
  bool minimalControlMenu = false;    // 极简控制菜单
  bool showFilterBox = true;          // 显示筛选框
  bool showStatusBar = true;          // 显示状态栏
  bool showSidebar = true;            // 显示侧栏
  int32_t sidebarWidth = 208;         // 侧栏宽度
  bool taskbarIcon = true;            // 任务栏图标
  bool topmost = false;               // 置顶
  int32_t mouseOpen = 0;              // 鼠标打开
  int32_t defaultSelect = 0;          // 默认选中
  int32_t timeDisplay = 0;            // 时间显示方式
  int32_t zoomTenths = 10;            // 页面缩放
  int32_t language = -1;              // 语言: 0..5, -1 automatic
  int32_t createFillMode = 0;         // 创建填入搜索框
  std::wstring createKeyword;         // 创建关键词
  ZemColumnLayout detailsColumns;     // 显示字段.详情
  ZemColumnLayout listColumns;        // 显示字段.列表
  bool operator==(const ZemWindowSettings&) const = default;
};

// One saved search window: one element of 窗口.
struct ZemWindowProfile : ZemWindowSettings {
  std::wstring windowName;   // 窗口名称
  int32_t previewVolume = 100;  // 预览音量, percent
  bool quickLaunch = false;  // 快速启动
  std::wstring lastSearchText;  // 上次搜索词
  std::wstring sortField;    // 排序字段
  bool sortAscending = false;  // 排序方向
  bool hasRect = false;      // 窗口矩形 present
  int32_t rectX = 0, rectY = 0, rectWidth = 0, rectHeight = 0, rectDpi = 96;
  bool operator==(const ZemWindowProfile&) const = default;
};

// The part of a live window record the configuration reads and writes. The
// window model's record derives from it; a new record has the built-in columns.
struct ZemWindowState : ZemWindowSettings {
  ZemWindowState();
  bool isMain = false;
  bool transient = false;       // opened by a link; its profile is never written
  bool quickLaunch = false;     // 快速启动
  int32_t profileIndex = 0;
  std::wstring name;            // 窗口名称
  float previewVolume = 1.0f;   // 预览音量 / 100
  float dpiScale = 1.0f;
  std::string scopeJson;        // derived from scopeList, sent with every query
  std::wstring pendingHistoryText;
  int32_t pendingHistoryMode = 0;
};

// One custom search mode.
struct ZemSearchMode {
  std::wstring id;
  std::wstring name;
  std::wstring description;
  std::wstring kind;      // wildcard, regex, sql, lua, lua-exec
  std::wstring templ;     // the query text of the mode
  int32_t privateFlag = 0;  // 1 private
  std::wstring owner;     // 窗口名称 of the owner of a private mode
  bool operator==(const ZemSearchMode&) const = default;
};

struct ZemCapsuleHistoryEntry {
  std::wstring value, type, query;
  int32_t matchMode = -1;  // -1 unset, 0 or 1
};

// Overrides for one capsule dimension: -1 none, 0 off, 1 on.
struct ZemDimSettingsRow {
  int32_t allowHistory = -1;   // 允许搜索记录
  int32_t allowCache = -1;     // 允许缓存数据
  int32_t expandDefault = -1;  // 默认展开待选项
};

// The choices last made in the rebuild dialog (重建记忆).
struct ZemRebuildMemory {
  bool saved = false;  // 已保存
  // 文件评分, 文件大小, 修改时间, 创建时间, 访问时间, 文件属性, 别名
  bool fields[kZemRebuildFieldCount] = {true, true, true, false, false, false, true};
  std::wstring drives;      // 驱动器
  std::wstring listedOnce;  // 曾列出
};

// Process-wide switches kept at the top level of the document.
struct ZemGlobalSettings {
  std::wstring doubleCtrlTarget;  // 双击Ctrl目标
  bool useGdiPlus = false;        // 绘制引擎 "gdiplus"
  bool urlProtocol = false;       // URL协议启用
  bool explorerVerbs = false;     // 资源管理器右键启用
  bool guideDismissed = false;    // 新手引导不再提示
  bool perfLoadSave = true;       // 加载保存性能统计
  bool perfScan = true;           // 遍历性能统计
  bool perfSync = true;           // 同步性能统计
};

ZemGlobalSettings& ZemGlobals();
ZemRebuildMemory& ZemRebuildMemoryState();
std::vector<ZemSearchMode>& ZemSearchModes();
std::map<std::wstring, std::vector<ZemCapsuleHistoryEntry>>& ZemCapsuleHistory();
std::map<std::wstring, ZemDimSettingsRow>& ZemDimSettings();

// The plain lists the plug-in host keeps (switches, orders, collapsed groups).
void ZemPluginSwitchSet(const std::wstring& id, bool enabled);
void ZemPluginSwitchRemove(const std::wstring& id);  // nothing for an id not listed
int ZemPluginSwitchCount();
bool ZemPluginSwitchAt(int index, std::wstring* id, bool* enabled);
void ZemStatusBarOrderParse(const std::wstring& text);
std::wstring ZemStatusBarOrderText();
void ZemSidebarOrderSet(const std::vector<std::wstring>& keys);
std::vector<std::wstring> ZemSidebarOrderGet();
void ZemSidebarCollapsedSet(const std::vector<std::wstring>& keys);
std::vector<std::wstring> ZemSidebarCollapsedGet();
void ZemManagerCollapsedSet(const std::vector<std::wstring>& keys);
std::vector<std::wstring> ZemManagerCollapsedGet();

// The profile list; profile 0 belongs to the main window.
int ZemProfileCount();
ZemWindowProfile* ZemProfileAt(int index);
// Appends a profile with the defaults and the name; returns its index.
int ZemProfileAdd(const wchar_t* name);
// Removes the profile from the list only (the window model renumbers windows).
void ZemProfileErase(int index);

// Reads every key, migrates legacy keys and writes the cleaned document back.
void ZemLoadConfig();
// Refreshes profiles from live windows and writes the whole document.
void ZemSaveConfig();
void ZemProfileFromWindow(ZemWindowState* window, ZemWindowProfile* profile);
// A further window's settings from its profile; a profile without columns
// gives the main window's instead, without hot key, histories or topmost.
// The scope text is rebuilt either way.
void ZemLoadWindowProfile(ZemWindowState* window);

void ZemLoadColumnLayout(ZemColumnLayout* layout, const picojson::object& obj,
                         const char* orderKey, const char* widthKey, const char* stretchKey,
                         const char* shownKey);
void ZemColumnLayoutToJson(const ZemColumnLayout& layout, picojson::object* out);

// 0 or less: 0; else the largest of 1 2 4 6 8 10 12 16 20 30 50 not above it.
int ZemSnapOpenRating(int value);
int ZemViewIndex(const std::wstring& name);        // -1 when unknown
int ZemViewIndexOrList(const std::wstring& name);  // 1 when unknown
int ZemModeIndex(const std::wstring& name);        // 0 when unknown
std::wstring ZemViewName(int index);
std::wstring ZemModeName(int index);
// The non-empty string elements of an array; anything else gives none.
std::vector<std::wstring> ZemJsonStringList(const picojson::value& value);

int ZemSearchModeCount();
// Puts the text at the front of the current window's history of the mode
// (no duplicates, at most 1000) and saves.
void ZemSearchHistoryAdd(const std::wstring& text, int mode);

// 绘制引擎 for the drawing layer: 1 GDI+, else Direct2D. Setting it does not save.
int ZemConfigDrawingEngine();
void ZemConfigSetDrawingEngine(int engine);
// Profile 0's saved rectangle (left, top, width, height, DPI); false when none.
bool ZemConfigMainRect(int* left, int* top, int* width, int* height, int* dpi);

// The eleven members of 搜索设置 (also the engine's match-options object).
picojson::value ZemMatchOptionsToJson(const ZemMatchOptions& options);
// The same object as compact text.
std::string ZemMatchOptionsJson(const ZemMatchOptions& options);

// Picojson helpers shared by the configuration's readers and writers.
picojson::value ZemJsonText(const std::wstring& text);
picojson::value ZemJsonInt(int64_t n);

// Back to the state before the first load (tests).
void ZemResetConfigForTests();
