// Folder lists, the configuration, the scan of one cycle and the remembered
// closed folders.
#include <windows.h>

#include <algorithm>
#include <climits>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool FoldedLess(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  return a.size() < b.size();
}

bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && path[2] == L'\\'; }

}  // namespace

bool SameFolderLists(const FolderList& a, const FolderList& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameIgnoringAsciiCase(a[i].path, b[i].path) || a[i].name != b[i].name || a[i].title != b[i].title ||
        a[i].query != b[i].query)
      return false;
  }
  return true;
}

void SortFolders(FolderList* list) {
  std::stable_sort(list->begin(), list->end(),
                   [](const OpenFolderEntry& a, const OpenFolderEntry& b) { return FoldedLess(a.path, b.path); });
}

bool HasFolder(const FolderList& list, const std::wstring& path) {
  for (const OpenFolderEntry& e : list)
    if (SameIgnoringAsciiCase(e.path, path)) return true;
  return false;
}

OpenFolderEntry MakeFolderEntry(const std::wstring& path, const std::wstring& title) {
  return OpenFolderEntry{path, FolderDisplayName(path), title, FolderWildcardQuery(path)};
}

std::wstring FolderDisplayName(const std::wstring& path) {
  std::wstring rest = path;
  while (!rest.empty() && rest.back() == L'\\') rest.pop_back();
  const size_t slash = rest.rfind(L'\\');
  std::wstring name = slash != std::wstring::npos ? rest.substr(slash + 1) : rest;
  return name.empty() ? path : name;
}

std::wstring FolderWildcardQuery(const std::wstring& path) {
  std::wstring q = path + (!path.empty() && path.back() == L'\\' ? L"*" : L"\\*");
  if (path.find(L' ') != std::wstring::npos) q = L"\"" + q + L"\"";
  return q;
}

std::wstring StripTrailingBackslashes(const std::wstring& path) {
  std::wstring p = path;
  while (p.size() > 3 && p.back() == L'\\') p.pop_back();
  return p;
}

namespace {

void (*g_probeObserver)(unsigned mode) = nullptr;

// A drive without media or a lost share fails the probe instead of raising
// the system's box, which would hold the thread (the UI thread for a tag).
class QuietErrors {
 public:
  QuietErrors() { SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &before_); }
  ~QuietErrors() { SetThreadErrorMode(before_, nullptr); }

 private:
  DWORD before_ = 0;
};

}  // namespace

DWORD ProbeAttributes(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return INVALID_FILE_ATTRIBUTES;
  QuietErrors quiet;
  if (g_probeObserver) g_probeObserver(GetThreadErrorMode());
  return GetFileAttributesW(path.c_str());
}

void SetProbeObserver(void (*observer)(unsigned mode)) { g_probeObserver = observer; }

bool IsExistingFolder(const std::wstring& path) {
  const DWORD a = ProbeAttributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

long ReadShellWindowRecords(long count, const std::function<bool(long, ShellWindowRecord*)>& item,
                            std::vector<ShellWindowRecord>* out) {
  out->clear();
  const long taken = std::min(count, kMaxShellWindows);
  for (long i = 0; i < taken; ++i) {
    ShellWindowRecord r;
    if (item(i, &r)) out->push_back(std::move(r));
  }
  return count - taken;
}

bool IsRemotePath(const std::wstring& path) {
  if (path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/')) return true;
  if (path.size() < 2 || path[1] != L':') return false;
  const wchar_t root[] = {path[0], L':', L'\\', 0};
  return GetDriveTypeW(root) == DRIVE_REMOTE;
}

bool IsFolderOrRemote(const std::wstring& path) {
  if (path.empty() || path.find(L'\0') != std::wstring::npos) return false;
  return IsRemotePath(path) || IsExistingFolder(path);
}

bool GetConfigFlag(const std::string& config, const char* key, bool fallback) {
  const std::string v = GetConfigValue(config, key);
  return v.empty() ? fallback : v == "1";
}

int64_t LeadingNumber(const std::string& text) {
  int64_t n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    n = n > (INT64_MAX - 9) / 10 ? INT64_MAX : n * 10 + (c - '0');
  }
  return n;
}

int ScanIntervalMs(const std::string& config) {
  const int64_t s = LeadingNumber(GetConfigValue(config, "扫描间隔秒"));
  return s < 1 ? 1000 : s > 10 ? 10000 : static_cast<int>(s) * 1000;
}

ScanSettings ReadScanSettings(const std::string& config) {
  ScanSettings s;
  s.allDrives = GetConfigFlag(config, "包含所有驱动器", false);
  s.remember = GetConfigFlag(config, "记住已关闭的文件夹", false);
  const std::string limit = GetConfigValue(config, "记忆条数");
  s.limit = limit.empty() ? 30 : static_cast<int32_t>(std::min<int64_t>(LeadingNumber(limit), INT32_MAX));
  return s;
}

bool EnumExplorerFolders(ShellWindowsSource& source, FolderList* out) {
  std::vector<ShellWindowRecord> windows;
  if (!source.Windows(&windows)) return false;
  FolderList list;
  for (const ShellWindowRecord& w : windows) {
    if (w.failed || w.className != L"CabinetWClass" || w.path.empty()) continue;
    if (w.path.find(L'\0') != std::wstring::npos) continue;
    // Taken when the attributes cannot be read (a folder the user may not
    // query) or are not asked (a remote one).
    const DWORD a = IsRemotePath(w.path) ? INVALID_FILE_ATTRIBUTES : ProbeAttributes(w.path);
    if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY)) continue;
    const std::wstring path = StripTrailingBackslashes(w.path);
    if (HasFolder(list, path)) continue;  // the first window of a folder gives its title
    list.push_back(MakeFolderEntry(path, w.locationName));
  }
  SortFolders(&list);
  out->swap(list);
  return true;
}

