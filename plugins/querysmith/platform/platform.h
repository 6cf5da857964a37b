// The builder's real platform: the default engine's filter list, the host
// table's SetSearchText and settings.get, the clipboard of the builder
// window, the system UI language and the plug-in's own string resources.
#pragma once
#include "plugins/querysmith/model/model.h"

namespace querysmith {

class HostPlatform : public BuilderPlatform {
 public:
  // `api` may be null (no host calls then); settings.get is looked up once.
  HostPlatform(ZemPluginHandle* handle, const ZemHostApi* api);
  // The window that owns the clipboard while Copy writes it (may be null).
  void SetClipboardOwner(void* hwnd) { owner_ = hwnd; }

  std::string FilterListJson() override;
  bool HasHost() override { return api_ != nullptr; }
  int32_t SetSearchText(ZemWindowToken window, const std::string& text, const char* mode, int32_t run) override;
  bool HasSettingsGet() override { return settingsGet_ != nullptr; }
  int32_t SettingsGet(ZemWindowToken window, char* buf, int32_t len) override;
  bool WriteClipboard(const std::wstring& text) override;
  uint16_t UserUiLanguage() override;
  std::string LoadStringTable(int resourceId) override;
  int32_t SearchFingerprint(ZemWindowToken window) override;
  int32_t SearchOutcome(ZemWindowToken window, int32_t since, std::string* message) override;

 private:
  ZemPluginHandle* handle_;
  const ZemHostApi* api_;
  ZemExt_SettingsGet_Fn settingsGet_ = nullptr;
  ZemExt_WindowResult_Fn windowResult_ = nullptr;
  void* owner_ = nullptr;
};

}  // namespace querysmith
