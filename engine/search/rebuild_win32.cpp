// Platform half of the rebuild driver: whether the process may read
// volumes raw (elevated).
#include "engine/foundation/win32.h"

#include <shlobj.h>

#include <string>

namespace rg_Zemlok_WenJianSouSuo {

bool IsProcessElevated() { return IsUserAnAdmin() != FALSE; }

bool PathAttributesExist(const std::wstring& path) {
  return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace rg_Zemlok_WenJianSouSuo
