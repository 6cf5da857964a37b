// The tests' temporary folder tree and a shell windows source of records.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "plugins/explorerlink/explorerlink.h"

namespace explorertest {

// A fresh folder under the temporary folder, removed with its contents.
class TempTree {
 public:
  TempTree() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static int serial = 0;
    // The process id separates test processes running at once, the serial number the trees within
    // one process.
    root_ = std::wstring(temp) + L"exlink-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++serial);
    while (root_.size() > 3 && root_.back() == L'\\') root_.pop_back();
    // A process id can come round again, so a tree left by an earlier run is cleared first.
    Remove(root_);
    CreateDirectoryW(root_.c_str(), nullptr);
  }
  ~TempTree() { Remove(root_); }
  const std::wstring& Root() const { return root_; }
  // Makes the folder (and those above it) below the root; its full path.
  std::wstring Folder(const std::wstring& relative) const {
    std::wstring path = root_;
    size_t at = 0;
    // Makes one level per turn: "a\docs" creates root\a, then root\a\docs. A level that already
    // exists just makes CreateDirectoryW fail, which is ignored, so folders can share parents.
    while (at <= relative.size()) {
      size_t end = relative.find(L'\\', at);
      if (end == std::wstring::npos) end = relative.size();
      path += L"\\" + relative.substr(at, end - at);
      CreateDirectoryW(path.c_str(), nullptr);
      at = end + 1;
    }
    return path;
  }
  // The parent folder must exist already, from Folder if it is not the root. An existing file is
  // overwritten.
  std::wstring File(const std::wstring& relative, const std::string& bytes = "x") const {
    const std::wstring path = root_ + L"\\" + relative;
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD wrote = 0;
    WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &wrote, nullptr);
    CloseHandle(h);
    return path;
  }
  // Works depth first, since RemoveDirectoryW takes only an empty folder. A missing folder is
  // harmless, which the constructor relies on.
  static void Remove(const std::wstring& dir) {
    WIN32_FIND_DATAW fd;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        const std::wstring name = fd.cFileName;
        // Following ".." would climb out of the tree and delete its surroundings.
        if (name == L"." || name == L"..") continue;
        const std::wstring path = dir + L"\\" + name;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) Remove(path);
        else DeleteFileW(path.c_str());
      } while (FindNextFileW(find, &fd));
      // Closed before the removal, because an open search handle can keep the folder in use.
      FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
  }

 private:
  std::wstring root_;
};

// Windows given by the test; fails while `fails` is set.
class RecordSource : public ShellWindowsSource {
 public:
  bool Windows(std::vector<ShellWindowRecord>* out) override {
    // Failed calls count too, and they leave the caller's list untouched.
    ++calls;
    if (fails) return false;
    *out = windows;
    return true;
  }
  // Appends without checking for duplicates, so a test can open the same folder in several
  // windows.
  void Open(const std::wstring& path, const std::wstring& title = L"", const std::wstring& cls = L"CabinetWClass") {
    ShellWindowRecord r;
    r.className = cls;
    r.path = path;
    r.locationName = title;
    windows.push_back(r);
  }
  std::vector<ShellWindowRecord> windows;
  bool fails = false;
  int calls = 0;
};

// Keeps the list's order, so comparing the result checks the sorting as well.
inline std::vector<std::wstring> Paths(const FolderList& list) {
  std::vector<std::wstring> out;
  for (const OpenFolderEntry& e : list) out.push_back(e.path);
  return out;
}

inline std::string U8(const std::wstring& w) {
  if (w.empty()) return std::string();
  // With an explicit length no terminator is counted, so n is the exact byte count: two Chinese
  // characters of three bytes each give 6. A length of 0 is an error for this call, hence the
  // early return above.
  const int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), &out[0], n, nullptr, nullptr);
  return out;
}

// The UTF-8 text as it stands between the quotes of a JSON string.
inline std::string JsonEscaped(const std::wstring& w) {
  std::string out;
  for (char c : U8(w)) {
    // Testing single bytes is enough, as every byte of a multi-byte UTF-8 character is 0x80 or
    // higher and cannot match a quote or backslash.
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

}  // namespace explorertest
