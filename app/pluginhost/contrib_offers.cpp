// The open and preview offers, event targets, event 2 and the panel sweep.
#include <algorithm>

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

bool OnPluginUiThread() { return ZemPluginUiThreadId() != 0 && ZemIsUiThread(); }

// The lower-cased text after the last dot of the file's name; empty without one.
std::wstring PreviewExtension(int32_t fileId) {
  std::wstring path;
  if (fileId < 0 || !ZemPluginFilePath(static_cast<uint32_t>(fileId), &path)) return {};
  size_t slash = path.find_last_of(L"\\/");
  std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
  size_t dot = name.rfind(L'.');
  if (dot == std::wstring::npos) return {};
  std::wstring ext = name.substr(dot + 1);
  for (wchar_t& c : ext) c = static_cast<wchar_t>(towlower(c));
  return ext;
}

}  // namespace

bool ZemPluginOpenRequest(const std::wstring& path, int32_t fileId) {
  if (!OnPluginUiThread()) return false;
  struct Target {
    ZemPluginHandle* handle;
    ZemPlugin_OnOpenRequest_Fn fn;
  };
  std::vector<Target> targets;
  ZemPluginRegistryLockShared();
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (ZemPluginIsActive(r) && r.exports.OnOpenRequest && r.handle) targets.push_back({r.handle, r.exports.OnOpenRequest});
  }
  ZemPluginRegistryUnlockShared();
  if (targets.empty()) return false;
  ZemSearchWindow* w = ZemPluginWindowCur();
  if (!w) w = ZemPluginWindowMain();
  const uint64_t token = w ? ZemWindowTokenOf(ZemPluginWindowHwnd(w)) : 0;
  const std::string json =
      "{\"路径\":" + ZemJsonQuote(ZemWideToUtf8(path)) + ",\"FileId\":" + std::to_string(fileId) + "}";
  for (const Target& t : targets) {
    if (t.fn(t.handle, token, json.c_str()) != 0) return true;
  }
  return false;
}

bool ZemPluginPreviewAvailable() {
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (ZemPluginIsActive(r) && (r.manifest.caps & ZEM_CAP_PREVIEW)) return true;
  }
  return false;
}

bool ZemPluginPreviewRequest(int32_t fileId, int32_t request, uint64_t token) {
  if (ZemPluginRecordsUnlocked().empty() || !OnPluginUiThread()) return false;
  const std::wstring ext = PreviewExtension(fileId);
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (const ZemPluginRecord& r : records) {
    if (!ZemPluginIsActive(r) || !(r.manifest.caps & ZEM_CAP_PREVIEW) || !r.exports.OnPreview) continue;
    const std::vector<std::wstring>& list = r.manifest.previewExtensions;
    if (!list.empty() && (ext.empty() || std::find(list.begin(), list.end(), ext) == list.end())) continue;
    static wchar_t marker[72];
    ZemPluginMarker(L"plugin-call:", r.id, marker);
    const int32_t answer = r.exports.OnPreview(r.handle, request, token, static_cast<uint32_t>(fileId));
    ZemSetActivityMarker(L"plugin-call:done");
    if (answer == 1) return true;
  }
  return false;
}

void ZemPluginEventTargets(int32_t event, std::vector<ZemPluginEventTarget>* out) {
  out->clear();
  ZemPluginRegistryLockShared();
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (ZemPluginIsActive(r) && r.exports.OnEvent && (r.eventMask & static_cast<uint32_t>(event)) && r.handle)
      out->push_back({r.handle, r.exports.OnEvent});
  }
  ZemPluginRegistryUnlockShared();
}

void ZemPluginNotifyCurrent() {
  bool any = false;
  ZemPluginRegistryLockShared();
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) any = any || (ZemPluginIsActive(r) && (r.eventMask & ZEM_EVENT_PREVIEW_TARGET));
  ZemPluginRegistryUnlockShared();
  if (!any) return;
  ZemSearchWindow* w = ZemPluginWindowCur();
  ZemPluginSendEvent(ZEM_EVENT_PREVIEW_TARGET, ZemCurrentWindowToken(),
                     static_cast<uint64_t>(reinterpret_cast<uintptr_t>(w ? ZemPluginWindowResult(w) : nullptr)));
}

void ZemPluginPanelSweep() {
  for (int i = 0; i < ZemPluginWindowCount(); ++i) {
    ZemSearchWindow* w = ZemPluginWindowAt(i);
    ZemPanelState* p = w ? ZemPanelStateOf(w) : nullptr;
    if (!p || !p->panelOpen) continue;
    bool owned = false;
    for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
      owned = owned || (r.id == p->panelPluginId && ZemPluginIsActive(r) && (r.manifest.caps & ZEM_CAP_PREVIEW_PANEL));
    }
    if (owned) continue;
    ZemSearchWindow* saved = ZemPluginSwitchCur(w);
    ZemPanelClose(w, true);
    ZemPluginRestoreCur(saved);
  }
}
