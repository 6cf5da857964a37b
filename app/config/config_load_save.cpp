// Loading the configuration document into program state (with the legacy
// migrations) and writing program state back into it.
#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "app/config/apply_settings.h"
#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

// Keys of 搜索历史, indexed by the search mode number. They are part of the file format: a changed
// text makes ReadWindow miss the history saved under the old one.
const char* const kHistoryLabels[kZemModeCount] = {"通配符", "正则", "SQL", "Lua 过滤",
                                                   "Lua 执行"};
const char* const kRebuildFields = "字段";

// Erased from the root only, near the end of ZemLoadConfig. 视图, 预览, 预览宽度 and 皮肤 are read from the
// root before that; the same keys inside a window element stay in use.
const char* const kRetiredKeys[] = {
    "uiWindows", "customSearchModes", "history", "hotkeyMod", "hotkeyVk", "searchMatch",
    "doubleCtrl", "columns", "window", "rebuild", "searchMode", "viewMode", "skin", "preview",
    "previewWidth", "zoomTenths", "doubleCtrlTarget", "视图", "预览", "预览宽度", "皮肤"};

// Null both when the member is missing and when it has another type. The pointer reaches into obj
// and lives no longer than it.
const object* ObjectMember(const object& obj, const char* key) {
  const value* v = ZemJsonMember(obj, key);
  return v && v->is<object>() ? &v->get<object>() : nullptr;
}

const array* ArrayMember(const object& obj, const char* key) {
  const value* v = ZemJsonMember(obj, key);
  return v && v->is<array>() ? &v->get<array>() : nullptr;
}

// Replaces instead of clamping: a 侧栏宽度 of 500 against 140 to 400 becomes 208, not 400.
int InRange(int v, int lo, int hi, int otherwise) { return v >= lo && v <= hi ? v : otherwise; }

ZemSearchMode ReadMode(const object& obj) {
  ZemSearchMode m;
  m.id = ZemJsonGetString(obj, "标识", L"");
  // An empty 标识 counts as missing here, so id is tried as well.
  if (m.id.empty()) m.id = ZemJsonGetString(obj, "id", L"");
  m.name = ZemJsonGetString(obj, "名称", L"");
  m.description = ZemJsonGetString(obj, "简介", L"");
  m.kind = ZemJsonGetString(obj, "类型", L"sql");
  m.templ = ZemJsonGetString(obj, "模板", L"");
  return m;
}

// Owner and private flag are not written; the list a mode stands in tells them, and ReadModes sets
// them from there again.
value ModeToJson(const ZemSearchMode& m) {
  object o;
  o["标识"] = ZemJsonText(m.id);
  o["名称"] = ZemJsonText(m.name);
  o["简介"] = ZemJsonText(m.description);
  o["类型"] = ZemJsonText(m.kind);
  o["模板"] = ZemJsonText(m.templ);
  return value(std::move(o));
}

// Appends to the one global list, so the caller clears it first. The limit spans shared and
// private modes together, and whichever list is read later loses its entries once it is full.
void ReadModes(const array* list, int privateFlag, const std::wstring& owner) {
  if (!list) return;
  std::vector<ZemSearchMode>& modes = ZemSearchModes();
  for (const value& e : *list) {
    if (static_cast<int>(modes.size()) >= kZemMaxSearchModes) break;
    if (!e.is<object>()) continue;
    ZemSearchMode m = ReadMode(e.get<object>());
    if (m.id.empty() || m.name.empty()) continue;
    m.privateFlag = privateFlag;
    m.owner = owner;
    modes.push_back(std::move(m));
  }
}

// String elements in order, without empty texts and repeats, at most 1000.
void AddHistoryTexts(std::vector<std::wstring>* list, const array& texts) {
  // The list never grows past its reserve, so the views stay valid.
  list->reserve(std::min(list->size() + texts.size(), static_cast<size_t>(kZemMaxHistory)));
  // Built after the reserve, because a reallocation would move short strings and leave their views
  // dangling.
  std::unordered_set<std::wstring_view> seen(list->begin(), list->end());
  for (const value& e : texts) {
    if (list->size() >= static_cast<size_t>(kZemMaxHistory)) break;
    if (!e.is<std::string>()) continue;
    std::wstring text = ZemUtf8ToWide(e.get<std::string>());
    if (text.empty() || seen.count(text)) continue;
    list->push_back(std::move(text));
    // The view must refer to the stored string, since text was moved from and ends with this pass.
    seen.insert(list->back());
  }
}

