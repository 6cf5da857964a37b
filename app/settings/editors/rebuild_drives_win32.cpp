// The drives as the system reports them, for the rebuild dialog.
#include "app/settings/editors/editors.h"
#include "app/base/win32.h"

std::vector<ZemSystemDrive> ZemSystemDrivesWin32() {
  std::vector<ZemSystemDrive> out;
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    ZemSystemDrive d;
    d.letter = static_cast<wchar_t>(L'A' + i);
    const wchar_t root[4] = {d.letter, L':', L'\\', 0};
    d.type = static_cast<int>(GetDriveTypeW(root));
    // Only the kinds the rebuild offers are read: a share that does not
    // answer, or a disc drive spinning up, would hold the UI thread.
    if (d.type != 2 && d.type != 3) {
      out.push_back(std::move(d));
      continue;
    }
    // One more than the sizes asked for, so that a full buffer still ends.
    wchar_t label[65] = {}, fileSystem[33] = {};
    d.volumeRead = GetVolumeInformationW(root, label, 64, nullptr, nullptr, nullptr, fileSystem, 32) != 0;
    if (d.volumeRead) {
      d.label.assign(label, wcsnlen(label, 64));
      d.fileSystem.assign(fileSystem, wcsnlen(fileSystem, 32));
    }
    out.push_back(std::move(d));
  }
  return out;
}
