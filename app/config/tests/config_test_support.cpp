/*
 * Gives each test an empty folder under the user's temporary path and makes it the program folder
 * for as long as the test runs. SetUp picks the name and stores it in dir_, on which the path
 * helpers build, so it must run before them; TearDown takes the override back and deletes the
 * tree. The file helpers call Win32 directly, except that reading goes through ZemReadFile.
 */
#include "app/config/tests/config_test_support.h"

#include "app/config/settings_files.h"
#include "app/base/win32.h"

// Works depth first, because RemoveDirectoryW removes only an empty folder. A folder that is a
// reparse point is removed as a link and not entered, so whatever it points to keeps its contents.
void ZemTestRemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((path + L"\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = fd.cFileName;
      if (name == L"." || name == L"..") continue;
      std::wstring child = path + L"\\" + name;
      // A read-only attribute left by a test would make the delete fail.
      SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
          !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        ZemTestRemoveTree(child);
      } else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveDirectoryW(child.c_str());
      } else {
        DeleteFileW(child.c_str());
      }
    } while (FindNextFileW(h, &fd));
    FindClose(h);
  }
  SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  RemoveDirectoryW(path.c_str());
}

void ZemTempProgramDir::SetUp() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  static int counter = 0;
  // The process id separates test programs running at once and the counter separates tests in one
  // program: the second test of process 4120 gets zemcfg_4120_2. Process ids are reused, so a
  // leftover folder of that name is removed first.
  dir_ = std::wstring(tmp) + L"zemcfg_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
         std::to_wstring(++counter);
  ZemTestRemoveTree(dir_);
  CreateDirectoryW(dir_.c_str(), nullptr);
  ZemSetProgramDirForTests(dir_);
}

void ZemTempProgramDir::TearDown() {
  ZemSetProgramDirForTests(L"");
  ZemTestRemoveTree(dir_);
}

void ZemTempProgramDir::Put(const std::wstring& path, const std::string& bytes) {
  // CREATE_ALWAYS cuts an existing file to nothing, so Put replaces and never appends.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  DWORD wrote = 0;
  if (!bytes.empty()) WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
  CloseHandle(h);
}

std::string ZemTempProgramDir::Get(const std::wstring& path) {
  std::string out;
  // A limit of 0 reads a file of whatever size.
  ZemReadFile(path, &out, 0);
  return out;
}

bool ZemTempProgramDir::Exists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

void ZemTempProgramDir::PutConfig(const std::string& bytes) {
  CreateDirectoryW((dir_ + L"\\Config").c_str(), nullptr);
  Put(ConfigPath(L"zem_config.json"), bytes);
}
