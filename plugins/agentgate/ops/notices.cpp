// show_toast, set_sidebar, plugin_message and run_url: a notice, this
// plug-in's sidebar groups, messages to other plug-ins and tolvar:// links,
// through the host on its UI thread.
#include <cstring>
#include <cwctype>
#include <memory>

#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

constexpr int32_t kOnceBytes = 1048576;  // HostFillOnce's buffer
// A notice longer than this is clipped: the host lays the whole text out on
// its UI thread, and a megabyte held it for over 20 s.
constexpr size_t kMaxToastBytes = 4096;

// True when the whole text is one JSON value (white space around it allowed).
bool OneJsonValue(const std::string& text) {
  picojson::value v;
  std::string error;
  auto end = picojson::parse(v, text.begin(), text.end(), &error);
  if (!error.empty()) return false;
  for (; end != text.end(); ++end) {
    if (*end != ' ' && *end != '\t' && *end != '\r' && *end != '\n') return false;
  }
  return true;
}

std::string LowerAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// A path value as the host reads it: no control characters, "/" as "\",
// leading blanks of any kind dropped (more than the host drops: safe here).
std::wstring HostPathForm(const std::string& utf8) {
  std::wstring p;
  for (wchar_t c : Utf8ToWide(utf8)) {
    if (c < 0x20 || c == 0x7F) continue;
    p += c == L'/' ? L'\\' : c;
  }
  size_t start = 0;
  while (start < p.size() && (iswspace(p[start]) || p[start] == 0x3000 || p[start] == 0xFEFF || p[start] == 0xA0))
    ++start;
  return p.substr(start);
}

// Every text inside a JSON value.
void TextsOf(const picojson::value& v, std::vector<std::string>* out) {
  if (v.is<std::string>()) {
    out->push_back(v.get<std::string>());
  } else if (v.is<picojson::array>()) {
    for (const picojson::value& e : v.get<picojson::array>()) TextsOf(e, out);
  } else if (v.is<picojson::object>()) {
    for (const auto& m : v.get<picojson::object>()) TextsOf(m.second, out);
  }
}

// The refusal of a link whose props=, reveal= or scope= would make the host
// look at a path that is no local drive path (a UNC or device path reaches
// another machine with the user's credentials); empty when there is none.
// The parameters are split and decoded as the host's link parser does.
std::string LinkPathRefusal(const std::string& link) {
  std::string text = link.substr(0, link.find('#'));
  size_t q = text.find('?');
  if (q == std::string::npos) return std::string();
  std::string params = text.substr(q + 1);
  size_t start = 0;
  while (start <= params.size()) {
    size_t amp = params.find('&', start);
    if (amp == std::string::npos) amp = params.size();
    std::string piece = params.substr(start, amp - start);
    start = amp + 1;
    size_t eq = piece.find('=');
    std::string key = LowerAscii(piece.substr(0, eq));
    if (key != "props" && key != "reveal" && key != "scope") continue;
    std::string value = PercentDecode(eq == std::string::npos ? std::string() : piece.substr(eq + 1));
    std::vector<std::string> paths;
    picojson::value v;
    if (key == "scope" && picojson::parse(v, value).empty() && (v.is<picojson::array>() || v.is<picojson::object>())) {
      TextsOf(v, &paths);
      for (const std::string& p : paths) {
        std::wstring form = HostPathForm(p);
        if (!form.empty() && form[0] == L'\\')
          return key + "= 要给本机盘符路径 (如 D:\\资料), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + p;
      }
      continue;
    }
    std::wstring form = HostPathForm(value);
    if (!form.empty() && !IsLocalDrivePath(form))
      return key + "= 要给本机盘符路径 (如 D:\\资料), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + value;
  }
  return std::string();
}

}  // namespace

