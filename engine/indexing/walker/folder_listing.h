// The system calls of the walk's listing, behind an interface so a test can
// give scripted folders (kept out of the shipped DLL: a test executable
// defines WalkListing itself). Called on the lister thread only; a call may
// block for long (a share that does not answer) and may still be under way
// after the walk gave up on it, so the walk holds the listing shared.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/foundation/win32.h"

namespace rg_Zemlok_WenJianSouSuoGongJu {

class FolderListing {
 public:
  virtual ~FolderListing() = default;
  // FindFirstFileExW of pattern ("<folder>\*") at the basic information
  // level: the search handle, or INVALID_HANDLE_VALUE and *error the
  // system's error code.
  virtual HANDLE First(const wchar_t* pattern, WIN32_FIND_DATAW* data, uint32_t* error) = 0;
  // FindNextFileW: false at the end (*error ERROR_NO_MORE_FILES) or on a
  // failure (*error its code).
  virtual bool Next(HANDLE search, WIN32_FIND_DATAW* data, uint32_t* error) = 0;
  virtual void Close(HANDLE search) = 0;
};

// The system's listing (folder_listing_win32.cpp).
std::shared_ptr<FolderListing> SystemFolderListing();

// The listing a walk uses: the system's (walk_listing.cpp; test executables
// define their own).
std::shared_ptr<FolderListing> WalkListing();

}  // namespace rg_Zemlok_WenJianSouSuoGongJu
