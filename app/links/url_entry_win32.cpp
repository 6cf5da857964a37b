// Links of command lines (a tolvar:// link, or the Explorer verb's "/dir"
// folder turned into one) and the current user's registry entries for the
// protocol and the Explorer verbs.
#include "app/links/url_apply.h"

#include "app/base/win32.h"

#include "app/base/localisation.h"
#include "app/links/command_line_link.h"

namespace {

ZemRegistryOps g_registry;
const std::wstring* g_program = nullptr;

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

bool RealCreateKey(const std::wstring& key) {
  HKEY h = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &h,
                      nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(h);
  return true;
}

bool RealSetValue(const std::wstring& key, const std::wstring& name, const std::wstring& data) {
  HKEY h = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_SET_VALUE, &h) != ERROR_SUCCESS) return false;
  const LONG rc = RegSetValueExW(h, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(data.c_str()),
                                 static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(h);
  return rc == ERROR_SUCCESS;
}

void RealDeleteTree(const std::wstring& key) { RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()); }

bool CreateKey(const std::wstring& key) { return (g_registry.createKey ? g_registry.createKey : RealCreateKey)(key); }
bool SetValue(const std::wstring& key, const std::wstring& name, const std::wstring& data) {
  return (g_registry.setValue ? g_registry.setValue : RealSetValue)(key, name, data);
}
void DeleteTree(const std::wstring& key) { (g_registry.deleteTree ? g_registry.deleteTree : RealDeleteTree)(key); }

std::wstring ProgramPath() {
  if (g_program) return *g_program;
  wchar_t path[520];
  const DWORD n = GetModuleFileNameW(nullptr, path, 520);
  return n == 0 || n >= 520 ? std::wstring() : std::wstring(path, n);
}

constexpr const wchar_t* kVerbKeys[] = {L"Software\\Classes\\Directory\\shell\\Tolvar",
                                        L"Software\\Classes\\Directory\\Background\\shell\\Tolvar",
                                        L"Software\\Classes\\Drive\\shell\\Tolvar"};
constexpr wchar_t kProtocolKey[] = L"Software\\Classes\\tolvar";

}  // namespace

// ---- Command lines ----

std::wstring ZemCmdLineDirPath(const std::wstring& line) {
  for (size_t i = 0; i + 4 <= line.size(); ++i) {
    if (line[i] != L'/' || towlower(line[i + 1]) != L'd' || towlower(line[i + 2]) != L'i' ||
        towlower(line[i + 3]) != L'r')
      continue;
    const bool before = i == 0 || IsBlank(line[i - 1]) || line[i - 1] == L'"';
    const bool after = i + 4 == line.size() || IsBlank(line[i + 4]) || line[i + 4] == L'"';
    if (!before || !after) continue;
    size_t at = i + 4;
    while (at < line.size() && IsBlank(line[at])) ++at;
    if (at >= line.size()) return {};
    size_t end;
    if (line[at] == L'"') {
      ++at;
      end = line.find(L'"', at);
    } else {
      end = at;
      while (end < line.size() && !IsBlank(line[end])) ++end;
    }
    return ZemUrlPathValue(line.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at));
  }
  return {};
}

std::wstring ZemCmdLineLink(const std::wstring& commandLine) {
  if (commandLine.empty()) return {};
  std::wstring link = ZemCommandLineToLink(commandLine);
  if (!link.empty()) return link;
  const std::wstring folder = ZemCmdLineDirPath(commandLine);
  if (folder.empty()) return {};
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return ZemDirLinkBuild(ZemUrlWideToUtf8(folder), dpi);
}

// ---- Registration ----

void ZemSetRegistryOpsForTests(const ZemRegistryOps* ops) { g_registry = ops ? *ops : ZemRegistryOps(); }
void ZemSetRegisteredProgramForTests(const std::wstring* path) { g_program = path; }

void ZemUrlProtocolRegister(bool enable) {
  if (!enable) {
    DeleteTree(kProtocolKey);
    return;
  }
  const std::wstring exe = ProgramPath();
  if (exe.empty() || !CreateKey(kProtocolKey)) return;
  SetValue(kProtocolKey, L"", L"URL:Tolvar Search Protocol");
  SetValue(kProtocolKey, L"URL Protocol", L"");
  const std::wstring shell = std::wstring(kProtocolKey) + L"\\shell", open = shell + L"\\open",
                     command = open + L"\\command";
  if (CreateKey(shell) && CreateKey(open) && CreateKey(command))
    SetValue(command, L"", L"\"" + exe + L"\" \"%1\"");
}

void ZemExplorerVerbsRegister(bool enable) {
  if (!enable) {
    for (const wchar_t* key : kVerbKeys) DeleteTree(key);
    return;
  }
  const std::wstring exe = ProgramPath();
  if (exe.empty()) return;
  std::wstring title = ZemTr(L"设置.通用.右键菜单项");
  if (title.empty() || (title.size() > 2 && title.rfind(L"设置.", 0) == 0)) title = L"使用 Tolvar 搜索";
  const std::wstring command = L"\"" + exe + L"\" /dir \"%V\"";
  for (const wchar_t* key : kVerbKeys) {
    if (!CreateKey(key)) continue;
    SetValue(key, L"", title);
    SetValue(key, L"Icon", exe);
    const std::wstring sub = std::wstring(key) + L"\\command";
    if (CreateKey(sub)) SetValue(sub, L"", command);
  }
}
