#include "app/links/web/web_client.h"

#include <atomic>
#include <functional>
#include <memory>
#include <system_error>
#include <thread>

#include "app/base/win32.h"
#include <process.h>
#include <shellapi.h>
#include <winhttp.h>

#include "app/ui/controls/notices.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"

int ZemShowAskDialog(HWND owner, const std::wstring& title, const std::wstring& message,
                     const std::string& buttonsJson);

namespace {

std::atomic<bool> g_checking{false}, g_uploading{false};
ZemWebHooks g_hooks;

void Notice(HWND window, const std::wstring& text, int kind) {
  if (g_hooks.notice) g_hooks.notice(window, text, kind);
  else ZemShowNotice(window, text, kind, ZemScale(1));
}

std::wstring OwnVersion() { return g_hooks.ownVersion ? g_hooks.ownVersion() : ZemFileVersionText(); }

HWND ResultWindow(HWND asking) {
  if (g_hooks.resultWindow) return g_hooks.resultWindow();
  ZemSearchWindow* m = ZemSearchWindow::Main();
  return m && m->hwnd ? m->hwnd : asking;
}

unsigned __stdcall RunJob(void* p) {
  const std::unique_ptr<std::function<void()>> job(static_cast<std::function<void()>*>(p));
  (*job)();
  return 0;
}

// Runs the job on a detached thread; false when no thread could start. A
// system thread: a std::thread detached after its body has returned gives
// its run-time record to another live thread (two threads then share an id).
bool StartThread(std::function<void()> job) {
  if (g_hooks.threadFails) return false;
  auto* held = new std::function<void()>(std::move(job));
  const uintptr_t handle = _beginthreadex(nullptr, 0, &RunJob, held, 0, nullptr);
  if (handle == 0) {
    delete held;
    return false;
  }
  CloseHandle(reinterpret_cast<HANDLE>(handle));
  return true;
}

struct Handle {
  HINTERNET h = nullptr;
  ~Handle() {
    if (h) WinHttpCloseHandle(h);
  }
};

void UpdateWorker(HWND asking, HWND target) {
  auto* reply = new ZemUpdateReply;
  reply->hwnd = asking;
  ZemHttpsRequest(false, L"/api/update.json", std::string(), &reply->status, &reply->body);
  if (!target || !PostMessageW(target, kZemWmWebResult, 1, reinterpret_cast<LPARAM>(reply))) delete reply;
  g_checking.store(false);
}

}  // namespace

// ZEM_DEBUG_WEB_SERVICE=<port> sends the requests to 127.0.0.1:<port> in
// plain HTTP (end-to-end tests); nothing else is taken from it.
ZemWebEndpoint& ZemWebServiceEndpoint() {
  static ZemWebEndpoint* e = [] {
    auto* endpoint = new ZemWebEndpoint;
    const std::string port = ZemDebugValue("ZEM_DEBUG_WEB_SERVICE");
    const bool digits = !port.empty() && port.size() <= 5 && port.find_first_not_of("0123456789") == std::string::npos;
    if (digits && std::stoi(port) > 0 && std::stoi(port) < 65536) *endpoint = ZemWebEndpoint{L"127.0.0.1", std::stoi(port), false};
    return endpoint;
  }();
  return *e;
}

void ZemSetWebHooksForTests(const ZemWebHooks& hooks) { g_hooks = hooks; }

std::wstring ZemWebUserAgent() { return L"Tolvar/" + OwnVersion(); }

bool ZemHttpsRequest(bool post, const std::wstring& path, const std::string& body, int* status,
                     std::string* response) {
  *status = 0;
  response->clear();
  const ZemWebEndpoint endpoint = ZemWebServiceEndpoint();
  Handle session, connection, request;
  session.h = WinHttpOpen(ZemWebUserAgent().c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                          WINHTTP_NO_PROXY_BYPASS, 0);
  if (!session.h) return false;
  WinHttpSetTimeouts(session.h, 8000, 8000, 8000, 10000);
  connection.h = WinHttpConnect(session.h, endpoint.host.c_str(), static_cast<INTERNET_PORT>(endpoint.port), 0);
  if (!connection.h) return false;
  request.h = WinHttpOpenRequest(connection.h, post ? L"POST" : L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                 WINHTTP_DEFAULT_ACCEPT_TYPES, endpoint.tls ? WINHTTP_FLAG_SECURE : 0);
  if (!request.h) return false;
  const wchar_t* header = post ? L"Content-Type: application/json\r\n" : WINHTTP_NO_ADDITIONAL_HEADERS;
  void* data = post && !body.empty() ? const_cast<char*>(body.data()) : WINHTTP_NO_REQUEST_DATA;
  const DWORD length = post ? static_cast<DWORD>(body.size()) : 0;
  if (!WinHttpSendRequest(request.h, header, post ? static_cast<DWORD>(-1L) : 0, data, length, length, 0) ||
      !WinHttpReceiveResponse(request.h, nullptr))
    return false;
  DWORD code = 0, size = sizeof code;
  if (!WinHttpQueryHeaders(request.h, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &code, &size, WINHTTP_NO_HEADER_INDEX))
    return false;
  *status = static_cast<int>(code);
  if (code < 200 || code > 299) return true;
  char piece[8192];
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(request.h, piece, sizeof piece, &got)) return false;
    if (got == 0) break;
    if (response->size() + got > kZemWebBodyCap) break;
    response->append(piece, got);
  }
  return true;
}

