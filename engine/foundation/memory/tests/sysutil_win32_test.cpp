// Tests of the system utility functions under Wine: registry texts and
// subkeys (fixture keys created under HKEY_CLASSES_ROOT with a per-process
// name), shell links, special folders and the small system queries.
#include <gtest/gtest.h>

#include <string>

#include "engine/foundation/memory/sysutil.h"
#include "engine/foundation/win32.h"
#include <shlobj.h>
#include <shobjidl.h>
#include <objbase.h>

namespace zem {
namespace {

// A key under HKEY_CLASSES_ROOT that exists for one test and is deleted after.
class ClassesKey {
 public:
  // Deletes any tree of this name first, so that values left by an earlier run that had the same
  // process id cannot reach the test. name_ is declared before key_ and is therefore ready when
  // the key is created.
  ClassesKey() : name_(L"ZemSysutilTest" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, name_.c_str());
    RegCreateKeyExW(HKEY_CLASSES_ROOT, name_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  // Runs also when a failed ASSERT leaves the test early. The handle is closed first, then the key
  // goes with everything below it.
  ~ClassesKey() {
    if (key_) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, name_.c_str());
  }
  const Text& name() const { return name_; }
  // The registry counts bytes and expects the terminating zero to be included: the 8 units of "文本
  // value" are stored as (8 + 1) * 2 = 18 bytes. A null value name writes the key's default value.
  void SetText(const wchar_t* value, const Text& text, DWORD type = REG_SZ) {
    RegSetValueExW(key_, value, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  }
  void SetDword(const wchar_t* value, DWORD number) {
    RegSetValueExW(key_, value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
  }
  // RegCreateKeyExW also creates the keys missing along the path, so "beta\nested" makes both
  // "beta" and "nested" below it. Closing the child handle leaves the key in place until the
  // destructor deletes the tree.
  void AddSubkey(const Text& sub) {
    HKEY child = nullptr;
    RegCreateKeyExW(key_, sub.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr);
    if (child) RegCloseKey(child);
  }

 private:
  Text name_;
  HKEY key_ = nullptr;
};

TEST(SysutilRegistry, ReadsTextsAndFallsBackToTheDefault) {
  ClassesKey key;
  ASSERT_FALSE(key.name().empty());
  key.SetText(nullptr, L"默认值");
  key.SetText(L"plain", L"文本 value");
  key.SetText(L"empty", L"");
  // Stored as REG_EXPAND_SZ, so the variable between the percent signs has to be replaced on
  // reading; the check at the end of this test covers that.
  key.SetText(L"expand", L"%SystemRoot%\\x", REG_EXPAND_SZ);
  key.SetDword(L"number", 7);

  // Each path is a key, a backslash and a value name. "DEF" differs from every stored text, so a
  // result of "DEF" can only be the fallback.
  struct Case {
    Text path;
    Text expected;
  } cases[] = {
      {key.name() + L"\\plain", L"文本 value"},
      {key.name() + L"\\", L"默认值"},        // trailing backslash: default value
      {key.name() + L"\\empty", L""},          // empty value is not the default
      {key.name() + L"\\number", L"DEF"},      // REG_DWORD gives the default
      {key.name() + L"\\missing", L"DEF"},
      {key.name() + L"x\\plain", L"DEF"},      // key missing
  };
  // The failure message narrows each wide character to one char, which is enough here because the
  // case paths are plain ASCII.
  for (const Case& c : cases) EXPECT_EQ(ReadRegistryPathText(c.path, L"DEF"), c.expected) << std::string(c.path.begin(), c.path.end());

  // The expected text is built from the process environment, so the test does not depend on where
  // Windows is installed: C:\Windows gives C:\Windows\x.
  wchar_t windows[MAX_PATH] = {};
  GetEnvironmentVariableW(L"SystemRoot", windows, MAX_PATH);
  EXPECT_EQ(ReadRegistryText(key.name(), L"expand", L"DEF"), Text(windows) + L"\\x");
}

TEST(SysutilRegistry, PathWithoutBackslashReadsAValueAtTheRoot) {
  // No value of this name exists directly under HKEY_CLASSES_ROOT.
  EXPECT_EQ(ReadRegistryPathText(L"ZemNoSuchRootValue", L"DEF"), L"DEF");
  // ".txt\" names the default value of the key ".txt" (Wine registers it).
  Text txt = ReadRegistryText(L".txt", L"", L"<none>");
  // Compares the two readers with each other, both given the same default, instead of with a fixed
  // text, so the registered class name does not matter.
  EXPECT_EQ(ReadRegistryPathText(L".txt\\", L"<none>"), txt);
}

TEST(SysutilRegistry, EnumeratesDirectSubkeys) {
  ClassesKey key;
  key.AddSubkey(L"alpha");
  // Only "beta" may show up in the result; "nested" lies one level deeper and would reveal a
  // recursive walk.
  key.AddSubkey(L"beta\\nested");
  key.AddSubkey(L"中文");
  // The old entry shows that the list is replaced and not appended to.
  TextArray list = {L"stale"};
  EnumRegistrySubkeys(key.name(), list, RegistryView::k64Bit);
  // Registry enumeration promises no useful order. Sorting by code unit puts the ASCII names
  // before "中文".
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (TextArray{L"alpha", L"beta", L"中文"}));

  // A key that cannot be found must still empty the list, or the caller would take old names for
  // current ones.
  list = {L"stale"};
  EnumRegistrySubkeys(key.name() + L"\\missing", list, RegistryView::k64Bit);
  EXPECT_TRUE(list.empty());
}

// A folder below the temp path for one test, named by the process id. Clean-up covers files
// directly inside it; a test that made subfolders would leave them and the folder behind.
class TempFolder {
 public:
  TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    // The path keeps its trailing backslash, so a test can append a file name directly.
    path_ = Text(base) + L"zem_sysutil_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    CreateDirectoryW(path_.c_str(), nullptr);
  }
  // The search also yields "." and "..", on which DeleteFileW merely fails. The search handle must
  // be closed before RemoveDirectoryW, because it keeps the folder open.
  ~TempFolder() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((path_ + L"*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        DeleteFileW((path_ + data.cFileName).c_str());
      } while (FindNextFileW(find, &data));
      FindClose(find);
    }
    RemoveDirectoryW(path_.c_str());
  }
  const Text& path() const { return path_; }

