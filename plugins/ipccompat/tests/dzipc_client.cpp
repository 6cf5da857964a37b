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
//   menu <id>                WM_COMMAND to the "DEZAVOZARE" window; "menu I -> R"
//   state <wParam>           WM_USER to it; "state W -> R"
//   proxy-close              WM_CLOSE to it; "proxy-close -> alive 0|1"
//   replies <n> <ms>         pump until n replies arrived in all
//   pump <ms>                pump for that long
//   clock                    marks now
//   within <ms>              "within <ms>" when no more than ms have passed
//                            since the mark, else "over <ms> (<took>)"
//
// Pipe mode (connections numbered by the script; every wait is bounded):
//   pipe-open <n> [session]  connects n to "\\.\PIPE\Dezavozare IPC" or to the
//                            per-logon name; prints "pipe-open n ok|failed E"
//   pipe-raw <n> <hex>       writes those bytes
//   pipe-msg <n> <cmd> <hex> writes the header {cmd, size} and the payload
//   pipe-text <n> <cmd> <t>  the same with the rest of the line as payload
//   pipe-search <n> <cmd> <flags> <offset> <count> <sorts> <props> <text>
//                            a search request from its own packed-length
//                            writer; sorts and props are "-" or id:flags,...;
//                            the text is the rest of the line (UTF-8)
//   pipe-read <n> [ms]       reads one reply: "pipe n -> code size hex", or
//                            "pipe n closed" / "pipe n timeout"
//   pipe-close <n>
//   pipe-sddl <n>            prints the pipe's DACL and label as SDDL
//   pipe-random <conns> <messages> <seed>  random messages over that many
//                            connections, each answered or the connection
//                            closed and opened again; prints a summary
//   pipe-rounds <conns> <rounds>  command 0 round trips on each connection
//                            from its own thread; prints the answers and ms
//   pipe-slow <conns> <ms> <for>  opens that many connections, then each
//                            thread sends command 0 back to back, every
//                            message held half-sent for ms, for `for` ms in
//                            all (in the background, the script goes on)
//   pipe-slow-end            waits for those threads; "pipe-slow answered
//                            A ended E" (E connections the server ended)
// Each reply prints "reply dwData=<x> cb=<n> <hex>". At the end:
// "created <count>".
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h.
#include <aclapi.h>
#include <sddl.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// A reply can come in while this thread's own WM_COPYDATA is still being
// sent (a sending thread takes sent messages): it is printed after that
// record's answer, so the output is in the order things were asked.
bool g_sending = false;
std::vector<std::string> g_heldReplies;

void PrintReply(const std::string& line) {
  if (g_sending) {
    g_heldReplies.push_back(line);
  } else {
    Print(line);
  }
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
    PrintReply(head + (c->lpData ? Hex(c->lpData, c->cbData) : std::string("null")));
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

// A script number; 0 when the text is none.
unsigned long long Number(const std::string& s) { return strtoull(s.c_str(), nullptr, 0); }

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

// Pipe connections of the script.
struct PipeClient {
  HANDLE pipe = INVALID_HANDLE_VALUE;
  HANDLE event = nullptr;
};
std::vector<PipeClient> g_pipes(64);

std::wstring PipeName(bool session) {
  std::wstring name = L"\\\\.\\PIPE\\Dezavozare IPC";
  DWORD id = 0;
  if (session && ProcessIdToSessionId(GetCurrentProcessId(), &id)) name += L" Session " + std::to_wstring(id);
  return name;
}

DWORD OpenPipe(PipeClient* c, bool session) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    c->pipe = CreateFileW(PipeName(session).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_FLAG_OVERLAPPED, nullptr);
    if (c->pipe != INVALID_HANDLE_VALUE) break;
    const DWORD e = GetLastError();
    if (e != ERROR_PIPE_BUSY && e != ERROR_FILE_NOT_FOUND) return e;
    Sleep(25);  // every instance taken or not yet listening
  }
  if (c->pipe == INVALID_HANDLE_VALUE) return GetLastError();
  if (!c->event) c->event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return 0;
}