bool ZemReadVersion(const std::wstring& text, uint32_t out[4]) {
  for (int i = 0; i < 4; ++i) out[i] = 0;
  if (text.empty()) return false;
  int n = 0;
  uint64_t value = 0;
  bool digits = false;
  for (wchar_t c : text) {
    if (c == L'.') {
      if (digits && n < 4) out[n++] = static_cast<uint32_t>(value);
      value = 0;
      digits = false;
      continue;
    }
    if (c < L'0' || c > L'9') return false;
    value = value * 10 + static_cast<uint64_t>(c - L'0');
    if (value > 0xffffffffull) return false;
    digits = true;
  }
  if (digits && n < 4) out[n] = static_cast<uint32_t>(value);
  return true;
}

bool ZemVersionNewer(const std::wstring& offered, const std::wstring& own) {
  uint32_t a[4], b[4];
  if (!ZemReadVersion(offered, a) || !ZemReadVersion(own, b)) return false;
  for (int i = 0; i < 4; ++i)
    if (a[i] != b[i]) return a[i] > b[i];
  return false;
}

std::wstring ZemDownloadAddress(const std::wstring& offered) {
  auto starts = [&](const wchar_t* scheme) { return _wcsnicmp(offered.c_str(), scheme, wcslen(scheme)) == 0; };
  return starts(L"http://") || starts(L"https://") ? offered : std::wstring(kZemHomePage);
}

void ZemUpdateCheckStart(HWND window) {
  if (g_checking.exchange(true)) return;
  Notice(window, ZemTr(L"更新.检查中"), 0);
  const HWND target = ResultWindow(window);
  // A thread that cannot start leaves the flag clear, so a later check runs.
  if (!StartThread([window, target] { UpdateWorker(window, target); })) {
    g_checking.store(false);
    Notice(window, ZemTr(L"更新.检查失败"), 3);
  }
}

void ZemUpdateCheckResult(ZemUpdateReply* reply) {
  if (!reply) return;
  HWND w = reply->hwnd;
  if (!w || !IsWindow(w)) {
    delete reply;
    return;
  }
  std::wstring version, url, notes;
  if (reply->status != 200 || !ZemParseUpdateInfo(reply->body, &version, &url, &notes) || version.empty()) {
    Notice(w, ZemTr(L"更新.检查失败"), 3);
    delete reply;
    return;
  }
  const std::wstring own = OwnVersion();
  if (!ZemVersionNewer(version, own)) {
    Notice(w, ZemTr(L"更新.已是最新"), 1);
    delete reply;
    return;
  }
  const std::wstring message = ZemFormat(ZemTr(L"更新.发现说明"), version, own, notes.empty() ? L"-" : notes);
  const std::string buttons = "[{\"text\":" + ZemJsonQuote(ZemTr(L"更新.打开下载页")) +
                              ",\"style\":\"primary\"},{\"text\":" + ZemJsonQuote(ZemTr(L"更新.下次再说")) + "}]";
  const std::wstring title = ZemTr(L"更新.发现标题");
  const int answer = g_hooks.ask ? g_hooks.ask(w, title, message, buttons) : ZemShowAskDialog(w, title, message, buttons);
  if (answer == 0) {
    const std::wstring address = ZemDownloadAddress(url);
    if (g_hooks.open) g_hooks.open(w, address);
    else ShellExecuteW(w, L"open", address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
  delete reply;
}

void ZemFeedbackWorker(ZemFeedbackJob* job) {
  int status = 0;
  std::string response;
  const bool ok = ZemHttpsRequest(true, L"/api/feedback", job->body, &status, &response) && status == 200;
  auto* reply = new ZemFeedbackReply{job->hwnd, ok};
  const HWND target = job->resultWindow;
  delete job;
  // Free before the reply is posted: a report made when its notice shows is sent.
  g_uploading.store(false);
  if (!target || !PostMessageW(target, kZemWmWebResult, 2, reinterpret_cast<LPARAM>(reply))) delete reply;
}

bool ZemFeedbackStart(HWND window, const std::string& body) {
  if (g_uploading.exchange(true)) return false;
  auto* job = new ZemFeedbackJob{window, body, ResultWindow(window)};
  if (!StartThread([job] { ZemFeedbackWorker(job); })) {
    delete job;
    g_uploading.store(false);
    Notice(window, ZemTr(L"反馈.提交失败"), 3);
  }
  return true;
}

void ZemFeedbackResult(ZemFeedbackReply* reply) {
  if (!reply) return;
  if (reply->hwnd && IsWindow(reply->hwnd))
    Notice(reply->hwnd, ZemTr(reply->success ? L"反馈.已提交" : L"反馈.提交失败"), reply->success ? 1 : 3);
  delete reply;
}

void ZemWebResult(uintptr_t wParam, intptr_t lParam) {
  if (wParam == 1) ZemUpdateCheckResult(reinterpret_cast<ZemUpdateReply*>(lParam));
  else if (wParam == 2) ZemFeedbackResult(reinterpret_cast<ZemFeedbackReply*>(lParam));
}

bool ZemUpdateCheckRunning() { return g_checking.load(); }
bool ZemWebFeedbackRunning() { return g_uploading.load(); }
