// The real drive probe: drive types and file-system names from drives.h,
// the logical-drive bits and the elevation test from the system.
#include "engine/foundation/win32.h"
#include "engine/indexing/indexing_host.h"
#include "engine/textkit/files/drives.h"

#include <shlobj.h>

namespace rg_Zemlok_WenJianSouSuoGongJu {
namespace {

class SystemProbe final : public DriveProbe {
 public:
  uint32_t DriveType(wchar_t letter) const override { return tolvar_file::GetDriveTypeOfLetter(letter); }
  zem::Text FileSystemName(wchar_t letter) const override { return tolvar_file::GetVolumeFileSystemName(letter); }
  uint32_t LogicalDriveBits() const override { return uint32_t(GetLogicalDrives()); }
  bool IsElevated() const override { return IsUserAnAdmin() != FALSE; }
};

}  // namespace

const DriveProbe& SystemDriveProbe() {
  static const SystemProbe probe;
  return probe;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