void ClosePipe(PipeClient* c) {
  if (c->pipe != INVALID_HANDLE_VALUE) CloseHandle(c->pipe);
  c->pipe = INVALID_HANDLE_VALUE;
}

// Moves n bytes within ms; 0 done, 1 closed or failed, 2 timed out.
int PipeIo(PipeClient* c, bool write, uint8_t* data, size_t n, DWORD ms) {
  size_t done = 0;
  while (done < n) {
    OVERLAPPED o{};
    ResetEvent(c->event);
    o.hEvent = c->event;
    DWORD moved = 0;
    const DWORD chunk = static_cast<DWORD>(n - done < 65536 ? n - done : 65536);
    BOOL ok = write ? WriteFile(c->pipe, data + done, chunk, &moved, &o) : ReadFile(c->pipe, data + done, chunk, &moved, &o);
    if (!ok) {
      if (GetLastError() != ERROR_IO_PENDING) return 1;
      if (WaitForSingleObject(c->event, ms) != WAIT_OBJECT_0) {
        CancelIoEx(c->pipe, &o);
        GetOverlappedResult(c->pipe, &o, &moved, TRUE);
        return 2;
      }
      if (!GetOverlappedResult(c->pipe, &o, &moved, TRUE)) return 1;
    }
    if (moved == 0) return 1;
    done += moved;
  }
  return 0;
}

void Put32(std::vector<uint8_t>* b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b->push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put64(std::vector<uint8_t>* b, uint64_t v) {
  Put32(b, static_cast<uint32_t>(v));
  Put32(b, static_cast<uint32_t>(v >> 32));
}

// The packed length: 1, 3, 7 or 15 bytes.
void PutPacked(std::vector<uint8_t>* b, uint64_t v) {
  if (v < 255) return b->push_back(static_cast<uint8_t>(v));
  b->push_back(255);
  if (v < 65790) {
    const uint32_t w = static_cast<uint32_t>(v - 255);
    b->push_back(static_cast<uint8_t>(w));
    b->push_back(static_cast<uint8_t>(w >> 8));
    return;
  }
  b->push_back(255);
  b->push_back(255);
  if (v < 4295033085ull) return Put32(b, static_cast<uint32_t>(v - 65790));
  Put32(b, 0xFFFFFFFFu);
  Put64(b, v - 4295033085ull);
}

// "-" or id:flags,id:flags
std::vector<std::pair<uint32_t, uint32_t>> Pairs(const std::string& list) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  if (list == "-") return out;
  std::istringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t colon = item.find(':');
    out.push_back({static_cast<uint32_t>(Number(item.substr(0, colon))),
                   colon == std::string::npos ? 0u : static_cast<uint32_t>(Number(item.substr(colon + 1)))});
  }
  return out;
}

std::vector<uint8_t> Message(uint32_t command, const std::vector<uint8_t>& payload) {
  std::vector<uint8_t> m;
  Put32(&m, command);
  Put32(&m, static_cast<uint32_t>(payload.size()));
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}

// One reply: 0 with code and body, 1 closed, 2 timed out.
int ReadReply(PipeClient* c, DWORD ms, uint32_t* code, std::vector<uint8_t>* body) {
  uint8_t head[8];
  if (int r = PipeIo(c, false, head, 8, ms)) return r;
  *code = head[0] | (head[1] << 8) | (head[2] << 16) | (static_cast<uint32_t>(head[3]) << 24);
  const uint32_t size = head[4] | (head[5] << 8) | (head[6] << 16) | (static_cast<uint32_t>(head[7]) << 24);
  body->assign(size, 0);
  return size ? PipeIo(c, false, body->data(), size, ms) : 0;
}

std::string RestOfLine(std::istringstream& in) {
  std::string rest;
  std::getline(in, rest);
  if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
  return rest;
}

