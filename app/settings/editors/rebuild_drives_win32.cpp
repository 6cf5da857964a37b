// The drives as the system reports them, for the rebuild dialog.
#include "app/settings/editors/editors.h"
#include "app/base/win32.h"

std::vector<ZemSystemDrive> ZemReadSystemDrives(const ZemSystemDriveCalls& calls) {
  std::vector<ZemSystemDrive> out;
  const uint32_t mask = calls.logicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    ZemSystemDrive d;
    d.letter = static_cast<wchar_t>(L'A' + i);
    const wchar_t root[4] = {d.letter, L':', L'\\', 0};
    d.type = calls.driveType(root);
    // Only removable, fixed and RAM drives are read: a share that does not
    // answer, or a disc drive spinning up, would hold the UI thread.
    if (d.type == 2 || d.type == 3 || d.type == 6) d.volumeRead = calls.readVolume(root, &d.label, &d.fileSystem);
    out.push_back(std::move(d));
  }
  return out;
}

namespace {
uint32_t LogicalDrivesWin32() { return GetLogicalDrives(); }
int DriveTypeWin32(const wchar_t* root) { return static_cast<int>(GetDriveTypeW(root)); }
bool ReadVolumeWin32(const wchar_t* root, std::wstring* label, std::wstring* fileSystem) {
  // One more than the sizes asked for, so that a full buffer still ends.
  wchar_t l[65] = {}, fs[33] = {};
  if (!GetVolumeInformationW(root, l, 64, nullptr, nullptr, nullptr, fs, 32)) return false;
  label->assign(l, wcsnlen(l, 64));
  fileSystem->assign(fs, wcsnlen(fs, 32));
  return true;
}
}  // namespace

std::vector<ZemSystemDrive> ZemSystemDrivesWin32() {
  static constexpr ZemSystemDriveCalls kCalls = {&LogicalDrivesWin32, &DriveTypeWin32, &ReadVolumeWin32};
  return ZemReadSystemDrives(kCalls);
}