// Resets to the struct's defaults first, so a missing object or a switch of the wrong type ends at
// its default and not at an earlier value.
void ReadMatchOptions(const object* o, ZemMatchOptions* m) {
  *m = ZemMatchOptions();
  if (!o) return;
  m->fullPinyin = ZemJsonGetBool(*o, "支持全拼", m->fullPinyin);
  m->initials = ZemJsonGetBool(*o, "支持首拼", m->initials);
  m->completePinyin = ZemJsonGetBool(*o, "拼音完整匹配", m->completePinyin);
  m->asterisk = ZemJsonGetBool(*o, "支持星号", m->asterisk);
  m->questionMark = ZemJsonGetBool(*o, "支持问号", m->questionMark);
  m->fullWidth = ZemJsonGetBool(*o, "匹配全角", m->fullWidth);
  m->simplifiedTraditional = ZemJsonGetBool(*o, "简繁互搜", m->simplifiedTraditional);
  m->englishAbbreviations = ZemJsonGetBool(*o, "英文混合缩写", m->englishAbbreviations);
  m->homophones = InRange(ZemJsonGetInt(*o, "同音别字容错", 0), 0, 2, 0);
  m->caseSensitive = ZemJsonGetBool(*o, "区分大小写", m->caseSensitive);
  m->emptyShowsAll = ZemJsonGetBool(*o, "搜索词为空时显示所有文件", m->emptyShowsAll);
}


// Root values that a window falls back on when its own key is missing. ZemLoadConfig fills them
// before it reads a window.
struct LegacyDefaults {
  int mode = 0;
  int zoom = 10;
  std::wstring language = L"auto";
};

