// The few system questions the exported functions ask themselves: whether
// the process runs as an administrator and whether a path exists.
#include <atomic>

#include "engine/foundation/win32.h"

#include <shlobj.h>

#include "engine/api/api_frame.h"

namespace rg_Zemlok_API {
namespace {
std::atomic<bool (*)()> g_adminProbe{nullptr};
}  // namespace

bool IsAdministrator() {
  if (auto probe = g_adminProbe.load()) return probe();
  return IsUserAnAdmin() != FALSE;
}

void SetAdministratorProbe(bool (*probe)()) { g_adminProbe.store(probe); }

bool PathExists(const zem::Text& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace rg_Zemlok_API
