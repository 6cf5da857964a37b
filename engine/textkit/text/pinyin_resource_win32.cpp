// Finds the engine's RCDATA resources in the module that holds this code
// (zemlok.dll in the product, the test or benchmark executable otherwise).
// The resource memory is mapped with the module and never freed.
#include "engine/foundation/win32.h"
#include "engine/textkit/text/pinyin.h"

namespace zem {

bool LoadEngineResource(int id, const uint8_t** data, size_t* size) {
  *data = nullptr;
  *size = 0;
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LoadEngineResource), &module))
    return false;
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!info) return false;
  HGLOBAL handle = LoadResource(module, info);
  if (!handle) return false;
  const void* bytes = LockResource(handle);
  if (!bytes) return false;
  *data = static_cast<const uint8_t*>(bytes);
  *size = SizeofResource(module, info);
  return true;
}

}  // namespace zem
