// The evaluation service's one POST over WinHTTP, closable from another
// thread (shutdown does not wait for the time-outs).
#include <algorithm>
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

namespace {

// What is left of the exchange's time, at most the 10 s of one step; 0 when
// the deadline has passed.
DWORD StepTimeout(uint64_t deadline) {
  const uint64_t now = GetTickCount64();
  return now >= deadline ? 0 : static_cast<DWORD>(std::min<uint64_t>(10000, deadline - now));
}

}  // namespace

bool PostEvaluationRequest(const EvaluationHost& host, const std::string& body, uint64_t deadline, std::string* reply) {
  reply->clear();
  Handles h;
  const DWORD first = StepTimeout(deadline);
  if (first == 0 || host.name.empty()) return false;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_closed) return false;
    h.session = WinHttpOpen(L"ZemSpaceMap/1.0", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
    if (!h.session) return false;
    g_open = h.session;
  }
  const int step = static_cast<int>(first);
  WinHttpSetTimeouts(h.session, step, step, step, step);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_open != h.session) return false;
    h.connection = WinHttpConnect(h.session, host.name.c_str(), host.port, 0);
    if (!h.connection) return false;
    h.request = WinHttpOpenRequest(h.connection, L"POST", L"/Evaluation", nullptr, WINHTTP_NO_REFERER,
                                   WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    g_openConnection = h.connection;
    g_openRequest = h.request;
    if (!h.request) return false;
  }
  // A redirect would carry the path to a host the user never agreed to.
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(h.request, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
  // Before each wait, the time left is its time-out (the watchdog closes the
  // handle at the deadline, for a reply that trickles in).
  auto bound = [&]() {
    DWORD left = StepTimeout(deadline);
    return left > 0 && WinHttpSetTimeouts(h.request, left, left, left, left) &&
           WinHttpSetOption(h.request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left);
  };
  const DWORD length = static_cast<DWORD>(body.size());
  if (!bound() ||
      !WinHttpSendRequest(h.request, L"Content-Type: application/json\r\n", static_cast<DWORD>(-1L),
                          const_cast<char*>(body.data()), length, length, 0) ||
      !bound() || !WinHttpReceiveResponse(h.request, nullptr))
    return false;
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(h.request, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &status, &size, WINHTTP_NO_HEADER_INDEX) ||
      status < 200 || status > 299)
    return false;
  DWORD announced = 0;
  size = sizeof announced;
  const bool hasLength = WinHttpQueryHeaders(h.request, WINHTTP_QUERY_CONTENT_LENGTH | WINHTTP_QUERY_FLAG_NUMBER,
                                             WINHTTP_HEADER_NAME_BY_INDEX, &announced, &size, WINHTTP_NO_HEADER_INDEX);
  // The whole body or nothing: a read that fails (a reset), a body shorter
  // than announced (cut off), one past the size limit or past the deadline
  // is a failure.
  // Only what has arrived is read (a read of more waits until it is all
  // there), so the deadline is checked between pieces.
  char piece[4096];
  for (;;) {
    DWORD wait = StepTimeout(deadline), ready = 0;
    if (wait == 0 || !WinHttpSetOption(h.request, WINHTTP_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait) ||
        !WinHttpQueryDataAvailable(h.request, &ready))
      break;
    DWORD got = 0;
    if (ready > 0 && !WinHttpReadData(h.request, piece, std::min<DWORD>(ready, sizeof piece), &got)) break;
    if (got == 0) {
      if (!hasLength || reply->size() == announced) return true;
      break;
    }
    reply->append(piece, got);
    if (reply->size() > kMaxReplyBytes) break;
  }
  reply->clear();
  return false;
}

}  // namespace diskatlas