// Builds a profile from one element of 窗口. main must already hold the column layouts from 列布局, as
// they are the base for the window's own. WindowToJson is the counterpart: a setting survives
// saving only with the same key in both and a value in the range accepted here.
ZemWindowProfile ReadWindow(const object& e, const ZemWindowState& main,
                            const LegacyDefaults& legacy) {
  ZemWindowProfile p;
  p.detailsColumns = main.detailsColumns;
  p.listColumns = main.listColumns;
  p.skin = ZemJsonGetString(e, "皮肤", p.skin);
  p.windowName = ZemJsonGetString(e, "窗口名称", L"");
  if (const object* hk = ObjectMember(e, "快捷键")) {
    p.hotKeyModifiers = ZemJsonGetInt(*hk, "修饰键", 0);
    p.hotKeyVirtualKey = ZemJsonGetInt(*hk, "虚拟键", 0);
    // Mod and Vk are tried only if both numbers are 0; a key without modifiers, such as 0 and 112,
    // stands.
    if (p.hotKeyModifiers == 0 && p.hotKeyVirtualKey == 0) {
      p.hotKeyModifiers = ZemJsonGetInt(*hk, "Mod", 0);
      p.hotKeyVirtualKey = ZemJsonGetInt(*hk, "Vk", 0);
    }
  }
  int view = ZemViewIndex(ZemJsonGetString(e, "视图", L""));
  // A name that ZemViewIndex answers with a negative index falls back to view 1.
  p.view = view < 0 ? 1 : view;
  const value* mode = ZemJsonMember(e, "搜索模式");
  // The root's mode applies only when the member is missing or no string; any text present is
  // looked up, even an unknown one.
  p.searchMode = mode && mode->is<std::string>() ? ZemModeIndex(ZemUtf8ToWide(mode->get<std::string>()))
                                                  : legacy.mode;
  p.contentSearch = ZemJsonGetBool(e, "搜索内容", false);
  p.previewVisible = ZemJsonGetBool(e, "预览", true);
  p.previewWidth = std::max(280, ZemJsonGetInt(e, "预览宽度", 400));
  // Clamped, unlike the InRange settings: 150 becomes 100 and -5 becomes 0.
  p.previewVolume = std::clamp(ZemJsonGetInt(e, "预览音量", 100), 0, 100);
  p.previewMute = ZemJsonGetBool(e, "预览静音", false);
  p.openElevated = ZemJsonGetBool(e, "打开提权", false);
  p.openAsync = ZemJsonGetBool(e, "异步打开", true);
  p.hideAfterOpen = ZemJsonGetBool(e, "打开后隐藏", false);
  p.openRating = ZemSnapOpenRating(ZemJsonGetInt(e, "打开评分", 2));
  ReadMatchOptions(ObjectMember(e, "搜索设置"), &p.matchOptions);
  p.scopeEnabled = ZemJsonGetBool(e, "搜索范围启用", false);
  if (const array* scope = ArrayMember(e, "搜索范围")) {
    for (const value& s : *scope) {
      // Counts kept entries, so elements that are no objects or have no path do not use up the
      // limit.
      if (p.scopeList.size() >= static_cast<size_t>(kZemMaxScopeEntries)) break;
      if (!s.is<object>()) continue;
      ZemScopeEntry entry;
      entry.path = ZemJsonGetString(s.get<object>(), "路径", L"");
      entry.recursive = ZemJsonGetBool(s.get<object>(), "递归子目录", true);
      if (!entry.path.empty()) p.scopeList.push_back(std::move(entry));
    }
  }
  // Either an object with one array per mode, or a bare array, which goes to mode 0.
  if (const value* hist = ZemJsonMember(e, "搜索历史")) {
    if (hist->is<object>()) {
      for (int m = 0; m < kZemModeCount; ++m) {
        if (const array* list = ArrayMember(hist->get<object>(), kHistoryLabels[m])) {
          AddHistoryTexts(&p.searchHistory[m], *list);
        }
      }
    } else if (hist->is<array>()) {
      AddHistoryTexts(&p.searchHistory[0], hist->get<array>());
    }
  }
  // Booleans are accepted besides 0 to 2. ZemJsonGetInt alone would answer 1 for false, because a
  // boolean is no number to it.
  const value* bar = ZemJsonMember(e, "驱动器进度条");
  if (bar && bar->is<bool>()) p.driveProgressBar = bar->get<bool>() ? 1 : 0;
  else p.driveProgressBar = InRange(ZemJsonGetInt(e, "驱动器进度条", 1), 0, 2, 1);
  p.hoverHighlight = ZemJsonGetBool(e, "悬停高亮", true);
  p.hoverTrail = ZemJsonGetBool(e, "悬停残影", true);
  p.focusLossBehaviour = InRange(ZemJsonGetInt(e, "失焦行为", 0), 0, 1, 0);
  p.appearPosition = InRange(ZemJsonGetInt(e, "出现位置", 0), 0, 11, 0);
  p.showControlButtons = ZemJsonGetBool(e, "显示控制按钮", true);
  p.minimalControlMenu = ZemJsonGetBool(e, "极简控制菜单", false);
  p.showFilterBox = ZemJsonGetBool(e, "显示筛选框", true);
  p.showStatusBar = ZemJsonGetBool(e, "显示状态栏", true);
  p.showSidebar = ZemJsonGetBool(e, "显示侧栏", true);
  p.sidebarWidth = InRange(ZemJsonGetInt(e, "侧栏宽度", 208), 140, 400, 208);
  p.taskbarIcon = ZemJsonGetBool(e, "任务栏图标", true);
  p.mouseOpen = InRange(ZemJsonGetInt(e, "鼠标打开", 0), 0, 1, 0);
  p.defaultSelect = InRange(ZemJsonGetInt(e, "默认选中", 0), 0, 1, 0);
  p.timeDisplay = InRange(ZemJsonGetInt(e, "时间显示方式", 0), 0, 2, 0);
  // legacy.zoom was range-checked at load, so it is a valid fallback: 30 here with 12 in the root
  // gives 12.
  p.zoomTenths = InRange(ZemJsonGetInt(e, "页面缩放", legacy.zoom), 5, 20, legacy.zoom);
  p.language = ZemLangIndex(ZemJsonGetString(e, "语言", legacy.language));
  p.quickLaunch = ZemJsonGetBool(e, "快速启动", false);
  p.createFillMode = InRange(ZemJsonGetInt(e, "创建填入搜索框", 0), 0, 2, 0);
  p.createKeyword = ZemJsonGetString(e, "创建关键词", L"");
  p.lastSearchText = ZemJsonGetString(e, "上次搜索词", L"");
  p.sortField = ZemJsonGetString(e, "排序字段", L"");
  p.sortAscending = ZemJsonGetBool(e, "排序方向", false);
  p.topmost = ZemJsonGetBool(e, "置顶", false);
  if (const object* r = ObjectMember(e, "窗口矩形")) {
    // Both coordinates must be present for the rectangle to count; size and DPI have defaults of
    // their own.
    if (ZemJsonMember(*r, "横坐标") && ZemJsonMember(*r, "纵坐标")) {
      p.hasRect = true;
      p.rectX = ZemJsonGetInt(*r, "横坐标", 0);
      p.rectY = ZemJsonGetInt(*r, "纵坐标", 0);
      p.rectWidth = ZemJsonGetInt(*r, "宽", 1250);
      p.rectHeight = ZemJsonGetInt(*r, "高", 780);
      p.rectDpi = ZemJsonGetInt(*r, "DPI", 96);
    }
  }
  if (const object* fields = ObjectMember(e, "显示字段")) {
    if (const object* list = ObjectMember(*fields, "列表")) {
      ZemLoadColumnLayout(&p.listColumns, *list, "顺序", "宽度", "弹性", "显隐");
    }
    if (const object* details = ObjectMember(*fields, "详情")) {
      ZemLoadColumnLayout(&p.detailsColumns, *details, "顺序", "宽度", "弹性", "显隐");
    }
  }
  return p;
}

