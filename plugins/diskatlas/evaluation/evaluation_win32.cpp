// The evaluation's states, request body, worker, cache and reply reading.
#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <cstdlib>
#include <list>
#include <map>
#include <thread>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/plugin/debug_switches.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

// The service's hosts, filled in by its operators. A name under .invalid
// never resolves: until then every request fails over to the failure line.
constexpr wchar_t kPrimaryHost[] = L"evaluation.tolvar.invalid";
constexpr wchar_t kFallbackHost[] = L"evaluation-backup.tolvar.invalid";
constexpr INTERNET_PORT kServicePort = 8096;
constexpr uint64_t kErrorKeptMs = 300000;

struct CachedReply {
  uint64_t receivedAt = 0;
  std::string reply;
};
std::map<std::wstring, CachedReply> g_cache;
std::list<std::wstring> g_cacheOrder;  // oldest first

struct ReplyRecord {
  std::wstring path;
  std::string reply;
  bool ok = false;
};

std::thread g_worker;
TickSource g_tick = nullptr;
OpenUrlFn g_openUrl = nullptr;

uint64_t Now() { return g_tick ? g_tick() : GetTickCount64(); }

void Store(const std::wstring& path, const std::string& reply) {
  if (g_cache.count(path)) g_cacheOrder.remove(path);
  g_cache[path] = CachedReply{Now(), reply};
  g_cacheOrder.push_back(path);
  while (g_cache.size() > kMaxCachedReplies) {
    g_cache.erase(g_cacheOrder.front());
    g_cacheOrder.pop_front();
  }
}

void EvaluationThread(std::wstring path, std::string body, HWND window, EvaluationService service) {
  auto* record = new ReplyRecord{path, std::string(), false};
  record->ok = PostEvaluationRequest(service.primary, service.port, body, &record->reply);
  if (!record->ok && !service.fallback.empty()) {
    record->reply.clear();
    record->ok = PostEvaluationRequest(service.fallback, service.port, body, &record->reply);
  }
  if (!record->ok) record->reply.clear();
  if (!window || !PostMessageW(window, WM_APP + 4, 0, reinterpret_cast<LPARAM>(record))) delete record;
  Evaluation().busy = false;
}

void AppendUtf8(std::string* out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xF0 | (cp >> 18));
    *out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// A JSON string of a UTF-16 text: quotes, backslashes and control
// characters escaped, a lone surrogate as U+FFFD.
std::string JsonString(const std::wstring& text) {
  std::string out = "\"";
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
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
      AppendUtf8(&out, c);
    }
  }
  return out + "\"";
}

int32_t LeadingInteger(const std::wstring& text) {
  size_t i = 0;
  while (i < text.size() && iswspace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
  int64_t v = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) v = std::min<int64_t>(v * 10 + (text[i] - L'0'), INT_MAX);
  return static_cast<int32_t>(negative ? -v : v);
}

}  // namespace

EvaluationPanel& Evaluation() {
  static EvaluationPanel panel;
  return panel;
}

EvaluationService ServiceSettings() {
  EvaluationService s{kPrimaryHost, kFallbackHost, kServicePort};
  std::string sw = DebugSwitchValue("ZEM_DEBUG_DISKATLAS_SERVICE");
  size_t colon = sw.rfind(':');
  if (colon != std::string::npos && colon > 0) {
    int port = atoi(sw.c_str() + colon + 1);
    if (port > 0 && port < 65536) {
      s.primary = s.fallback = Utf8ToWide(sw.substr(0, colon));
      s.port = static_cast<INTERNET_PORT>(port);
    }
  }
  return s;
}

std::string EvaluationBody(const std::wstring& path, bool isFolder) {
  return "{\"路径\":" + JsonString(path) + ",\"文件夹\":" + (isFolder ? "true" : "false") +
         ",\"操作系统\":\"windows\",\"语言\":\"zh\"}";
}

void ParseEvaluationReply(const std::string& body) {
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
  if (!score.empty()) r.deletableScore = LeadingInteger(score);
  const std::string key = "\"删除后重建\":";
  size_t at = body.find(key);
  if (at != std::string::npos) {
    at += key.size();
    while (at < body.size() && body[at] == ' ') ++at;
    if (body.compare(at, 4, "true") == 0) r.rebuiltAfterDelete = 1;
    else if (body.compare(at, 5, "false") == 0) r.rebuiltAfterDelete = 0;
  }
  EvaluationPanel& e = Evaluation();
  e.result = r;
  e.state = r.error.empty() ? kResult : kServiceError;
  Repaint();
}

void ResetEvaluationForWindow(bool consented) {
  Evaluation().state = consented ? kIdle : kConsent;
  Evaluation().spinnerFrame = 0;
}

void StartPathEvaluation(const std::wstring& path, bool isFolder) {
  EvaluationPanel& e = Evaluation();
  if (e.state != kIdle && e.state != kResult && e.state != kFailed) return;
  if (path.empty() || e.busy) return;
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
  if (g_worker.joinable()) g_worker.join();
  AllowEvaluationRequests();
  g_worker = std::thread(EvaluationThread, path, body, window, ServiceSettings());
}

void OnEvaluationReply(LPARAM lp) {
  auto* record = reinterpret_cast<ReplyRecord*>(lp);
  if (!record) return;
  EvaluationPanel& e = Evaluation();
  if (record->ok) {
    Store(record->path, record->reply);
    if (record->path == e.evaluatedPath) ParseEvaluationReply(record->reply);
  } else if (record->path == e.evaluatedPath) {
    e.state = kFailed;
  }
  if (Win().hwnd) KillTimer(Win().hwnd, 3);
  delete record;
  Repaint();
}

void ShutdownEvaluation() {
  CloseEvaluationRequests();
  if (!g_worker.joinable()) return;
  // Under Wine a closed handle does not end a receive that waits: after half
  // a second the worker is left to end on its own, with this DLL pinned so
  // its code stays mapped (it touches nothing but its copies and the flag).
  for (int i = 0; i < 50 && Evaluation().busy; ++i) Sleep(10);
  if (Evaluation().busy) {
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(&ShutdownEvaluation), &self);
    g_worker.detach();
  } else {
    g_worker.join();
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

void OpenEvaluationWebsite() {
  const std::wstring& url = Evaluation().result.website;
  auto starts = [&](const wchar_t* scheme) { return _wcsnicmp(url.c_str(), scheme, wcslen(scheme)) == 0; };
  if (!starts(L"http://") && !starts(L"https://")) return;
  if (g_openUrl) {
    g_openUrl(url);
  } else {
    ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

}  // namespace diskatlas
