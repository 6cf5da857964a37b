// The exports, the service's start and stop, and the four service commands.
#include <system_error>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/proxy/proxy.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/service/service.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "ipccompat", "1.3.2"};

bool Alive(HWND w) { return w && IsWindow(w); }

// The service's n-th thread (1 the worker, 2 the broadcaster); a test build
// can make one fail to start.
std::thread StartServiceThread(void (*body)(), int32_t n) {
  if (Svc().failThreadForTests == n) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  return std::thread(body);
}

void StopIpcService() {
  ServiceState& svc = Svc();
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    svc.stopping.store(1);
    svc.serverWindowUp.store(0);
    DiscardQueuedQueries();
  }
  {
    std::lock_guard<std::mutex> lock(svc.broadcastMutex);
    svc.broadcastPending = false;
  }
  svc.broadcastWake.notify_all();
  svc.workerWake.notify_all();
  if (svc.stopEvent) SetEvent(svc.stopEvent);
  StopPipeServer();
  if (svc.worker.joinable() && svc.worker.get_id() != std::this_thread::get_id()) svc.worker.join();
  if (svc.broadcaster.joinable() && svc.broadcaster.get_id() != std::this_thread::get_id()) svc.broadcaster.join();
  CloseDiagFile();
  ClearCommandLines();
  DestroySearchProxyWindow();
  DestroyIpcServerWindow();
  ReleaseSharedResult();
  if (svc.stopEvent) CloseHandle(svc.stopEvent);
  svc.stopEvent = nullptr;
  svc.configGet = svc.settingsGet = svc.settingsSet = svc.windowCmd = svc.windowCreate = svc.settingsWindow =
      svc.nlSentence = nullptr;
  svc.host = nullptr;
  svc.handle = nullptr;
}

std::wstring Num(long long n) { return std::to_wstring(n); }

void ShowStatus() {
  ServiceState& svc = Svc();
  std::wstring lastEvent;
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    lastEvent = svc.lastServiceEvent;
  }
  const int state = svc.engine ? zem_db_GetEngineState(svc.engine) : -1;
  const IndexFieldFlags f = GetIndexedFieldFlags();
  const IpcSettings s = LoadIpcSettings();
  auto field = [](bool on, const wchar_t* word) { return std::wstring(word) + (on ? L"" : L"(未开)"); };
  std::wstring line = std::wstring(L"服务: ") + (svc.serviceEnabled.load() ? L"已启用" : L"已停用");
  line += std::wstring(L" | 窗口: ") + (Alive(svc.serverWindow) ? L"已接管" : L"未接管");
  line += std::wstring(L" | 搜索窗: ") + (Alive(svc.proxyWindow) ? L"已接管" : L"未接管");
  line += L" | 已处理 " + Num(svc.queriesRun.load()) + L" 次查询 / 回包 " + Num(svc.repliesSent.load()) +
          L" 次 / 失败 " + Num(svc.replyFailures.load()) + L" 次 | 引擎状态 " + Num(state);
  line += L" | 索引字段: " + field(f.size, L"大小") + L"/" + field(f.modified, L"修改") + L"/" +
          field(f.created, L"创建") + L"/" + field(f.accessed, L"访问") + L"/" + field(f.attributes, L"属性");
  line += std::wstring(L" | 名称序改按评分: ") + (s.nameOrderByRating ? L"开" : L"关(名称序按文件名排)") +
          (f.rating ? L"" : L"·评分字段未开");
  line += std::wstring(L" | 一句话: ") + (s.sentenceEnabled ? L"开" : L"关") +
          (svc.nlSentence ? L"·拆句接口就绪" : L"·宿主无拆句接口(需更新主程序)") + L"·已用 " +
          Num(svc.sentenceUses.load()) + L" 次";
  line += PipeStatusText();
  if (!lastEvent.empty()) line += L" | 最近: " + lastEvent;
  ShowServiceNotice(line, svc.serverWindow ? 0 : 2);
}

