// Shared pieces of agentgate's in-process tests: a default engine for the
// process, a free loopback port, a message pump for the test thread (which
// plays the host's UI thread) and a running plug-in over the fake host.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <thread>
#include <string>

#include "plugins/agentgate/core/core.h"
#include "plugins/agentgate/testing/fake_host.h"

extern "C" {
const ZemPluginAbiInfo* ZemPlugin_GetInfo(void);
int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api);
void ZemPlugin_OnConfigChanged(ZemPluginHandle* h, const char* changedKeys);
void ZemPlugin_OnDisabled(ZemPluginHandle* h);
void ZemPlugin_OnHostGone(ZemPluginHandle* h);
void ZemPlugin_Shutdown(ZemPluginHandle* h);
}

namespace agentgate::testing {

// Registers one engine as the process's default (made once, never destroyed).
void EnsureDefaultEngine();
// Clears the default engine (Init then has none).
void ClearDefaultEngine();
int FreePort();
// Pumps the test thread's messages until pred holds or ms pass; true when it held.
bool PumpUntil(const std::function<bool()>& pred, int ms);
void PumpFor(int ms);
// InvokeOp of the named operation on a request thread while this thread runs
// the UI jobs (up to 30 s); the status.
int InvokePumping(const char* name, const Args& args, std::string* out, std::string* err);

// A running plug-in on a free port with the given extra configuration
// members (a JSON object's inside, e.g. "\"令牌\":\"t\""), over the given
// engine (made the default) or the process's empty one.
class RunningPlugin {
 public:
  explicit RunningPlugin(const std::string& extraConfig = "", zem_engine* engine = nullptr);
  ~RunningPlugin();
  int port() const { return port_; }
  FakeHost& host() { return host_; }
  int initResult() const { return init_; }
  // Replaces the configuration and tells the plug-in, as the host does.
  void Reconfigure(const std::string& extraConfig);

 private:
  FakeHost host_;
  int port_ = 0;
  int init_ = 0;
};

std::string ConfigWithPort(int port, const std::string& extra);

// InvokeOp of the named operation on a request thread that, once the call
// has returned, lays a pattern over the stack its frames used and keeps it
// there until Finish: a UI job still running then and writing into those
// frames spoils the pattern (StackWhole false).
class DeadFrameWatch {
 public:
  DeadFrameWatch(const char* name, Args args);
  ~DeadFrameWatch();
  // Waits (without pumping) until the call has returned; true when it did.
  bool WaitReturned(int ms);
  bool Returned() const { return returned_.load(); }
  // Lets the thread check its pattern and end.
  void Finish();
  int status = -1;
  std::string out, err;
  bool stackWhole = false;

 private:
  std::atomic<bool> returned_{false}, release_{false};
  std::thread thread_;
};

}  // namespace agentgate::testing
