// Win32 side of the engine-wide helpers: the machine identity.
#include "engine/foundation/threads/helpers.h"

#include "engine/foundation/win32.h"

namespace zem {

Text GetMachineGuid() {
  wchar_t buffer[128] = {};  // 256 bytes, zeroed
  DWORD size = 254;          // leaves the last unit for the terminator
  if (RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid", RRF_RT_REG_SZ, nullptr,
                   buffer, &size) != ERROR_SUCCESS)
    return L"?";
  return Text(buffer);
}

}  // namespace zem
