// InvokeOp: the one door of every operation call. Unknown arguments, the
// engine, the two gates of the plug-in's settings and the host's extension
// functions are checked, in that order, before the handler runs; a refusal
// leaves the program and the disk untouched.
#include <cstring>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {

bool Is(const char* a, const char* b) { return strcmp(a, b) == 0; }

// The extension functions this call needs, in the order they are checked.
std::vector<Ext> NeededExtensions(const OpSpec* op, const Args& a) {
  // The names below have to match the name column of kOps letter for letter. A name with no branch
  // here falls through to the empty list at the end, and InvokeOp then calls its handler without
  // any extension check, so renaming an operation means changing both places.
  const char* n = op->name;
  // The default is "", so an argument that is absent and one given as empty text take the same
  // branch below.
  auto str = [&a](const char* key, const char* alias) { return ArgStr(a, key, alias, ""); };
  if (Is(n, "select_items")) return {Ext::kWindowSelect};
  if (Is(n, "get_selection")) return {Ext::kWindowSelection};
  if (Is(n, "get_window_result")) {
    if (ArgBool(a, "片段", "snippet", false)) return {Ext::kWindowResult, Ext::kWindowSnippet};
    return {Ext::kWindowResult};
  }
  if (Is(n, "get_window_state")) return {Ext::kWindowState};
  if (Is(n, "clipboard_files")) return {Ext::kClipboardFiles};
  if (Is(n, "run_url")) return {Ext::kUrlRun};
  if (Is(n, "set_settings")) return {Ext::kSettingsSet};
  if (Is(n, "get_settings")) return {Ext::kSettingsGet};
  if (Is(n, "set_sidebar")) return {Ext::kSidebarSet};
  if (Is(n, "toggle_chip")) return {Ext::kHostedToggle};
  if (Is(n, "set_scope")) return {Ext::kHostedFolders};
  if (Is(n, "get_chain")) return {Ext::kHostedChain};
  if (Is(n, "set_search")) {
    // Only a replacing search, which is the default, needs kSearchChainSet; with 追加=true the list
    // is empty and the call also passes on a host without that function.
    if (ArgBool(a, "追加", "append", false)) return {};
    return {Ext::kSearchChainSet};
  }
  if (Is(n, "settings_window")) return {Ext::kSettingsWindow};
  if (Is(n, "plugin_enable")) return {Ext::kPluginsSetEnable};
  if (Is(n, "get_plugin_config")) return {Ext::kPluginsConfig};
  if (Is(n, "set_plugin_config")) return {Ext::kPluginsConfigSet};
  if (Is(n, "market_window")) return {Ext::kMarketWindow};
  if (Is(n, "take_screenshot")) {
    std::string t = str("目标", "target");
    if (t == "设置窗" || t == "settings") return {Ext::kSettingsCapture};
    if (t == "商城窗" || t == "market") return {Ext::kMarketCapture};
    return {};
  }
  if (Is(n, "list_modes")) return {Ext::kModesList};
  if (Is(n, "list_plugins")) return {Ext::kPluginsList};
  if (Is(n, "plugin_message")) return {str("目标", "target").empty() ? Ext::kMsgBroadcast : Ext::kMsgSend};
  if (Is(n, "list_windows")) {
    // The default is true here: a call that leaves 详细 out needs both functions, and only an
    // explicit false narrows it to the enumeration.
    if (ArgBool(a, "详细", "detail", true)) return {Ext::kWindowsEnum, Ext::kWindowState};
    return {Ext::kWindowsEnum};
  }
  if (Is(n, "sort_view")) {
    // The list follows what the call asks for: 视图 alone gives {kSettingsSet}, 视图 with 排序 gives
    // {kSettingsSet, kUrlRun}, neither gives an empty list. HostApiMissing reports the first
    // absent one in this order.
    std::vector<Ext> need;
    if (!str("视图", "view").empty()) need.push_back(Ext::kSettingsSet);
    if (!str("排序", "sort").empty()) need.push_back(Ext::kUrlRun);
    return need;
  }
  if (Is(n, "set_preview")) {
    std::vector<Ext> need;
    if (!str("打开", "open").empty() || !str("宽度", "width").empty()) need.push_back(Ext::kSettingsSet);
    need.push_back(Ext::kWindowSelect);
    return need;
  }
  if (Is(n, "window_command")) {
    std::string action = str("操作", "action");
    // 新建 is not mapped but tested beside create. An action without a branch of its own, show and
    // unknown words included, ends at kWindowCmd.
    if (action == "唤起") action = "show";
    if (action == "取窗") action = "ensure";
    if (action == "摆放") action = "move";
    if (action == "create" || action == "新建") return {Ext::kWindowCreate};
    if (action == "ensure") return {Ext::kWindowEnsure};
    if (action == "move") return {Ext::kWindowMove};
    return {Ext::kWindowCmd};
  }
  if (Is(n, "modes_manage")) {
    std::string action = str("操作", "action");
    if (action == "add") return {Ext::kModesAdd};
    if (action == "remove") return {Ext::kModesRemove};
    return {Ext::kModesApply};
  }
  return {};
}

}  // namespace

