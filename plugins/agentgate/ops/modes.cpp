// list_modes and modes_manage: the search modes a window offers, and the
// runtime modes this plug-in adds, removes and applies, through the host on
// its UI thread.
#include "plugins/agentgate/ops/ops.h"

namespace agentgate {

int OpModes(const Args& args, std::string* out, std::string* err) {
  auto list = ExtAs<ZemExt_ModesList_Fn>(Ext::kModesList);
  if (!list) {
    *err = "modes.list 需要更新的宿主";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string text;
  bool ok = RunOnUiThread(
      "modes.list",
      [list, token](std::string* reply, std::string* error) {
        int32_t rc = HostFillString([&](char* b, int32_t n) { return list(HostHandle(), token, b, n); }, reply);
        if (rc < 0) {
          *error = "modes.list: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"模式\":" + (text.empty() ? std::string("[]") : text) +
                          ",\"说明\":\"标识 = modes_manage 的 标识 参数; 来源 用户|插件:<id>\"}");
}

int OpModesManage(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string given = ArgStr(args, "操作", "action", "");
  std::string action = (given == "apply" || given == "执行")    ? "apply"
                       : (given == "add" || given == "添加")    ? "add"
                       : (given == "remove" || given == "删除") ? "remove"
                                                                : "";
  if (action.empty()) {
    *err = "操作 只认 add|remove|apply";
    return 400;
  }
  std::string id = ArgStr(args, "标识", "id", "");
  if (action == "apply") {
    auto apply = ExtAs<ZemExt_ModesApply_Fn>(Ext::kModesApply);
    if (!apply) {
      *err = "modes.apply 需要更新的宿主";
      return 503;
    }
    if (id.empty()) {
      *err = "执行模式要给 标识 (看 list_modes)";
      return 400;
    }
    std::string input = ArgStr(args, "输入", "input", "");
    if (!UiHostCall(
            "modes.apply",
            [apply, token, id, input] {
              return apply(HostHandle(), token, id.c_str(), input.empty() ? nullptr : input.c_str());
            },
            [](int32_t rc) { return "modes.apply: " + HostCodeText(rc); }, kUiWaitNormal, err))
      return 503;
    return ReplyOk(out, "{\"ok\":true,\"标识\":" + JsonQuote(id) + "}");
  }
  if (action == "add") {
    auto add = ExtAs<ZemExt_ModesAdd_Fn>(Ext::kModesAdd);
    if (!add) {
      *err = "modes.add 需要更新的宿主 (还要清单声明 searchModes 能力)";
      return 400;
    }
    std::string definition = ArgText(args, ArgHas(args, "定义") ? "定义" : "definition", "");
    if (definition.empty()) {
      std::string name = ArgStr(args, "名称", "name", "");
      std::string type = ArgStr(args, "类型", "type", "wildcard");
      std::string tmpl = ArgStr(args, "模板", "template", "");
      if (name.empty() || tmpl.empty()) {
        *err = "加模式要给 名称 与 模板 (或直接给 定义 JSON)";
        return 400;
      }
      definition = "{\"名称\":" + JsonQuote(name) + ",\"类型\":" + JsonQuote(type) + ",\"模板\":" + JsonQuote(tmpl) + "}";
    }
    std::string reply;
    bool ok = RunOnUiThread(
        "modes.add",
        [add, token, definition](std::string* text, std::string* error) {
          int32_t rc = HostFillOnce(
              [&](char* b, int32_t n) { return add(HostHandle(), token, definition.c_str(), b, n); }, text);
          if (rc < 0) {
            *error = "modes.add: " + HostCodeText(rc) + " (类型只认 wildcard|regex|sql|lua; 会话级不写配置文件)";
            return rc;
          }
          return 0;
        },
        UiTimeoutMs(kUiWaitNormal), &reply, err);
    if (!ok) return 503;
    std::string idText = reply.empty() ? "null" : reply;
    picojson::value v;
    if (!reply.empty() && picojson::parse(v, reply).empty() && v.is<picojson::object>() && v.contains("标识") &&
        v.get("标识").is<std::string>())
      idText = JsonQuote(v.get("标识").get<std::string>());
    return ReplyOk(out, "{\"ok\":true,\"标识\":" + idText + "}");
  }
  auto remove = ExtAs<ZemExt_ModesRemove_Fn>(Ext::kModesRemove);
  if (!remove) {
    *err = "modes.remove 需要更新的宿主";
    return 400;
  }
  if (id.empty()) {
    *err = "删除模式要给 标识";
    return 400;
  }
  if (!UiHostCall(
          "modes.remove", [remove, id] { return remove(HostHandle(), id.c_str()); },
          [](int32_t rc) { return "modes.remove: " + HostCodeText(rc) + " (只能删本插件自己 add 的运行时模式)"; },
          kUiWaitNormal, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true}");
}

}  // namespace agentgate
