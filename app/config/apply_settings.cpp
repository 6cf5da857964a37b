// Applying settings: scope, history commit, window settings from links,
// column layouts, and custom and plug-in search modes.
#include "app/config/apply_settings.h"

#include <algorithm>
#include <cwchar>

#include "app/config/config_host.h"
#include "app/config/settings_files.h"
#include "app/base/debug_switches.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

constexpr unsigned kHistoryDelayMs = 2000;
constexpr unsigned kHistoryRetryFocusMs = 300;
constexpr unsigned kHistoryRetryTimerMs = 1000;

uint64_t SystemTicks() { return GetTickCount64(); }
uint64_t (*g_ticks)() = SystemTicks;

std::wstring AsciiLower(std::wstring s) {
  for (wchar_t& c : s) {
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  }
  return s;
}

std::wstring Base36LowFirst(uint64_t n) {
  static const wchar_t kDigits[] = L"0123456789abcdefghijklmnopqrstuvwxyz";
  std::wstring out;
  do {
    out += kDigits[n % 36];
    n /= 36;
  } while (n);
  return out;
}

bool ModeIdTaken(const std::wstring& id) {
  for (const ZemSearchMode& m : ZemSearchModes()) {
    if (m.id == id) return true;
  }
  return false;
}

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// Finds the plug-in of a plug-in mode id; -1 when it is not one or not loaded.
int FindPluginMode(const std::wstring& id, int* mode) {
  std::wstring pluginId;
  if (!ZemParsePluginModeId(id, &pluginId, mode)) return -1;
  ZemConfigHost& host = ZemHost();
  int count = host.PluginCount();
  for (int i = 0; i < count; ++i) {
    if (host.PluginIdAt(i) == pluginId) return i;
  }
  return -1;
}

// The commit of a pending text on the current window.
void CommitPending(ZemWindowState* w) {
  ZemConfigHost& host = ZemHost();
  std::wstring text = w->pendingHistoryText;
  int mode = w->pendingHistoryMode;
  w->pendingHistoryText.clear();
  const bool added = text == host.ChainTextForUndo() && host.ErrorText(w).empty();
  if (added) ZemSearchHistoryAdd(text, mode);
  ZemDebugLog("history-commit %s", added ? "added" : "skipped");
}

ZemWindowState* CurrentWithHwnd() {
  ZemWindowState* w = ZemHost().CurrentWindow();
  return w && ZemHost().HasHwnd(w) ? w : nullptr;
}

}  // namespace

void ZemSetModeTickSourceForTests(uint64_t (*ticks)()) { g_ticks = ticks ? ticks : SystemTicks; }

void ZemScheduleHistoryCommit(const std::wstring& text) {
  ZemWindowState* w = CurrentWithHwnd();
  if (!w) return;
  if (text.empty()) {
    w->pendingHistoryText.clear();
    return;
  }
  w->pendingHistoryText = text;
  w->pendingHistoryMode = w->searchMode;
  ZemHost().SetHistoryTimer(w, kHistoryDelayMs);
}

void ZemCommitHistory() {
  ZemWindowState* w = CurrentWithHwnd();
  if (!w || w->pendingHistoryText.empty()) return;
  ZemConfigHost& host = ZemHost();
  if (host.IsSearching(w)) {
    host.SetHistoryTimer(w, kHistoryRetryFocusMs);
    return;
  }
  CommitPending(w);
  host.KillHistoryTimer(w);
}

bool ZemHistoryCommitTimer() {
  ZemWindowState* w = CurrentWithHwnd();
  if (!w) return false;
  ZemConfigHost& host = ZemHost();
  if (host.IsSearching(w)) {
    host.SetHistoryTimer(w, kHistoryRetryTimerMs);
    return true;
  }
  host.KillHistoryTimer(w);
  if (!w->pendingHistoryText.empty()) CommitPending(w);
  w->pendingHistoryText.clear();
  return false;
}

bool ZemJsonFindBool(const object& obj, const char* key, bool* out) {
  const value* v = ZemJsonMember(obj, key);
  if (!v || !v->is<bool>()) return false;
  *out = v->get<bool>();
  return true;
}

bool ZemJsonFindInt(const object& obj, const char* key, int* out) {
  const value* v = ZemJsonMember(obj, key);
  if (!v || !v->is<double>()) return false;
  *out = ZemJsonToInt(*v);
  return true;
}

bool ZemJsonFindString(const object& obj, const char* key, std::wstring* out) {
  const value* v = ZemJsonMember(obj, key);
  if (!v || !v->is<std::string>()) return false;
  *out = ZemUtf8ToWide(v->get<std::string>());
  return true;
}

