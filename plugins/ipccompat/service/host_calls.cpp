// The extension functions' call shapes.
#include "plugins/ipccompat/service/host_calls.h"

#include "plugins/ipccompat/service/service.h"

namespace ipccompat {

int32_t HostConfigGet(char* buffer, int32_t length) {
  ServiceState& svc = Svc();
  if (!svc.configGet || !svc.handle) return -1;
  return reinterpret_cast<ZemExt_ConfigGet_Fn>(svc.configGet)(svc.handle, buffer, length);
}

std::string ReadMainWindowSettings() {
  ServiceState& svc = Svc();
  if (!svc.settingsGet || !svc.handle) return std::string();
  auto get = reinterpret_cast<ZemExt_SettingsGet_Fn>(svc.settingsGet);
  int32_t size = get(svc.handle, 0, nullptr, 0);
  if (size < 1 || size > 65536) return std::string();
  std::string text(static_cast<size_t>(size) + 1, '\0');
  int32_t got = get(svc.handle, 0, text.data(), size + 1);
  if (got < 0) return std::string();
  text.resize(static_cast<size_t>(got < size ? got : size));
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return text;
}

bool HostSettingsSet(const char* json) {
  ServiceState& svc = Svc();
  if (!svc.settingsSet || !svc.handle) return false;
  reinterpret_cast<ZemExt_SettingsSet_Fn>(svc.settingsSet)(svc.handle, 0, json);
  return true;
}

bool HostWindowCmd(const char* command) {
  ServiceState& svc = Svc();
  if (!svc.windowCmd || !svc.handle) return false;
  reinterpret_cast<ZemExt_WindowCmd_Fn>(svc.windowCmd)(svc.handle, 0, command);
  return true;
}

bool HostWindowCreate(int64_t* token) {
  ServiceState& svc = Svc();
  if (!svc.windowCreate || !svc.handle) return false;
  ZemWindowToken created = 0;
  if (reinterpret_cast<ZemExt_WindowCreate_Fn>(svc.windowCreate)(svc.handle, 0, nullptr, &created) < 0) created = 0;
  *token = static_cast<int64_t>(created);
  return true;
}

bool HostSettingsWindowOpen() {
  ServiceState& svc = Svc();
  if (!svc.settingsWindow || !svc.handle) return false;
  char answer[64] = {};
  reinterpret_cast<ZemExt_SettingsWindow_Fn>(svc.settingsWindow)(svc.handle, "open", nullptr, answer, sizeof answer);
  return true;
}

bool HostSetSearchText(int64_t token, const std::string& text) {
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 11) || !svc.host->SetSearchText) return false;
  svc.host->SetSearchText(svc.handle, static_cast<ZemWindowToken>(token), text.c_str(), nullptr, 1);
  return true;
}

bool HostShowMainWindow() {
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 13) || !svc.host->ShowMainWindow) return false;
  svc.host->ShowMainWindow(svc.handle);
  return true;
}

int32_t CallNlSentence(const std::string& sentence, char* buffer, int32_t length) {
  ServiceState& svc = Svc();
  if (!svc.nlSentence || !svc.handle) return -1;
  return reinterpret_cast<ZemExt_NlSentence_Fn>(svc.nlSentence)(svc.handle, sentence.c_str(), buffer, length);
}

}  // namespace ipccompat
