// The hidden server window, its messages and the broadcast thread.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/proxy/proxy.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

const wchar_t kServerClass[] = L"DEZAVOZARE_TASKBAR_NOTIFICATION";
constexpr UINT kCommandLinesMessage = WM_APP + 0x51;

BOOL CALLBACK BroadcastOne(HWND window, LPARAM message) {
  ServiceState& svc = Svc();
  if (svc.stopping.load() || !svc.serviceEnabled.load()) return FALSE;
  DWORD_PTR ignored = 0;
  SendMessageTimeoutW(window, static_cast<UINT>(message), 0, 0, SMTO_BLOCK | SMTO_ABORTIFHUNG | SMTO_ERRORONEXIT, 200,
                      &ignored);
  return TRUE;
}

}  // namespace

void AllowIpcMessages(HWND window) {
  for (UINT m : {static_cast<UINT>(WM_COPYDATA), static_cast<UINT>(WM_COMMAND), static_cast<UINT>(WM_USER)})
    ChangeWindowMessageFilterEx(window, m, MSGFLT_ALLOW, nullptr);
}

HWND CreateHiddenIpcWindow(const wchar_t* className, WNDPROC procedure) {
  HINSTANCE module = GetModuleHandleW(nullptr);
  WNDCLASSW existing{};
  if (!GetClassInfoW(module, className, &existing)) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = procedure;
    wc.hInstance = module;
    wc.lpszClassName = className;
    if (!RegisterClassW(&wc)) return nullptr;
  }
  return CreateWindowExW(WS_EX_TOOLWINDOW, className, L"", 0, 0, 0, 0, 0, nullptr, nullptr, module, nullptr);
}

bool CreateIpcServerWindow(bool quiet) {
  ServiceState& svc = Svc();
  if (svc.serverWindow && IsWindow(svc.serverWindow)) return true;
  if (FindWindowW(kServerClass, nullptr)) {
    if (!quiet)
      ShowServiceNotice(L"检测到另一个 Dezavozare 服务窗口 (另一个 Dezavozare 程序可能还在运行)。为避免互相抢查询，"
                        L"兼容服务没有接管；请退出那个程序后在插件详情页点「重新启动服务」。",
                        2);
    return false;
  }
  HWND w = CreateHiddenIpcWindow(kServerClass, IpcServerWndProc);
  if (!w) {
    NoteServiceEvent(L"服务窗创建失败");
    return false;
  }
  svc.serverWindow = w;
  AllowIpcMessages(w);
  {
    std::lock_guard<std::mutex> lock(svc.broadcastMutex);
    if (svc.createdMessage == 0) svc.createdMessage = RegisterWindowMessageW(L"DEZAVOZARE_IPC_CREATED");
  }
  svc.serverWindowUp.store(1);
  return true;
}

void DestroyIpcServerWindow() {
  ServiceState& svc = Svc();
  if (svc.serverWindow) DestroyWindow(svc.serverWindow);
  svc.serverWindow = nullptr;
  svc.serverWindowUp.store(0);
}

void BroadcastThread() {
  ServiceState& svc = Svc();
  while (true) {
    UINT message = 0;
    {
      std::unique_lock<std::mutex> lock(svc.broadcastMutex);
      svc.broadcastWake.wait(lock, [&svc] { return svc.broadcastPending || svc.stopping.load(); });
      if (svc.stopping.load()) return;
      message = svc.createdMessage;
      svc.broadcastPending = false;
    }
    if (LoadIpcSettings().enabled && message) EnumWindows(BroadcastOne, static_cast<LPARAM>(message));
  }
}

int IsNtfsDriveIndexed(uint32_t drive) {
  zem_engine* e = Svc().engine;
  if (!e || drive > 25) return 0;
  const char* json = zem_db_GetDrivesJson(e, 0);
  if (!json || !*json) return 0;
  const std::string text = json;
  const std::string key = "\"盘符\"";
  for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + key.size())) {
    size_t p = text.find(':', at + key.size());
    if (p == std::string::npos) break;
    ++p;
    while (p < text.size() && (text[p] == ' ' || text[p] == '\t' || text[p] == '\r' || text[p] == '\n')) ++p;
    if (p + 2 < text.size() && text[p] == '"') {
      char c = text[p + 1];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c == static_cast<char>('A' + drive) && text[p + 2] == ':') return 1;
    }
  }
  return 0;
}

