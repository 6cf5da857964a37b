// The evaluation's states, request body, worker, cache and reply reading.
#include <windows.h>
#include <process.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

// Five minutes in milliseconds: how long a cached reply that carries an error text is served again
// before StartPathEvaluation drops it and asks the service anew. Replies without an error have no
// such age limit.
constexpr uint64_t kErrorKeptMs = 300000;
uint32_t g_deadlineMs = kEvaluationDeadlineMs;

struct CachedReply {
  uint64_t receivedAt = 0;
  std::string reply;
};
// The map and the list hold the same set of paths, one list entry per path. Change them together,
// because Store evicts by the front of the list.
std::map<std::wstring, CachedReply> g_cache;
std::list<std::wstring> g_cacheOrder;  // oldest first

// Carries one outcome from the worker to the window as the LPARAM of a posted message. Once the
// post succeeds the receiver owns it, and OnEvaluationReply deletes it.
struct ReplyRecord {
  std::wstring path;
  std::string reply;
  bool ok = false;
  uint64_t request = 0;
};

// The worker's thread, null when none: a system thread, not a std::thread,
// since shutdown may leave it running and a std::thread detached after its
// body has returned gives its run-time record to another live thread (two
// threads then share one id).
HANDLE g_worker = nullptr;
// The number of the request the window waits for (UI thread).
uint64_t g_request = 0;

// The deadline's watchdog: at the deadline it closes the open request (a
// blocked WinHTTP call ends when its handle is closed) and tells the window,
// which shows the failure even where the call goes on.
std::mutex g_watchLock;
std::condition_variable g_watchWake;
// True while there is nothing to watch. StartPathEvaluation clears it before the watchdog starts;
// the worker or StopWatchdog sets it again to call the watchdog off.
bool g_watchDone = true;
std::thread g_watchdog;

void Watchdog(uint64_t deadline, HWND window, uint64_t request) {
  std::unique_lock<std::mutex> hold(g_watchLock);
  // The loop tests flag and clock again after each wake-up, as a condition variable may wake
  // early. The wait length cannot wrap below zero, since the condition has just shown now <
  // deadline.
  for (uint64_t now = GetTickCount64(); !g_watchDone && now < deadline; now = GetTickCount64())
    g_watchWake.wait_for(hold, std::chrono::milliseconds(deadline - now));
  if (g_watchDone) return;
  // The lock is released before the handles are closed, so the worker, whose blocked call then
  // ends, can take it to set the flag.
  hold.unlock();
  CloseEvaluationRequests();
  if (window) PostMessageW(window, WM_APP + 5, 0, static_cast<LPARAM>(request));
}

void StopWatchdog() {
  {
    std::lock_guard<std::mutex> hold(g_watchLock);
    // Set under the lock so the change cannot fall between the watchdog's test and its wait, where
    // the notify would be lost and the join would last until the deadline.
    g_watchDone = true;
  }
  g_watchWake.notify_all();
  if (g_watchdog.joinable()) g_watchdog.join();
}
TickSource g_tick = nullptr;
OpenUrlFn g_openUrl = nullptr;

// The clock for the age of cached replies, replaceable through SetTickSource. Request deadlines
// use GetTickCount64 directly, so a substituted clock does not move them.
uint64_t Now() { return g_tick ? g_tick() : GetTickCount64(); }

void Store(const std::wstring& path, const std::string& reply) {
  // A path stored again moves to the newest place. Without the removal it would be listed twice,
  // and evicting the older entry would erase the fresh reply.
  if (g_cache.count(path)) g_cacheOrder.remove(path);
  g_cache[path] = CachedReply{Now(), reply};
  g_cacheOrder.push_back(path);
  // Eviction follows the time of storing, not of use: a cache hit does not touch the order. With a
  // limit of 2, storing A, B, C drops A even if A was read last.
  while (g_cache.size() > kMaxCachedReplies) {
    g_cache.erase(g_cacheOrder.front());
    g_cacheOrder.pop_front();
  }
}

