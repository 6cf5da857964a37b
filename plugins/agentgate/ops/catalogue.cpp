// list_catalog and market_window: the skin and language names the settings
// take, and the plug-in manager window, through the host on its UI thread.
#include <type_traits>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// The host's list text, or "[]" when the host lacks the function or fails.
std::string HostList(Ext ext, const char* job) {
  // A host without the function and a host whose call fails give the same empty list, so OpCatalog
  // has no error branch.
  auto fn = ExtAs<ZemExt_SkinsList_Fn>(ext);  // skins.list and langs.list share the shape
  if (!fn) return "[]";
  std::string text, err;
  bool ok = RunOnUiThread(
      job,
      [fn, job](std::string* out, std::string* error) {
        // HostHandle() is fetched inside the job, at the moment of the call.
        int32_t rc = HostFillString([fn](char* b, int32_t n) { return fn(HostHandle(), b, n); }, out);
        // This message lands in the local err of HostList and goes no further; the caller sees
        // only "[]".
        if (rc < 0) {
          *error = std::string(job) + " 不可用";
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, &err);
  // The text is spliced unquoted into a JSON object by OpCatalog, so an empty string must never
  // leave here: {"皮肤":,...} would not parse.
  return ok && !text.empty() ? text : "[]";
}

}  // namespace

int OpCatalog(const Args&, std::string* out, std::string*) {
  // HostList casts both functions to the skins type. If the two signatures ever differ, the build
  // stops here instead of calling langs.list through the wrong type.
  static_assert(std::is_same<ZemExt_SkinsList_Fn, ZemExt_LangsList_Fn>::value, "one list shape");
  std::string skins = HostList(Ext::kSkinsList, "skins.list");
  std::string langs = HostList(Ext::kLangsList, "langs.list");
  return ReplyOk(out, "{\"皮肤\":" + skins + ",\"语言\":" + langs +
                          ",\"说明\":\"换肤/换语言用 set_settings (键 皮肤/语言), 名字必须取自这里\"}");
}

int OpMarketWindow(const Args& args, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_MarketWindow_Fn>(Ext::kMarketWindow);
  if (!fn) {
    *err = "market_window: 这条要宿主的 market.window 扩展 API, 当前宿主太旧没有它";
    return 503;
  }
  std::string action = ArgStr(args, "操作", "action", "打开");
  // After these three lines the host is given English words only; with no argument the action is
  // "open".
  if (action == "打开") action = "open";
  if (action == "关闭") action = "close";
  if (action == "查") action = "state";
  if (action != "open" && action != "close" && action != "state") {
    *err = "操作 只认 打开(open)|关闭(close)|查(state)";
    return 400;
  }
  // An empty id reaches the host as a null pointer, which stands for no plug-in named.
  std::string id = ArgStr(args, "标识", "id", "");
  std::string text;
  bool ok = RunOnUiThread(
      "market.window",
      [fn, action, id](std::string* reply, std::string* error) {
        int32_t rc = HostFillOnce(
            [&](char* b, int32_t n) { return fn(HostHandle(), action.c_str(), id.empty() ? nullptr : id.c_str(), b, n); },
            reply);
        // Code -5 is read as an unknown plug-in only when an id was given with open; with any
        // other action, or without an id, it gets the general text of HostCodeText.
        if (rc < 0) {
          *error = (rc == -5 && action == "open" && !id.empty()) ? "没有这个插件: " + id + " —— 先 list_plugins 现取, 别猜"
                                                                 : "market.window: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, err);
  if (!ok) return 503;
  // A host that succeeds without text still yields a full reply: open with id "abc" gives
  // {"ok":true,"操作":"open","直达详情":"abc"}, and close gives only ok and 操作.
  std::string base = !text.empty() ? text
                                   : "{\"ok\":true,\"操作\":" + JsonQuote(action) +
                                         (action == "open" && !id.empty() ? ",\"直达详情\":" + JsonQuote(id) : "") + "}";
  return ReplyOk(out, JsonMerge(base, "{\"说明\":\"打开并带 标识 = 直接进该插件详情页 (= 用户点卡片); 改启用态用 "
                                      "plugin_enable, 改配置值用 set_plugin_config; 截这扇窗用 take_screenshot 目标=商城窗\"}"));
}

}  // namespace agentgate
