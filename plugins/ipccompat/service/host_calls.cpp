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

int32_t CallNlSentence(const std::string& sentence, char* buffer, int32_t length) {
  ServiceState& svc = Svc();
  if (!svc.nlSentence || !svc.handle) return -1;
  return reinterpret_cast<ZemExt_NlSentence_Fn>(svc.nlSentence)(svc.handle, sentence.c_str(), buffer, length);
}

}  // namespace ipccompat