void EvaluationThread(std::wstring path, std::string body, HWND window, EvaluationService service, uint64_t deadline,
                      uint64_t request) {
  std::string reply;
  bool ok = PostEvaluationRequest(service.primary, body, deadline, &reply);
  // The fallback gets whatever time is left of the same deadline, not a fresh one. An unset host
  // fails at once inside PostEvaluationRequest, so a service with just a fallback works, and after
  // the watchdog has closed the requests the second attempt is refused too.
  if (!ok) ok = PostEvaluationRequest(service.fallback, body, deadline, &reply);
  // The last byte must be in by the deadline.
  if (GetTickCount64() > deadline) ok = false;
  {
    std::lock_guard<std::mutex> hold(g_watchLock);
    g_watchDone = true;
  }
  g_watchWake.notify_all();
  HandOverReply(window, path, ok ? std::move(reply) : std::string(), ok, PostMessageW, request);
}

// The worker's own copies of all it needs, so a later change of path or settings on the UI side
// does not reach a running request. It lives on the heap because the thread start takes a single
// pointer; RunWorker frees it.
struct WorkerJob {
  std::wstring path;
  std::string body;
  HWND window;
  EvaluationService service;
  uint64_t deadline;
  uint64_t request;
};

unsigned __stdcall RunWorker(void* p) {
  const std::unique_ptr<WorkerJob> job(static_cast<WorkerJob*>(p));
  EvaluationThread(std::move(job->path), std::move(job->body), job->window, job->service, job->deadline,
                   job->request);
  return 0;
}

void JoinWorker() {
  if (!g_worker) return;
  WaitForSingleObject(g_worker, INFINITE);
  CloseHandle(g_worker);
  g_worker = nullptr;
}

// A JSON string of a UTF-16 text: quotes, backslashes and control
// characters escaped, a lone surrogate as U+FFFD.
std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Joins the pair and steps over its second half. For D83D DE00 this gives 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
      out += buf;
    } else {
      AppendUtf8(c, &out);
    }
  }
  return out + "\"";
}

// A strict reader of JSON text that only checks its form (nesting bounded).
class JsonChecker {
 public:
  explicit JsonChecker(const std::string& t) : t_(t) {}
  // The text must be one object with nothing but blanks around it; a bare array, a number or
  // trailing text is refused.
  bool Object() {
    Blanks();
    if (!Peek('{') || !Value(0)) return false;
    Blanks();
    return i_ == t_.size();
  }

 private:
  bool Peek(char c) const { return i_ < t_.size() && t_[i_] == c; }
  void Blanks() {
    while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t' || t_[i_] == '\n' || t_[i_] == '\r')) ++i_;
  }
  bool Word(const char* w) {
    const size_t n = strlen(w);
    // The position never passes the end of the text, which compare needs: it throws for a start
    // beyond the size but accepts one equal to it.
    if (t_.compare(i_, n, w) != 0) return false;
    i_ += n;
    return true;
  }
  bool Digits() {
    const size_t from = i_;
    while (i_ < t_.size() && t_[i_] >= '0' && t_[i_] <= '9') ++i_;
    return i_ > from;
  }
  bool Number() {
    if (Peek('-')) ++i_;
    // A leading zero ends the integer part. For 01 the number stops after the 0, and the caller
    // then fails on the 1, where it expects a comma, a closing bracket or the end.
    if (Peek('0')) {
      ++i_;
    } else if (!Digits()) {
      return false;
    }
    if (Peek('.')) {
      ++i_;
      if (!Digits()) return false;
    }
    if (Peek('e') || Peek('E')) {
      ++i_;
      if (Peek('+') || Peek('-')) ++i_;
      if (!Digits()) return false;
    }
    return true;
  }
  // Must be called with the position on the opening quote, which it skips untested. Bytes from
  // 0x80 up pass without a check of their UTF-8 form.
  bool String() {
    ++i_;  // the opening quote
    while (i_ < t_.size()) {
      const unsigned char c = static_cast<unsigned char>(t_[i_++]);
      if (c == '"') return true;
      if (c < 0x20) return false;
      if (c != '\\') continue;
      if (i_ >= t_.size()) return false;
      const char e = t_[i_++];
      if (e == 'u') {
        for (int k = 0; k < 4; ++k, ++i_)
          if (i_ >= t_.size() || !isxdigit(static_cast<unsigned char>(t_[i_]))) return false;
      } else if (!strchr("\"\\/bfnrt", e) || e == 0) {
        return false;
      }
    }
    return false;
  }
  bool Value(int depth) {
    Blanks();
    if (i_ >= t_.size()) return false;
    const char c = t_[i_];
    if (c == '"') return String();
    if (c == '{' || c == '[') {
      // Value calls itself for nested content, so the limit keeps a hostile nesting from
      // exhausting the stack. The outermost object has depth 0: 64 levels pass, the 65th is
      // refused.
      if (depth >= 64) return false;
      const char close = c == '{' ? '}' : ']';
      ++i_;
      Blanks();
      if (Peek(close)) {
        ++i_;
        return true;
      }
      for (;;) {
        if (c == '{') {
          Blanks();
          if (!Peek('"') || !String()) return false;
          Blanks();
          if (!Peek(':')) return false;
          ++i_;
        }
        if (!Value(depth + 1)) return false;
        Blanks();
        if (Peek(close)) {
          ++i_;
          return true;
        }
        if (!Peek(',')) return false;
        // After a comma the loop demands another member, so a trailing comma fails: in an object
        // the quote is missing, in an array the closing bracket is no value.
        ++i_;
      }
    }
    if (c == 't') return Word("true");
    if (c == 'f') return Word("false");
    if (c == 'n') return Word("null");
    return Number();
  }
  const std::string& t_;
  size_t i_ = 0;
};

}  // namespace

