// The scripted folder listing and the test executables' WalkListing.
#include "engine/indexing/testing/scripted_listing.h"

#include <cwchar>

namespace rg_Zemlok_WenJianSouSuoGongJu {

namespace {
std::mutex g_useMutex;
std::shared_ptr<FolderListing> g_used;
}  // namespace

std::shared_ptr<FolderListing> WalkListing() {
  std::lock_guard<std::mutex> hold(g_useMutex);
  return g_used ? g_used : SystemFolderListing();
}

namespace testing {

void UseListing(std::shared_ptr<FolderListing> listing) {
  std::lock_guard<std::mutex> hold(g_useMutex);
  g_used = std::move(listing);
}

HANDLE ScriptedListing::First(const wchar_t* pattern, WIN32_FIND_DATAW* data, uint32_t* error) {
  std::wstring folder(pattern);
  if (!folder.empty() && folder.back() == L'*') folder.pop_back();
  if (beforeCall) beforeCall(folder, calls_.load());
  ++calls_;
  std::lock_guard<std::mutex> hold(mutex_);
  listed_.push_back(folder);
  const auto it = folders.find(folder);
  if (it == folders.end() || it->second.firstError != 0) {
    *error = it == folders.end() ? ERROR_PATH_NOT_FOUND : it->second.firstError;
    return INVALID_HANDLE_VALUE;
  }
  Search s;
  s.folder = folder;
  if (folder.size() > 3) s.entries = {{L".", 0x10, 0}, {L"..", 0x10, 0}};
  s.entries.insert(s.entries.end(), it->second.entries.begin(), it->second.entries.end());
  s.open = true;
  if (s.entries.empty()) {
    *error = ERROR_FILE_NOT_FOUND;
    return INVALID_HANDLE_VALUE;
  }
  searches_.push_back(std::move(s));
  Give(searches_.back(), data, error);
  return reinterpret_cast<HANDLE>(intptr_t(searches_.size()));
}

bool ScriptedListing::Next(HANDLE search, WIN32_FIND_DATAW* data, uint32_t* error) {
  std::wstring folder;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    folder = searches_.at(size_t(reinterpret_cast<intptr_t>(search)) - 1).folder;
  }
  if (beforeCall) beforeCall(folder, calls_.load());
  ++calls_;
  std::lock_guard<std::mutex> hold(mutex_);
  return Give(searches_.at(size_t(reinterpret_cast<intptr_t>(search)) - 1), data, error);
}

bool ScriptedListing::Give(Search& s, WIN32_FIND_DATAW* data, uint32_t* error) {
  const ScriptedFolder& script = folders.at(s.folder);
  const size_t dots = s.folder.size() > 3 ? 2 : 0;
  const size_t given = s.at > dots ? s.at - dots : 0;
  if (given >= script.failAfter && script.nextError != 0) {
    *error = script.nextError;
    return false;
  }
  if (s.at >= s.entries.size()) {
    *error = ERROR_NO_MORE_FILES;
    return false;
  }
  const ScriptedEntry& e = s.entries[s.at++];
  *data = WIN32_FIND_DATAW();
  data->dwFileAttributes = e.attributes;
  data->nFileSizeLow = DWORD(uint64_t(e.size) & 0xFFFFFFFFu);
  data->nFileSizeHigh = DWORD(uint64_t(e.size) >> 32);
  // 2024-01-02 03:04:05 UTC
  const uint64_t ticks = 133486934450000000ULL;
  data->ftCreationTime = data->ftLastWriteTime = data->ftLastAccessTime = {DWORD(ticks), DWORD(ticks >> 32)};
  std::wcsncpy(data->cFileName, e.name.c_str(), MAX_PATH - 1);
  return true;
}

void ScriptedListing::Close(HANDLE search) {
  std::lock_guard<std::mutex> hold(mutex_);
  searches_.at(size_t(reinterpret_cast<intptr_t>(search)) - 1).open = false;
}

std::vector<std::wstring> ScriptedListing::Listed() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return listed_;
}

int ScriptedListing::OpenSearches() const {
  std::lock_guard<std::mutex> hold(mutex_);
  int n = 0;
  for (const Search& s : searches_) n += s.open;
  return n;
}

}  // namespace testing
}  // namespace rg_Zemlok_WenJianSouSuoGongJu
