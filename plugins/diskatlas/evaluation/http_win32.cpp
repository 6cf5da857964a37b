// The evaluation service's one POST over WinHTTP, closable from another
// thread (shutdown does not wait for the time-outs).
#include <mutex>

#include "plugins/diskatlas/evaluation/evaluation.h"

namespace diskatlas {

namespace {

std::mutex g_lock;
// The handles of the request in flight; shutdown closes them (under Wine a
// closed session alone does not end a receive that waits).
HINTERNET g_open = nullptr, g_openRequest = nullptr, g_openConnection = nullptr;
bool g_closed = false;

struct Handles {
  HINTERNET session = nullptr, connection = nullptr, request = nullptr;
  ~Handles() {
    bool mine = false;
    {
      std::lock_guard<std::mutex> hold(g_lock);
      mine = g_open == session;
      if (mine) g_open = g_openRequest = g_openConnection = nullptr;
    }
    // Handles closed by shutdown are not closed twice.
    if (!mine) return;
    if (request) WinHttpCloseHandle(request);
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
  }
};

}  // namespace

void CloseEvaluationRequests() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_closed = true;
  if (g_openRequest) WinHttpCloseHandle(g_openRequest);
  if (g_openConnection) WinHttpCloseHandle(g_openConnection);
  if (g_open) WinHttpCloseHandle(g_open);
  g_open = g_openRequest = g_openConnection = nullptr;
}

void AllowEvaluationRequests() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_closed = false;
}

bool PostEvaluationRequest(const std::wstring& host, INTERNET_PORT port, const std::string& body, std::string* reply) {
  reply->clear();
  Handles h;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_closed) return false;
    h.session = WinHttpOpen(L"ZemSpaceMap/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!h.session) return false;
    g_open = h.session;
  }
  WinHttpSetTimeouts(h.session, 10000, 10000, 10000, 10000);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_open != h.session) return false;
    h.connection = WinHttpConnect(h.session, host.c_str(), port, 0);
    if (!h.connection) return false;
    h.request = WinHttpOpenRequest(h.connection, L"POST", L"/Evaluation", nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    g_openConnection = h.connection;
    g_openRequest = h.request;
    if (!h.request) return false;
  }
  const DWORD length = static_cast<DWORD>(body.size());
  if (!WinHttpSendRequest(h.request, L"Content-Type: application/json\r\n", static_cast<DWORD>(-1L),
                          const_cast<char*>(body.data()), length, length, 0) ||
      !WinHttpReceiveResponse(h.request, nullptr))
    return false;
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status < 200 || status > 299)
    return false;
  char piece[4096];
  for (;;) {
    DWORD got = 0;
    if (!WinHttpReadData(h.request, piece, sizeof piece, &got) || got == 0) break;
    reply->append(piece, got);
    if (reply->size() > kMaxReplyBytes) {
      // Too large to be a reply: a failure, not cached.
      reply->clear();
      return false;
    }
  }
  return true;
}

}  // namespace diskatlas