value WindowToJson(const ZemWindowProfile& p) {
  object e;
  e["皮肤"] = ZemJsonText(p.skin);
  e["窗口名称"] = ZemJsonText(p.windowName);
  object hk;
  hk["修饰键"] = ZemJsonInt(p.hotKeyModifiers);
  hk["虚拟键"] = ZemJsonInt(p.hotKeyVirtualKey);
  e["快捷键"] = value(std::move(hk));
  e["视图"] = ZemJsonText(ZemViewName(p.view));
  e["搜索模式"] = ZemJsonText(ZemModeName(p.searchMode));
  e["搜索内容"] = value(p.contentSearch);
  e["预览"] = value(p.previewVisible);
  e["预览宽度"] = ZemJsonInt(p.previewWidth);
  e["预览音量"] = ZemJsonInt(p.previewVolume);
  e["预览静音"] = value(p.previewMute);
  e["打开提权"] = value(p.openElevated);
  e["异步打开"] = value(p.openAsync);
  e["打开后隐藏"] = value(p.hideAfterOpen);
  e["打开评分"] = ZemJsonInt(p.openRating);
  e["搜索设置"] = ZemMatchOptionsToJson(p.matchOptions);
  e["搜索范围启用"] = value(p.scopeEnabled);
  array scope;
  for (const ZemScopeEntry& s : p.scopeList) {
    object o;
    o["路径"] = ZemJsonText(s.path);
    o["递归子目录"] = value(s.recursive);
    scope.emplace_back(std::move(o));
  }
  e["搜索范围"] = value(std::move(scope));
  object hist;
  for (int m = 0; m < kZemModeCount; ++m) {
    // A mode without history gets no key and loads as an empty list again.
    if (p.searchHistory[m].empty()) continue;
    array list;
    list.reserve(p.searchHistory[m].size());
    for (const std::wstring& t : p.searchHistory[m]) list.push_back(ZemJsonText(t));
    hist[kHistoryLabels[m]] = value(std::move(list));
  }
  e["搜索历史"] = value(std::move(hist));
  e["驱动器进度条"] = ZemJsonInt(p.driveProgressBar);
  e["悬停高亮"] = value(p.hoverHighlight);
  e["悬停残影"] = value(p.hoverTrail);
  e["失焦行为"] = ZemJsonInt(p.focusLossBehaviour);
  e["出现位置"] = ZemJsonInt(p.appearPosition);
  e["显示控制按钮"] = value(p.showControlButtons);
  e["极简控制菜单"] = value(p.minimalControlMenu);
  e["显示筛选框"] = value(p.showFilterBox);
  e["显示状态栏"] = value(p.showStatusBar);
  e["显示侧栏"] = value(p.showSidebar);
  e["侧栏宽度"] = ZemJsonInt(p.sidebarWidth);
  e["任务栏图标"] = value(p.taskbarIcon);
  e["鼠标打开"] = ZemJsonInt(p.mouseOpen);
  e["默认选中"] = ZemJsonInt(p.defaultSelect);
  e["时间显示方式"] = ZemJsonInt(p.timeDisplay);
  e["页面缩放"] = ZemJsonInt(p.zoomTenths);
  e["语言"] = ZemJsonText(ZemLangCode(p.language));
  e["快速启动"] = value(p.quickLaunch);
  e["创建填入搜索框"] = ZemJsonInt(p.createFillMode);
  e["创建关键词"] = ZemJsonText(p.createKeyword);
  e["上次搜索词"] = ZemJsonText(p.lastSearchText);
  e["排序字段"] = ZemJsonText(p.sortField);
  e["排序方向"] = value(p.sortAscending);
  e["置顶"] = value(p.topmost);
  // Without a known rectangle the member is left out, so the next load does not take meaningless
  // coordinates for a position.
  if (p.hasRect) {
    object r;
    r["横坐标"] = ZemJsonInt(p.rectX);
    r["纵坐标"] = ZemJsonInt(p.rectY);
    r["宽"] = ZemJsonInt(p.rectWidth);
    r["高"] = ZemJsonInt(p.rectHeight);
    r["DPI"] = ZemJsonInt(p.rectDpi);
    e["窗口矩形"] = value(std::move(r));
  }
  object fields, list, details;
  ZemColumnLayoutToJson(p.listColumns, &list);
  ZemColumnLayoutToJson(p.detailsColumns, &details);
  fields["列表"] = value(std::move(list));
  fields["详情"] = value(std::move(details));
  e["显示字段"] = value(std::move(fields));
  array owned;
  for (const ZemSearchMode& m : ZemSearchModes()) {
    // Ownership goes by window name. A private mode whose owner matches no window lands in neither
    // list of the file, so window name and owner have to change together.
    if (m.privateFlag == 1 && m.owner == p.windowName) owned.push_back(ModeToJson(m));
  }
  e["私有搜索模式"] = value(std::move(owned));
  return value(std::move(e));
}

