// Common places (the user's known folders and the recycle bins), folder
// words (程序文件, 临时目录, onedrive ...), folder paths and their wildcard
// and display forms.
#include <atomic>
#include <cwctype>

#include "app/searchbox/model/places.h"
#include "app/searchbox/searchbox.h"
#include "app/base/localisation.h"

namespace {

// Finds folders through a place source that can be replaced, and turns them into rows, labels and
// wildcards. The common places are looked up once and cached by their position in kPlaces, with an
// empty string for a place that was not found. Menu rows, word look-up and labels all read that
// cache by the same index, while the other folder words are resolved anew on each call.
struct Place {
  const wchar_t* literal;  // null: known folder #index
  const wchar_t* name;
  const wchar_t* key;
};
// The row position is also the number handed to KnownFolder, so reordering rows would pair names
// with the wrong folders.
const Place kPlaces[kZemCommonPlaceCount] = {
    {nullptr, L"桌面", L"搜索框.路径预设.桌面"},     {nullptr, L"下载", L"搜索框.路径预设.下载"},
    {nullptr, L"文档", L"搜索框.路径预设.文档"},     {nullptr, L"图片", L"搜索框.路径预设.图片"},
    {nullptr, L"音乐", L"搜索框.路径预设.音乐"},     {nullptr, L"视频", L"搜索框.路径预设.视频"},
    {nullptr, L"用户目录", L"搜索框.路径预设.用户目录"}, {L"?:\\$RECYCLE.BIN", L"回收站", L"搜索框.路径预设.回收站"},
};

// A word stands for the folder in an environment variable plus an optional suffix: with SystemRoot
// at C:\Windows, 系统文件 gives C:\Windows\System32.
struct FolderWord {
  const wchar_t* word;
  const wchar_t* variable;
  const wchar_t* suffix;
};
const FolderWord kFolderWords[] = {
    {L"程序文件", L"ProgramFiles", nullptr}, {L"系统目录", L"SystemRoot", nullptr},
    {L"系统文件", L"SystemRoot", L"\\System32"}, {L"临时目录", L"TEMP", nullptr},
    {L"onedrive", L"OneDrive", nullptr},    {L"收藏夹", L"USERPROFILE", L"\\Favorites"},
};

ZemPlaceSource* g_source = nullptr;
// Null means not looked up yet.
std::vector<std::wstring>* g_paths = nullptr;
std::atomic<uint64_t> g_probes{0};

ZemPlaceSource& Source() { return g_source ? *g_source : ZemSystemPlaceSource(); }

}  // namespace

void ZemSetPlaceSourceForTests(ZemPlaceSource* source) {
  g_source = source;
  // Paths cached from the former source would otherwise still be returned.
  ZemCommonPlacesResetForTests();
}

void ZemCommonPlacesResetForTests() {
  // This ends the life of the vector, so references obtained from ZemCommonPlacePaths must not be
  // used afterwards.
  delete g_paths;
  g_paths = nullptr;
}

bool ZemFolderExists(const std::wstring& path) {
  g_probes.fetch_add(1, std::memory_order_relaxed);
  return Source().IsDirectory(path);
}

uint64_t ZemFolderProbeCount() { return g_probes.load(std::memory_order_relaxed); }

std::wstring ZemNormalizeFolderPath(const std::wstring& text) {
  std::wstring s = ZemTrimBlanks(text);
  for (wchar_t& c : s)
    if (c == L'/') c = L'\\';
  while (s.size() > 3 && s.back() == L'\\') s.pop_back();
  return s;
}

const std::vector<std::wstring>& ZemCommonPlacePaths() {
  if (g_paths) return *g_paths;
  auto* paths = new std::vector<std::wstring>(kZemCommonPlaceCount);
  ZemPlaceSource& src = Source();
  for (int i = 0; i < kZemCommonPlaceCount; ++i) {
    const Place& p = kPlaces[i];
    if (!p.literal) {
      std::wstring path;
      if (src.KnownFolder(i, &path)) {
        path = ZemNormalizeFolderPath(path);
        if (!path.empty() && src.Exists(path)) (*paths)[i] = path;
      }
      continue;
    }
    std::wstring literal = p.literal, drive;
    // The pattern is tested on the system drive only: with SystemDrive C: the folder checked is
    // C:\$RECYCLE.BIN. The stored text keeps its ?, so it still matches any drive letter.
    if (literal.size() > 2 && literal.compare(0, 2, L"?:") == 0 && src.Environment(L"SystemDrive", &drive) &&
        drive.size() <= 3 && src.Exists(drive + literal.substr(2)))
      (*paths)[i] = literal;
  }
  g_paths = paths;
  return *g_paths;
}

void ZemCommonPlaceRowsAppend(std::vector<ZemValueRow>* rows) {
  if (!rows) return;
  const std::vector<std::wstring>& paths = ZemCommonPlacePaths();
  bool header = false;
  for (int i = 0; i < kZemCommonPlaceCount; ++i) {
    if (paths[i].empty()) continue;
    // The heading waits for the first place found, so no heading appears above an empty group.
    if (!header) {
      ZemValueRow h;
      h.kind = 0;
      h.label = ZemTr(L"搜索框.路径预设.常用位置");
      rows->push_back(std::move(h));
      header = true;
    }
    ZemValueRow r;
    r.kind = 1;
    r.value = paths[i];
    r.hint = paths[i];
    r.label = ZemTr(kPlaces[i].key);
    rows->push_back(std::move(r));
  }
}

bool ZemPathWordResolve(const std::wstring& word, std::wstring* path) {
  if (word.empty()) return false;
  const std::vector<std::wstring>& paths = ZemCommonPlacePaths();
  for (int i = 0; i < kZemCommonPlaceCount; ++i) {
    if (!paths[i].empty() && ZemEqualsIgnoreCase(word, kPlaces[i].name)) {
      if (path) *path = paths[i];
      return true;
    }
  }
  ZemPlaceSource& src = Source();
  for (const FolderWord& f : kFolderWords) {
    if (!ZemEqualsIgnoreCase(word, f.word)) continue;
    std::wstring value;
    // A word whose variable is unset or whose folder does not exist counts as unresolved.
    if (!src.Environment(f.variable, &value) || value.empty()) continue;
    std::wstring folder = ZemNormalizeFolderPath(value);
    if (f.suffix) folder = ZemNormalizeFolderPath(folder + f.suffix);
    if (!src.Exists(folder)) continue;
    if (path) *path = folder;
    return true;
  }
  return false;
}

std::wstring ZemFolderWildcard(const std::wstring& folder) {
  std::wstring p = !folder.empty() && folder.back() == L'\\' ? folder + L"*" : folder + L"\\*";
  if (folder.find(L' ') != std::wstring::npos) p = L"\"" + p + L"\"";
  return p;
}

std::wstring ZemFolderDisplayName(const std::wstring& folder) {
  std::wstring s = folder;
  while (!s.empty() && s.back() == L'\\') s.pop_back();
  size_t slash = s.rfind(L'\\');
  if (slash != std::wstring::npos) s = s.substr(slash + 1);
  return s.empty() ? folder : s;
}

// The localised name of a common place whose path equals the folder, or empty.
std::wstring ZemCommonPlaceLabel(const std::wstring& folder) {
  const std::vector<std::wstring>& paths = ZemCommonPlacePaths();
  // The whole text is compared, so a folder with a trailing backslash misses its place; the first
  // match wins.
  for (int i = 0; i < kZemCommonPlaceCount; ++i)
    if (!paths[i].empty() && ZemEqualsIgnoreCase(paths[i], folder)) return ZemTr(kPlaces[i].key);
  return {};
}
