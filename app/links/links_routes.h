// What shell integration asks of the plug-in host above it: whether a plug-in
// takes a file's open, and the depth of links being carried out (plug-ins'
// own links nest). The program installs the table at start; tests install
// fakes. An empty slot: no plug-in takes the open, the depth is not counted.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>

struct ZemLinksRoutes {
  bool (*pluginOpenRequest)(const std::wstring& path, int32_t fileId) = nullptr;
  void (*linkDepthRaise)() = nullptr;
  void (*linkDepthLower)() = nullptr;
};
void ZemSetLinksRoutes(const ZemLinksRoutes& routes);
const ZemLinksRoutes& ZemLinksRoutesInstalled();

// The calls through the table, with an empty slot's answer.
namespace zem::links_up {
inline bool PluginOpenRequest(const std::wstring& path, int32_t fileId) {
  return ZemLinksRoutesInstalled().pluginOpenRequest && ZemLinksRoutesInstalled().pluginOpenRequest(path, fileId);
}
inline void LinkDepthRaise() {
  if (ZemLinksRoutesInstalled().linkDepthRaise) ZemLinksRoutesInstalled().linkDepthRaise();
}
inline void LinkDepthLower() {
  if (ZemLinksRoutesInstalled().linkDepthLower) ZemLinksRoutesInstalled().linkDepthLower();
}
}  // namespace zem::links_up
