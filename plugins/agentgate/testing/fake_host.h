// A fake host for agentgate's in-process tests: a ZemHostApi of a chosen
// size whose slots and extension functions record each call (name, thread)
// and answer from a script. Any extension name can be left out, so that
// GetExtensionApi gives null for it, as an older host would.
#pragma once
#include <windows.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sdk/zemplugin.h"

namespace agentgate::testing {

struct FakeCall {
  std::string name;  // slot or extension name
  std::string args;  // the arguments as text
  DWORD thread = 0;
};

class FakeHost {
 public:
  FakeHost();
  ~FakeHost();

  // The table handed to Init; its size field is `size` (272 = every slot).
  const ZemHostApi* Table(uint32_t size = 272);
  ZemPluginHandle* Handle() { return &handle_; }

  // config.get answers this text (the effective configuration).
  void SetConfig(const std::string& json);
  // config.get answers this code instead of a text.
  void SetConfigCode(int32_t code);
  // GetExtensionApi gives null for the name.
  void Remove(const std::string& extension);
  // The extension names the fake knows (the host's 45).
  static const std::vector<std::string>& ExtensionNames();

  std::vector<FakeCall> Calls();
  std::vector<std::string> LogLines();  // "<level> <text>"
  void ClearCalls();

  // What the fake's recorders call back into (one host per process).
  static FakeHost* Current();
  void Record(const std::string& name, const std::string& args);
  int32_t ConfigGet(char* buf, int32_t len);
  bool Has(const std::string& extension);

 private:
  ZemHostApi api_{};
  ZemPluginHandle handle_{ZEM_PLUGIN_HANDLE_MAGIC, 0};
  std::mutex lock_;
  std::vector<FakeCall> calls_;
  std::string config_;
  int32_t configCode_ = 0;
  bool configIsCode_ = false;
  std::set<std::string> removed_;
};

}  // namespace agentgate::testing
