/*
 * Runs the plug-in inside the test process, with the calling test thread standing in for the
 * host's UI thread. Operations go out on a separate std::thread while the caller pumps window
 * messages, so that jobs meant for the UI thread can run and the request can finish. RunningPlugin
 * picks a port and writes the configuration before it calls Init, and its destructor calls
 * Shutdown. DeadFrameWatch keeps its thread alive after the call, to see whether something still
 * writes into the dead stack frames.
 */
#include "plugins/agentgate/tests/test_support.h"

#include <atomic>
#include <thread>

namespace agentgate::testing {

void EnsureDefaultEngine() {
  static zem_engine* engine = zem_Create();
  zem_SetDefaultEngine(engine);
}

void ClearDefaultEngine() { zem_SetDefaultEngine(nullptr); }

int FreePort() {
  static bool started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d) == 0;
  }();
  (void)started;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  // Binding to port 0 makes Windows pick an unused port; getsockname reads the number back in
  // network byte order.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  closesocket(s);
  return ntohs(a.sin_port);
}

bool PumpUntil(const std::function<bool()>& pred, int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    if (pred()) return true;
    // The signed reading of the difference survives a wrap of GetTickCount: end 5 against tick
    // 0xFFFFFFFB leaves 10 ms.
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    // The 5 ms limit lets a predicate set by another thread be noticed even when no message
    // arrives.
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

int InvokePumping(const char* name, const Args& args, std::string* out, std::string* err) {
  std::atomic<bool> done{false};
  int status = -1;
  out->clear();
  err->clear();
  std::thread t([&] {
    status = InvokeOp(FindOpByName(name), args, out, err);
    done = true;
  });
  PumpUntil([&] { return done.load(); }, 30000);
  // The join makes the thread's writes to status, out and err visible here.
  t.join();
  return status;
}

namespace {

// 64 KiB below the caller's frame set to a pattern, kept while `hold` runs.
__attribute__((noinline)) bool PatternSurvives(const std::function<void()>& hold) {
  volatile unsigned char area[65536];
  for (size_t i = 0; i < sizeof area; ++i) area[i] = 0xA5;
  hold();
  for (size_t i = 0; i < sizeof area; ++i) {
    if (area[i] != 0xA5) return false;
  }
  return true;
}

}  // namespace

DeadFrameWatch::DeadFrameWatch(const char* name, Args args) {
  thread_ = std::thread([this, name, args = std::move(args)] {
    status = InvokeOp(FindOpByName(name), args, &out, &err);
    stackWhole = PatternSurvives([this] {
      // Set only once the pattern is laid, so WaitReturned's true means the watch has begun.
      returned_ = true;
      while (!release_.load()) Sleep(1);
    });
  });
}

DeadFrameWatch::~DeadFrameWatch() { Finish(); }

bool DeadFrameWatch::WaitReturned(int ms) {
  DWORD end = GetTickCount() + static_cast<DWORD>(ms);
  while (!returned_.load()) {
    if (static_cast<int>(end - GetTickCount()) <= 0) return false;
    Sleep(1);
  }
  return true;
}

void DeadFrameWatch::Finish() {
  release_ = true;
  if (thread_.joinable()) thread_.join();
}

std::string ConfigWithPort(int port, const std::string& extra) {
  return "{\"端口\":\"" + std::to_string(port) + "\"" + (extra.empty() ? "" : "," + extra) + "}";
}

RunningPlugin::RunningPlugin(const std::string& extraConfig, zem_engine* engine) {
  if (engine)
    zem_SetDefaultEngine(engine);
  else
    EnsureDefaultEngine();
  port_ = FreePort();
  host_.SetConfig(ConfigWithPort(port_, extraConfig));
  init_ = ZemPlugin_Init(host_.Handle(), host_.Table());
}

RunningPlugin::~RunningPlugin() { ZemPlugin_Shutdown(host_.Handle()); }

void RunningPlugin::Reconfigure(const std::string& extraConfig) {
  host_.SetConfig(ConfigWithPort(port_, extraConfig));
  ZemPlugin_OnConfigChanged(host_.Handle(), "[\"令牌\"]");
}

}  // namespace agentgate::testing