int OpToast(const Args& args, std::string* out, std::string* err) {
  const ZemHostApi* api = HostApi();
  if (!ZEM_HOST_HAS_SLOT(api, 14) || !api->ShowToast) {
    *err = "宿主没有 Toast 口";
    return 400;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string text = ArgStr(args, "文字", "text", "");
  if (text.empty()) {
    *err = "要给 文字";
    return 400;
  }
  bool clipped = text.size() > kMaxToastBytes;
  if (clipped) {
    size_t cut = kMaxToastBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text = text.substr(0, cut) + "…";
  }
  std::string kindText = LowerAscii(ArgStr(args, "类型", "type", "info"));
  uint32_t kind = 0;
  if (kindText == "ok" || kindText == "success" || kindText == "成功") kind = 1;
  if (kindText == "warn" || kindText == "warning" || kindText == "警告") kind = 2;
  if (kindText == "error" || kindText == "err" || kindText == "错误") kind = 3;
  auto toast = api->ShowToast;
  if (!UiHostCall(
          "Toast", [toast, token, text, kind] { return toast(HostHandle(), token, text.c_str(), kind); },
          [](int32_t rc) { return "Toast: " + HostCodeText(rc); }, kUiWaitNormal, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true,\"类型\":" + JsonQuote(kindText) + (clipped ? ",\"文字截断\":true" : "") +
                          ",\"说明\":\"宿主右下角自绘那一条, 不抢焦点\"}");
}

int OpSidebar(const Args& args, std::string* out, std::string* err) {
  auto set = ExtAs<ZemExt_SidebarSet_Fn>(Ext::kSidebarSet);
  if (!set) {
    *err = "sidebar.set 需要更新的宿主";
    return 503;
  }
  std::string groups = ArgText(args, ArgHas(args, "分组") ? "分组" : "groups", "");
  if (groups.empty()) groups = "[]";
  if (!UiHostCall(
          "sidebar.set", [set, groups] { return set(HostHandle(), groups.c_str()); },
          [](int32_t rc) {
            return "sidebar.set: " + HostCodeText(rc) +
                   " (语法错/形状不对 = 整批拒绝, 不落半套: 条目须是对象, 项 里每项要有非空 标题)";
          },
          kUiWaitNormal, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true,\"说明\":\"全量替换本插件的侧栏分组; 推 [] = 清空; 点击项回到本插件 OnCommand(标识)\"}");
}

int OpPluginMessage(const Args& args, std::string* out, std::string* err) {
  std::string target = ArgStr(args, "目标", "target", "");
  std::string payload = ArgText(args, ArgHas(args, "载荷") ? "载荷" : "payload", "");
  if (!target.empty()) {
    if (payload.empty()) {
      *err = "给 目标 就要给 载荷";
      return 400;
    }
    auto send = ExtAs<ZemExt_MsgSend_Fn>(Ext::kMsgSend);
    if (!send) {
      *err = "msg.send 需要更新的宿主";
      return 503;
    }
    std::string reply;
    bool ok = RunOnUiThread(
        "msg.send",
        [send, target, payload](std::string* text, std::string* error) {
          int32_t rc = HostFillOnce(
              [&](char* b, int32_t n) { return send(HostHandle(), target.c_str(), payload.c_str(), b, n); }, text);
          if (rc < 0) {
            *error = "msg.send: " + HostCodeText(rc) + " (对方未启用/未加载/没导出收信口)";
            return rc;
          }
          return 0;
        },
        UiTimeoutMs(kUiWaitMessage), &reply, err);
    if (!ok) return 503;
    // The reply goes in as a JSON value only when it is one; any other text,
    // or a reply cut at the buffer, as a string.
    bool cut = reply.size() >= static_cast<size_t>(kOnceBytes);
    std::string value = reply.empty() ? "null" : (!cut && OneJsonValue(reply)) ? reply : JsonQuote(reply);
    return ReplyOk(out, "{\"ok\":true,\"回复\":" + value + (cut ? ",\"回复截断\":true" : "") + "}");
  }
  if (payload.empty()) {
    *err = "要给 载荷";
    return 400;
  }
  auto broadcast = ExtAs<ZemExt_MsgBroadcast_Fn>(Ext::kMsgBroadcast);
  if (!broadcast) {
    *err = "msg.broadcast 需要更新的宿主";
    return 503;
  }
  if (!UiHostCall(
          "msg.broadcast", [broadcast, payload] { return broadcast(HostHandle(), payload.c_str()); },
          [](int32_t rc) { return "msg.broadcast: " + HostCodeText(rc); }, kUiWaitMessage, err))
    return 503;
  return ReplyOk(out, "{\"ok\":true,\"说明\":\"广播不收集回复, 也不达自己\"}");
}

namespace {

// Whether a link puts a search text into the box, its parameters read as
// the program reads them: before any "#", after the first "?", split at
// "&", keys lower-cased, "q" or "qs" with a value.
bool LinkSetsText(const std::string& link) {
  const std::string text = link.substr(0, link.find('#'));
  const size_t q = text.find('?');
  if (q == std::string::npos) return false;
  bool sets = false;
  for (size_t start = q + 1; start <= text.size();) {
    size_t amp = text.find('&', start);
    if (amp == std::string::npos) amp = text.size();
    const std::string piece = text.substr(start, amp - start);
    start = amp + 1;
    const size_t eq = piece.find('=');
    std::string key = piece.substr(0, eq);
    for (char& c : key)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    // the last one given wins
    if (key == "q" || key == "qs") sets = eq != std::string::npos && eq + 1 < piece.size();
  }
  return sets;
}

}  // namespace

int OpRunUrl(const Args& args, std::string* out, std::string* err) {
  auto run = ExtAs<ZemExt_UrlRun_Fn>(Ext::kUrlRun);
  if (!run) {
    *err = "url.run 需要更新的宿主";
    return 503;
  }
  ZemWindowToken token = ArgWindow(args);
  std::string command = ArgStr(args, "命令", "command", "");
  if (command.empty()) {
    *err = "要给 命令 (形如 tolvar://search?q=…)";
    return 400;
  }
  if (command.compare(0, 8, "tolvar:/") != 0) command = "tolvar://" + command;
  std::string refusal = LinkPathRefusal(command);
  if (!refusal.empty()) {
    *err = "命令 的 " + refusal;
    return 400;
  }
  // A link with a search text: the window's chain is read back in the same
  // UI job and answers as set_search's does.
  const bool setsText = LinkSetsText(command);
  auto chainGet = setsText ? ExtAs<ZemExt_HostedChain_Fn>(Ext::kHostedChain) : nullptr;
  auto chain = std::make_shared<std::string>();
  std::string receipt;
  bool ok = RunOnUiThread(
      "url.run",
      [run, token, command, chainGet, chain](std::string* text, std::string* error) {
        std::vector<char> buf(1024, '\0');
        int32_t rc = run(HostHandle(), token, command.c_str(), buf.data(), static_cast<int32_t>(buf.size()));
        size_t n = 0;
        while (n < buf.size() && buf[n]) ++n;
        std::string got(buf.data(), n);
        if (rc != 0) {
          *error = !got.empty() ? got : "url.run: " + HostCodeText(rc);
          return rc;
        }
        *text = got;
        if (chainGet &&
            HostFillString([chainGet, token](char* b, int32_t size) { return chainGet(HostHandle(), token, b, size); },
                           chain.get()) < 0)
          chain->clear();
        return 0;
      },
      UiTimeoutMs(kUiWaitNormal), &receipt, err);
  if (!ok) return 503;
  bool scanning = false;
  if (chainGet) {
    const ChainFacts facts = ChainFactsOf(*chain);
    scanning = facts.scanning;
    if (!facts.scanning) {
      *err = ChainLacking(facts);
      if (!err->empty()) {
        *err = "链接已执行, 但" + *err + (receipt.empty() ? std::string() : " (回执: " + receipt + ")");
        return 422;
      }
    }
  }
  if (scanning)
    return ReplyOk(out, "{\"ok\":true,\"命令\":" + JsonQuote(command) + ",\"回执\":" + JsonQuote(receipt) +
                            ",\"已执行\":false,\"说明\":\"索引正在扫描: 链接的文字已放进搜索框, 但没有拆成胶囊也没有搜; "
                            "扫描完后再发一次 run_url\"}");
  return ReplyOk(out, "{\"ok\":true,\"命令\":" + JsonQuote(command) + ",\"回执\":" + JsonQuote(receipt) +
                          ",\"说明\":\"配置类参数要自己写 force=… 才对已存在的窗生效; hotkey/addmode/delmode/run 一律拒\"}");
}

}  // namespace agentgate