bool IsJsonObjectText(const std::string& text) { return JsonChecker(text).Object(); }

EvaluationPanel& Evaluation() {
  static EvaluationPanel panel;
  return panel;
}

// Returns an empty name for text it refuses, which the callers treat as a host that is not set.
// Without a port the struct's default stays: " host:81 " gives host and 81, "host" gives host and
// the default.
EvaluationHost ParseServiceHost(const std::wstring& text) {
  EvaluationHost host;
  size_t from = text.find_first_not_of(L" \t"), to = text.find_last_not_of(L" \t");
  if (from == std::wstring::npos) return host;
  std::wstring name = text.substr(from, to - from + 1);
  const size_t colon = name.find(L':');
  if (colon != std::wstring::npos) {
    // All after the first colon must be digits, so an address with several colons is refused here.
    // At most five digits means wcstol cannot overflow before the range test.
    const std::wstring digits = name.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos)
      return host;
    const long port = wcstol(digits.c_str(), nullptr, 10);
    if (port < 1 || port > 65535) return host;
    host.port = static_cast<INTERNET_PORT>(port);
    name.resize(colon);
  }
  if (name.find_first_of(L" \t/\\@?#") != std::wstring::npos) return EvaluationHost();
  host.name = name;
  return host;
}

std::wstring RefusedHostReason(const std::wstring& text) {
  if (text.find_first_not_of(L" \t") == std::wstring::npos || !ParseServiceHost(text).name.empty())
    return std::wstring();
  if (text.find(L"://") != std::wstring::npos) return L"不要写 http:// 等前缀, 只填 主机 或 主机:端口 (请求总是明文 HTTP)";
  if (text.find(L'[') != std::wstring::npos || std::count(text.begin(), text.end(), L':') > 1)
    return L"不支持 IPv6 地址, 请填主机名或 IPv4 地址";
  if (text.find_first_of(L"/\\?#") != std::wstring::npos) return L"不要写路径, 只填 主机 或 主机:端口";
  if (text.find(L':') != std::wstring::npos) return L"端口须为 1 至 65535 的数字";
  return L"主机名中不能有空格或 @ 等字符";
}

std::wstring UnconfiguredText() {
  std::wstring text;
  for (int i = 0; i < 2; ++i) {
    const std::wstring why = RefusedHostReason(State().serviceHosts[i]);
    if (why.empty()) continue;
    text += L"「" + Utf8ToWide(kServiceHostKeys[i]) + L"」的值「" + State().serviceHosts[i] + L"」未被采用: " + why + L"。";
  }
  return text + L"在插件设置中填写「评估服务主机」(可写 主机:端口, 默认端口 8096) 后即可使用; 未配置时不会发送任何路径。";
}

