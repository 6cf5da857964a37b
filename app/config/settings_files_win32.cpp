// Win32 side of the settings file layer: reading, atomic replacing, moving
// and listing files. No handle leaves this file.
#include "app/config/settings_files.h"

#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

std::wstring g_programDirForTests;

constexpr DWORD kChunk = 8192;

}  // namespace

std::wstring ZemProgramDir() {
  return g_programDirForTests.empty() ? ZemExeDir() : g_programDirForTests;
}

void ZemSetProgramDirForTests(const std::wstring& dir) { g_programDirForTests = dir; }

std::wstring ZemConfigDir(const std::wstring& name) {
  std::wstring folder = ZemProgramDir() + L"\\Config";
  CreateDirectoryW(folder.c_str(), nullptr);
  return folder + L"\\" + name;
}

bool ZemReadFile(const std::wstring& path, std::string* out, size_t limit) {
  out->clear();
  // Full sharing: a file another program holds open can still be read.
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  if (limit > 0) {
    LARGE_INTEGER size;
    if (!GetFileSizeEx(h, &size) || size.QuadPart < 0 ||
        static_cast<unsigned long long>(size.QuadPart) > limit) {
      CloseHandle(h);
      return false;
    }
  }
  char buf[kChunk];
  bool ok = true;
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, buf, kChunk, &got, nullptr)) {
      ok = false;  // a failed read is not the end of the file
      break;
    }
    if (got == 0) break;
    out->append(buf, got);
    if (limit > 0 && out->size() > limit) {
      ok = false;  // the file grew while being read
      break;
    }
  }
  CloseHandle(h);
  if (!ok) out->clear();
  return ok;
}

void ZemStripBom(std::string* text) {
  if (text->size() >= 3 && static_cast<unsigned char>((*text)[0]) == 0xEF &&
      static_cast<unsigned char>((*text)[1]) == 0xBB &&
      static_cast<unsigned char>((*text)[2]) == 0xBF) {
    text->erase(0, 3);
  }
}

bool ZemReadTextFile(const std::wstring& path, std::string* out) {
  if (!ZemReadFile(path, out, 0)) return false;
  ZemStripBom(out);
  return true;
}

bool ZemWriteFileAtomic(const std::wstring& path, const std::string& bytes) {
  std::wstring tmp = path + L".tmp";
  // Windows refuses to replace a read-only target; Wine replaces it. Refused
  // here on both.
  DWORD targetAttr = GetFileAttributesW(path.c_str());
  if (targetAttr != INVALID_FILE_ATTRIBUTES && (targetAttr & FILE_ATTRIBUTE_READONLY)) return false;
  // The temporary file is always made fresh. A link or junction planted at
  // its name is refused rather than written through; a stale plain file is
  // removed.
  DWORD attr = GetFileAttributesW(tmp.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES) {
    if (attr & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) return false;
    if (attr & FILE_ATTRIBUTE_READONLY) SetFileAttributesW(tmp.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(tmp.c_str());
  }
  HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < bytes.size()) {
    size_t left = bytes.size() - done;
    DWORD want = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
    DWORD wrote = 0;
    if (!WriteFile(h, bytes.data() + done, want, &wrote, nullptr) || wrote == 0) ok = false;
    done += wrote;
  }
  // Flushed before the move, so that a crash right after it cannot leave an
  // empty file under the target's name.
  if (ok && !FlushFileBuffers(h)) ok = false;
  CloseHandle(h);
  if (ok && !MoveFileExW(tmp.c_str(), path.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    ok = false;
  }
  if (!ok) DeleteFileW(tmp.c_str());
  return ok;
}

bool ZemPathExists(const std::wstring& path) {
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ZemMoveFileReplace(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
}

bool ZemMakeFolder(const std::wstring& path) {
  CreateDirectoryW(path.c_str(), nullptr);
  DWORD attr = GetFileAttributesW(path.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::wstring> ZemListFiles(const std::wstring& folder, const std::wstring& pattern) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((folder + L"\\" + pattern).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.emplace_back(fd.cFileName);
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return names;
}
