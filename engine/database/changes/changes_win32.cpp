// The attribute query behind DriveRootExists.
#include "engine/database/changes/changes.h"
#include "engine/foundation/win32.h"

namespace rg_Zemlok_ShuJuKu {

int DriveRootExists(const zem::Text& drive) {
  if (drive.empty()) return 0;
  zem::Text root = drive;
  if (root.back() != L'\\') root += L'\\';  // "D:" alone names the drive's current folder
  return GetFileAttributesW(root.c_str()) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

}  // namespace rg_Zemlok_ShuJuKu
