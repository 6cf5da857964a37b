// bench_agentpipe_direct PORT COUNT: COUNT POSTs of a 1 KiB JSON-RPC request to
// 127.0.0.1:PORT/mcp on one WinHTTP session; prints the median time in ms.
#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

// Runs the POSTs one after another, timing each from the making of its connect handle to the
// closing of both handles; a failed send or receive ends the run with code 1 and prints no figure.
int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  INTERNET_PORT port = INTERNET_PORT(_wtoi(argv[1]));
  int count = _wtoi(argv[2]);
  std::string body = "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\",\"params\":{\"pad\":\"";
  // The filler brings the text to 1020 bytes and the three closing characters make it 1023.
  body += std::string(1024 - body.size() - 4, 'x') + "\"}}";
  HINTERNET s = WinHttpOpen(L"agentpipe/2.0", WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                            WINHTTP_NO_PROXY_BYPASS, 0);
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  std::vector<double> ms;
  const wchar_t* headers = L"Content-Type: application/json\r\nAccept: application/json\r\n";
  for (int i = 0; i < count; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    // Only the session outlives a round, so WinHTTP can reuse a kept-alive connection though these
    // handles are new.
    HINTERNET c = WinHttpConnect(s, L"127.0.0.1", port, 0);
    HINTERNET r = WinHttpOpenRequest(c, L"POST", L"/mcp", nullptr, WINHTTP_NO_REFERER,
                                     WINHTTP_DEFAULT_ACCEPT_TYPES, 0);
    if (!WinHttpSendRequest(r, headers, DWORD(-1), &body[0], DWORD(body.size()), DWORD(body.size()), 0) ||
        !WinHttpReceiveResponse(r, nullptr))
      return 1;
    char buf[4096];
    DWORD avail = 0, got = 0;
    // Reads the reply to its end, at most 4096 bytes a time, so the transfer is timed and the
    // connection can be reused.
    while (WinHttpQueryDataAvailable(r, &avail) && avail &&
           WinHttpReadData(r, buf, std::min<DWORD>(avail, sizeof buf), &got) && got) {
    }
    WinHttpCloseHandle(r);
    WinHttpCloseHandle(c);
    QueryPerformanceCounter(&b);
    ms.push_back(double(b.QuadPart - a.QuadPart) * 1000.0 / double(f.QuadPart));
  }
  std::sort(ms.begin(), ms.end());
  // With an even count this takes the upper middle value: of 4 times, the third smallest.
  std::printf("%.3f\n", ms[ms.size() / 2]);
  return 0;
}
