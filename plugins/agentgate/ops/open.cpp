// open_item (open, reveal, properties of one item through the host) and the
// user's confirmation that guards it and the file actions: the host's modal
// question box as a UI job, its answer turned into a status.
#include <cwchar>
#include <memory>

#include "plugins/agentgate/core/confirm_wait.h"
#include "plugins/agentgate/ops/ops.h"

namespace agentgate {
namespace {

// What Windows starts as code when it opens the file.
const wchar_t* const kDangerExts[] = {
    L"exe",  L"com",  L"dll",  L"scr",  L"bat",  L"cmd",         L"ps1",  L"psm1",        L"psd1",       L"vbs",
    L"vbe",  L"js",   L"jse",  L"ws",   L"wsf",  L"wsh",         L"msi",  L"msp",         L"mst",        L"hta",
    L"cpl",  L"lnk",  L"url",  L"reg",  L"jar",  L"jnlp",        L"appx", L"msix",        L"appxbundle", L"msixbundle",
    L"gadget", L"msc", L"application", L"appref-ms", L"py", L"pyw", L"sh", L"pif", L"chm"};

constexpr const char* kButtons = R"([{"text":"执行","style":"danger"},{"text":"取消"}])";
constexpr const char* kDeclined = "用户取消了这次操作 (什么都没做)";

bool IsPropsWord(const std::string& a) { return a == "属性" || a == "props"; }
bool IsRevealWord(const std::string& a) { return a == "定位" || a == "reveal" || a == "打开所在文件夹"; }

// Every byte outside the unreserved set as %XX.
std::string PercentEncode(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                 c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string PathText(const char* s) { return s ? std::string(s) : std::string(); }

int OpenProperties(ZemWindowToken token, const std::string& pathArg, long long id, std::string* out,
                   std::string* err) {
  auto run = ExtAs<ZemExt_UrlRun_Fn>(Ext::kUrlRun);
  if (!run) {
    *err = "看属性要宿主的 url.run (props=), 当前宿主太旧";
    return 400;
  }
  std::string target = pathArg;
  if (target.empty() && id >= 0) target = PathText(zem_db_GetPath(Engine(), static_cast<int>(id)));
  if (target.empty()) {
    *err = "看属性要给 路径 或 文件ID";
    return 400;
  }
  // A UNC or device path would make the host reach another machine or a device.
  if (!IsLocalDrivePath(Utf8ToWide(target))) {
    *err = "属性 要给本机盘符路径 (如 D:\\资料\\a.pdf), 不收 UNC/\\\\?\\/\\\\.\\ 路径: " + target;
    return 400;
  }
  std::string link = "tolvar://focus?props=" + PercentEncode(target);
  std::string ignored;
  bool ok = RunOnUiThread(
      "url.run props",
      [run, token, link](std::string*, std::string* error) {
        char buf[512] = {};
        int32_t rc = run(HostHandle(), token, link.c_str(), buf, sizeof buf);
        if (rc == 0) return 0;
        std::string notice(buf, strnlen(buf, sizeof buf));
        *error = notice.empty() ? "url.run: " + HostCodeText(rc) : notice;
        return rc;
      },
      UiTimeoutMs(kUiWaitNormal), &ignored, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"ok\":true,\"动作\":\"属性\",\"路径\":" + JsonQuote(pathArg) + "}");
}

}  // namespace

bool IsLocalDrivePath(const std::wstring& path) {
  return path.size() >= 3 && ((path[0] >= L'A' && path[0] <= L'Z') || (path[0] >= L'a' && path[0] <= L'z')) &&
         path[1] == L':' && (path[2] == L'\\' || path[2] == L'/');
}

bool IsDangerousExt(const std::wstring& path) {
  // Windows drops trailing dots and spaces of a name when it opens it.
  size_t end = path.size();
  while (end > 0 && (path[end - 1] == L'.' || path[end - 1] == L' ')) --end;
  std::wstring name = path.substr(0, end);
  size_t sep = name.find_last_of(L"\\/");
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos || (sep != std::wstring::npos && dot < sep)) return false;
  std::wstring ext = name.substr(dot + 1);
  if (ext.empty()) return false;
  for (const wchar_t* d : kDangerExts) {
    if (_wcsicmp(ext.c_str(), d) == 0) return true;
  }
  return false;
}

int ConfirmDanger(ZemWindowToken window, const std::string& title, const std::string& text, std::string* err) {
  if (!Settings()->confirmDanger) return 200;
  auto confirm = ExtAs<ZemExt_UiConfirm_Fn>(Ext::kUiConfirm);
  if (!confirm) {
    *err = "宿主没有 ui.confirm (询问框) 口, 而「危险动作要确认」是开的 —— 升级宿主, 或在 设置-插件-MCP 服务 "
           "关掉它 (关掉 = 外部脚本改文件不再问你)";
    return 403;
  }
  // The job may still run after the wait gave up: it owns what it uses.
  auto declined = std::make_shared<std::atomic<bool>>(false);
  std::string ignored, error;
  bool ok = RunOnUiThread(
      "ui.confirm",
      [confirm, window, title, text, declined](std::string*, std::string* jobError) {
        int32_t choice = -1;
        int32_t rc = confirm(HostHandle(), window, title.c_str(), text.c_str(), kButtons, &choice);
        if (rc < 0) {
          *jobError = "ui.confirm: " + HostCodeText(rc);
          return rc;
        }
        if (rc != 0 && choice == 0) return 0;
        declined->store(true);
        *jobError = kDeclined;
        return -1;
      },
      ConfirmWaitMs(), &ignored, &error);
  if (ok) return 200;
  *err = error;
  return declined->load() ? 403 : 503;
}

int OpOpen(const Args& args, std::string* out, std::string* err) {
  ZemWindowToken token = ArgWindow(args);
  std::string action = ArgStr(args, "动作", "action", "打开");
  std::string pathArg = ArgStr(args, "路径", "path", "");
  long long id = ArgInt(args, "文件ID", "id", -1);
  zem_engine* engine = Engine();
  if (id < 0 && !pathArg.empty()) id = zem_db_GetFileIdByPathIgnoreCase(engine, pathArg.c_str());
  if (IsPropsWord(action)) return OpenProperties(token, pathArg, id, out, err);

  const ZemHostApi* api = HostApi();
  if (!ZEM_HOST_HAS_SLOT(api, 12) || !api->OpenFile) {
    *err = "宿主没有打开文件口";
    return 400;
  }
  if (id < 0 || id > 0x7fffffff) {
    *err = "要给 文件ID 或 路径 (库外路径请先 search_files 或直接给绝对路径且它在索引里)";
    return 400;
  }
  const int fileId = static_cast<int>(id);
  const bool reveal = IsRevealWord(action);
  if (!reveal && !zem_db_IsDir(engine, fileId)) {
    std::string path = PathText(zem_db_GetPath(engine, fileId));
    if (IsDangerousExt(Utf8ToWide(path))) {
      if (!Settings()->confirmDanger) {
        *err = "这条是可执行/脚本类文件, 不给外部直接打开: " + path +
               " (要跑请用户自己在界面上双击; 或在 设置-插件-MCP 服务 打开「危险动作要确认」, 由用户逐次点头)";
        return 403;
      }
      int status = ConfirmDanger(token, "外部请求打开可执行文件",
                                 "有程序通过 MCP 服务请求打开这条文件。它的扩展名属于可执行/脚本类, 打开可能直接运行代码:\n\n" +
                                     path + "\n\n确认这是你要的再点「执行」。",
                                 err);
      if (status != 200) return status;
      // The answer holds for the path shown: a record that changed while the
      // box was open is not opened.
      if (PathText(zem_db_GetPath(engine, fileId)) != path) {
        *err = "确认期间这条记录的路径变了, 没有打开: " + path;
        return 409;
      }
    }
  }
  auto open = api->OpenFile;
  bool ok = UiHostCall(
      "OpenFile", [open, token, fileId, reveal] { return open(HostHandle(), token, static_cast<uint32_t>(fileId), reveal ? 1 : 0); },
      [](int32_t rc) { return "OpenFile: " + HostCodeText(rc); }, kUiWaitNormal, err);
  if (!ok) return 503;
  return ReplyOk(out, "{\"ok\":true,\"动作\":" + JsonQuote(action) + ",\"文件ID\":" + std::to_string(fileId) +
                          ",\"路径\":" + JsonQuote(PathText(zem_db_GetPath(engine, fileId))) +
                          ",\"说明\":\"打开走宿主那条路 (降权/异步/打开后隐藏与用户双击完全一致); 定位 = 资源管理器选中它\"}");
}

}  // namespace agentgate
