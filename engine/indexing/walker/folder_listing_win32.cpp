// The system's folder listing.
#include "engine/indexing/walker/folder_listing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {

class SystemListing final : public FolderListing {
 public:
  HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data, uint32_t* error) override {
    // FindExInfoBasic makes the system leave the short 8.3 name in data empty, so only cFileName
    // can be relied on for a name.
    HANDLE h = FindFirstFileExW(pattern, FindExInfoBasic, data, FindExSearchNameMatch, nullptr, 0);
    *error = h == INVALID_HANDLE_VALUE ? uint32_t(GetLastError()) : 0;
    return h;
  }
  bool Next(HANDLE search, WIN32_FIND_DATAW* data, uint32_t* error) override {
    // On success *error keeps its old value, so it means something only after false. GetLastError
    // has to directly follow the failed call, before another call can replace the code.
    if (FindNextFileW(search, data)) return true;
    *error = uint32_t(GetLastError());
    return false;
  }
  void Close(HANDLE search) override { FindClose(search); }
};

}  // namespace

std::shared_ptr<FolderListing> SystemFolderListing() {
  static const std::shared_ptr<FolderListing> listing = std::make_shared<SystemListing>();
  return listing;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