// Replaces the whole capsule history. An element is a plain string or an object with 值, 类型, 查询 and
// 匹配方式, the two forms CapsuleHistoryToJson writes.
void ReadCapsuleHistory(const object& obj) {
  auto& history = ZemCapsuleHistory();
  history.clear();
  for (const auto& [key, member] : obj) {
    if (!member.is<array>()) continue;
    std::vector<ZemCapsuleHistoryEntry> entries;
    for (const value& e : member.get<array>()) {
      if (entries.size() >= static_cast<size_t>(kZemMaxCapsuleHistory)) break;
      ZemCapsuleHistoryEntry entry;
      if (e.is<std::string>()) {
        entry.value = ZemBetween(ZemUtf8ToWide(e.get<std::string>()), L" \t\r\n");
      } else if (e.is<object>()) {
        const object& o = e.get<object>();
        entry.value = ZemJsonGetString(o, "值", L"");
        entry.type = ZemJsonGetString(o, "类型", L"");
        entry.query = ZemJsonGetString(o, "查询", L"");
        int mm = ZemJsonGetInt(o, "匹配方式", -1);
        // -1 stands for no match mode; 7 or a missing member ends there, and the writer then omits
        // the key.
        entry.matchMode = mm == 0 || mm == 1 ? mm : -1;
      }
      if (!entry.value.empty()) entries.push_back(std::move(entry));
    }
    if (!entries.empty()) history[ZemUtf8ToWide(key)] = std::move(entries);
  }
}

value CapsuleHistoryToJson() {
  object out;
  for (const auto& [key, entries] : ZemCapsuleHistory()) {
    array list;
    for (const ZemCapsuleHistoryEntry& e : entries) {
      if (e.value.empty()) continue;
      // The short form: 类型 reaches the file only together with a query or a match mode.
      if (e.query.empty() && e.matchMode < 0) {
        list.push_back(ZemJsonText(e.value));
        continue;
      }
      object o;
      o["值"] = ZemJsonText(e.value);
      if (!e.type.empty()) o["类型"] = ZemJsonText(e.type);
      if (!e.query.empty()) o["查询"] = ZemJsonText(e.query);
      if (e.matchMode >= 0) o["匹配方式"] = ZemJsonInt(e.matchMode);
      list.emplace_back(std::move(o));
    }
    // With no key left the result is an empty object, which ModelToDocument takes as the sign to
    // erase the member.
    if (!list.empty()) out[ZemWideToUtf8(key)] = value(std::move(list));
  }
  return value(std::move(out));
}

// The order pairs with the slots arrays in ReadDimSettings and DimSettingsToJson; change all three
// together.
const char* const kDimSwitchKeys[3] = {"允许搜索记录", "允许缓存数据", "默认展开待选项"};

void ReadDimSettings(const object& obj) {
  auto& dims = ZemDimSettings();
  dims.clear();
  for (const auto& [key, member] : obj) {
    ZemDimSettingsRow row;
    int32_t* slots[3] = {&row.allowHistory, &row.allowCache, &row.expandDefault};
    if (member.is<object>()) {
      for (int i = 0; i < 3; ++i) {
        const value* v = ZemJsonMember(member.get<object>(), kDimSwitchKeys[i]);
        if (v && v->is<bool>()) *slots[i] = v->get<bool>() ? 1 : 0;
      }
    }
    // A negative slot is an unset switch. {"允许缓存数据":false} sets allowCache to 0, which still
    // counts as set and keeps the row.
    if (row.allowHistory >= 0 || row.allowCache >= 0 || row.expandDefault >= 0) {
      dims[ZemUtf8ToWide(key)] = row;
    }
  }
}

value DimSettingsToJson() {
  object out;
  for (const auto& [key, row] : ZemDimSettings()) {
    const int32_t slots[3] = {row.allowHistory, row.allowCache, row.expandDefault};
    object o;
    for (int i = 0; i < 3; ++i) {
      // Unset switches are omitted rather than written as false, so they are still unset after the
      // next load.
      if (slots[i] == 0 || slots[i] == 1) o[kDimSwitchKeys[i]] = value(slots[i] == 1);
    }
    if (!o.empty()) out[ZemWideToUtf8(key)] = value(std::move(o));
  }
  return value(std::move(out));
}

value StringListToJson(const std::vector<std::wstring>& list) {
  array out;
  for (const std::wstring& s : list) out.push_back(ZemJsonText(s));
  return value(std::move(out));
}

// Sets the member, or erases it when the list is empty.
void SetListOrErase(const char* key, const std::vector<std::wstring>& list) {
  if (list.empty()) ZemConfigRoot().erase(key);
  else ZemConfigSetValue(key, StringListToJson(list));
}

// The main window takes profile 0's settings at load.
void MainFromProfile(ZemWindowState* main, const ZemWindowProfile& p) {
  // The assignment below would overwrite these; the main window keeps its own mute state, and its
  // column layouts if the profile lacks one.
  bool mute = main->previewMute;
  ZemColumnLayout details = main->detailsColumns, list = main->listColumns;
  // Copies only the settings base that window and profile share; the window's other members stay.
  static_cast<ZemWindowSettings&>(*main) = p;
  main->previewMute = mute;
  // One empty layout is enough to put both back, so the pair stays from one source.
  if (p.detailsColumns.count <= 0 || p.listColumns.count <= 0) {
    main->detailsColumns = details;
    main->listColumns = list;
  }
  ZemApplySearchScope(main);
  ZemHost().LoadSkin(main->skin);
}

