// Plug-in search modes, input interception, hosted-tag requests and status
// items with their saved order.
#include <algorithm>

#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/host_windows.h"
#include "app/pluginhost/registry_internal.h"
#include "app/base/program_utils.h"

namespace {

constexpr int32_t kRunTimeModeBase = 10000;
constexpr int32_t kTagReplyLimit = 65536;

int g_interceptDepth = 0;
int g_linkDepth = 0;

bool Offers(const ZemPluginRecord& r, uint32_t cap) { return ZemPluginIsActive(r) && (r.manifest.caps & cap); }

bool OnUiThread() { return ZemPluginUiThreadId() != 0 && ZemIsUiThread(); }

// The saved status order: the configuration keeps it as one comma-joined text.
std::vector<std::wstring> SavedStatusOrder() {
  std::vector<std::wstring> keys;
  const std::wstring text = ZemStatusBarOrderText();
  size_t start = 0;
  for (;;) {
    size_t comma = text.find(L',', start);
    std::wstring part = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
    if (!part.empty()) keys.push_back(part);
    if (comma == std::wstring::npos) return keys;
    start = comma + 1;
  }
}

// The record and item behind a status key among the active statusBar plug-ins.
bool FindStatus(const std::wstring& key, const ZemPluginRecord** record, const ZemPluginStatusItem** item) {
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (!Offers(r, ZEM_CAP_STATUS_BAR)) continue;
    for (const ZemPluginStatusItem& i : r.manifest.statusItems) {
      if (ZemPluginStatusKey(r, i) == key) {
        *record = &r;
        *item = &i;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

// ---- Search modes ----

std::vector<ZemAddedPluginMode>& ZemAddedPluginModes() {
  static auto* modes = new std::vector<ZemAddedPluginMode>();
  return *modes;
}

void ZemAddedModesPrune() {
  std::vector<ZemAddedPluginMode>& modes = ZemAddedPluginModes();
  std::vector<std::wstring> dropped;
  std::vector<ZemAddedPluginMode> kept;
  for (ZemAddedPluginMode& m : modes) {
    if (ZemPluginFindById(m.owner))
      kept.push_back(std::move(m));
    else
      dropped.push_back(L"p:" + m.owner + L":" + std::to_wstring(m.index));
  }
  modes = std::move(kept);
  for (const std::wstring& id : dropped) ZemCapsulesDropMode(id);
}

int ZemPluginModeCount() {
  int n = 0;
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (!Offers(r, ZEM_CAP_SEARCH_MODES)) continue;
    n += static_cast<int>(r.manifest.modes.size());
    for (const ZemAddedPluginMode& m : ZemAddedPluginModes()) n += m.owner == r.id;
  }
  return n;
}

bool ZemPluginModeAt(int32_t flat, ZemPluginModeRef* out) {
  if (flat < 0) return false;
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (size_t i = 0; i < records.size(); ++i) {
    const ZemPluginRecord& r = records[i];
    if (!Offers(r, ZEM_CAP_SEARCH_MODES)) continue;
    const int32_t own = static_cast<int32_t>(r.manifest.modes.size());
    if (flat < own) {
      *out = {static_cast<int32_t>(i), flat};
      return true;
    }
    flat -= own;
    for (const ZemAddedPluginMode& m : ZemAddedPluginModes()) {
      if (m.owner != r.id) continue;
      if (flat == 0) {
        *out = {static_cast<int32_t>(i), m.index};
        return true;
      }
      --flat;
    }
  }
  return false;
}

bool ZemPluginModeGet(const ZemPluginModeRef& ref, ZemPluginMode* out) {
  if (ref.plugin < 0 || ref.plugin >= static_cast<int32_t>(ZemPluginRecordsUnlocked().size()) || ref.mode < 0) return false;
  const ZemPluginRecord& r = ZemPluginRecordsUnlocked()[static_cast<size_t>(ref.plugin)];
  if (!Offers(r, ZEM_CAP_SEARCH_MODES)) return false;
  if (ref.mode < static_cast<int32_t>(r.manifest.modes.size())) {
    *out = r.manifest.modes[static_cast<size_t>(ref.mode)];
    return true;
  }
  if (ref.mode < kRunTimeModeBase) return false;
  for (const ZemAddedPluginMode& m : ZemAddedPluginModes()) {
    if (m.owner == r.id && m.index == ref.mode) {
      *out = m.mode;
      return true;
    }
  }
  return false;
}

void ZemPluginSearchMode(const ZemPluginModeRef& ref, uint64_t token, const std::wstring& text) {
  ZemPluginMode mode;
  if (!ZemPluginModeGet(ref, &mode)) return;
  const ZemPluginRecord& r = ZemPluginRecordsUnlocked()[static_cast<size_t>(ref.plugin)];
  if (!r.exports.OnSearchMode) return;
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r.id, marker);
  r.exports.OnSearchMode(r.handle, ZemWideToUtf8(mode.id).c_str(), token, ZemWideToUtf8(text).c_str());
  ZemSetActivityMarker(L"plugin-call:done");
}

// ---- Input interception and hosted tags ----

void ZemPluginLinkDepthRaise() { ++g_linkDepth; }
void ZemPluginLinkDepthLower() {
  if (g_linkDepth > 0) --g_linkDepth;
}

bool ZemPluginInputIntercept(const std::wstring& text) {
  if (ZemPluginRecordsUnlocked().empty() || !OnUiThread() || g_interceptDepth > 0 || g_linkDepth > 0) return false;
  const std::string utf8 = ZemWideToUtf8(text);
  const uint64_t token = ZemCurrentWindowToken();
  const std::vector<ZemPluginRecord>& records = ZemPluginRecordsUnlocked();
  for (const ZemPluginRecord& r : records) {
    if (!Offers(r, ZEM_CAP_SEARCH_INPUT_INTERCEPT) || !r.exports.OnInput) continue;
    ++g_interceptDepth;
    int32_t taken = r.exports.OnInput(r.handle, token, utf8.c_str());
    --g_interceptDepth;
    if (taken == 1) return true;
  }
  return false;
}

ZemPluginRecord* ZemPluginFindById(const std::wstring& id) {
  for (ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (r.id == id) return &r;
  }
  return nullptr;
}

bool ZemPluginTagRequest(const std::wstring& pluginId, const std::string& request, std::string* reply) {
  if (!reply) return false;
  reply->clear();
  if (!OnUiThread() || request.empty()) return false;
  const ZemPluginRecord* r = ZemPluginFindById(pluginId);
  if (!r || !Offers(*r, ZEM_CAP_HOSTED_SEARCH) || !r->exports.OnTagRequest) return false;
  const ZemPlugin_OnTagRequest_Fn fn = r->exports.OnTagRequest;
  ZemPluginHandle* const handle = r->handle;
  const int32_t n = fn(handle, request.c_str(), nullptr, 0);
  if (n < 1 || n > kTagReplyLimit) return false;
  std::string buffer(static_cast<size_t>(n) + 1, '\0');
  const int32_t got = fn(handle, request.c_str(), buffer.data(), n + 1);
  if (got < 1) return false;
  buffer.resize(static_cast<size_t>(std::min(got, n)));
  *reply = std::move(buffer);
  return true;
}

// ---- Status items ----

std::wstring ZemPluginStatusKey(const ZemPluginRecord& record, const ZemPluginStatusItem& item) {
  return record.id + L'\x1F' + item.id;
}

std::vector<std::wstring> ZemPluginStatusOrder() {
  std::vector<std::wstring> all;
  for (const ZemPluginRecord& r : ZemPluginRecordsUnlocked()) {
    if (!Offers(r, ZEM_CAP_STATUS_BAR)) continue;
    for (const ZemPluginStatusItem& i : r.manifest.statusItems) all.push_back(ZemPluginStatusKey(r, i));
  }
  std::vector<std::wstring> order;
  std::vector<bool> placed(all.size(), false);
  for (const std::wstring& key : SavedStatusOrder()) {
    for (size_t i = 0; i < all.size(); ++i) {
      if (!placed[i] && all[i] == key) {
        placed[i] = true;
        order.push_back(key);
        break;
      }
    }
  }
  for (size_t i = 0; i < all.size(); ++i) {
    if (!placed[i]) order.push_back(all[i]);
  }
  return order;
}

bool ZemPluginStatusItemAt(int32_t position, ZemPluginStatusItem* out) {
  const std::vector<std::wstring> order = ZemPluginStatusOrder();
  if (position < 0 || position >= static_cast<int32_t>(order.size())) return false;
  const ZemPluginRecord* r = nullptr;
  const ZemPluginStatusItem* item = nullptr;
  if (!FindStatus(order[static_cast<size_t>(position)], &r, &item)) return false;
  *out = *item;
  out->owner = r->id;
  return true;
}

void ZemPluginStatusClick(int32_t position, uint64_t token) {
  const std::vector<std::wstring> order = ZemPluginStatusOrder();
  if (position < 0 || position >= static_cast<int32_t>(order.size())) return;
  const ZemPluginRecord* r = nullptr;
  const ZemPluginStatusItem* item = nullptr;
  if (!FindStatus(order[static_cast<size_t>(position)], &r, &item) || !r->exports.OnCommand) return;
  static wchar_t marker[72];
  ZemPluginMarker(L"plugin-call:", r->id, marker);
  r->exports.OnCommand(r->handle, ZemWideToUtf8(item->id).c_str(), token, nullptr, 0, 0);
  ZemSetActivityMarker(L"plugin-call:done");
}

void ZemPluginStatusMove(int32_t from, int32_t to) {
  std::vector<std::wstring> order = ZemPluginStatusOrder();
  const int32_t n = static_cast<int32_t>(order.size());
  if (from < 0 || from >= n) return;
  to = std::clamp(to, 0, n - 1);
  if (to == from) return;
  std::wstring key = order[static_cast<size_t>(from)];
  order.erase(order.begin() + from);
  order.insert(order.begin() + to, key);
  std::wstring text;
  for (const std::wstring& k : order) text += (text.empty() ? L"" : L",") + k;
  ZemStatusBarOrderParse(text);
}

void ZemPluginStatusOrderLoad(const std::wstring& text) { ZemStatusBarOrderParse(text); }

std::wstring ZemPluginStatusOrderText() {
  std::wstring text;
  for (const std::wstring& k : SavedStatusOrder()) text += (text.empty() ? L"" : L",") + k;
  return text;
}
