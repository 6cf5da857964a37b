// get_settings, set_settings and settings_window: a window's and the
// process's settings and the settings window, through the host on its UI
// thread.
#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// A host read filled by HostFillString as a UI job; a negative code fails it
// with `failText`.
bool UiFill(const std::string& job, FillFn fill, const std::string& failText, std::string* out, std::string* err) {
  // The caller gets only the fixed `failText`; the host's code leaves the job as its return value
  // and its wording is not reported.
  return RunOnUiThread(
      job,
      [fill, failText](std::string* text, std::string* error) {
        int32_t rc = HostFillString(fill, text);
        if (rc < 0) {
          *error = failText;
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), out, err);
}

}  // namespace

// Builds one JSON object by splicing in texts the host already returns as JSON. The per-window
// part is required and its failure ends the call with 503; the process-wide part is optional.
int OpGetSettings(const Args& args, std::string* out, std::string* err) {
  auto get = ExtAs<ZemExt_SettingsGet_Fn>(Ext::kSettingsGet);
  if (!get) {
    *err = "settings.get 需要更新的宿主";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string window;
  bool ok = RunOnUiThread(
      "settings.get",
      [get, token](std::string* text, std::string* error) {
        int32_t code = HostFillString([&](char* b, int32_t n) { return get(HostHandle(), token, b, n); }, text);
        if (code < 0) {
          *error = "settings.get: " + HostCodeText(code);
          return code;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &window, err);
  if (!ok) return 503;
  // Host text goes in unquoted, so an empty one must become {} or the reply would not parse. The
  // object opened here is closed in the final return.
  std::string o = "{\"每窗设置\":" + (window.empty() ? std::string("{}") : window);
  // A host without this call, a failed read or an empty text leaves 全局设置 out of the reply. The
  // error lands in `ignored`, so the per-window settings are still delivered.
  if (auto global = ExtAs<ZemExt_SettingsGlobalGet_Fn>(Ext::kSettingsGlobalGet)) {
    std::string text, ignored;
    if (UiFill("settings.global.get", [global](char* b, int32_t n) { return global(HostHandle(), b, n); },
               "settings.global.get 不可用", &text, &ignored) &&
        !text.empty())
      o += ",\"全局设置\":" + text;
  }
  return ReplyOk(out, o + ",\"闸门\":" + GatesJson() + "}");
}

// Applies the per-window part first, then the process-wide part, each in its own host call. An
// error from the second does not undo the first, so a caller seeing an error may still find the
// window changed.
int OpSetSettings(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  // The Chinese key wins whenever it is present; the English one is read only when the Chinese one
  // is absent.
  std::string window = ArgText(args, ArgHas(args, "设置") ? "设置" : "settings", "");
  std::string global = ArgText(args, ArgHas(args, "全局") ? "全局" : "global", "");
  if (window.empty() && global.empty()) {
    *err = "要给 设置 (每窗) 或 全局";
    return 400;
  }
  if (!window.empty()) {
    auto set = ExtAs<ZemExt_SettingsSet_Fn>(Ext::kSettingsSet);
    if (!set) {
      *err = "settings.set 需要更新的宿主";
      return 503;
    }
    // The lambda holds its own copy of the text, so the pointer from c_str() stays valid for as
    // long as the job itself exists.
    if (!UiHostCall(
            "settings.set", [set, token, window] { return set(HostHandle(), token, window.c_str()); },
            [](int32_t rc) { return "settings.set: " + HostCodeText(rc) + " (一个未知键 = 整批拒绝, 不落半套)"; },
            kUiWaitNormal, err))
      return 503;
  }
  if (!global.empty()) {
    auto set = ExtAs<ZemExt_SettingsGlobalSet_Fn>(Ext::kSettingsGlobalSet);
    if (!set) {
      *err = "settings.global.set 需要更新的宿主";
      return 400;
    }
    if (!UiHostCall(
            "settings.global.set", [set, global] { return set(HostHandle(), global.c_str()); },
            [](int32_t rc) { return "settings.global.set: " + HostCodeText(rc); }, kUiWaitNormal, err))
      return 503;
  }
  // Both members repeat the JSON that was sent in; nothing is read back from the host. A part that
  // was not given shows as {}.
  return ReplyOk(out, "{\"ok\":true,\"设置\":" + (window.empty() ? std::string("{}") : window) + ",\"全局\":" +
                          (global.empty() ? std::string("{}") : global) +
                          ",\"说明\":\"即时生效并已落盘, 跨重启长期生效 (不是会话临时态; 改回需再调本工具); 有效键看 "
                          "get_settings (视图/预览/预览宽度/皮肤/页面缩放/置顶/语言/显示侧栏/侧栏宽度/搜索模式…)\"}");
}

// Turns the action into its English word, passes it to the host with an optional page, and hands
// on the host's own JSON if it wrote one.
int OpSettingsWindow(const Args& args, std::string* out, std::string* err) {
  auto fn = ExtAs<ZemExt_SettingsWindow_Fn>(Ext::kSettingsWindow);
  if (!fn) {
    *err = "settings.window 需要更新的宿主";
    return 503;
  }
  static const char* const kWords[][2] = {
      {"打开", "open"}, {"切页", "page"}, {"关闭", "close"}, {"查", "state"}, {"页名", "pages"}};
  std::string action = ArgStr(args, "操作", "action", "open");
  // No break is needed: after 切页 becomes page, the remaining first-column words are Chinese and
  // cannot match again. An unknown word passes through unchanged and is refused by the check
  // below.
  for (const auto& w : kWords) {
    if (action == w[0]) action = w[1];
  }
  if (action != "open" && action != "page" && action != "close" && action != "state" && action != "pages") {
    *err = "操作 只认 打开(open)|切页(page)|关闭(close)|查(state)|页名(pages)";
    return 400;
  }
  std::string page = ArgStr(args, "页", "page", "");
  // Only open and page take a page name; this decides both how -1 is explained and whether 页
  // appears in the fallback reply.
  bool paged = action == "open" || action == "page";
  std::string text;
  bool ok = RunOnUiThread(
      "settings.window",
      [fn, action, page, paged](std::string* reply, std::string* error) {
        // Like the other host calls here that act and also return text, this goes through
        // HostFillOnce; the plain reads use HostFillString.
        int32_t rc = HostFillOnce(
            [&](char* b, int32_t n) {
              return fn(HostHandle(), action.c_str(), page.empty() ? nullptr : page.c_str(), b, n);
            },
            reply);
        // For open and page, -1 is reported as an unknown page name; for the other actions the
        // same code gets the general wording.
        if (rc < 0) {
          *error = (rc == -1 && paged) ? "设置页名未识别: " + page + " —— 先调 操作=页名 现取可用名, 别猜"
                                       : "settings.window: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, err);
  if (!ok) return 503;
  if (!text.empty()) return ReplyOk(out, text);
  return ReplyOk(out, "{\"ok\":true,\"操作\":" + JsonQuote(action) + (paged ? ",\"页\":" + JsonQuote(page) : "") + "}");
}

}  // namespace agentgate
