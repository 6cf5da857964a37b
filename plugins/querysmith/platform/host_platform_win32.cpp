// The real seams of the builder model. Texts from the host and the engine
// are only read here; what they mean is the model's business.
#include <windows.h>
#include <zemlok.h>

#include <cstring>

#include "plugins/querysmith/platform/platform.h"

namespace querysmith {

namespace {

// Any address inside this module: the string tables are resources of the
// module that holds the code (the plug-in DLL, or a test program).
HMODULE OwnModule() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &m);
  return m;
}

}  // namespace

HostPlatform::HostPlatform(ZemPluginHandle* handle, const ZemHostApi* api) : handle_(handle), api_(api) {
  if (ZEM_HOST_HAS_SLOT(api_, 32) && api_->GetExtensionApi)
    settingsGet_ = reinterpret_cast<ZemExt_SettingsGet_Fn>(api_->GetExtensionApi(handle_, "settings.get"));
}

std::string HostPlatform::FilterListJson() {
  zem_engine* e = zem_GetDefaultEngine();
  if (!e) return std::string();
  const char* json = zem_filter_GetFilterJSON(e);
  return json ? std::string(json) : std::string();
}

int32_t HostPlatform::SetSearchText(ZemWindowToken window, const std::string& text, const char* mode, int32_t run) {
  if (!ZEM_HOST_HAS_SLOT(api_, 11) || !api_->SetSearchText) return -1;
  return api_->SetSearchText(handle_, window, text.c_str(), mode, run);
}

int32_t HostPlatform::SettingsGet(ZemWindowToken window, char* buf, int32_t len) {
  return settingsGet_ ? settingsGet_(handle_, window, buf, len) : -1;
}

bool HostPlatform::WriteClipboard(const std::wstring& text) {
  if (!OpenClipboard(static_cast<HWND>(owner_))) return false;
  EmptyClipboard();
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (block) {
    void* p = GlobalLock(block);
    if (p) {
      memcpy(p, text.c_str(), bytes);
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return true;
}

uint16_t HostPlatform::UserUiLanguage() { return GetUserDefaultUILanguage(); }

std::string HostPlatform::LoadStringTable(int resourceId) {
  HMODULE m = OwnModule();
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!r) return std::string();
  HGLOBAL g = LoadResource(m, r);
  const DWORD size = SizeofResource(m, r);
  const void* p = g ? LockResource(g) : nullptr;
  return p ? std::string(static_cast<const char*>(p), size) : std::string();
}

}  // namespace querysmith
