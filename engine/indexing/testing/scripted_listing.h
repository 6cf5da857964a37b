// A folder listing for tests: scripted folders instead of a drive, with
// failures and hooks (a call that blocks, a folder that must not be asked).
// UseListing installs it as the listing of every walk of the executable;
// with none installed the walks list the real folders.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/indexing/walker/folder_listing.h"

namespace rg_Zemlok_WenJianSouSuoGongJu::testing {

struct ScriptedEntry {
  std::wstring name;
  uint32_t attributes = 0x20;  // 0x10: a folder (listed when its path is scripted)
  int64_t size = 0;
};

struct ScriptedFolder {
  std::vector<ScriptedEntry> entries;
  uint32_t firstError = 0;           // First fails with it
  size_t failAfter = size_t(-1);     // Next fails once this many entries were given
  uint32_t nextError = 0;            // with this code
};

class ScriptedListing final : public FolderListing {
 public:
  // Folders by path ending with "\" ("Y:\", "Y:\a\"); a folder not here
  // answers ERROR_PATH_NOT_FOUND. A folder other than a drive's root lists
  // "." and ".." first, as the system does.
  std::map<std::wstring, ScriptedFolder> folders;
  // Called before every First and Next (on the lister thread) with the
  // folder and the number of calls made so far; may block.
  std::function<void(const std::wstring& folder, int calls)> beforeCall;

  HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data, uint32_t* error) override;
  bool Next(HANDLE search, WIN32_FIND_DATAW* data, uint32_t* error) override;
  void Close(HANDLE search) override;

  // The folders First was asked for, in order.
  std::vector<std::wstring> Listed() const;
  int Calls() const { return calls_.load(); }
  int OpenSearches() const;

 private:
  struct Search {
    std::wstring folder;
    std::vector<ScriptedEntry> entries;
    size_t at = 0;
    bool open = false;
  };
  bool Give(Search& s, WIN32_FIND_DATAW* data, uint32_t* error);
  mutable std::mutex mutex_;
  std::vector<Search> searches_;
  std::vector<std::wstring> listed_;
  std::atomic<int> calls_{0};
};

// The listing every walk of this executable uses from now on; null goes
// back to the system's.
void UseListing(std::shared_ptr<FolderListing> listing);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu::testing