// Random messages: commands 0-30 and the searches, sizes around the bounds,
// payloads of random bytes or damaged search requests.
void RandomMessages(int conns, int messages, unsigned seed) {
  std::vector<PipeClient> pool(static_cast<size_t>(conns));
  int answered = 0, closed = 0, timeouts = 0, reopened = 0;
  unsigned state = seed ? seed : 1;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return state >> 8;
  };
  for (PipeClient& c : pool) OpenPipe(&c, false);
  for (int i = 0; i < messages; ++i) {
    PipeClient& c = pool[static_cast<size_t>(i % conns)];
    if (c.pipe == INVALID_HANDLE_VALUE) {
      if (OpenPipe(&c, false)) continue;
      ++reopened;
    }
    const uint32_t pick = next() % 8;
    uint32_t command = pick < 3 ? (pick == 0 ? 7u : pick == 1 ? 22u : 23u) : next() % 32;
    std::vector<uint8_t> payload;
    const uint32_t kind = next() % 4;
    if (kind == 0) {
      payload.resize(next() % 64);
      for (uint8_t& b : payload) b = static_cast<uint8_t>(next());
    } else {
      // A search request, then cut or damaged.
      Put32(&payload, next() % 2 ? 0x4000u : 0u);
      PutPacked(&payload, 1);
      payload.push_back('a' + next() % 3);
      Put32(&payload, 0);
      Put32(&payload, next() % 5);
      PutPacked(&payload, next() % 3);
      Put64(&payload, next() % 300);
      PutPacked(&payload, next() % 3);
      Put64(&payload, next() % 300);
      if (kind == 2 && !payload.empty()) payload.resize(next() % payload.size());
      if (kind == 3) payload[next() % payload.size()] = static_cast<uint8_t>(next());
    }
    std::vector<uint8_t> m = Message(command, payload);
    if (next() % 50 == 0) {  // a size past the bound, or a lying size
      const uint32_t size = next() % 2 ? 1048577u : static_cast<uint32_t>(payload.size() + 1 + next() % 16);
      for (int b = 0; b < 4; ++b) m[4 + b] = static_cast<uint8_t>(size >> (8 * b));
    }
    uint32_t code = 0;
    std::vector<uint8_t> body;
    int r = PipeIo(&c, true, m.data(), m.size(), 15000);
    if (r == 0) r = ReadReply(&c, 15000, &code, &body);
    if (r == 0) {
      ++answered;
      if (code == 400 && body.size() == 4 && m[4] == 0x01 && m[6] == 0x10) ClosePipe(&c);  // oversized: closed
      continue;
    }
    if (r == 2) ++timeouts;
    else ++closed;
    ClosePipe(&c);
  }
  for (PipeClient& c : pool) ClosePipe(&c);
  Print("pipe-random answered " + std::to_string(answered) + " closed " + std::to_string(closed) + " timeouts " +
        std::to_string(timeouts) + " reopened " + std::to_string(reopened));
}

void Rounds(int conns, int rounds) {
  std::vector<std::thread> threads;
  std::vector<int> ok(static_cast<size_t>(conns), 0);
  const double start = GetTickCount();
  for (int t = 0; t < conns; ++t) {
    threads.emplace_back([t, rounds, &ok] {
      PipeClient c;
      if (OpenPipe(&c, false)) return;
      std::vector<uint8_t> m = Message(0, {});
      for (int i = 0; i < rounds; ++i) {
        uint32_t code = 0;
        std::vector<uint8_t> body;
        if (PipeIo(&c, true, m.data(), m.size(), 15000) || ReadReply(&c, 15000, &code, &body)) break;
        if (code == 200 && body.size() == 4 && body[0] == 1) ++ok[static_cast<size_t>(t)];
      }
      ClosePipe(&c);
      CloseHandle(c.event);
    });
  }
  for (std::thread& t : threads) t.join();
  int total = 0;
  for (int n : ok) total += n;
  Print("pipe-rounds answered " + std::to_string(total) + " ms " + std::to_string(static_cast<long>(GetTickCount() - start)));
}

std::vector<std::thread> g_slow;
std::atomic<int> g_slowAnswered{0}, g_slowEnded{0};