// What the window array of the document was last built from.
struct WrittenWindow {
  ZemWindowProfile profile;
  int position = -1;  // index of its element in 窗口, -1 when none
};
// One entry per profile index, as of the last ModelToDocument.
std::vector<WrittenWindow> g_written;
// Kept because WindowToJson also writes the private modes: an equal profile alone does not prove
// its element up to date.
std::vector<ZemSearchMode> g_writtenModes;

void ModelToDocument(bool refresh);

}  // namespace

// Order matters here. Fallback values and column layouts are taken from the root before the
// windows are read, keys are erased only after they were looked at, and the document is rebuilt
// from program state last.
void ZemLoadConfig() {
  ZemConfigHost& host = ZemHost();
  // Its positions point into the array that ZemReadConfigFile is about to discard.
  g_written.clear();
  ZemReadConfigFile();
  object& root = ZemConfigRoot();

  LegacyDefaults legacy;
  legacy.mode = ZemModeIndex(ZemJsonGetString(root, "搜索模式", L"wildcard"));
  root.erase("搜索模式");
  legacy.zoom = InRange(ZemJsonGetInt(root, "页面缩放", 10), 5, 20, 10);
  root.erase("页面缩放");

  ZemWindowState fallback;
  ZemWindowState* main = host.MainWindow();
  // Without a main window the values land in a local that ends with this call; the profiles still
  // take their base layouts from it.
  if (!main) main = &fallback;
  main->view = ZemViewIndexOrList(ZemJsonGetString(root, "视图", L""));
  main->previewVisible = ZemJsonGetBool(root, "预览", true);
  main->previewWidth = std::max(280, ZemJsonGetInt(root, "预览宽度", 400));

  // Creates an empty 列布局 when there is none, so the reference is valid in either case.
  const object& columns = ZemConfigObject("列布局");
  ZemLoadColumnLayout(&main->detailsColumns, columns, "orderDetails", "wDetails", "flexDetails",
                      "vDetails");
  ZemLoadColumnLayout(&main->listColumns, columns, "orderList", "wList", "flexList", "vList");

  ZemSearchModes().clear();
  // Shared modes come before the private ones of the windows and so take their places in the limit
  // first.
  ReadModes(ArrayMember(root, "共享搜索模式"), 0, L"");

  ZemGlobalSettings& g = ZemGlobals();
  g.doubleCtrlTarget = ZemJsonGetString(root, "双击Ctrl目标", L"");
  g.useGdiPlus = ZemJsonGetString(root, "绘制引擎", L"d2d") == L"gdiplus";
  g.urlProtocol = ZemJsonGetBool(root, "URL协议启用", false);
  g.explorerVerbs = ZemJsonGetBool(root, "资源管理器右键启用", false);
  g.guideDismissed = ZemJsonGetBool(root, "新手引导不再提示", false);
  g.perfLoadSave = ZemJsonGetBool(root, "加载保存性能统计", true);
  g.perfScan = ZemJsonGetBool(root, "遍历性能统计", true);
  g.perfSync = ZemJsonGetBool(root, "同步性能统计", true);

  if (const array* plugins = ArrayMember(root, "插件")) {
    for (const value& e : *plugins) {
      if (!e.is<object>()) continue;
      std::wstring id = ZemJsonGetString(e.get<object>(), "标识", L"");
      if (!id.empty()) ZemPluginSwitchSet(id, ZemJsonGetBool(e.get<object>(), "启用", false));
    }
  }

  ZemStatusBarOrderParse(ZemJsonGetString(root, "状态栏顺序", L""));
  // Set only if the member exists; without it the current order stays, whereas the status bar line
  // above is then parsed from an empty text.
  if (const value* v = ZemJsonMember(root, "侧栏分组顺序")) ZemSidebarOrderSet(ZemJsonStringList(*v));
  if (const value* v = ZemJsonMember(root, "侧栏分组折叠")) {
    ZemSidebarCollapsedSet(ZemJsonStringList(*v));
  }
  if (const value* v = ZemJsonMember(root, "商城配置分组折叠")) {
    ZemManagerCollapsedSet(ZemJsonStringList(*v));
  }
  if (const object* o = ObjectMember(root, "胶囊输入历史")) ReadCapsuleHistory(*o);
  if (const object* o = ObjectMember(root, "胶囊档位设置")) ReadDimSettings(*o);
  if (const object* o = ObjectMember(root, "文件内容读取限制")) {
    ZemParseReadRules(*o);
    ZemRulesFromConfigMark() = true;
  }

  legacy.language = ZemJsonGetString(root, "语言", L"auto");
  root.erase("语言");
  main->skin = ZemJsonGetString(root, "皮肤", L"default");
  host.LoadSkin(main->skin);

  while (ZemProfileCount() > 0) ZemProfileErase(ZemProfileCount() - 1);
  if (const array* windows = ArrayMember(root, "窗口")) {
    for (const value& e : *windows) {
      if (!e.is<object>()) continue;
      ZemWindowProfile p = ReadWindow(e.get<object>(), *main, legacy);
      int index = ZemProfileAdd(nullptr);
      *ZemProfileAt(index) = std::move(p);
      // Taken from the stored profile because p was moved from.
      std::wstring owner = ZemProfileAt(index)->windowName;
      ReadModes(ArrayMember(e.get<object>(), "私有搜索模式"), 1, owner);
    }
  }
  // Profile 0 must exist for the code below, which uses it without a check.
  if (ZemProfileCount() == 0) ZemProfileAdd(L"默认窗口");
  MainFromProfile(main, *ZemProfileAt(0));

  const object& rect = ZemConfigObject("窗口矩形");
  ZemWindowProfile* first = ZemProfileAt(0);
  // A rectangle at the root serves only a first window that has none of its own. The INT32_MIN
  // defaults apply when x or y is present but no number.
  if (!first->hasRect && ZemJsonMember(rect, "x") && ZemJsonMember(rect, "y")) {
    first->hasRect = true;
    first->rectX = ZemJsonGetInt(rect, "x", INT32_MIN);
    first->rectY = ZemJsonGetInt(rect, "y", INT32_MIN);
    first->rectWidth = ZemJsonGetInt(rect, "width", 1250);
    first->rectHeight = ZemJsonGetInt(rect, "height", 780);
    first->rectDpi = ZemJsonGetInt(rect, "dpi", 96);
  }
  // rect refers into this member and must not be used past this point.
  root.erase("窗口矩形");

  // The marks record that the keys were there, so they are set before the erase; the values
  // themselves are not read here.
  if (root.count("文件分类")) ZemLegacyFilterMark() = true;
  if (root.count("路径别名")) ZemLegacyAliasMark() = true;
  root.erase("文件分类");
  root.erase("路径别名");

  const object& rebuild = ZemConfigObject("重建记忆");
  ZemRebuildMemory& rm = ZemRebuildMemoryState();
  rm.saved = ZemJsonGetBool(rebuild, "已保存", false);
  if (const array* fields = ArrayMember(rebuild, kRebuildFields)) {
    // Stops at the shorter of the two: surplus elements are ignored, and fields without an element
    // keep their state.
    for (size_t i = 0; i < fields->size() && i < static_cast<size_t>(kZemRebuildFieldCount); ++i) {
      const value& f = (*fields)[i];
      rm.fields[i] = f.is<bool>() && f.get<bool>();
    }
  }
  rm.drives = ZemJsonGetString(rebuild, "驱动器", rm.drives);
  rm.listedOnce = ZemJsonGetString(rebuild, "曾列出", rm.listedOnce);

  // Comes after the reads of the root, since some of these keys were used above.
  for (const char* key : kRetiredKeys) root.erase(key);

  // The cleaned document, in the current form, replaces the file at once
  // (when it reads differently), unless a broken file's content could not be kept.
  ModelToDocument(false);
  if (ZemKeepBrokenConfig()) ZemWriteConfigFileIfChanged();
}