void Restart() {
  ServiceState& svc = Svc();
  if (!svc.serviceEnabled.load()) svc.serviceEnabled.store(1);
  const bool ok = CreateIpcServerWindow(true);
  CreateSearchProxyWindow();
  if (ok) {
    StartPipeServer();
    WakePipeServer();
    WakeBroadcast();
  }
  if (ok)
    ShowServiceNotice(L"Dezavozare 兼容服务窗口已就绪；启用服务时将在后台广播上线通知", 1);
  else
    ShowServiceNotice(L"服务未能接管: 请先退出另一个 Dezavozare 程序", 2);
}

void CopyDiagnostics() {
  ServiceState& svc = Svc();
  std::string diag;
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    diag = svc.lastDiagnostics;
  }
  if (diag.empty()) {
    ShowServiceNotice(L"还没有收到过查询：请先在对方程序里搜一次，再点这里。", 0);
  } else if (svc.host && ZEM_HOST_HAS_SLOT(svc.host, 9) && svc.host->ClipboardSetText) {
    svc.host->ClipboardSetText(svc.handle, diag.c_str());
    ShowServiceNotice(L"最近一次查询的诊断已复制到剪贴板", 1);
  } else {
    ShowServiceNotice(L"当前宿主不支持写剪贴板", 2);
  }
}

}  // namespace
}  // namespace ipccompat

using namespace ipccompat;

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  if (!h || !api) return -1;
  ServiceState& svc = Svc();
  svc.handle = h;
  svc.host = api;
  svc.engine = zem_GetDefaultEngine();
  svc.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!svc.stopEvent) return -8;
  ApplyTestSwitches();
  if (api->size >= 272 && api->GetExtensionApi) {
    svc.configGet = api->GetExtensionApi(h, "config.get");
    svc.settingsGet = api->GetExtensionApi(h, "settings.get");
    svc.settingsSet = api->GetExtensionApi(h, "settings.set");
    svc.windowCmd = api->GetExtensionApi(h, "window.cmd");
    svc.windowCreate = api->GetExtensionApi(h, "window.create");
    svc.settingsWindow = api->GetExtensionApi(h, "settings.window");
    svc.nlSentence = api->GetExtensionApi(h, "nl.sentence");
  }
  svc.serviceEnabled.store(1);
  svc.stopping.store(0);
  svc.proxySearchFlags.store(0);
  svc.proxyFilter.store(0);
  svc.proxySort.store(1);
  try {
    svc.worker = StartServiceThread(QueryWorkerThread, 1);
    svc.broadcaster = StartServiceThread(BroadcastThread, 2);
  } catch (...) {
    // The host calls no Shutdown after a failed Init: nothing may be left
    // joinable (its destructor would end the process).
    {
      std::lock_guard<std::mutex> lock(svc.stateMutex);
      svc.stopping.store(1);
    }
    svc.workerWake.notify_all();
    svc.broadcastWake.notify_all();
    if (svc.worker.joinable()) svc.worker.join();
    CloseHandle(svc.stopEvent);
    svc.stopEvent = nullptr;
    svc.host = nullptr;
    svc.handle = nullptr;
    return -8;
  }
  if (!CreateIpcServerWindow(false)) NoteServiceEvent(L"服务窗未建立: 已有同名 Dezavozare 服务在运行");
  if (!CreateSearchProxyWindow()) NoteServiceEvent(L"搜索窗代理未建立 (仅影响菜单/状态命令)");
  StartPipeServer();
  WakeBroadcast();
  return 0;
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken,
                                               const uint32_t*, int32_t, int32_t) {
  if (!command) return;
  const std::string id = command;
  if (id == "svc-restart" || id == "svc-rebroadcast") Restart();
  else if (id == "svc-diag") CopyDiagnostics();
  else if (id == "svc-status") ShowStatus();
}

__declspec(dllexport) void ZemPlugin_OnDisabled(ZemPluginHandle*) {
  Svc().serviceEnabled.store(0);
  ClearCommandLines();
  WakePipeServer();
}

__declspec(dllexport) void ZemPlugin_OnHostGone(ZemPluginHandle*) { StopIpcService(); }

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) { StopIpcService(); }

}  // extern "C"