void AddDriveRoots(FolderList* list) {
  const DWORD mask = GetLogicalDrives();
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    const std::wstring root = std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L":\\";
    if (HasFolder(*list, root)) continue;
    // A network drive is listed without asking it anything.
    const bool remote = IsRemotePath(root);
    if (!remote && !IsExistingFolder(root)) continue;
    wchar_t label[256] = {};
    if (remote || !GetVolumeInformationW(root.c_str(), label, 256, nullptr, nullptr, nullptr, nullptr, 0))
      label[0] = 0;
    list->push_back(MakeFolderEntry(root, label));
  }
  SortFolders(list);
}

bool MergeClosedFolders(std::vector<std::wstring>* remembered, const FolderList& previous,
                        const FolderList& current, int32_t limit) {
  bool changed = false;
  for (const OpenFolderEntry& e : previous) {
    if (IsDriveRoot(e.path) || HasFolder(current, e.path) || !IsFolderOrRemote(e.path)) continue;
    std::wstring text = e.path;
    for (size_t i = 0; i < remembered->size(); ++i) {
      if (SameIgnoringAsciiCase((*remembered)[i], e.path)) {
        text = (*remembered)[i];
        remembered->erase(remembered->begin() + static_cast<ptrdiff_t>(i));
        break;
      }
    }
    remembered->insert(remembered->begin(), text);
    changed = true;
  }
  if (limit < 1) {
    changed = changed || !remembered->empty();
    remembered->clear();
  } else {
    while (remembered->size() > static_cast<size_t>(limit)) {
      remembered->pop_back();
      changed = true;
    }
  }
  return changed;
}

void AddRememberedFolders(FolderList* list, const std::vector<std::wstring>& remembered) {
  for (const std::wstring& path : remembered) {
    if (HasFolder(*list, path) || !IsFolderOrRemote(path)) continue;
    list->push_back(MakeFolderEntry(path, std::wstring()));
  }
  SortFolders(list);
}

std::vector<std::wstring> ParseRecentFolders(const std::string& bytes) {
  std::vector<std::wstring> paths;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A path never holds a NUL: such a line is no folder.
    if (line.empty() || line.find('\0') != std::string::npos) continue;
    std::wstring path = DecodeUtf8(line);
    if (!path.empty()) paths.push_back(std::move(path));
  }
  return paths;
}

std::string FormatRecentFolders(const std::vector<std::wstring>& paths) {
  std::string text;
  for (const std::wstring& p : paths) text += EncodeUtf8(p) + "\n";
  return text;
}

bool ScanFolders(ScannerState* state, ShellWindowsSource& source, const ScanSettings& settings,
                 const RecentFolderStore& store, FolderList* publish) {
  FolderList current;
  if (!EnumExplorerFolders(source, &current)) return false;
  if (settings.allDrives) AddDriveRoots(&current);
  if (settings.remember) {
    if (!state->rememberedLoaded) {
      const RecentFolderRead read = store.load ? store.load() : RecentFolderRead{};
      if (read.kind != RecentFolderRead::kFailed) {
        if (state->remembered.empty()) {
          state->remembered = read.paths;
        } else {
          for (const std::wstring& p : read.paths) {
            bool have = false;
            for (const std::wstring& r : state->remembered) have = have || SameIgnoringAsciiCase(r, p);
            if (!have) state->remembered.push_back(p);
          }
        }
        state->rememberedLoaded = true;
      }
    }
    if (MergeClosedFolders(&state->remembered, state->previous, current, settings.limit)) state->unsaved = true;
    if (state->unsaved && state->rememberedLoaded) {
      if (store.save) store.save(state->remembered);
      state->unsaved = false;
    }
    state->previous = current;
    AddRememberedFolders(&current, state->remembered);
  } else {
    state->previous = current;
    state->remembered.clear();
    state->rememberedLoaded = false;
    state->unsaved = false;
  }
  if (state->published && SameFolderLists(current, state->lastPublished)) return false;
  state->lastPublished = current;
  state->published = true;
  publish->swap(current);
  return true;
}