 private:
  Text path_;
};

TEST(SysutilShortcut, ResolvesALinkAndRefusesOtherFiles) {
  ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
  {
    // Lives in an inner block, so the link and its target are deleted before COM is shut down.
    TempFolder folder;
    // ASCII target name: Wine's link writer stores the target path in the
    // ANSI code page, so a CJK target name would come back as "??".
    Text target = folder.path() + L"target.txt";
    // Share mode 0 refuses other opens while the handle lives, so it is closed before the link is
    // made and resolved.
    HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    Text linkPath = folder.path() + L"链接.lnk";
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(target.c_str());
    // SetPath changes only the link object in memory; the .lnk file is written by Save on the
    // object's IPersistFile interface.
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    ASSERT_TRUE(SUCCEEDED(file->Save(linkPath.c_str(), TRUE)));
    file->Release();
    link->Release();

    EXPECT_EQ(GetShortcutTarget(linkPath), target);
    // An existing file that is no link and a link file that does not exist both give the empty
    // text.
    EXPECT_EQ(GetShortcutTarget(target), L"");
    EXPECT_EQ(GetShortcutTarget(folder.path() + L"missing.lnk"), L"");
  }
  CoUninitialize();
}

TEST(SysutilFolders, SpecialFoldersEndWithOneBackslash) {
  wchar_t windows[MAX_PATH] = {}, system[MAX_PATH] = {}, temp[MAX_PATH] = {};
  GetWindowsDirectoryW(windows, MAX_PATH);
  GetSystemDirectoryW(system, MAX_PATH);
  GetTempPathW(MAX_PATH, temp);
  EXPECT_EQ(GetSpecialFolder(9), Text(windows) + L"\\");
  EXPECT_EQ(GetSpecialFolder(10), Text(system) + L"\\");
  Text tempText(temp);
  // Adds the backslash only when it is absent, so the expected text never ends with two.
  if (tempText.back() != L'\\') tempText += L"\\";
  EXPECT_EQ(GetSpecialFolder(11), tempText);
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_WINDOWS), Text(windows) + L"\\");
  EXPECT_EQ(GetSpecialFolderPath(CSIDL_SYSTEM), Text(system) + L"\\");

  // Valid numbers run from 1 to 11; the neighbours on both sides, 0 and 12, and a negative number
  // give the empty text.
  for (int number : {0, 12, -1}) EXPECT_EQ(GetSpecialFolder(number), L"") << number;
  for (int number = 1; number <= 11; ++number) {
    Text folder = GetSpecialFolder(number);
    // Must be an ASSERT: the check of the second last character below reads index size() - 2,
    // which would wrap around for a shorter text.
    ASSERT_GE(folder.size(), 2u) << number;
    EXPECT_EQ(folder.back(), L'\\') << number;
    EXPECT_NE(folder[folder.size() - 2], L'\\') << number;
  }
  EXPECT_EQ(GetSpecialFolderPath(0x7fff), L"");
}

TEST(SysutilFolders, ProgramFolderIsTheExecutablesFolder) {
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  Text path(exe);
  // The + 1 keeps the backslash: "C:\a\b.exe" becomes "C:\a\".
  EXPECT_EQ(GetProgramFolder(), path.substr(0, path.rfind(L'\\') + 1));
}

TEST(SysutilSystem, UserTimeZoneAndProcessors) {
  wchar_t user[256] = {};
  // In and out value: the buffer size in characters going in, the length with the terminating zero
  // coming out.
  DWORD length = 256;
  ASSERT_TRUE(GetUserNameW(user, &length));
  EXPECT_EQ(GetCurrentUserName(), Text(user));
  EXPECT_FALSE(GetCurrentUserName().empty());

  TIME_ZONE_INFORMATION zone = {};
  DWORD id = GetTimeZoneInformation(&zone);
  // Windows defines the bias as UTC minus local time, in minutes, so UTC+8 gives -480. The
  // seasonal part is added: a zone at -60 with a daylight bias of -60 gives -120 in summer.
  int32_t expected = zone.Bias + (id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
  EXPECT_EQ(GetTimeZoneBiasMinutes(), expected);

  SYSTEM_INFO info = {};
  GetSystemInfo(&info);
  EXPECT_EQ(HalfProcessorCount(), HalfOfProcessorCount(static_cast<int32_t>(info.dwNumberOfProcessors)));
  EXPECT_GE(HalfProcessorCount(), 1);
  // Checked at compile time, so the function has to stay constexpr. Halves round down (7 gives 3),
  // but the result is at least 1, even for 0 or 1 processors.
  static_assert(HalfOfProcessorCount(1) == 1 && HalfOfProcessorCount(16) == 8 && HalfOfProcessorCount(7) == 3 &&
                HalfOfProcessorCount(0) == 1 && HalfOfProcessorCount(2) == 1);
}

}  // namespace
}  // namespace zem
