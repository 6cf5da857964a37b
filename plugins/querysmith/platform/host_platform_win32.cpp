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
  // The flags make the second argument an address instead of a name and leave the module's
  // reference count alone, so callers have no handle to free.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModule), &m);
  return m;
}

}  // namespace

HostPlatform::HostPlatform(ZemPluginHandle* handle, const ZemHostApi* api) : handle_(handle), api_(api) {
  // The slot is checked before the table is read that far. Without it both pointers stay null, and
  // the methods that use them return -1 instead of calling.
  if (ZEM_HOST_HAS_SLOT(api_, 32) && api_->GetExtensionApi) {
    settingsGet_ = reinterpret_cast<ZemExt_SettingsGet_Fn>(api_->GetExtensionApi(handle_, "settings.get"));
    windowResult_ = reinterpret_cast<ZemExt_WindowResult_Fn>(api_->GetExtensionApi(handle_, "window.result"));
  }
}

// A number taken here can serve as since in SearchOutcome, which treats an equal one as the old
// result.
int32_t HostPlatform::SearchFingerprint(ZemWindowToken window) {
  zem_result* r = windowResult_ ? reinterpret_cast<zem_result*>(windowResult_(handle_, window)) : nullptr;
  return r ? zem_result_GetFingerprint(r) : -1;
}

int32_t HostPlatform::SearchOutcome(ZemWindowToken window, int32_t since, std::string* message) {
  zem_result* r = windowResult_ ? reinterpret_cast<zem_result*>(windowResult_(handle_, window)) : nullptr;
  if (!r) return -1;
  const int32_t fingerprint = zem_result_GetFingerprint(r);
  // -1 means no new finished result yet. With since 5, fingerprint 5 gives -1, and so does 6 until
  // it is completed; after that the answer is 0, or 1 with the error text.
  if (fingerprint < 0 || fingerprint == since || !zem_result_IsCompleted(r, fingerprint)) return -1;
  const char* error = zem_result_GetSQLErrorMessage(r);
  // The message is written only when 1 is returned; otherwise the caller's string keeps its old
  // content.
  if (!error || !*error) return 0;
  *message = error;
  return 1;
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
  // Opened with no owner, the emptied clipboard would refuse the text.
  HWND owner = static_cast<HWND>(owner_);
  // OpenClipboard fails while another window has the clipboard open. Returning before
  // EmptyClipboard leaves the content that is there untouched.
  if (!owner || !IsWindow(owner) || !OpenClipboard(owner)) return false;
  if (!EmptyClipboard()) {
    CloseClipboard();
    return false;
  }
  // The extra character is the terminator that CF_UNICODETEXT requires: seven characters take 16
  // bytes.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  // SetClipboardData needs movable memory, which is why the block is locked for the copy and
  // unlocked before it is handed over.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  bool ok = false;
  if (block) {
    void* p = GlobalLock(block);
    if (p) {
      memcpy(p, text.c_str(), bytes);
      GlobalUnlock(block);
      ok = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
    }
    // After a successful SetClipboardData the system owns the block, so it may be freed here only
    // on failure.
    if (!ok) GlobalFree(block);
  }
  CloseClipboard();
  return ok;
}

uint16_t HostPlatform::UserUiLanguage() { return GetUserDefaultUILanguage(); }

std::string HostPlatform::LoadStringTable(int resourceId) {
  HMODULE m = OwnModule();
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(resourceId), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  if (!r) return std::string();
  HGLOBAL g = LoadResource(m, r);
  const DWORD size = SizeofResource(m, r);
  const void* p = g ? LockResource(g) : nullptr;
  // Resource data carries no terminator, so the length has to come from SizeofResource.
  return p ? std::string(static_cast<const char*>(p), size) : std::string();
}

}  // namespace querysmith
