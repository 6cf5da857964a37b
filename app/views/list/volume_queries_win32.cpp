// GetVolumeInformationW and GetDiskFreeSpaceExW for drive rows.
#include "app/base/win32.h"
#include "app/views/list/volume_queries.h"

namespace {

// Returns false without touching the outputs when the volume can't be read, so a caller's earlier
// values stay as they were.
bool VolumeInformation(const std::wstring& root, std::wstring* label, uint32_t* serial, std::wstring* fileSystem) {
  wchar_t name[260] = {};
  wchar_t fs[64] = {};
  DWORD s = 0, maxComponent = 0, flags = 0;
  if (!GetVolumeInformationW(root.c_str(), name, 260, &s, &maxComponent, &flags, fs, 64)) return false;
  *label = name;
  *serial = s;
  *fileSystem = fs;
  return true;
}

bool DiskFreeSpace(const std::wstring& root, int64_t* total, int64_t* totalFree) {
  // The first value is what the calling user may use under quotas; the second and third cover the
  // whole volume, and those two are returned.
  ULARGE_INTEGER available{}, all{}, free{};
  if (!GetDiskFreeSpaceExW(root.c_str(), &available, &all, &free)) return false;
  *total = static_cast<int64_t>(all.QuadPart);
  *totalFree = static_cast<int64_t>(free.QuadPart);
  return true;
}

}  // namespace

ZemVolumeQueries ZemSystemVolumeQueries() { return {VolumeInformation, DiskFreeSpace}; }
