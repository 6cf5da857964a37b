// list_plugins, plugin_enable, get_plugin_config and set_plugin_config: the
// host's plug-in registry and each plug-in's configuration, read and changed
// through the host on its UI thread.
#include <cstring>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// The configuration keys of this plug-in only the user may change (an agent
// switching them would open its own gates).
constexpr const char* kUserGates[] = {"令牌", "允许界面操作", "允许改磁盘", "允许截图落盘", "危险动作要确认",
                                      "允许操作的目录"};

// One host call filled by HostFillOnce as a UI job; a negative code fails it
// with prefix + the code's text.
bool UiFillOnce(const std::string& job, FillFn fill, std::string* text, std::string* err) {
  return RunOnUiThread(
      job,
      [job, fill](std::string* out, std::string* error) {
        int32_t rc = HostFillOnce(fill, out);
        if (rc < 0) {
          *error = job + ": " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), text, err);
}

std::string Note(const char* text) { return "{\"说明\":" + JsonQuote(text) + "}"; }

bool SaysNotOk(const std::string& reply) {
  return reply.size() >= 10 && reply.find("\"ok\":false") != std::string::npos;
}

// The switch of 启用: true/false, numbers and the words ArgIntOf reads; false
// for any other value.
bool ReadSwitch(const picojson::value& v, bool* on) {
  if (v.is<bool>()) {
    *on = v.get<bool>();
    return true;
  }
  if (v.is<double>()) {
    *on = v.get<double>() != 0;
    return true;
  }
  if (!v.is<std::string>()) return false;
  Args one{{"v", v}};
  long long a = ArgIntOf(one, "v", 2), b = ArgIntOf(one, "v", 3);
  if (a != b) return false;  // the default came back: not a readable switch
  *on = a != 0;
  return true;
}

// Both compare what the host reads: the text up to a NUL byte.
bool IsSelf(const std::string& id) {
  const size_t size = strlen(id.c_str());
  if (size != strlen(kPluginId)) return false;
  for (size_t i = 0; i < size; ++i) {
    char c = id[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kPluginId[i]) return false;
  }
  return true;
}

// True when the batch (as the host reads it: the leading JSON value) names
// one of the user's gates.
bool TouchesUserGate(const std::string& batch) {
  picojson::value v;
  if (!picojson::parse(v, batch).empty() || !v.is<picojson::object>()) return false;
  for (const auto& member : v.get<picojson::object>()) {
    for (const char* gate : kUserGates) {
      if (strcmp(member.first.c_str(), gate) == 0) return true;
    }
  }
  return false;
}

}  // namespace