EvaluationService ServiceSettings() {
  return EvaluationService{ParseServiceHost(State().serviceHosts[0]), ParseServiceHost(State().serviceHosts[1])};
}

bool EvaluationConfigured() {
  const EvaluationService s = ServiceSettings();
  return !s.primary.name.empty() || !s.fallback.name.empty();
}

// One "name:port" line per usable host, primary first. The record is compared as a whole, so a
// changed port, a new host or swapped hosts all make the earlier consent void.
std::wstring ConsentHostsRecord() {
  const EvaluationService s = ServiceSettings();
  std::wstring record;
  for (const EvaluationHost* h : {&s.primary, &s.fallback})
    if (!h->name.empty()) record += h->name + L":" + std::to_wstring(h->port) + L"\n";
  return record;
}

bool ConsentedToServiceHosts() {
  return State().privacyConsented && EvaluationConfigured() && State().consentedHosts == ConsentHostsRecord();
}

std::wstring ConsentHostsText() {
  const EvaluationService s = ServiceSettings();
  std::wstring text = L"路径将以明文 HTTP 发送至 ";
  auto name = [](const EvaluationHost& h) { return h.name + L":" + std::to_wstring(h.port); };
  if (!s.primary.name.empty()) text += name(s.primary);
  if (!s.fallback.name.empty()) text += (s.primary.name.empty() ? L"" : L", 备用 ") + name(s.fallback);
  return text;
}

// Saves the consent together with the hosts it was given for, and mirrors both in State() so
// ConsentedToServiceHosts holds at once without reading them back.
void RecordConsent() {
  const std::wstring record = ConsentHostsRecord();
  WriteDataText("已同意隐私条款", L"1");
  WriteDataText("已同意的评估服务主机", record);
  State().privacyConsented = true;
  State().consentedHosts = record;
  Evaluation().state = kIdle;
}

void OnServiceHostsChanged() {
  EvaluationPanel& e = Evaluation();
  if (!Win().hwnd || e.state == kConsent || ConsentedToServiceHosts()) return;
  // Leaving kEvaluating here also means that the reply of a running request may still be cached
  // but is not shown, as OnEvaluationReply shows it in that state alone.
  e.state = kConsent;
  Win().sideScroll = 0;
  if (Win().hwnd) KillTimer(Win().hwnd, 3);
  Repaint();
}

void SetEvaluationDeadline(uint32_t ms) { g_deadlineMs = ms ? ms : kEvaluationDeadlineMs; }

// Takes the outcome from the worker, or from StartPathEvaluation when no thread could start. The
// record is deleted here if there is no window or the post fails, since nobody would receive it.
void HandOverReply(HWND window, const std::wstring& path, std::string reply, bool ok, PostReplyFn post,
                   uint64_t request) {
  auto* record = new ReplyRecord{path, std::move(reply), ok, request};
  Evaluation().busy = false;
  if (!window || !post(window, WM_APP + 4, 0, reinterpret_cast<LPARAM>(record))) delete record;
}

// For the folder C:\a the path is sent as "C:\\a" and the folder flag as a bare true, not a
// string.
std::string EvaluationBody(const std::wstring& path, bool isFolder) {
  return "{\"路径\":" + JsonString(path) + ",\"文件夹\":" + (isFolder ? "true" : "false") +
         ",\"操作系统\":\"windows\",\"语言\":\"zh\"}";
}