// The schema is the one source of accepted keys: kWindowOnly, for example, yields 窗口 and window. A
// key that a handler reads but its schema omits is refused by CheckUnknownArgs before the handler
// sees it.
std::vector<std::string> AllowedArgKeys(const OpSpec* op) {
  std::vector<std::string> allowed;
  for (const std::string& key : SchemaPropertyNames(op)) {
    allowed.push_back(key);
    ArgAliasesOf(key, &allowed);
  }
  return allowed;
}

// Gathers the unknown keys instead of stopping at the first, so one refusal names them together:
// foo and bar give "unknown argument(s): foo, bar". The match is exact, case included, and err is
// written only on failure.
bool CheckUnknownArgs(const Args& args, const std::vector<std::string>& allowed, std::string* err) {
  std::string unknown;
  for (const auto& m : args) {
    const std::string& k = m.first;
    // These four pass for any operation, whether or not its schema lists them.
    if (k == "token" || k == "op" || k == "shot" || k == "shot_path") continue;
    bool known = false;
    for (const std::string& a : allowed) known = known || a == k;
    if (!known) unknown += (unknown.empty() ? "" : ", ") + k;
  }
  if (unknown.empty()) return true;
  *err = "unknown argument(s): " + unknown + " (see GET /api or this tool's inputSchema)";
  return false;
}

std::string HostApiMissing(const OpSpec* op, const Args& args) {
  if (!op) return std::string();
  for (Ext e : NeededExtensions(op, args)) {
    if (!ExtFn(e)) return std::string(op->name) + ": 这条要宿主的 " + ExtName(e) + " 扩展 API, 当前宿主太旧没有它";
  }
  return std::string();
}

// The result is an HTTP status: 400, 403, 404, 500 or 503 set here together with *err, otherwise
// whatever the handler returns. err is written without a null check, so the caller has to supply
// it.
int InvokeOp(const OpSpec* op, const Args& given, std::string* out, std::string* err) {
  if (!op || !op->handler) {
    *err = "没有这个操作";
    return 404;
  }
  // Every text is valid UTF-8 from here on, so every reply that echoes one
  // is too.
  Args repaired;
  const bool utf8 = ArgsAreUtf8(given);
  if (!utf8) repaired = Utf8Args(given);
  // args may refer to repaired, which is why that object is declared outside the condition and
  // lives until the handler has returned. Valid input is used in place, without a copy.
  const Args& args = utf8 ? given : repaired;
  if (!CheckUnknownArgs(args, AllowedArgKeys(op), err)) return 400;
  if (!CheckNulFree(args, err)) return 400;
  if (!Engine()) {
    *err = "引擎句柄不可用 (程序还没起完?)";
    return 503;
  }
  auto s = Settings();
  std::string name = op->name;
  // An operation that carries both gate flags has to pass both; with both settings off, this
  // message is the one returned.
  if ((op->flags & kOpUiGate) && !s->allowUi) {
    *err = "「" + name +
           "」属于界面操作, 但插件设置「允许界面操作」现在是关的 —— 在 设置-插件-MCP 服务 里打开它 (这条不动磁盘, "
           "只动界面)";
    return 403;
  }
  if ((op->flags & kOpDiskGate) && !s->allowDisk) {
    *err = "「" + name +
           "」会改到文件本体或把文件放上剪贴板, 需要插件设置「允许改磁盘」(默认关) —— 用户确认后在 设置-插件-MCP "
           "服务 里打开";
    return 403;
  }
  std::string missing = HostApiMissing(op, args);
  if (!missing.empty()) {
    *err = missing;
    return 503;
  }
  // An exception from a handler ends here as a 500. Unlike the refusals above, it can come after
  // the handler has already changed something.
  try {
    return op->handler(args, out, err);
  } catch (...) {
    *err = "插件内部错误";
    return 500;
  }
}

// Returns a reference, so a caller can set the pointer as well as read it. Each thread has its
// own, null at first; the flag it points to is not owned here and has to outlive its use.
std::atomic<bool>*& CurrentCallCancelFlag() {
  static thread_local std::atomic<bool>* flag = nullptr;
  return flag;
}

std::string GatesJson() {
  auto s = Settings();
  std::string dirs = "[";
  for (size_t i = 0; i < s->allowedDirs.size(); ++i) {
    // The comma goes before each entry but the first, so an empty list stays []. JsonQuote is
    // needed because Windows paths hold backslashes, which JSON must have escaped.
    dirs += (i ? "," : "") + JsonQuote(WideToUtf8(s->allowedDirs[i]));
  }
  dirs += "]";
  auto b = [](bool on) { return on ? "true" : "false"; };
  return std::string("{\"界面操作\":") + b(s->allowUi) + ",\"改磁盘\":" + b(s->allowDisk) +
         ",\"截图落盘\":" + b(s->allowShotSave) + ",\"危险动作确认\":" + b(s->confirmDanger) +
         ",\"允许操作的目录\":" + dirs + ",\"单次条数上限\":" + std::to_string(s->itemLimit) + "}";
}

}  // namespace agentgate
