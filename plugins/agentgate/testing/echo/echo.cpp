// The echo plug-in of agentgate's end-to-end cases: a real plug-in DLL that
// answers ZemPlugin_OnPluginMessage. Its id is its folder's name, so one DLL
// serves several folders (one with configuration items, one without).
//
// A payload that is a JSON object with 回 chooses the answer:
//   "hello"  the text hello (no JSON)
//   "2MiB"   2 MiB of 'e', as much as fits the reply buffer
//   "无"     nothing (length 0)
//   "睡"     sleeps 毫秒 ms on the caller's (the UI) thread, then echoes
// any other payload comes back as it was sent. Every message is one line of
// <folder>\messages.log ("<sender>\t<payload bytes>\t<payload's first 200
// bytes>"), every configuration change one line of <folder>\config.log.
#include <windows.h>

#include <picojson.h>

#include <cstring>
#include <string>

#include "sdk/zemplugin.h"

namespace {

std::wstring g_folder;
std::string g_id;
ZemPluginAbiInfo g_info;

std::string Narrow(const std::wstring& w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string s(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
  return s;
}

void Locate() {
  if (!g_folder.empty()) return;
  HMODULE self = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&Locate), &self);
  wchar_t path[1040];
  DWORD n = GetModuleFileNameW(self, path, 1040);
  std::wstring p(path, n);
  g_folder = p.substr(0, p.find_last_of(L'\\'));
  g_id = Narrow(g_folder.substr(g_folder.find_last_of(L'\\') + 1));
}

void Append(const wchar_t* file, const std::string& line) {
  Locate();
  HANDLE f = CreateFileW((g_folder + L"\\" + file).c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return;
  std::string l = line + "\n";
  DWORD wrote = 0;
  WriteFile(f, l.data(), static_cast<DWORD>(l.size()), &wrote, nullptr);
  CloseHandle(f);
}

int32_t Reply(const std::string& text, char* reply, int32_t size) {
  if (!reply || size < 1) return 0;
  int32_t n = text.size() < static_cast<size_t>(size) ? static_cast<int32_t>(text.size()) : size;
  memcpy(reply, text.data(), static_cast<size_t>(n));
  if (n < size) reply[n] = '\0';
  return n;
}

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) {
  Locate();
  g_info = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), g_id.c_str(), "1.0.0"};
  return &g_info;
}

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle*, const ZemHostApi*) {
  Locate();
  return 0;
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {}

__declspec(dllexport) int32_t ZemPlugin_OnPluginMessage(ZemPluginHandle*, const char* sender, const char* payload,
                                                        char* reply, int32_t size) {
  std::string text = payload ? payload : "";
  Append(L"messages.log", std::string(sender ? sender : "(null)") + "\t" + std::to_string(text.size()) + "\t" +
                              text.substr(0, 200));
  picojson::value v;
  std::string answer = text;
  if (picojson::parse(v, text).empty() && v.is<picojson::object>() && v.contains("回") &&
      v.get("回").is<std::string>()) {
    const std::string& what = v.get("回").get<std::string>();
    if (what == "hello") answer = "hello";
    if (what == "2MiB") answer.assign(2u << 20, 'e');
    if (what == "无") return 0;
    if (what == "睡" && v.get("毫秒").is<double>()) Sleep(static_cast<DWORD>(v.get("毫秒").get<double>()));
  }
  return Reply(answer, reply, size);
}

__declspec(dllexport) void ZemPlugin_OnConfigChanged(ZemPluginHandle*, const char* keys) {
  Append(L"config.log", keys ? keys : "(null)");
}

}  // extern "C"
