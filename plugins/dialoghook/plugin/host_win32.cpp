// The host side of the plug-in: its one state, the enabled probe, the
// settings and language read from the host, and the notices.
#include <vector>

#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

DialogHookState g_state;

}  // namespace

void* HostExtension(const char* name) {
  DialogHookState& s = State();
  return s.api && s.api->GetExtensionApi ? s.api->GetExtensionApi(s.handle, name) : nullptr;
}

DialogHookState& State() { return g_state; }

bool ProbePluginEnabled() {
  DialogHookState& s = State();
  if (!s.handle || !s.api) return false;
  uint32_t now = DialogHookTick();
  if (s.probeTick != 0 && now - s.probeTick <= 1000) return s.enabledCache;
  if (!s.api->ThemeJson) return false;
  std::vector<char> buf(4096, 0);
  const bool was = s.enabledCache;
  s.enabledCache = s.api->ThemeJson(s.handle, buf.data(), 4096) >= 0;
  // On again: the host calls nothing, so the watcher looks at the window in
  // front once (the probe may run inside the keyboard hook: posted, not here).
  if (!was && s.enabledCache && s.control) PostMessageW(s.control, kMsgEnabledAgain, 0, 0);
  s.probeTick = now ? now : 1;
  PublishHookState();
  return s.enabledCache;
}

void LoadDialogHookConfig() {
  DialogHookState& s = State();
  s.config = DialogHookConfig();
  auto get = reinterpret_cast<ZemExt_ConfigGet_Fn>(HostExtension("config.get"));
  if (!get) return;
  std::vector<char> buf(1024, 0);
  int n = get(s.handle, buf.data(), 1024);
  if (n > 0) s.config = ParseDialogHookConfig(buf.data(), n < 1024 ? n : 1024);
}

void PickPluginLanguage() {
  DialogHookState& s = State();
  int lang = LanguageFromLangId(GetUserDefaultUILanguage());
  if (s.api && s.handle) {
    if (auto get = reinterpret_cast<ZemExt_SettingsGet_Fn>(HostExtension("settings.get"))) {
      std::vector<char> buf(4096, 0);
      int n = get(s.handle, s.companion, buf.data(), 4096);
      if (n > 0) lang = LanguageFromSettings(lang, buf.data(), n < 4096 ? n : 4096);
    }
  }
  s.language = lang;
}

void ShowPluginMessage(int index) {
  DialogHookState& s = State();
  if (!s.handle || !s.api || !s.api->ShowToast) return;
  PickPluginLanguage();
  std::string text = WideToUtf8(MessageText(s.language, index));
  s.api->ShowToast(s.handle, s.companion, text.c_str(), static_cast<uint32_t>(MessageKind(index)));
}

void WindowCmd(const char* verb) {
  DialogHookState& s = State();
  if (s.windowCmd && s.handle && s.companion) s.windowCmd(s.handle, s.companion, verb);
}

}  // namespace dialoghook
