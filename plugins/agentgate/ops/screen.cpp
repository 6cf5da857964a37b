// take_screenshot (a capture as the operation's whole reply), the
// clipboard's text through the host's slots, and files put on the clipboard
// as the Explorer's copy and cut do; every host call inside a UI job.
#include "plugins/agentgate/capture/capture.h"
#include "plugins/agentgate/ops/ops.h"

namespace agentgate {

int OpTakeScreenshot(const Args& args, std::string* out, std::string* err) {
  Args copy = args;
  if (!ArgHas(copy, "shot")) copy["shot"] = picojson::value(std::string("1"));
  std::string reply = "{}", error;
  AttachShot(copy, &reply, &error, FileSaveScope::Current());
  if (reply.size() > 10 && reply.find("\"shot\":null") != std::string::npos) {
    *err = error.empty() ? "截图失败" : error;
    return 503;
  }
  return ReplyOk(out, reply);
}

int OpReadClipboard(const Args&, std::string* out, std::string* err) {
  const ZemHostApi* api = HostApi();
  if (!ZEM_HOST_HAS_SLOT(api, 8) || !api->ClipboardGetText) {
    *err = "宿主没有剪贴板读取口";
    return 400;
  }
  auto get = api->ClipboardGetText;
  std::string text;
  bool ok = RunOnUiThread(
      "clipboard.get",
      [get](std::string* reply, std::string* error) {
        int32_t rc = HostFillString([get](char* buf, int32_t len) { return get(HostHandle(), buf, len); }, reply);
        if (rc < 0) {
          *error = "剪贴板读取失败: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &text, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"文本\":" + JsonQuote(text) + "}");
}

int OpWriteClipboard(const Args& args, std::string* out, std::string* err) {
  std::string text = ArgStr(args, "文本", "text", "");
  const ZemHostApi* api = HostApi();
  if (!ZEM_HOST_HAS_SLOT(api, 9) || !api->ClipboardSetText) {
    *err = "宿主没有剪贴板写入口";
    return 400;
  }
  auto set = api->ClipboardSetText;
  bool ok = UiHostCall(
      "clipboard.set", [set, text] { return set(HostHandle(), text.c_str()); },
      [](int32_t rc) { return "剪贴板写入失败: " + HostCodeText(rc); }, kUiWaitNormal, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"ok\":true,\"字节\":" + std::to_string(text.size()) + ",\"说明\":\"覆盖了用户剪贴板上的东西\"}");
}

int OpClipboardFiles(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string action = ArgStr(args, "操作", "action", "复制");
  int32_t cut = action == "剪切" || action == "cut" ? 1 : 0;
  std::vector<std::string> ids = ArgStrList(args, "文件ID", "ids");
  std::vector<std::string> paths = ArgStrList(args, "路径", "paths");
  if (!ids.empty() || !paths.empty()) {
    // The named records become the window's selection first.
    Args select;
    select["窗口"] = picojson::value(std::to_string(static_cast<long long>(token)));  // whole, as text
    select["操作"] = picojson::value(std::string("替换"));
    if (!ids.empty()) select["文件ID"] = picojson::value(ArgText(args, ArgHas(args, "文件ID") ? "文件ID" : "ids", ""));
    if (!paths.empty()) select["路径"] = picojson::value(ArgText(args, ArgHas(args, "路径") ? "路径" : "paths", ""));
    select["滚动"] = picojson::value(std::string("false"));
    std::string ignored, selectErr;
    if (OpSelect(select, &ignored, &selectErr) > 399) {
      *err = "选中失败: " + selectErr;
      return 400;
    }
  }
  auto files = ExtAs<ZemExt_ClipboardFiles_Fn>(Ext::kClipboardFiles);
  std::string reply;
  bool ok = RunOnUiThread(
      "clipboard.files",
      [files, token, cut](std::string* text, std::string* error) {
        int32_t rc = HostFillOnce([&](char* buf, int32_t len) { return files(HostHandle(), token, cut, buf, len); }, text);
        if (rc < 0) {
          *error = "clipboard.files: " + HostCodeText(rc);
          return rc;
        }
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &reply, err);
  if (!ok) return 503;
  return ReplyOk(out, JsonMerge(reply.empty() ? "{}" : reply,
                                "{\"说明\":\"CF_HDROP 上剪贴板 = 用户按 Ctrl+C/Ctrl+X; 粘贴进资源管理器即复制/移动, 目标目录归用户\"}"));
}

}  // namespace agentgate
