// A client of the kind tools written for Dezavozare are: it owns a top-level
// reply window, finds the server by its class and sends it the records of a
// script, printing every answer and every reply it receives.
//
//   dzipc_client <script>
//
// Script lines (numbers decimal or 0x hex):
//   wait-created <ms>        pump until a DEZAVOZARE_IPC_CREATED arrived
//   user <wParam> <lParam>   WM_USER; prints "user W L -> R"
//   copy <dwData> <hex>      WM_COPYDATA with those bytes; "HWND" in the hex
//                            stands for the reply window's 32-bit handle
//                            (8 hex digits, little-endian), "SRVW" for the
//                            server window's own handle; prints
//                            "copy D <cbData> -> R"
//   copynull <dwData>        WM_COPYDATA with no data
//   copyfrom-none <dwData> <hex>  the same record with wParam 0 (no sender)
//   close                    WM_CLOSE; prints "close -> alive 0|1"
//   replies <n> <ms>         pump until n replies arrived in all
//   pump <ms>                pump for that long
// Each reply prints "reply dwData=<x> cb=<n> <hex>". At the end:
// "created <count>".
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

UINT g_created = 0;
int g_createdCount = 0;
int g_replies = 0;
HWND g_window = nullptr;

void Print(const std::string& line) {
  fputs((line + "\n").c_str(), stdout);
  fflush(stdout);
}

std::string Hex(const void* data, size_t n) {
  static const char* d = "0123456789abcdef";
  std::string out;
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    out.push_back(d[p[i] >> 4]);
    out.push_back(d[p[i] & 15]);
  }
  return out;
}

LRESULT CALLBACK ReplyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_COPYDATA) {
    const COPYDATASTRUCT* c = reinterpret_cast<const COPYDATASTRUCT*>(lp);
    char head[96];
    snprintf(head, sizeof head, "reply dwData=0x%llx cb=%lu ", static_cast<unsigned long long>(c->dwData),
             static_cast<unsigned long>(c->cbData));
    Print(head + (c->lpData ? Hex(c->lpData, c->cbData) : std::string("null")));
    ++g_replies;
    return 1;
  }
  if (g_created && m == g_created) {
    ++g_createdCount;
    return 0;
  }
  return DefWindowProcW(w, m, wp, lp);
}

void Pump(DWORD ms, int wantReplies, bool wantCreated) {
  DWORD start = GetTickCount();
  while (GetTickCount() - start < ms) {
    if (wantReplies >= 0 && g_replies >= wantReplies) return;
    if (wantCreated && g_createdCount > 0) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
  }
}

unsigned long long Number(const std::string& s) { return std::stoull(s, nullptr, 0); }

HWND Server() { return FindWindowW(L"DEZAVOZARE_TASKBAR_NOTIFICATION", nullptr); }

// A window's 32-bit handle as 8 hex digits, little-endian.
std::string HandleHex(HWND window) {
  uint32_t h = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
  uint8_t le[4] = {static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                   static_cast<uint8_t>(h >> 24)};
  return Hex(le, 4);
}

std::vector<uint8_t> Bytes(std::string hex) {
  const std::string mine = HandleHex(g_window), server = HandleHex(Server());
  for (size_t at = hex.find("HWND"); at != std::string::npos; at = hex.find("HWND")) hex.replace(at, 4, mine);
  for (size_t at = hex.find("SRVW"); at != std::string::npos; at = hex.find("SRVW")) hex.replace(at, 4, server);
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) {
    fputs("usage: dzipc_client <script>\n", stderr);
    return 2;
  }
  _setmode(_fileno(stdout), _O_BINARY);  // one "\n" per line
  g_created = RegisterWindowMessageW(L"DEZAVOZARE_IPC_CREATED");
  WNDCLASSW wc{};
  wc.lpfnWndProc = ReplyProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"DzIpcClientReply";
  RegisterClassW(&wc);
  g_window = CreateWindowExW(0, wc.lpszClassName, L"dzipc", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance, nullptr);
  std::ifstream file(argv[1], std::ios::binary);
  std::string line;
  while (std::getline(file, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::string op;
    in >> op;
    if (op.empty() || op[0] == '#') continue;
    if (op == "wait-created") {
      std::string ms;
      in >> ms;
      Pump(static_cast<DWORD>(Number(ms)), -1, true);
    } else if (op == "user") {
      std::string w, l;
      in >> w >> l;
      DWORD_PTR answer = 0;
      LRESULT ok = SendMessageTimeoutW(Server(), WM_USER, static_cast<WPARAM>(Number(w)), static_cast<LPARAM>(Number(l)),
                                       SMTO_ABORTIFHUNG, 5000, &answer);
      Print("user " + w + " " + l + " -> " + (ok ? std::to_string(static_cast<long long>(answer)) : "timeout"));
    } else if (op == "copy" || op == "copynull" || op == "copyfrom-none") {
      std::string d, hex;
      in >> d >> hex;
      std::vector<uint8_t> bytes = op == "copynull" ? std::vector<uint8_t>() : Bytes(hex);
      COPYDATASTRUCT c{};
      c.dwData = static_cast<ULONG_PTR>(Number(d));
      c.cbData = static_cast<DWORD>(bytes.size());
      c.lpData = bytes.empty() ? nullptr : bytes.data();
      DWORD_PTR answer = 0;
      WPARAM from = op == "copyfrom-none" ? 0 : reinterpret_cast<WPARAM>(g_window);
      LRESULT ok = SendMessageTimeoutW(Server(), WM_COPYDATA, from, reinterpret_cast<LPARAM>(&c), SMTO_ABORTIFHUNG,
                                       5000, &answer);
      Print("copy " + d + " " + std::to_string(bytes.size()) + " -> " +
            (ok ? std::to_string(static_cast<long long>(answer)) : "timeout"));
    } else if (op == "close") {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(Server(), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
      Print(std::string("close -> alive ") + (Server() ? "1" : "0"));
    } else if (op == "replies") {
      std::string n, ms;
      in >> n >> ms;
      Pump(static_cast<DWORD>(Number(ms)), static_cast<int>(Number(n)), false);
    } else if (op == "pump") {
      std::string ms;
      in >> ms;
      Pump(static_cast<DWORD>(Number(ms)), -1, false);
    } else {
      Print("unknown " + op);
    }
  }
  Print("created " + std::to_string(g_createdCount));
  return 0;
}