bool ZemApplyColumnLayoutJson(ZemColumnLayout* layout, const object& obj) {
  ZemColumnLayout copy = *layout;
  ZemLoadColumnLayout(&copy, obj, "顺序", "宽度", "弹性", "显隐");
  bool userColumnShown = false;
  for (int i = 0; i < copy.count; ++i) {
    if (!copy.columns[i].fixed && copy.columns[i].shown) userColumnShown = true;
  }
  if (copy.count < 1 || !userColumnShown) return false;
  *layout = copy;
  return true;
}

void ZemApplyWindowSettingsJson(ZemWindowState* w, const std::string& utf8) {
  if (!w || utf8.empty()) return;
  std::string err;
  value parsed = ZemParseJson(utf8, &err);
  if (!err.empty() || !parsed.is<object>()) return;
  const object& o = parsed.get<object>();
  ZemConfigHost& host = ZemHost();
  ZemWindowState* previous = host.SwitchCurrent(w);
  bool changed = false;

  struct BoolField {
    const char* key;
    bool ZemWindowSettings::*field;
  };
  static const BoolField kBools[] = {
      {"显示状态栏", &ZemWindowSettings::showStatusBar},
      {"显示侧栏", &ZemWindowSettings::showSidebar},
      {"显示筛选框", &ZemWindowSettings::showFilterBox},
      {"显示控制按钮", &ZemWindowSettings::showControlButtons},
      {"极简控制菜单", &ZemWindowSettings::minimalControlMenu},
      {"悬停高亮", &ZemWindowSettings::hoverHighlight},
      {"悬停残影", &ZemWindowSettings::hoverTrail},
      {"异步打开", &ZemWindowSettings::openAsync},
      {"打开后隐藏", &ZemWindowSettings::hideAfterOpen},
      {"预览静音", &ZemWindowSettings::previewMute},
  };
  for (const BoolField& f : kBools) {
    if (ZemJsonFindBool(o, f.key, &(w->*f.field))) changed = true;
  }
  if (ZemJsonFindBool(o, "置顶", &w->topmost)) {
    host.ApplyTopmost(w);
    changed = true;
  }
  if (ZemJsonFindBool(o, "任务栏图标", &w->taskbarIcon)) {
    host.ApplyTaskbarIcon(w);
    changed = true;
  }
  int n = 0;
  if (ZemJsonFindInt(o, "侧栏宽度", &n)) {
    w->sidebarWidth = n >= 140 && n <= 400 ? n : 208;
    changed = true;
  }
  bool bar = false;
  if (ZemJsonFindInt(o, "驱动器进度条", &n)) {
    w->driveProgressBar = n >= 0 && n <= 2 ? n : 1;
    changed = true;
  } else if (ZemJsonFindBool(o, "驱动器进度条", &bar)) {
    w->driveProgressBar = bar ? 1 : 0;
    changed = true;
  }
  struct IntField {
    const char* key;
    int32_t ZemWindowSettings::*field;
  };
  static const IntField kUnchecked[] = {
      {"失焦行为", &ZemWindowSettings::focusLossBehaviour},
      {"出现位置", &ZemWindowSettings::appearPosition},
      {"鼠标打开", &ZemWindowSettings::mouseOpen},
      {"默认选中", &ZemWindowSettings::defaultSelect},
  };
  for (const IntField& f : kUnchecked) {
    if (ZemJsonFindInt(o, f.key, &n)) {
      w->*f.field = n;
      changed = true;
    }
  }
  static const IntField kZeroToTwo[] = {
      {"时间显示方式", &ZemWindowSettings::timeDisplay},
      {"创建填入搜索框", &ZemWindowSettings::createFillMode},
  };
  for (const IntField& f : kZeroToTwo) {
    if (ZemJsonFindInt(o, f.key, &n)) {
      w->*f.field = n >= 0 && n <= 2 ? n : 0;
      changed = true;
    }
  }
  if (ZemJsonFindInt(o, "打开评分", &n)) {
    w->openRating = ZemSnapOpenRating(n);
    changed = true;
  }
  if (ZemJsonFindInt(o, "预览宽度", &n)) {
    if (n >= 0) w->previewWidth = n;
    changed = true;
  }
  if (ZemJsonFindInt(o, "预览音量", &n)) {
    w->previewVolume = static_cast<float>(Clamp(n, 0, 100)) / 100.0f;
    changed = true;
  }
  if (ZemJsonFindString(o, "创建关键词", &w->createKeyword)) changed = true;

  std::wstring code;
  if (ZemJsonFindString(o, "界面语言", &code)) {
    int index = ZemLangIndex(code);
    if (index >= 0) {
      w->language = index;
      ZemSaveConfig();
      host.LanguageChanged(w);
    }
  }
  const value* fields = ZemJsonMember(o, "显示字段");
  if (fields && fields->is<object>()) {
    const value* list = ZemJsonMember(fields->get<object>(), "列表");
    if (list && list->is<object>() && ZemApplyColumnLayoutJson(&w->listColumns, list->get<object>())) {
      changed = true;
    }
    const value* details = ZemJsonMember(fields->get<object>(), "详情");
    if (details && details->is<object>() &&
        ZemApplyColumnLayoutJson(&w->detailsColumns, details->get<object>())) {
      changed = true;
    }
  }
  if (changed) {
    ZemSaveConfig();
    host.InvalidateWindow(w);
  }
  host.RestoreCurrent(previous);
}

