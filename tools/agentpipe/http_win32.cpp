// The HTTP client: one WinHTTP session shared by both threads, a connection
// and a request handle of its own for every POST.
#include "agentpipe.h"

#include <windows.h>
#include <winhttp.h>

#include <cwchar>

namespace {

INIT_ONCE g_sessionOnce = INIT_ONCE_STATIC_INIT;
HINTERNET g_session = nullptr;

std::wstring Wide(const std::string& s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), nullptr, 0);
  std::wstring w(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), int(s.size()), &w[0], n);
  return w;
}

BOOL CALLBACK OpenSessionOnce(PINIT_ONCE, PVOID, PVOID*) {
  HINTERNET s = WinHttpOpen(L"agentpipe/2.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  if (!s) {
    LogError("WinHttpOpen 失败");
  } else {
    WinHttpSetTimeouts(s, 5000, 5000, 10000, 300000);
  }
  g_session = s;
  return TRUE;
}

HINTERNET OpenSession() {
  InitOnceExecuteOnce(&g_sessionOnce, OpenSessionOnce, nullptr, nullptr);
  return g_session;
}

}  // namespace

int PostMcp(const BridgeOptions& o, const std::string& line, std::string& reply) {
  // A request's length travels as 32 bits.
  if (line.size() > 0xFFFFFFFFull) {
    LogError("请求行有 " + std::to_string(line.size()) + " 字节, 超过 4 GiB, 不发送");
    return 0;
  }
  HINTERNET session = OpenSession();
  if (!session) return 0;
  HINTERNET conn = WinHttpConnect(session, Wide(o.host).c_str(), o.port, 0);
  if (!conn) {
    LogError("连不上 " + o.host + ":" + std::to_string(o.port) + " (Tolvar在跑吗? 插件启用了吗?)");
    return 0;
  }
  HINTERNET req = WinHttpOpenRequest(conn, L"POST", Wide(o.path).c_str(), nullptr,
                                     WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
  if (!req) {
    WinHttpCloseHandle(conn);
    return 0;
  }
  // A redirect would carry the message to wherever the answer points.
  DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
  WinHttpSetOption(req, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
  std::string headers = "Content-Type: application/json\r\nAccept: application/json\r\n";
  if (!o.token.empty()) headers += "X-Token: " + o.token + "\r\n";
  std::wstring wheaders = Wide(headers);
  DWORD len = DWORD(line.size());
  if (!WinHttpSendRequest(req, wheaders.c_str(), DWORD(wheaders.size()),
                          len ? const_cast<char*>(line.data()) : nullptr, len, len, 0) ||
      !WinHttpReceiveResponse(req, nullptr)) {
    DWORD err = GetLastError();
    LogError("发请求失败 (WinHTTP 错 " + std::to_string(err) + ")");
    WinHttpCloseHandle(req);
    WinHttpCloseHandle(conn);
    return 0;
  }
  DWORD status = 0, size = sizeof status;
  if (!WinHttpQueryHeaders(req, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                           WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
    status = 0;
  // The announced length, when the answer has one (else it is chunked or
  // ends with the connection).
  wchar_t lengthText[32] = {};
  DWORD lengthSize = sizeof lengthText - sizeof(wchar_t);
  const bool announced = WinHttpQueryHeaders(req, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                                             lengthText, &lengthSize, WINHTTP_NO_HEADER_INDEX) != FALSE;
  const unsigned long long length = announced ? wcstoull(lengthText, nullptr, 10) : 0;
  // A read that fails before the end (the announced length, the last chunk)
  // is no answer: a part of a reply is not passed off as all of it.
  bool cut = false;
  for (;;) {
    DWORD avail = 0;
    if (!WinHttpQueryDataAvailable(req, &avail)) {
      cut = true;
      break;
    }
    if (avail == 0) break;
    size_t at = reply.size();
    reply.resize(at + avail);
    DWORD got = 0;
    if (!WinHttpReadData(req, &reply[at], avail, &got) || got == 0) {
      reply.resize(at);
      cut = true;
      break;
    }
    reply.resize(at + got);
  }
  if (announced && reply.size() < length) cut = true;
  WinHttpCloseHandle(req);
  WinHttpCloseHandle(conn);
  if (cut) {
    LogError("回复中途断了 (收到 " + std::to_string(reply.size()) + " 字节" +
             (announced ? ", 应有 " + std::to_string(length) : std::string()) + "), 按没有回答处理");
    reply.clear();
    return 0;
  }
  return int(status);
}
