// A fake host for agentgate's in-process tests: a ZemHostApi of a chosen
// size whose slots and extension functions record each call (name, thread)
// and answer from a script. Any extension name can be left out, so that
// GetExtensionApi gives null for it, as an older host would.
#pragma once
#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "sdk/zemplugin.h"

namespace agentgate::testing {

// What one extension function answers: the text by the host's output rule
// (the full size for a null buffer, else the bytes that fit and their count)
// when hasText, else code; after delayMs. out and out2 fill the out
// parameters (created or found token, width and height, the choice, the
// result handle).
struct FakeAnswer {
  int32_t code = 0;
  std::string text;
  bool hasText = false;
  int delayMs = 0;
  int64_t out = 0;
  int64_t out2 = 0;
  static FakeAnswer Text(std::string t, int delay = 0) {
    FakeAnswer a;
    a.text = std::move(t);
    a.hasText = true;
    a.delayMs = delay;
    return a;
  }
  static FakeAnswer Code(int32_t c, int delay = 0) {
    FakeAnswer a;
    a.code = c;
    a.delayMs = delay;
    return a;
  }
};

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
  // The answer of an extension function; without one it records
  // "unscripted" and answers -4, so an unplanned call fails visibly.
  void Script(const std::string& extension, FakeAnswer answer);
  // Answers given once each, in order, before the script.
  void ScriptOnce(const std::string& extension, std::vector<FakeAnswer> answers);
  // Runs `hook` once, on the calling thread, at the start of the named
  // function's next call, before its arguments are read.
  void BeforeNextCall(const std::string& extension, std::function<void()> hook);
  // The extension names the fake knows (the host's 45).
  static const std::vector<std::string>& ExtensionNames();

  std::vector<FakeCall> Calls();
  // The arguments of each recorded call of the named function, in order.
  std::vector<std::string> ArgsOf(const std::string& name);
  std::vector<std::string> LogLines();  // "<level> <text>"
  void ClearCalls();

  // What the fake's recorders call back into (one host per process).
  static FakeHost* Current();
  void Record(const std::string& name, const std::string& args);
  int32_t ConfigGet(char* buf, int32_t len);
  bool Has(const std::string& extension);
  // Records the call, waits the scripted delay; false when unscripted.
  bool Answer(const std::string& name, const std::string& args, FakeAnswer* answer);
  void RunBeforeHook(const std::string& name);

 private:
  ZemHostApi api_{};
  ZemPluginHandle handle_{ZEM_PLUGIN_HANDLE_MAGIC, 0};
  std::mutex lock_;
  std::vector<FakeCall> calls_;
  std::string config_;
  int32_t configCode_ = 0;
  bool configIsCode_ = false;
  std::set<std::string> removed_;
  std::map<std::string, FakeAnswer> scripts_;
  std::map<std::string, std::vector<FakeAnswer>> once_;
  std::map<std::string, std::function<void()>> before_;
};

}  // namespace agentgate::testing