// The way back of MainFromProfile, from a live window into its profile. The shared base is copied
// first; the lines after it set what the window holds in another form.
void ZemProfileFromWindow(ZemWindowState* w, ZemWindowProfile* p) {
  static_cast<ZemWindowSettings&>(*p) = *w;
  p->windowName = w->name;
  // Fraction to percent, rounded by adding a half: 0.256 gives 26.1 and so 26, where plain cutting
  // would give 25.
  p->previewVolume = static_cast<int32_t>(w->previewVolume * 100 + 0.5f);
  p->lastSearchText = ZemHost().SearchBoxText(w);
  ZemWindowRect r;
  // On false, as while minimised, the profile keeps its last rectangle instead of losing it.
  if (ZemHost().NormalWindowRect(w, &r)) {
    p->hasRect = true;
    p->rectX = r.left;
    p->rectY = r.top;
    p->rectWidth = r.width;
    p->rectHeight = r.height;
    p->rectDpi = static_cast<int32_t>(w->dpiScale * 96 + 0.5f);
  }
}

namespace {

// Writes program state into the document; with refresh, live windows first
// refresh their profiles (and transient ones are left out).
void ModelToDocument(bool refresh) {
  ZemConfigHost& host = ZemHost();
  // Window elements whose profile (and the mode list) did not change since
  // the last save are moved over from the previous array, not rebuilt: a
  // save then costs little more than printing, however long the histories.
  array previous;
  // Added as null when missing, and then not reusable.
  value& slot = ZemConfigRoot()["窗口"];
  bool reusable = slot.is<array>() && g_writtenModes == ZemSearchModes();
  if (reusable) previous = std::move(slot.get<array>());
  if (!reusable) g_written.clear();
  g_writtenModes = ZemSearchModes();
  // New entries start with position -1. If profile 1 of 3 is removed, entry 1 still holds the old
  // profile, differs from the one now at 1 and is rebuilt.
  g_written.resize(static_cast<size_t>(ZemProfileCount()));
  array windows;
  for (int i = 0; i < ZemProfileCount(); ++i) {
    ZemWindowProfile* p = ZemProfileAt(i);
    WrittenWindow& cache = g_written[static_cast<size_t>(i)];
    if (ZemWindowState* w = refresh ? host.WindowOfProfile(i) : nullptr) {
      // A temporary window's profile is neither refreshed nor written.
      if (w->transient) {
        // No element stands for this profile now, so a later save has to build it anew.
        cache.position = -1;
        continue;
      }
      ZemProfileFromWindow(w, p);
    }
    // An element is moved out at most once, because the last save gave each entry its own
    // position.
    if (cache.position >= 0 && static_cast<size_t>(cache.position) < previous.size() &&
        cache.profile == *p) {
      windows.push_back(std::move(previous[static_cast<size_t>(cache.position)]));
    } else {
      windows.push_back(WindowToJson(*p));
      cache.profile = *p;
    }
    // Profile index and position part ways after a skipped window: with profile 1 transient,
    // profile 2 lands at position 1.
    cache.position = static_cast<int>(windows.size()) - 1;
  }
  slot = value(std::move(windows));

  array shared;
  for (const ZemSearchMode& m : ZemSearchModes()) {
    if (m.privateFlag != 1) shared.push_back(ModeToJson(m));
  }
  ZemConfigSetValue("共享搜索模式", value(std::move(shared)));

  const ZemGlobalSettings& g = ZemGlobals();
  ZemConfigSetString("双击Ctrl目标", ZemWideToUtf8(g.doubleCtrlTarget));
  ZemConfigSetString("绘制引擎", g.useGdiPlus ? "gdiplus" : "d2d");
  ZemConfigSetBool("URL协议启用", g.urlProtocol);
  ZemConfigSetBool("资源管理器右键启用", g.explorerVerbs);
  ZemConfigSetBool("新手引导不再提示", g.guideDismissed);
  ZemConfigSetBool("加载保存性能统计", g.perfLoadSave);
  ZemConfigSetBool("遍历性能统计", g.perfScan);
  ZemConfigSetBool("同步性能统计", g.perfSync);

  ZemConfigSetValue("文件内容读取限制", ZemReadRulesToJson(ZemReadRules()));

  array plugins;
  for (int i = 0; i < ZemPluginSwitchCount(); ++i) {
    std::wstring id;
    bool enabled = false;
    ZemPluginSwitchAt(i, &id, &enabled);
    object o;
    o["标识"] = ZemJsonText(id);
    o["启用"] = value(enabled);
    plugins.emplace_back(std::move(o));
  }
  ZemConfigSetValue("插件", value(std::move(plugins)));

  std::wstring order = ZemStatusBarOrderText();
  if (order.empty()) ZemConfigRoot().erase("状态栏顺序");
  else ZemConfigSetString("状态栏顺序", ZemWideToUtf8(order));
  SetListOrErase("侧栏分组顺序", ZemSidebarOrderGet());
  SetListOrErase("侧栏分组折叠", ZemSidebarCollapsedGet());
  SetListOrErase("商城配置分组折叠", ZemManagerCollapsedGet());

  value history = CapsuleHistoryToJson();
  if (history.get<object>().empty()) ZemConfigRoot().erase("胶囊输入历史");
  else ZemConfigSetValue("胶囊输入历史", std::move(history));
  value dims = DimSettingsToJson();
  if (dims.get<object>().empty()) ZemConfigRoot().erase("胶囊档位设置");
  else ZemConfigSetValue("胶囊档位设置", std::move(dims));

  // Updated in place; other members of 重建记忆 stay as they are.
  object& rebuild = ZemConfigObject("重建记忆");
  const ZemRebuildMemory& rm = ZemRebuildMemoryState();
  rebuild["已保存"] = value(rm.saved);
  array fields;
  for (bool f : rm.fields) fields.emplace_back(f);
  rebuild[kRebuildFields] = value(std::move(fields));
  rebuild["驱动器"] = ZemJsonText(rm.drives);
  rebuild["曾列出"] = ZemJsonText(rm.listedOnce);
}

}  // namespace

// Takes live windows into account and writes in any case, unlike the load, which skips an
// unchanged file.
void ZemSaveConfig() {
  ModelToDocument(true);
  ZemWriteConfigFile();
}