bool ZemAddSearchMode(const std::wstring& name, const std::wstring& description,
                      const std::wstring& kind, const std::wstring& templ, bool isPrivate,
                      const std::wstring& owner) {
  if (name.empty() || templ.empty()) return false;
  std::wstring lowerKind = AsciiLower(kind);
  static const wchar_t* const kKinds[] = {L"wildcard", L"regex", L"sql", L"lua", L"lua-exec"};
  if (std::none_of(std::begin(kKinds), std::end(kKinds),
                   [&](const wchar_t* k) { return lowerKind == k; })) {
    return false;
  }
  std::wstring lowerName = AsciiLower(name);
  std::vector<ZemSearchMode>& modes = ZemSearchModes();
  for (const ZemSearchMode& m : modes) {
    bool sameSharing = isPrivate ? m.privateFlag == 1 : m.privateFlag != 1;
    if (sameSharing && AsciiLower(m.name) == lowerName) return false;
  }
  if (static_cast<int>(modes.size()) >= kZemMaxSearchModes) return false;
  // Ids repeat within one millisecond and after a restart of the machine:
  // on a clash the next tick value is taken.
  uint64_t tick = g_ticks();
  std::wstring id = L"m" + Base36LowFirst(tick);
  while (ModeIdTaken(id)) id = L"m" + Base36LowFirst(++tick);
  ZemSearchMode m;
  m.id = id;
  m.name = name;
  m.description = description;
  m.kind = lowerKind;
  m.templ = templ;
  m.privateFlag = isPrivate ? 1 : 0;
  if (isPrivate) m.owner = owner;
  modes.insert(modes.begin(), std::move(m));
  ZemSaveConfig();
  return true;
}

bool ZemDeleteSearchMode(const std::wstring& id) {
  std::vector<ZemSearchMode>& modes = ZemSearchModes();
  auto it = std::find_if(modes.begin(), modes.end(), [&](const ZemSearchMode& m) { return m.id == id; });
  if (it == modes.end()) return false;
  modes.erase(it);
  ZemSaveConfig();
  ZemHost().CapsuleValidateAll();
  return true;
}

int ZemPrivateModeCount(const std::wstring& windowName) {
  const std::vector<ZemSearchMode>& modes = ZemSearchModes();
  return static_cast<int>(std::count_if(modes.begin(), modes.end(), [&](const ZemSearchMode& m) {
    return m.privateFlag == 1 && m.owner == windowName;
  }));
}

void ZemRenameModeOwner(const std::wstring& oldName, const std::wstring& newName) {
  for (ZemSearchMode& m : ZemSearchModes()) {
    if (m.privateFlag == 1 && m.owner == oldName) m.owner = newName;
  }
}

std::wstring ZemPluginModeId(const std::wstring& pluginId, int mode) {
  return L"p:" + pluginId + L":" + std::to_wstring(mode);
}

bool ZemParsePluginModeId(const std::wstring& text, std::wstring* pluginId, int* mode) {
  if (text.size() < 2 || text.compare(0, 2, L"p:") != 0) return false;
  size_t last = text.rfind(L':');
  if (last == std::wstring::npos || last < 2) return false;
  *pluginId = text.substr(2, last - 2);
  *mode = static_cast<int>(std::wcstol(text.c_str() + last + 1, nullptr, 10));
  return true;
}

void ZemCopySearchMode(ZemSearchMode* out, const ZemSearchMode& mode) { *out = mode; }

bool ZemResolveSearchMode(const std::wstring& id, ZemSearchMode* out) {
  for (const ZemSearchMode& m : ZemSearchModes()) {
    if (m.id == id) {
      ZemCopySearchMode(out, m);
      return true;
    }
  }
  int mode = 0;
  int plugin = FindPluginMode(id, &mode);
  ZemPluginModeInfo info;
  if (plugin < 0 || !ZemHost().PluginMode(plugin, mode, &info)) return false;
  *out = ZemSearchMode();
  out->id = id;
  out->name = info.name;
  out->description = info.description;
  out->templ = ZemUtf8ToWide(info.templUtf8);
  out->kind = info.kind.empty() ? L"wildcard" : info.kind;
  out->privateFlag = 0;
  return true;
}

void ZemApplyCustomMode(const std::wstring& id, const std::wstring& text) {
  int mode = 0;
  int plugin = FindPluginMode(id, &mode);
  ZemPluginModeInfo info;
  if (plugin < 0 || !ZemHost().PluginMode(plugin, mode, &info)) return;
  ZemHost().RunPluginMode(plugin, mode, text);
}
