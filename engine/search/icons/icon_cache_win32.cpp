// Platform side of the icon cache: the built-in fallback PNGs from the
// engine module's resources, the drawing thread's COM apartment, sleeping.
#include "engine/foundation/win32.h"
#include "engine/search/icons/icon_cache.h"

#include <objbase.h>

namespace rg_Zemlok_TuBiaoHuanCun {

ByteBuffer LoadEngineResource(int32_t id) {
  // The module holding this code: zemlok.dll, or a test program that links
  // the engine statically.
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&LoadEngineResource), &module))
    return ByteBuffer();
  HRSRC info = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (!info) return ByteBuffer();
  const DWORD size = SizeofResource(module, info);
  HGLOBAL loaded = LoadResource(module, info);
  const void* bytes = loaded ? LockResource(loaded) : nullptr;
  if (!bytes || size == 0) return ByteBuffer();
  const auto* p = static_cast<const uint8_t*>(bytes);
  return ByteBuffer(p, p + size);
}

ComApartmentScope::ComApartmentScope() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  initialised_ = hr == S_OK || hr == S_FALSE;
}

ComApartmentScope::~ComApartmentScope() {
  if (initialised_) CoUninitialize();
}

void SleepMilliseconds(int32_t ms) { Sleep(DWORD(ms < 0 ? 0 : ms)); }

intptr_t OpenThreadForExit(int32_t threadId) {
  return reinterpret_cast<intptr_t>(OpenThread(SYNCHRONIZE, FALSE, DWORD(threadId)));
}

void WaitForThreadExit(intptr_t handle) {
  if (!handle) return;
  WaitForSingleObject(reinterpret_cast<HANDLE>(handle), INFINITE);
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace rg_Zemlok_TuBiaoHuanCun
