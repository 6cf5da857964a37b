// Temporary fixture folders for the file kit's tests.
#include "engine/textkit/files/tests/test_tree.h"

#include <atomic>

#include "engine/foundation/win32.h"

namespace files_test {

namespace {

std::atomic<int> gCounter{0};

void MakeFolders(const Text& path) {
  for (size_t i = 3; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\') CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
  }
}

}  // namespace

TempTree::TempTree() {
  wchar_t temp[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH, temp);
  root_ = temp;
  if (root_.empty() || root_.back() != L'\\') root_.push_back(L'\\');
  root_ += L"zemfiles_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(gCounter++) + L"\\";
  RemoveTree(root_);
  MakeFolders(root_.substr(0, root_.size() - 1));
}

TempTree::~TempTree() { RemoveTree(root_); }

void TempTree::MakeFolder(const Text& relative) const { MakeFolders(root_ + relative); }

void TempTree::WriteFile(const Text& relative, const std::string& bytes) const {
  const Text path = root_ + relative;
  const size_t cut = path.rfind(L'\\');
  MakeFolders(path.substr(0, cut));
  WriteBytes(path, bytes);
}

bool WriteBytes(const Text& path, const std::string& bytes) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD put = 0;
  const BOOL ok = bytes.empty() || WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
  CloseHandle(h);
  return ok && put == bytes.size();
}

void RemoveTree(const Text& folder) {
  Text base = folder;
  if (!base.empty() && base.back() != L'\\') base.push_back(L'\\');
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((base + L"*").c_str(), &data);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      const Text name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const Text path = base + name;
      SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        RemoveTree(path);
      else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(path.c_str());
      else
        DeleteFileW(path.c_str());
    } while (FindNextFileW(h, &data));
    FindClose(h);
  }
  RemoveDirectoryW(base.substr(0, base.size() - 1).c_str());
}

}  // namespace files_test
