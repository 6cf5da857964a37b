// The UI-thread test, window tokens and the four handle checks. A handle is
// accepted only as the very pointer the registry handed out: its index must
// name a record that holds this pointer.
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/win32.h"

namespace {

// Steps 1 to 3 of every check: -1, -2 or 0. The record is taken under the
// same lock, so a rescan on the UI thread cannot hand a worker another
// plug-in's record.
int32_t Validate(ZemPluginHandle* handle, uint32_t* caps, ZemPluginRecord** record = nullptr) {
  if (!handle || handle->magic != ZEM_PLUGIN_HANDLE_MAGIC) return -1;
  ZemPluginRegistryLockShared();
  std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  int32_t i = handle->index;
  if (i < 0 || i >= static_cast<int32_t>(records.size()) || records[i].handle != handle) {
    ZemPluginRegistryUnlockShared();
    return -1;
  }
  bool enabled = records[i].enabled;
  if (caps) *caps = records[i].manifest.caps;
  if (record) *record = &records[i];
  ZemPluginRegistryUnlockShared();
  return enabled ? 0 : -2;
}

}  // namespace

bool ZemIsUiThread() {
  unsigned long ui = ZemPluginUiThreadId();
  return ui != 0 && ui == GetCurrentThreadId();
}

int32_t ZemWindowSlotOf(HWND hwnd) {
  ZemSearchWindow* w = hwnd ? ZemPluginWindowFromHwnd(hwnd) : nullptr;
  if (!w) return -1;
  int n = ZemPluginWindowCount();
  for (int i = 0; i < n; ++i) {
    if (ZemPluginWindowAt(i) == w) return i;
  }
  return -1;
}

uint64_t ZemWindowTokenOf(HWND hwnd) {
  int32_t slot = ZemWindowSlotOf(hwnd);
  if (slot < 0 || slot > 127) return 0;
  return static_cast<uint32_t>(slot) | (ZemPluginWindowGeneration(slot) << 32);
}

ZemSearchWindow* ZemWindowFromToken(uint64_t token) {
  if (token == 0) return ZemPluginWindowMain();
  int32_t slot = static_cast<int32_t>(static_cast<uint32_t>(token));
  if (slot < 0 || slot > 127 || slot >= ZemPluginWindowCount()) return nullptr;
  ZemSearchWindow* w = ZemPluginWindowAt(slot);
  if (!w || (token >> 32) != (ZemPluginWindowGeneration(slot) & 0xFFFFFFFFu)) return nullptr;
  return w;
}

uint64_t ZemCurrentWindowToken() {
  ZemSearchWindow* cur = ZemPluginWindowCur();
  if (!cur) return 0;
  int n = ZemPluginWindowCount();
  for (int i = 0; i < n && i <= 127; ++i) {
    if (ZemPluginWindowAt(i) == cur) return static_cast<uint32_t>(i) | (ZemPluginWindowGeneration(i) << 32);
  }
  return 0;
}

int32_t ZemPluginCheck(ZemPluginHandle* handle, uint32_t capabilityMask) {
  uint32_t caps = 0;
  int32_t code = Validate(handle, &caps);
  if (code != 0) return code;
  if (!ZemIsUiThread()) return -3;
  if (capabilityMask != 0 && (caps & capabilityMask) == 0) return -2;
  return 0;
}

int32_t ZemPluginCheckAnyThread(ZemPluginHandle* handle) { return Validate(handle, nullptr); }

ZemSearchWindow* ZemPluginCheckWindow(ZemPluginHandle* handle, uint64_t token, int32_t* code) {
  int32_t c = Validate(handle, nullptr);
  if (c == 0 && !ZemIsUiThread()) c = -3;
  ZemSearchWindow* w = nullptr;
  if (c == 0) {
    w = ZemWindowFromToken(token);
    if (!w) c = -5;
  }
  if (code) *code = c;
  return w;
}

int32_t ZemPluginCheckRecord(ZemPluginHandle* handle, bool requireUiThread, ZemPluginRecord** record) {
  if (record) *record = nullptr;
  ZemPluginRecord* found = nullptr;
  int32_t c = Validate(handle, nullptr, &found);
  if (c != 0) return c;
  if (requireUiThread && !ZemIsUiThread()) return -3;
  // A retired vector stays readable, so the pointer outlives a rebuild.
  if (record) *record = found;
  return 0;
}
