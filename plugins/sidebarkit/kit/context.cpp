// The context, data files, configuration, notices and the sidebar push.
#include "plugins/sidebarkit/sidebarkit.h"

namespace {
SidebarKitContext g_context;

template <class Fn>
void Resolve(Fn* slot, const char* name) {
  const SidebarKitContext& c = g_context;
  *slot = ZEM_HOST_HAS_SLOT(c.host, 32) && c.host->GetExtensionApi
              ? reinterpret_cast<Fn>(c.host->GetExtensionApi(c.handle, name))
              : nullptr;
}

bool HasSlot(int n) { return g_context.handle && ZEM_HOST_HAS_SLOT(g_context.host, n); }
}  // namespace

SidebarKitContext& SidebarKit() { return g_context; }

int32_t SidebarKitBind(ZemPluginHandle* handle, const ZemHostApi* host) {
  if (!handle || !host) return -1;
  g_context = SidebarKitContext{};
  g_context.handle = handle;
  g_context.host = host;
  if (host->size < 272) return -8;
  Resolve(&g_context.sidebarSet, "sidebar.set");
  if (!g_context.sidebarSet) return -8;
  Resolve(&g_context.hostedFolders, "hosted.folders");
  Resolve(&g_context.pluginsState, "plugins.state");
  Resolve(&g_context.configGet, "config.get");
  Resolve(&g_context.hostedToggle, "hosted.toggle");
  Resolve(&g_context.hostedChain, "hosted.chain");
  Resolve(&g_context.uiInput, "ui.input");
  Resolve(&g_context.windowState, "window.state");
  return 0;
}

void SidebarKitClear() { g_context = SidebarKitContext{}; }

bool ReadDataFile(const std::wstring& name, std::string* out) {
  if (!HasSlot(20) || !g_context.host->DataRead) return false;
  const std::string n8 = EncodeUtf8(name);
  const int32_t n = g_context.host->DataRead(g_context.handle, n8.c_str(), nullptr, 0);
  if (n < 1) return false;
  out->assign(static_cast<size_t>(n) + 1, '\0');
  const int32_t m = g_context.host->DataRead(g_context.handle, n8.c_str(), &(*out)[0], n);
  if (m < 0) {
    out->clear();
    return false;
  }
  out->resize(static_cast<size_t>(std::min(m, n)));
  return true;
}

void WriteDataFile(const std::wstring& name, const std::string& content) {
  if (!HasSlot(21) || !g_context.host->DataWrite) return;
  g_context.host->DataWrite(g_context.handle, EncodeUtf8(name).c_str(), content.data(),
                            static_cast<int32_t>(content.size()));
}

void BackupDataFile(const std::wstring& name, const std::string& content) { WriteDataFile(name + L".bak", content); }

std::string ReadPluginConfig() {
  // Taken once: a worker may still read while the shutdown clears the context.
  ZemPluginHandle* const handle = g_context.handle;
  const ZemExt_ConfigGet_Fn configGet = g_context.configGet;
  if (!handle || !configGet) return std::string();
  const int32_t n = configGet(handle, nullptr, 0);
  if (n <= 0) return std::string();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t m = configGet(handle, &buf[0], n);
  if (m < 0) return std::string();
  buf.resize(static_cast<size_t>(std::min(m, n)));
  return buf;
}

bool IsPluginEnabled(const std::wstring& id) {
  if (!g_context.handle || !g_context.pluginsState) return false;
  const std::string id8 = EncodeUtf8(id);
  // The length first: a long 简介 must not cut the reply.
  const int32_t n = g_context.pluginsState(g_context.handle, id8.c_str(), nullptr, 0);
  if (n <= 0 || n > (1 << 20)) return false;
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t r = g_context.pluginsState(g_context.handle, id8.c_str(), &buf[0], n + 1);
  if (r <= 0) return false;
  buf.resize(static_cast<size_t>(std::min(r, n)));
  picojson::value v;
  if (!SidebarParseJson(buf, &v) || !v.is<picojson::object>()) return false;
  const picojson::object& o = v.get<picojson::object>();
  auto present = o.find("存在"), enabled = o.find("启用");
  return present != o.end() && present->second.is<bool>() && present->second.get<bool>() && enabled != o.end() &&
         enabled->second.is<bool>() && enabled->second.get<bool>();
}

void ShowHostNotice(ZemWindowToken window, const std::wstring& message, uint32_t kind) {
  if (!HasSlot(14) || !g_context.host->ShowToast) return;
  g_context.host->ShowToast(g_context.handle, window, EncodeUtf8(message).c_str(), kind);
}

int32_t PushSidebarGroups(const std::string& json) {
  if (!g_context.handle || !g_context.sidebarSet) return -1;
  return g_context.sidebarSet(g_context.handle, json.c_str());
}
