#include "plugins/agentgate/testing/stored_config_path.h"

#include <mutex>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {
std::mutex g_storedPathLock;
std::wstring g_storedPath;
}  // namespace

namespace testing {
void SetStoredConfigPath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(g_storedPathLock);
  g_storedPath = path;
}
}  // namespace testing

std::wstring StoredConfigPath() {
  std::lock_guard<std::mutex> hold(g_storedPathLock);
  return g_storedPath;
}

}  // namespace agentgate
