// The message core behind msg.send and msg.broadcast: plug-ins talk to each
// other through the host, never by calling each other. Nesting is bounded at
// 16 deliveries; no lock is held while a receiver runs.
#include <cstring>

#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

int32_t g_depth = 0;
wchar_t g_marker[72];

bool PayloadOk(const char* payload) {
  return payload && strnlen(payload, kZemMaxMessagePayload + 1) <= kZemMaxMessagePayload;
}

}  // namespace

int32_t ZemPluginSendMessage(ZemPluginHandle* caller, const char* targetId, const char* payload, char* reply,
                             int32_t replySize) {
  if (!targetId || !*targetId || !PayloadOk(payload)) return -1;
  if (g_depth >= kZemMaxMessageDepth) return -4;
  const std::wstring target = ZemUtf8ToWide(targetId);
  ZemPluginRecord* found = nullptr;
  for (int32_t i = 0; ZemPluginAt(i); ++i) {
    if (ZemPluginAt(i)->id == target) {
      found = ZemPluginAt(i);
      break;
    }
  }
  if (!found) return -5;
  if (!ZemPluginIsActive(*found) || !found->exports.OnPluginMessage) return -4;
  ZemPluginRecord* self = nullptr;
  int32_t code = ZemPluginCheckRecord(caller, true, &self);
  if (code != 0) return code;
  const std::string sender = ZemWideToUtf8(self->id);
  // Copies: a receiver may rescan and retire the vector these live in.
  ZemPlugin_OnPluginMessage_Fn fn = found->exports.OnPluginMessage;
  ZemPluginHandle* handle = found->handle;
  ZemPluginMarker(L"plugin-msg:", found->id, g_marker);
  ++g_depth;
  int32_t result = fn(handle, sender.c_str(), payload, reply, replySize);
  --g_depth;
  ZemSetActivityMarker(L"plugin-msg:done");
  return result;
}

int32_t ZemPluginBroadcast(ZemPluginHandle* caller, const char* payload) {
  if (!PayloadOk(payload)) return -1;
  if (g_depth >= kZemMaxMessageDepth) return -4;
  ZemPluginRecord* self = nullptr;
  int32_t code = ZemPluginCheckRecord(caller, true, &self);
  if (code != 0) return code;
  const std::string sender = ZemWideToUtf8(self->id);
  struct Target {
    std::wstring id;
    ZemPluginHandle* handle;
    ZemPlugin_OnPluginMessage_Fn fn;
  };
  std::vector<Target> targets;
  for (int32_t i = 0; ZemPluginAt(i); ++i) {
    ZemPluginRecord* r = ZemPluginAt(i);
    if (r->handle == caller || !ZemPluginIsActive(*r) || !r->exports.OnPluginMessage) continue;
    targets.push_back({r->id, r->handle, r->exports.OnPluginMessage});
  }
  ++g_depth;
  for (const Target& t : targets) {
    ZemPluginMarker(L"plugin-msg:", t.id, g_marker);
    t.fn(t.handle, sender.c_str(), payload, nullptr, 0);
  }
  --g_depth;
  ZemSetActivityMarker(L"plugin-msg:done");
  return 0;
}
