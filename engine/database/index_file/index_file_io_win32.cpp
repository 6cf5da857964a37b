// Windows implementation of the index file's file operations. Every handle
// and mapping stays inside this file; callers see only the interface of
// index_file_io.h.
#include "engine/database/index_file/index_file_io.h"

#include "engine/foundation/win32.h"

namespace zem::dbfile {

namespace {

class WinWriteFile final : public IndexWriteFile {
 public:
  explicit WinWriteFile(HANDLE h) : h_(h) {}
  ~WinWriteFile() override { Close(); }
  bool Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      const DWORD chunk = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
      DWORD written = 0;
      if (!WriteFile(h_, data, chunk, &written, nullptr) || written != chunk) return false;
      data += chunk;
      size -= chunk;
    }
    return true;
  }
  bool SetEndHere() override { return SetEndOfFile(h_) != 0; }
  bool Flush() override { return FlushFileBuffers(h_) != 0; }
  void Close() override {
    if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_;
};

class WinMappedFile final : public IndexMappedFile {
 public:
  WinMappedFile(HANDLE file, HANDLE mapping, const void* view, int64_t size)
      : file_(file), mapping_(mapping), view_(view), size_(size) {}
  ~WinMappedFile() override {
    UnmapViewOfFile(view_);
    CloseHandle(mapping_);
    CloseHandle(file_);
  }
  const uint8_t* Data() const override { return static_cast<const uint8_t*>(view_); }
  int64_t Size() const override { return size_; }

 private:
  HANDLE file_, mapping_;
  const void* view_;
  int64_t size_;
};

class WinIndexFileSystem final : public IndexFileSystem {
 public:
  bool CreateParentFolders(const Text& path) override {
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == Text::npos || slash == 0) return true;
    const Text folder = path.substr(0, slash);
    const DWORD attr = GetFileAttributesW(folder.c_str());
    if (attr != INVALID_FILE_ATTRIBUTES) return (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // Create each missing level from the top down.
    for (size_t i = 0; i <= folder.size(); ++i) {
      if (i != folder.size() && folder[i] != L'\\' && folder[i] != L'/') continue;
      const Text part = folder.substr(0, i);
      if (part.empty() || part.back() == L':' || part == L"\\\\" ) continue;
      if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        const DWORD a = GetFileAttributesW(part.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return false;
      }
    }
    const DWORD after = GetFileAttributesW(folder.c_str());
    return after != INVALID_FILE_ATTRIBUTES && (after & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::unique_ptr<IndexWriteFile> CreateFresh(const Text& path) override {
    // A stale file (or a link planted at the name) goes first; CREATE_NEW
    // then refuses anything that is still there.
    DeleteFileW(path.c_str());
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || info.nNumberOfLinks > 1) {
      CloseHandle(h);
      DeleteFileW(path.c_str());
      return nullptr;
    }
    return std::make_unique<WinWriteFile>(h);
  }

  bool DeleteFile(const Text& path) override { return DeleteFileW(path.c_str()) != 0; }

  bool MoveReplace(const Text& from, const Text& to) override {
    return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  }

  bool Exists(const Text& path) override { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  std::unique_ptr<IndexMappedFile> MapReadOnly(const Text& path) override {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart <= 0) {
      CloseHandle(file);
      return nullptr;
    }
    HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    if (!mapping) {
      CloseHandle(file);
      return nullptr;
    }
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    if (!view) {
      CloseHandle(mapping);
      CloseHandle(file);
      return nullptr;
    }
    return std::make_unique<WinMappedFile>(file, mapping, view, size.QuadPart);
  }
};

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

}  // namespace

IndexFileSystem& WindowsIndexFileSystem() {
  static WinIndexFileSystem fs;
  return fs;
}

Text ReadMachineGuid() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Cryptography", 0, KEY_READ | KEY_WOW64_64KEY,
                    &key) != ERROR_SUCCESS)
    return L"?";
  wchar_t buf[256] = {};
  DWORD type = 0, bytes = sizeof(buf) - sizeof(wchar_t);
  const LSTATUS st = RegQueryValueExW(key, L"MachineGuid", nullptr, &type, reinterpret_cast<BYTE*>(buf), &bytes);
  RegCloseKey(key);
  if (st != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return L"?";
  Text t(buf, bytes / sizeof(wchar_t));
  while (!t.empty() && t.back() == L'\0') t.pop_back();
  return t;
}

double CurrentLocalOleDate() {
  SYSTEMTIME st{};
  GetLocalTime(&st);
  const int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) - DaysFromCivil(1899, 12, 30);
  const double dayPart =
      (st.wHour * 3600.0 + st.wMinute * 60.0 + st.wSecond + st.wMilliseconds / 1000.0) / 86400.0;
  return static_cast<double>(days) + dayPart;
}

}  // namespace zem::dbfile