bool ParseEvaluationReply(const std::string& body) {
  EvaluationPanel& e = Evaluation();
  if (!IsJsonObjectText(body)) {
    // A portal's page, a proxy's error, an empty body: no evaluation.
    e.result = EvaluationResult();
    e.state = kFailed;
    e.notAReply = true;
    Repaint();
    return false;
  }
  e.notAReply = false;
  // Filled from scratch, so fields missing in this reply do not keep the values of the previous
  // one.
  EvaluationResult r;
  r.error = JsonFieldText(body, "错误");
  r.name = JsonFieldText(body, "名称");
  r.category = JsonFieldText(body, "类别");
  r.product = JsonFieldText(body, "产品名称");
  r.vendor = JsonFieldText(body, "厂商");
  r.description = JsonFieldText(body, "描述");
  r.website = JsonFieldText(body, "官网");
  r.note = JsonFieldText(body, "备注");
  r.action = JsonFieldText(body, "推荐操作");
  r.reliability = JsonFieldText(body, "可靠性");
  if (!r.reliability.empty() && r.reliability.find(L'%') == std::wstring::npos) r.reliability += L"%";
  std::wstring score = JsonFieldText(body, "可删除评分");
  if (!score.empty())
    r.deletableScore = static_cast<int32_t>(std::clamp<int64_t>(LeadingInteger(score), -INT_MAX, INT_MAX));
  const std::string key = "\"删除后重建\":";
  size_t at = body.find(key);
  if (at != std::string::npos) {
    at += key.size();
    while (at < body.size() && body[at] == ' ') ++at;
    // Anything other than true or false leaves the field at its default, which the panel shows as
    // no tile. The position is at most the body's size, which compare accepts.
    if (body.compare(at, 4, "true") == 0) r.rebuiltAfterDelete = 1;
    else if (body.compare(at, 5, "false") == 0) r.rebuiltAfterDelete = 0;
  }
  e.result = r;
  e.state = r.error.empty() ? kResult : kServiceError;
  Repaint();
  return true;
}

std::wstring EvaluationFailureText() {
  const std::wstring leaf = L"「" + LeafName(Evaluation().evaluatedPath) + L"」";
  if (Evaluation().notAReply)
    return leaf + L"评估失败: 服务返回的不是评估结果 (可能是网关或代理的页面); 请检查「评估服务主机」的设置";
  return leaf + L"评估失败, 请稍后重试; 若持续失败请检查网络或服务可用性";
}

void ResetEvaluationForWindow(bool consented) {
  Evaluation().state = consented ? kIdle : kConsent;
  Evaluation().spinnerFrame = 0;
}

void StartPathEvaluation(const std::wstring& path, bool isFolder) {
  EvaluationPanel& e = Evaluation();
  if (e.state != kIdle && e.state != kResult && e.state != kFailed) return;
  // After a deadline the panel shows a failure while the worker may still be running; busy then
  // holds back a new request until that worker hands over.
  if (path.empty() || e.busy || !EvaluationConfigured()) return;
  if (!ConsentedToServiceHosts()) {
    // The hosts changed since the consent: nothing is sent until agreed.
    e.state = kConsent;
    Repaint();
    return;
  }
  auto cached = g_cache.find(path);
  if (cached != g_cache.end()) {
    if (JsonFieldText(cached->second.reply, "错误").empty() || Now() - cached->second.receivedAt < kErrorKeptMs) {
      e.evaluatedPath = path;
      ParseEvaluationReply(cached->second.reply);
      return;
    }
    g_cacheOrder.remove(path);
    g_cache.erase(cached);
  }
  e.evaluatedPath = path;
  e.state = kEvaluating;
  HWND window = Win().hwnd;
  if (window) SetTimer(window, 3, 33, nullptr);
  Repaint();
  e.busy = true;
  std::string body = EvaluationBody(path, isFolder);
  // The order matters. The old worker clears busy shortly before it ends, so it is waited for
  // here; the old watchdog must be joined before its thread object is assigned again, and before
  // requests are allowed, since it could otherwise close them anew.
  JoinWorker();
  StopWatchdog();
  AllowEvaluationRequests();
  const uint64_t deadline = GetTickCount64() + g_deadlineMs;
  // The new number makes messages still queued from an earlier request fail the comparison in both
  // message handlers.
  ++g_request;
  g_watchDone = false;
  g_watchdog = std::thread(Watchdog, deadline, window, g_request);
  auto* job = new WorkerJob{path, std::move(body), window, ServiceSettings(), deadline, g_request};
  const uintptr_t worker = _beginthreadex(nullptr, 0, &RunWorker, job, 0, nullptr);
  if (worker) {
    g_worker = reinterpret_cast<HANDLE>(worker);
    return;
  }
  // No thread: the request fails at once, as one that got no reply.
  delete job;
  // The job was not taken over, so it is freed here, and the watchdog is stopped so it does not
  // report a deadline for a request already failed.
  StopWatchdog();
  HandOverReply(window, path, std::string(), false, PostMessageW, g_request);
}

