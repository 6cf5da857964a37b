#include <gtest/gtest.h>

#include <string>

#include "app/shell/platform/system_info.h"
#include "app/shell/program_utils.h"
#include "app/shell/start/activity.h"
#include "app/shell/start/startup.h"
#include "app/shell/win32.h"
#include "app/shell/window/main_window.h"

namespace {

TEST(Startup, ArgumentsAfterTheProgramToken) {
  EXPECT_EQ(ZemArgumentsAfterProgram(L"\"C:\\x y\\tolvar.exe\"  a b"), L"a b");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"C:\\tolvar.exe\t--autostart"), L"--autostart");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"tolvar.exe"), L"");
  EXPECT_EQ(ZemArgumentsAfterProgram(L"\"unterminated"), L"");
}

TEST(Startup, TheRelaunchMarkerIsRemovedBeforeLinksAreRead) {
  bool had = false;
  EXPECT_EQ(ZemStripRelaunchMarker(L"--autostart --zem-relaunched", &had), L"--autostart");
  EXPECT_TRUE(had);
  EXPECT_EQ(ZemStripRelaunchMarker(L"tolvar://s?q=a", &had), L"tolvar://s?q=a");
  EXPECT_FALSE(had);
}

TEST(Startup, LinksOfCommandLines) {
  const struct {
    const wchar_t* line;
    const wchar_t* link;
  } cases[] = {
      {L"tolvar://search?q=1", L"tolvar://search?q=1"},
      {L"--x TOLVAR://a b", L"TOLVAR://a"},
      {L"\"tolvar://a b\" c", L"tolvar://a b"},
      {L"x tolvar://a\"b", L"tolvar://a"},
      {L"x\ttolvar://q\tz", L"tolvar://q"},
      {L"--autostart", L""},
      {L"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(ZemCommandLineToLink(c.line), c.link) << ZemWideToUtf8(c.line);
}

TEST(Startup, HandOffRecords) {
  std::string text = "tolvar://a";
  auto cds = [&](ULONG_PTR tag, DWORD size, const void* data) {
    COPYDATASTRUCT c{};
    c.dwData = tag;
    c.cbData = size;
    c.lpData = const_cast<void*>(data);
    return c;
  };
  std::wstring link;
  COPYDATASTRUCT ok = cds(kZemCopyDataTag, static_cast<DWORD>(text.size() + 1), text.c_str());
  EXPECT_TRUE(ZemLinkFromCopyData(&ok, &link));
  EXPECT_EQ(link, L"tolvar://a");
  std::string nuls = text + std::string(3, '\0');
  COPYDATASTRUCT trailing = cds(kZemCopyDataTag, static_cast<DWORD>(nuls.size()), nuls.data());
  EXPECT_TRUE(ZemLinkFromCopyData(&trailing, &link));
  EXPECT_EQ(link, L"tolvar://a");
  std::string embedded = std::string("tolvar://x\0y", 12);
  COPYDATASTRUCT inner = cds(kZemCopyDataTag, 12, embedded.data());
  EXPECT_TRUE(ZemLinkFromCopyData(&inner, &link));
  EXPECT_EQ(link, L"tolvar://x");
  std::string big(32769, 'a');
  COPYDATASTRUCT refused[] = {cds(0x1234, 5, text.c_str()), cds(kZemCopyDataTag, 0, text.c_str()),
                              cds(kZemCopyDataTag, 32769, big.data()), cds(kZemCopyDataTag, 5, nullptr)};
  for (const auto& c : refused) EXPECT_FALSE(ZemLinkFromCopyData(&c, &link));
  EXPECT_FALSE(ZemLinkFromCopyData(nullptr, &link));
  std::string max(32767, 'b');
  COPYDATASTRUCT largest = cds(kZemCopyDataTag, 32768, max.c_str());
  EXPECT_TRUE(ZemLinkFromCopyData(&largest, &link));
  EXPECT_EQ(link.size(), 32767u);
  // Invalid UTF-8 comes through with replacements.
  COPYDATASTRUCT bad = cds(kZemCopyDataTag, 4, "a\xff" "b");
  EXPECT_TRUE(ZemLinkFromCopyData(&bad, &link));
  EXPECT_EQ(link.size(), 3u);
}

std::wstring ReadUtf16(const std::wstring& path, bool* bom) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  std::wstring out;
  if (h == INVALID_HANDLE_VALUE) return out;
  DWORD size = GetFileSize(h, nullptr), got = 0;
  out.resize(size / 2);
  ReadFile(h, out.data(), size, &got, nullptr);
  CloseHandle(h);
  *bom = !out.empty() && out[0] == 0xFEFF;
  return out;
}

TEST(Startup, CrashRecordLines) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, L"crs", 0, path);
  DeleteFileW(path);
  ZemSetActivityMarker(L"post-create:scan-start");
  void* frames[3] = {reinterpret_cast<void*>(&ZemArgumentsAfterProgram), reinterpret_cast<void*>(&GetTickCount),
                     reinterpret_cast<void*>(uintptr_t{0x10})};
  ZemWriteCrashRecord(path, 0xC0000005, reinterpret_cast<void*>(uintptr_t{0x1234ABCD}), frames, 3);
  ZemWriteCrashRecord(path, 0xC00000FD, nullptr, frames, 0);
  bool bom = true;
  std::wstring text = ReadUtf16(path, &bom);
  DeleteFileW(path);
  EXPECT_FALSE(bom);
  EXPECT_EQ(text.find(L"phase=post-create:scan-start code=0xC0000005 addr=0x000000001234ABCD\r\n"), 0u) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #00 app_shell_tests.exe+0x"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #01 kernel32.dll+0x"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"\r\n  #02 0x0000000000000010\r\n"), std::wstring::npos) << ZemWideToUtf8(text);
  EXPECT_NE(text.find(L"code=0xC00000FD addr=0x0000000000000000\r\n"), std::wstring::npos);
  ZemSetActivityMarker(L"init");
}

TEST(Startup, TheProgramPathIsReadWhole) {
  std::wstring path = ZemModulePath();
  ASSERT_GT(path.size(), 4u);
  EXPECT_EQ(path.substr(path.size() - 4), L".exe");
  EXPECT_EQ(ZemExeDir(), path.substr(0, path.rfind(L'\\')));
}

}  // namespace
