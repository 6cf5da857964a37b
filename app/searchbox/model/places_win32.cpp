// The system place source: SHGetKnownFolderPath, GetEnvironmentVariableW and
// GetFileAttributesW. No other file of the search box calls them.
#include "app/searchbox/model/places.h"
#include "app/base/win32.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace {

class SystemPlaces : public ZemPlaceSource {
 public:
  bool KnownFolder(int place, std::wstring* path) override {
    static const KNOWNFOLDERID* const kIds[] = {&FOLDERID_Desktop, &FOLDERID_Downloads, &FOLDERID_Documents,
                                               &FOLDERID_Pictures, &FOLDERID_Music,     &FOLDERID_Videos,
                                               &FOLDERID_Profile};
    if (place < 0 || place >= 7) return false;
    PWSTR p = nullptr;
    HRESULT hr = SHGetKnownFolderPath(*kIds[place], 0, nullptr, &p);
    bool ok = SUCCEEDED(hr) && p;
    if (ok) *path = p;
    if (p) CoTaskMemFree(p);
    return ok;
  }
  bool Environment(const wchar_t* name, std::wstring* value) override {
    // Asks for the size first, so a value of any length is read whole.
    DWORD n = GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return false;
    std::wstring buffer(n, L'\0');
    DWORD got = GetEnvironmentVariableW(name, buffer.data(), n);
    if (got == 0 || got >= n) return false;
    buffer.resize(got);
    *value = std::move(buffer);
    return !value->empty();
  }
  bool Exists(const std::wstring& path) override {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  bool IsDirectory(const std::wstring& path) override {
    DWORD a = GetFileAttributesW(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
};

}  // namespace

ZemPlaceSource& ZemSystemPlaceSource() {
  static auto* source = new SystemPlaces;
  return *source;
}