int OpPlugins(const Args&, std::string* out, std::string* err) {
  auto list = ExtAs<ZemExt_PluginsList_Fn>(Ext::kPluginsList);
  if (!list) {
    *err = "plugins.list 需要更新的宿主";
    return 503;
  }
  std::string text;
  bool ok = RunOnUiThread(
      "plugins.list",
      [list](std::string* out, std::string* error) {
        int32_t rc = HostFillString([list](char* b, int32_t n) { return list(HostHandle(), b, n); }, out);
        if (rc < 0) {
          *error = "plugins.list: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"插件\":" + (text.empty() ? std::string("[]") : text) +
                          ",\"说明\":\"启用/已加载 两列都真才收 msg.send\"}");
}

int OpPluginEnable(const Args& args, std::string* out, std::string* err) {
  std::string id = ArgStr(args, "标识", "id", "");
  if (id.empty()) {
    *err = "要给 标识 (插件 id = 目录名; 先 list_plugins 现取, 别猜)";
    return 400;
  }
  const picojson::value* given = ArgFind(args, "启用");
  if (!given) given = ArgFind(args, "enable");
  bool enable = true;
  if (!given || given->is<picojson::null>()) {
    *err = "要给 启用 (true=启用 / false=禁用; 显式给, 不做翻转)";
    return 400;
  }
  if (!ReadSwitch(*given, &enable)) {
    *err = "启用 只认 true/false (或 1/0, on/off, yes/no), 收到: " +
           (given->is<std::string>() ? given->get<std::string>() : given->serialize());
    return 400;
  }
  auto set = ExtAs<ZemExt_PluginsSetEnable_Fn>(Ext::kPluginsSetEnable);
  if (!set) {
    *err = "plugins.setEnable 需要更新的宿主";
    return 503;
  }
  std::string reply;
  if (!UiFillOnce(
          "plugins.setEnable",
          [set, id, enable](char* b, int32_t n) { return set(HostHandle(), id.c_str(), enable ? 1 : 0, b, n); },
          &reply, err))
    return 503;
  const char* note =
      SaysNotOk(reply)
          ? "没改成: 原因在 错误 字段 (启用失败常见 = DLL 缺依赖/Init 出错), 注册表状态没被写坏"
          : "已即时生效并落盘, 商城窗开着会自己刷新。禁用的是别的插件 = 它的标签/侧栏/面板立刻下线; 禁用的是 MCP "
            "服务自己 = 本服务的监听当场停 (OnDisabled), 这条回执多半也送不出去, 重新启用不会自动恢复监听 —— "
            "要重启程序, 恢复后请在商城窗确认开关状态";
  return ReplyOk(out, JsonMerge(reply, Note(note)));
}

int OpPluginCfgGet(const Args& args, std::string* out, std::string* err) {
  std::string id = ArgStr(args, "标识", "id", "");
  if (id.empty()) {
    *err = "要给 标识 (插件 id; 先 list_plugins 现取)";
    return 400;
  }
  auto get = ExtAs<ZemExt_PluginsConfig_Fn>(Ext::kPluginsConfig);
  if (!get) {
    *err = "plugins.config 需要更新的宿主";
    return 503;
  }
  std::string reply;
  if (!UiFillOnce(
          "plugins.config", [get, id](char* b, int32_t n) { return get(HostHandle(), id.c_str(), b, n); }, &reply,
          err))
    return 503;
  // 配置 goes out as the text of its object, so agents copy the keys as
  // they are.
  picojson::value v;
  if (picojson::parse(v, reply).empty() && v.is<picojson::object>()) {
    picojson::object o = v.get<picojson::object>();
    auto it = o.find("配置");
    if (it != o.end() && it->second.is<picojson::object>()) {
      it->second = picojson::value(it->second.serialize());
      reply = picojson::value(o).serialize();
    }
  }
  return ReplyOk(
      out, JsonMerge(reply, Note("配置 是 JSON 字符串 (键=清单声明的「键」原文, 值恒字符串形), 键名照抄进 "
                                 "set_plugin_config 的 设置 对象即可")));
}

int OpPluginCfgSet(const Args& args, std::string* out, std::string* err) {
  std::string id = ArgStr(args, "标识", "id", "");
  std::string batch = ArgText(args, ArgHas(args, "设置") ? "设置" : "settings", "");
  if (id.empty()) {
    *err = "要给 标识 (插件 id; 先 list_plugins 现取)";
    return 400;
  }
  if (batch.empty()) {
    *err = "要给 设置 (JSON 对象 {\"键\":\"值\"}; 键名先 get_plugin_config 现取, 别猜)";
    return 400;
  }
  if (IsSelf(id) && TouchesUserGate(batch)) {
    *err = "这些是用户的闸门, 只能在 设置-插件-MCP 服务 里改";
    return 403;
  }
  auto set = ExtAs<ZemExt_PluginsConfigSet_Fn>(Ext::kPluginsConfigSet);
  if (!set) {
    *err = "plugins.configSet 需要更新的宿主";
    return 503;
  }
  std::string reply;
  if (!UiFillOnce(
          "plugins.configSet",
          [set, id, batch](char* b, int32_t n) { return set(HostHandle(), id.c_str(), batch.c_str(), b, n); },
          &reply, err))
    return 503;
  const char* note =
      SaysNotOk(reply)
          ? "整批没写: 原因与问题键在 错误键/原因 字段 (任一键非法 = 一个都不落), 改对后重发"
          : "已原子落盘并通知目标插件 (它导出了 OnConfigChanged 就会即时生效; 没导出的要它自己重读, "
            "端口这类启动期读取项要重启程序)。这是持久设置, 改回需再调本工具";
  return ReplyOk(out, JsonMerge(reply, Note(note)));
}

}  // namespace agentgate
