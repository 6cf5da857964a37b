#include "plugins/agentgate/testing/stored_config_path.h"

#include <atomic>
#include <mutex>

#include "plugins/agentgate/core/core.h"

namespace agentgate {
namespace {
std::mutex g_storedPathLock;
std::wstring g_storedPath;
std::atomic<int> g_rereadWaitMs{2000};
std::atomic<int> g_pathAsked{0};
}  // namespace

namespace testing {
void SetStoredConfigPath(const std::wstring& path) {
  std::lock_guard<std::mutex> hold(g_storedPathLock);
  g_storedPath = path;
}
void SetRereadWaitMs(int ms) { g_rereadWaitMs = ms; }
int StoredConfigPathAsked() { return g_pathAsked.load(); }
}  // namespace testing

std::wstring StoredConfigPath() {
  ++g_pathAsked;
  std::lock_guard<std::mutex> hold(g_storedPathLock);
  return g_storedPath;
}

int RereadWaitMs() { return g_rereadWaitMs.load(); }

}  // namespace agentgate
