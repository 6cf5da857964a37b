// Windows file access for file content and MD5: opened for sequential
// reading, sharing read, write and delete, so files other programs hold open
// (with sharing) are still read. The handle never leaves this file.
#include <cctype>

#include "engine/database/content/file_content.h"
#include "engine/foundation/win32.h"
#include "engine/textkit/files/file_read.h"

namespace rg_Zemlok_ShuJuKu {

namespace {

class WinContentFile final : public ContentFile {
 public:
  explicit WinContentFile(HANDLE h) : h_(h) {}
  ~WinContentFile() override { CloseHandle(h_); }
  bool Size(int64_t& size) override {
    LARGE_INTEGER s{};
    if (!GetFileSizeEx(h_, &s)) return false;
    size = s.QuadPart;
    return true;
  }
  bool Read(uint8_t* buffer, uint32_t want, uint32_t& got) override {
    DWORD n = 0;
    const BOOL ok = ReadFile(h_, buffer, want, &n, nullptr);
    got = n;
    return ok != 0;
  }
  std::string Md5Hex(const tolvar_file::SearchStopQuery* search) override {
    const zem::Text hex = tolvar_file::FileMd5OfHandle(reinterpret_cast<intptr_t>(h_), search);
    std::string out;
    out.reserve(hex.size());
    for (wchar_t c : hex) out.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    return out;
  }

 private:
  HANDLE h_;
};

class WinContentFileSystem final : public ContentFileSystem {
 public:
  std::unique_ptr<ContentFile> Open(const zem::Text& path) override {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<WinContentFile>(h);
  }
};

}  // namespace

ContentFileSystem& WindowsContentFileSystem() {
  static WinContentFileSystem fs;
  return fs;
}

}  // namespace rg_Zemlok_ShuJuKu