void SlowMessages(int conns, DWORD ms, DWORD total) {
  std::vector<PipeClient*> opened;
  for (int t = 0; t < conns; ++t) {
    auto* c = new PipeClient;
    if (OpenPipe(c, false) == 0) opened.push_back(c);
    else delete c;
  }
  const DWORD start = GetTickCount();
  for (PipeClient* c : opened) {
    g_slow.emplace_back([c, ms, total, start] {
      std::vector<uint8_t> m = Message(0, {});
      while (GetTickCount() - start < total) {
        uint32_t code = 0;
        std::vector<uint8_t> body;
        if (PipeIo(c, true, m.data(), 4, 15000) || (Sleep(ms), PipeIo(c, true, m.data() + 4, m.size() - 4, 15000)) ||
            ReadReply(c, 15000, &code, &body)) {
          ++g_slowEnded;
          break;
        }
        if (code == 200) ++g_slowAnswered;
      }
      ClosePipe(c);
      CloseHandle(c->event);
      delete c;
    });
  }
}

bool PipeCommand(const std::string& op, std::istringstream& in) {
  if (op.rfind("pipe-", 0) != 0) return false;
  std::string n;
  if (op != "pipe-random" && op != "pipe-rounds" && op != "pipe-slow" && op != "pipe-slow-end") in >> n;
  PipeClient* c = n.empty() ? nullptr : &g_pipes[Number(n) % g_pipes.size()];
  auto send = [c, &n](const std::vector<uint8_t>& bytes) {
    if (PipeIo(c, true, const_cast<uint8_t*>(bytes.data()), bytes.size(), 15000)) Print("pipe " + n + " write failed");
  };
  if (op == "pipe-open") {
    std::string mode;
    in >> mode;
    const DWORD e = OpenPipe(c, mode == "session");
    Print("pipe-open " + n + (e ? " failed " + std::to_string(e) : " ok"));
  } else if (op == "pipe-raw") {
    std::string hex;
    in >> hex;
    send(Bytes(hex));
  } else if (op == "pipe-msg") {
    std::string cmd, hex;
    in >> cmd >> hex;
    send(Message(static_cast<uint32_t>(Number(cmd)), Bytes(hex)));
  } else if (op == "pipe-text") {
    std::string cmd;
    in >> cmd;
    const std::string text = RestOfLine(in);
    send(Message(static_cast<uint32_t>(Number(cmd)), std::vector<uint8_t>(text.begin(), text.end())));
  } else if (op == "pipe-search") {
    std::string cmd, flags, offset, count, sorts, props;
    in >> cmd >> flags >> offset >> count >> sorts >> props;
    const std::string text = RestOfLine(in);
    const uint32_t f = static_cast<uint32_t>(Number(flags));
    std::vector<uint8_t> p;
    Put32(&p, f);
    PutPacked(&p, text.size());
    p.insert(p.end(), text.begin(), text.end());
    if (f & 0x4000) {
      Put64(&p, Number(offset));
      Put64(&p, Number(count));
    } else {
      Put32(&p, static_cast<uint32_t>(Number(offset)));
      Put32(&p, static_cast<uint32_t>(Number(count)));
    }
    for (const std::string* list : {&sorts, &props}) {
      const auto pairs = Pairs(*list);
      PutPacked(&p, pairs.size());
      for (const auto& pr : pairs) {
        Put32(&p, pr.first);
        Put32(&p, pr.second);
      }
    }
    send(Message(static_cast<uint32_t>(Number(cmd)), p));
  } else if (op == "pipe-read") {
    std::string ms;
    in >> ms;
    uint32_t code = 0;
    std::vector<uint8_t> body;
    const int r = ReadReply(c, ms.empty() ? 15000 : static_cast<DWORD>(Number(ms)), &code, &body);
    if (r == 0)
      Print("pipe " + n + " -> " + std::to_string(code) + " " + std::to_string(body.size()) + " " + Hex(body.data(), body.size()));
    else
      Print("pipe " + n + (r == 1 ? " closed" : " timeout"));
  } else if (op == "pipe-close") {
    ClosePipe(c);
  } else if (op == "pipe-sddl") {
    PSECURITY_DESCRIPTOR sd = nullptr;
    const DWORD e = GetSecurityInfo(c->pipe, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
                                    nullptr, nullptr, nullptr, nullptr, &sd);
    wchar_t* text = nullptr;
    if (e == 0 && ConvertSecurityDescriptorToStringSecurityDescriptorW(
                      sd, SDDL_REVISION_1, DACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION, &text, nullptr)) {
      char utf8[4096] = {};
      WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8 - 1, nullptr, nullptr);
      Print("pipe " + n + " sddl " + utf8);
      LocalFree(text);
    } else {
      Print("pipe " + n + " sddl failed " + std::to_string(e ? e : GetLastError()));
    }
    if (sd) LocalFree(sd);
  } else if (op == "pipe-random") {
    std::string conns, messages, seed;
    in >> conns >> messages >> seed;
    RandomMessages(static_cast<int>(Number(conns)), static_cast<int>(Number(messages)), static_cast<unsigned>(Number(seed)));
  } else if (op == "pipe-slow") {
    std::string conns, ms, total;
    in >> conns >> ms >> total;
    SlowMessages(static_cast<int>(Number(conns)), static_cast<DWORD>(Number(ms)), static_cast<DWORD>(Number(total)));
  } else if (op == "pipe-slow-end") {
    for (std::thread& t : g_slow) t.join();
    g_slow.clear();
    Print("pipe-slow answered " + std::to_string(g_slowAnswered.load()) + " ended " + std::to_string(g_slowEnded.load()));
  } else if (op == "pipe-rounds") {
    std::string conns, rounds;
    in >> conns >> rounds;
    Rounds(static_cast<int>(Number(conns)), static_cast<int>(Number(rounds)));
  } else {
    Print("unknown " + op);
  }
  return true;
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
  DWORD mark = GetTickCount();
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
      g_sending = true;
      LRESULT ok = SendMessageTimeoutW(Server(), WM_COPYDATA, from, reinterpret_cast<LPARAM>(&c), SMTO_ABORTIFHUNG,
                                       5000, &answer);
      g_sending = false;
      Print("copy " + d + " " + std::to_string(bytes.size()) + " -> " +
            (ok ? std::to_string(static_cast<long long>(answer)) : "timeout"));
      for (const std::string& line : g_heldReplies) Print(line);
      g_heldReplies.clear();
    } else if (op == "close") {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(Server(), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
      Print(std::string("close -> alive ") + (Server() ? "1" : "0"));
    } else if (op == "menu" || op == "state") {
      std::string w;
      in >> w;
      DWORD_PTR answer = 0;
      HWND proxy = FindWindowW(L"DEZAVOZARE", nullptr);
      LRESULT ok = proxy ? SendMessageTimeoutW(proxy, op == "menu" ? WM_COMMAND : WM_USER, static_cast<WPARAM>(Number(w)),
                                               0, SMTO_ABORTIFHUNG, 5000, &answer)
                         : 0;
      Print(op + " " + w + " -> " + (proxy ? ok ? std::to_string(static_cast<long long>(answer)) : "timeout" : "none"));
    } else if (op == "proxy-close") {
      DWORD_PTR answer = 0;
      SendMessageTimeoutW(FindWindowW(L"DEZAVOZARE", nullptr), WM_CLOSE, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer);
      Print(std::string("proxy-close -> alive ") + (FindWindowW(L"DEZAVOZARE", nullptr) ? "1" : "0"));
    } else if (op == "replies") {
      std::string n, ms;
      in >> n >> ms;
      Pump(static_cast<DWORD>(Number(ms)), static_cast<int>(Number(n)), false);
    } else if (op == "pump") {
      std::string ms;
      in >> ms;
      Pump(static_cast<DWORD>(Number(ms)), -1, false);
    } else if (op == "clock") {
      mark = GetTickCount();
    } else if (op == "within") {
      std::string ms;
      in >> ms;
      const DWORD took = GetTickCount() - mark;
      Print(took <= Number(ms) ? "within " + ms : "over " + ms + " (" + std::to_string(took) + ")");
    } else if (!PipeCommand(op, in)) {
      Print("unknown " + op);
    }
  }
  Print("created " + std::to_string(g_createdCount));
  return 0;
}
