// take_screenshot (a capture as the operation's whole reply) and the
// clipboard's text through the host's slots, inside UI jobs.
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

}  // namespace agentgate
