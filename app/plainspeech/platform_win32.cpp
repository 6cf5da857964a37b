// The only Windows calls of the value parsers: UTF-16 to UTF-8 through code
// page 65001, and the drive facts of the machine.
#include <windows.h>

#include "app/plainspeech/drive.h"
#include "app/plainspeech/text.h"

std::string ZemWStringToUtf8(const std::wstring& text) {
  if (text.empty() || text.size() > 0x7FFFFFFF) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(size_t(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr, nullptr);
  return out;
}

namespace {

class SystemDriveSource : public ZemDriveSource {
 public:
  uint32_t LogicalDrives() override { return GetLogicalDrives(); }
  int32_t DriveType(wchar_t letter) override {
    wchar_t root[4] = {letter, L':', L'\\', 0};
    return int32_t(GetDriveTypeW(root));
  }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override { return GetSystemDirectoryW(buffer, size); }
  uint64_t TickCount() override { return GetTickCount64(); }
};

}  // namespace

ZemDriveSource& ZemSystemDriveSource() {
  static SystemDriveSource source;
  return source;
}