// Handles the watchdog's message. A message for an older request, or one that arrives after the
// reply was shown, changes nothing.
void OnEvaluationDeadline(LPARAM request) {
  EvaluationPanel& e = Evaluation();
  if (static_cast<uint64_t>(request) != g_request || e.state != kEvaluating) return;
  e.state = kFailed;
  e.notAReply = false;
  if (Win().hwnd) KillTimer(Win().hwnd, 3);
  Repaint();
}

void OnEvaluationReply(LPARAM lp) {
  auto* record = reinterpret_cast<ReplyRecord*>(lp);
  if (!record) return;
  EvaluationPanel& e = Evaluation();
  // Decides about display alone. A valid reply that is no longer awaited is still stored, so the
  // next click on its path needs no request.
  const bool shown = record->request == g_request && record->path == e.evaluatedPath && e.state == kEvaluating;
  if (record->ok && IsJsonObjectText(record->reply)) {
    Store(record->path, record->reply);
    if (shown) ParseEvaluationReply(record->reply);
  } else if (shown) {
    if (record->ok) {
      ParseEvaluationReply(record->reply);  // the failure line, not cached
    } else {
      e.state = kFailed;
      e.notAReply = false;
    }
  }
  if (Win().hwnd) KillTimer(Win().hwnd, 3);
  delete record;
  Repaint();
}

// Stopping the watchdog first ends its posting to the window. Closing the requests also bars new
// ones, so a worker about to try the fallback gives up as well.
void ShutdownEvaluation() {
  StopWatchdog();
  CloseEvaluationRequests();
  if (!g_worker) return;
  // Under Wine a closed handle does not end a receive that waits: after half
  // a second the worker is left to end on its own, with this DLL pinned so
  // its code stays mapped (it touches nothing but its copies and the flag).
  for (int i = 0; i < 50 && Evaluation().busy; ++i) Sleep(10);
  if (Evaluation().busy) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&ShutdownEvaluation), &self);
    CloseHandle(g_worker);
    g_worker = nullptr;
  } else {
    // With busy cleared the worker has just its post and return left, so the unlimited wait is
    // short.
    JoinWorker();
  }
}

size_t CachedReplies() { return g_cache.size(); }

void StoreEvaluationReply(const std::wstring& path, const std::string& reply) { Store(path, reply); }

bool HasCachedReply(const std::wstring& path) { return g_cache.count(path) != 0; }

void ClearEvaluationCache() {
  g_cache.clear();
  g_cacheOrder.clear();
}

void SetTickSource(TickSource source) { g_tick = source; }
void SetOpenUrl(OpenUrlFn fn) { g_openUrl = fn; }

bool IsOpenableWebAddress(const std::wstring& url) {
  size_t rest = 0;
  for (const wchar_t* scheme : {L"http://", L"https://"})
    if (_wcsnicmp(url.c_str(), scheme, wcslen(scheme)) == 0) rest = wcslen(scheme);
  if (rest == 0) return false;
  for (wchar_t c : url)
    if (c <= 0x20 || (c >= 0x7F && c <= 0x9F) || c == L'"' || c == L'\'' || iswspace(c)) return false;
  std::wstring authority = url.substr(rest, url.find_first_of(L"/?#", rest) - rest);
  size_t at = authority.rfind(L'@');
  if (at != std::wstring::npos) authority.erase(0, at + 1);
  return !authority.empty() && authority[0] != L':';
}

void OpenEvaluationWebsite() {
  const std::wstring& url = Evaluation().result.website;
  // The address comes from the service's reply, and ShellExecuteW would open files and programs
  // too, so anything but a web address stops here.
  if (!IsOpenableWebAddress(url)) return;
  if (g_openUrl) {
    g_openUrl(url);
  } else {
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

}  // namespace diskatlas