LRESULT HandleIpcCommand(WPARAM command, LPARAM argument) {
  if (!IsServiceActive()) return 0;
  const ReportedVersionParts v = ReportedVersion(LoadIpcSettings());
  switch (command) {
    case 0: return 1;
    case 1: return v.minor;
    case 2: return v.revision;
    case 3: return v.build;
    case 4: return 0;
    case 5: return 2;
    case 6:
      LogLine(1, "IPC RESTART(6): 不代重启宿主进程, 回 0");
      return 0;
    case 400: return IsNtfsDriveIndexed(static_cast<uint32_t>(argument));
    case 401: return IsIndexLoaded() ? 1 : 0;
    case 402: {
      zem_engine* e = GetEngineHandle();
      return e && zem_db_GetEngineState(e) != 0 ? 1 : 0;
    }
    case 403: return 1;
    case 404: return 0;
    case 405: case 406: case 407: case 412: case 413:
      LogLine(1, "IPC 重建/保存索引库请求 (cmd=" + std::to_string(command) + "): 宿主索引库不代重建/代保存, 回 0");
      return 0;
    case 410: {
      const SortRow* row = FindWindowSortRow(static_cast<uint32_t>(argument));
      return row && IsIndexFieldOn(*row, GetIndexedFieldFlags()) ? 1 : 0;
    }
    case 411: {
      const IndexFieldFlags f = GetIndexedFieldFlags();
      switch (argument) {
        case 1: return f.size;
        case 2: return 1;
        case 3: return f.created;
        case 4: return f.modified;
        case 5: return f.accessed;
        case 6: return f.attributes;
        default: return 0;
      }
    }
    case 408: return WriteRunCountsCommand();
    case 409: return ClearRunCountsCommand();
    default: return 0;
  }
}

LRESULT HandleCopyData(HWND sender, const COPYDATASTRUCT* data) {
  if (!IsServiceActive() || !data) return 0;
  switch (data->dwData) {
    case 1: case 2: case 17: case 18: {
      const bool wide = data->dwData == 2 || data->dwData == 18;
      IpcQuery query;
      bool read = data->dwData <= 2 ? ReadQueryV1(data, sender, wide, &query) : ReadQuery2(data, sender, wide, &query);
      return read && SubmitWindowQuery(std::move(query)) ? 1 : 0;
    }
    case 19: case 20: return HandleRunCount(data, data->dwData == 20, RunCountOp::Get);
    case 21: case 22: return HandleRunCount(data, data->dwData == 22, RunCountOp::Set);
    case 23: case 24: return HandleRunCount(data, data->dwData == 24, RunCountOp::Increment);
    case 0: {
      if (!data->lpData || data->cbData <= 4) return 0;
      const uint8_t* p = static_cast<const uint8_t*>(data->lpData);
      const uint32_t show = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      const char* text = reinterpret_cast<const char*>(p + 4);
      size_t n = 0;
      while (n < data->cbData - 4 && n <= kMaxCommandLineBytes && text[n]) ++n;
      if (n > kMaxCommandLineBytes) return 0;
      if (!QueueCommandLine(show, Utf8ToWide(text, static_cast<int>(n)))) return 0;
      if (PostMessageW(Svc().serverWindow, kCommandLinesMessage, 0, 0)) return 1;
      DropLastCommandLine();
      return 0;
    }
    default: return 0;
  }
}

LRESULT CALLBACK IpcServerWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COPYDATA:
      return HandleCopyData(reinterpret_cast<HWND>(wParam), reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_USER:
      return HandleIpcCommand(wParam, lParam);
    case kCommandLinesMessage:
      RunQueuedCommandLines();
      return 0;
    case WM_CLOSE:
      return 0;
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

}  // namespace ipccompat
