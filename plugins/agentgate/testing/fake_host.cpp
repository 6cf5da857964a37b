// The fake host's recorders. config.get and Log answer for real; every other
// extension name hands out a recorder that logs its call and answers -4, so a
// handler that reaches a function the test did not script fails visibly.
#include "plugins/agentgate/testing/fake_host.h"

#include <cstring>
#include <type_traits>

namespace agentgate::testing {
namespace {

FakeHost* g_current = nullptr;

const std::vector<std::string> kNames = {
    "config.get", "config.set", "windows.enum", "window.state", "window.result", "window.selection",
    "window.snippet", "window.select", "window.cmd", "window.create", "window.ensure", "window.move",
    "window.capture", "settings.capture", "market.capture", "clipboard.files", "hosted.chain", "hosted.toggle",
    "hosted.folders", "search.chainSet", "url.run", "settings.get", "settings.set", "settings.global.get",
    "settings.global.set", "settings.window", "skins.list", "langs.list", "modes.list", "modes.add",
    "modes.remove", "modes.apply", "plugins.list", "plugins.state", "plugins.setEnable", "plugins.config",
    "plugins.configSet", "market.window", "msg.send", "msg.broadcast", "sidebar.set", "ui.confirm",
    "nl.sentence", "ui.input", "drag.lastPaths"};

void Log(ZemPluginHandle*, int32_t level, const char* text) {
  if (g_current) g_current->Record("Log", std::to_string(level) + " " + (text ? text : "(null)"));
}

int32_t ConfigGet(ZemPluginHandle*, char* buf, int32_t len) {
  if (!g_current) return -1;
  g_current->Record("config.get", std::to_string(len));
  return g_current->ConfigGet(buf, len);
}
static_assert(std::is_same_v<decltype(&ConfigGet), ZemExt_ConfigGet_Fn>);

// One recorder per name: a template instance per index keeps them distinct.
template <int N>
int32_t Unscripted(ZemPluginHandle*, uint64_t, uint64_t, uint64_t, uint64_t) {
  if (g_current) g_current->Record(kNames[N], "unscripted");
  return -4;
}

template <int... I>
std::vector<void*> MakeRecorders(std::integer_sequence<int, I...>) {
  return {reinterpret_cast<void*>(&Unscripted<I>)...};
}

const std::vector<void*>& Recorders() {
  static const std::vector<void*> r = MakeRecorders(std::make_integer_sequence<int, 45>());
  return r;
}

void* GetExtensionApi(ZemPluginHandle* h, const char* name) {
  if (!g_current || !h || !name) return nullptr;
  g_current->Record("GetExtensionApi", name);
  if (!g_current->Has(name)) return nullptr;
  if (strcmp(name, "config.get") == 0) return reinterpret_cast<void*>(&ConfigGet);
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return Recorders()[i];
  }
  return nullptr;
}

}  // namespace

FakeHost::FakeHost() {
  g_current = this;
  api_.abi = ZEM_PLUGIN_ABI_VERSION;
  api_.Log = &Log;
  api_.GetExtensionApi = &GetExtensionApi;
}

FakeHost::~FakeHost() {
  if (g_current == this) g_current = nullptr;
}

FakeHost* FakeHost::Current() { return g_current; }

const ZemHostApi* FakeHost::Table(uint32_t size) {
  api_.size = size;
  return &api_;
}

const std::vector<std::string>& FakeHost::ExtensionNames() { return kNames; }

void FakeHost::SetConfig(const std::string& json) {
  std::lock_guard<std::mutex> hold(lock_);
  config_ = json;
  configIsCode_ = false;
}

void FakeHost::SetConfigCode(int32_t code) {
  std::lock_guard<std::mutex> hold(lock_);
  configCode_ = code;
  configIsCode_ = true;
}

void FakeHost::Remove(const std::string& extension) {
  std::lock_guard<std::mutex> hold(lock_);
  removed_.insert(extension);
}

bool FakeHost::Has(const std::string& extension) {
  std::lock_guard<std::mutex> hold(lock_);
  return removed_.count(extension) == 0;
}

void FakeHost::Record(const std::string& name, const std::string& args) {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.push_back({name, args, GetCurrentThreadId()});
}

int32_t FakeHost::ConfigGet(char* buf, int32_t len) {
  std::lock_guard<std::mutex> hold(lock_);
  if (configIsCode_) return configCode_;
  int32_t size = static_cast<int32_t>(config_.size());
  if (!buf || len <= 0) return size;
  if (len <= size) return -7;
  memcpy(buf, config_.data(), config_.size());
  buf[size] = '\0';
  return size;
}

std::vector<FakeCall> FakeHost::Calls() {
  std::lock_guard<std::mutex> hold(lock_);
  return calls_;
}

std::vector<std::string> FakeHost::LogLines() {
  std::vector<std::string> lines;
  for (const FakeCall& c : Calls()) {
    if (c.name == "Log") lines.push_back(c.args);
  }
  return lines;
}

void FakeHost::ClearCalls() {
  std::lock_guard<std::mutex> hold(lock_);
  calls_.clear();
}

}  // namespace agentgate::testing
