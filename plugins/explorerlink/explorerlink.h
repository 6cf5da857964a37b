// explorerlink: the folders open in file-manager windows as the values of a
// hosted folder tag. The folder lists, the scan of one cycle, the remembered
// closed folders and the tag replies here; the shell windows sources in
// shell_windows_win32.cpp; the scanner thread, its hand-over and the exports
// in plugin_win32.cpp.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One folder offered to the tag.
struct OpenFolderEntry {
  std::wstring path;   // no trailing "\" except a drive root's own ("C:\")
  std::wstring name;   // FolderDisplayName(path)
  std::wstring title;  // the window's location name, a drive's label, or empty
  std::wstring query;  // FolderWildcardQuery(path)
};
// No two paths equal ignoring ASCII case; ordered by the folded path.
using FolderList = std::vector<OpenFolderEntry>;

// Paths equal ignoring ASCII case; the other fields exactly.
bool SameFolderLists(const FolderList& a, const FolderList& b);
void SortFolders(FolderList* list);
bool HasFolder(const FolderList& list, const std::wstring& path);
OpenFolderEntry MakeFolderEntry(const std::wstring& path, const std::wstring& title);

std::wstring FolderDisplayName(const std::wstring& path);
std::wstring FolderWildcardQuery(const std::wstring& path);
// Trailing "\" removed while longer than 3 characters.
std::wstring StripTrailingBackslashes(const std::wstring& path);
bool IsExistingFolder(const std::wstring& path);
// A UNC path or one on a network drive: the scanner never probes it (an
// offline share costs a network time-out each time).
bool IsRemotePath(const std::wstring& path);
// IsExistingFolder for a local path; a remote one is taken as it is.
bool IsFolderOrRemote(const std::wstring& path);

// A flag of the configuration (the kit's GetConfigValue): on exactly for
// "1", its default when empty.
bool GetConfigFlag(const std::string& config, const char* key, bool fallback);
// The leading decimal number (0 without one; saturates).
int64_t LeadingNumber(const std::string& text);
// 扫描间隔秒 as milliseconds, 1000..10000.
int ScanIntervalMs(const std::string& config);

struct ScanSettings {
  bool allDrives = false;  // 包含所有驱动器
  bool remember = false;   // 记住已关闭的文件夹
  int32_t limit = 30;      // 记忆条数
};
ScanSettings ReadScanSettings(const std::string& config);

// One window of the shell windows collection as a source reports it: its
// class, the file-system path of the folder it shows (empty without one) and
// its location name; failed when a step of reading it failed.
struct ShellWindowRecord {
  std::wstring className, path, locationName;
  bool failed = false;
};
class ShellWindowsSource {
 public:
  virtual ~ShellWindowsSource() = default;
  // The collection's windows in its order; false when it cannot be read.
  virtual bool Windows(std::vector<ShellWindowRecord>* out) = 0;
  // The windows past kMaxShellWindows the last Windows left unread.
  long leftOut = 0;
};
// More windows than a desktop shows: a count past it is a broken collection.
constexpr long kMaxShellWindows = 256;
// The records of the first kMaxShellWindows of `count` windows; `item` fills
// one and answers false for a window that could not be read (no record).
// Answers how many windows were left unread.
long ReadShellWindowRecords(long count, const std::function<bool(long, ShellWindowRecord*)>& item,
                            std::vector<ShellWindowRecord>* out);
// GetFileAttributesW with the thread's critical-error boxes off; every probe
// of the plug-in goes through it.
unsigned long ProbeAttributes(const std::wstring& path);
// Tests see the thread's error mode at each probe.
void SetProbeObserver(void (*observer)(unsigned mode));
// The system's shell windows collection, used on a thread in the
// multithreaded apartment.
std::unique_ptr<ShellWindowsSource> MakeComShellWindowsSource();
// Test builds only (explorerlink_testing): ZEM_DEBUG_EXPLORER_WINDOWS=<file>
// selects the records of that file (a JSON array of {"class", "path",
// "location", "fail"}, read at every scan; {"hold_ms": n, "windows": [...]}
// first waits n ms, at most 60000), else the system's collection.
std::unique_ptr<ShellWindowsSource> MakeShellWindowsSource();

// The file-manager windows' folders: windows of class "CabinetWClass" with a
// path that is a folder (or cannot be queried), the first window of a
// folder giving its title. False when the source fails.
bool EnumExplorerFolders(ShellWindowsSource& source, FolderList* out);
// The roots of the logical drives not yet listed, with their labels.
void AddDriveRoots(FolderList* list);
// Folders of `previous` gone from `current` go to the front of remembered
// (existing folders only, never a drive root), then the list is cut to
// limit. True when remembered changed.
bool MergeClosedFolders(std::vector<std::wstring>* remembered, const FolderList& previous,
                        const FolderList& current, int32_t limit);
// The existing remembered folders not listed yet, then the list sorted.
void AddRememberedFolders(FolderList* list, const std::vector<std::wstring>& remembered);
// "最近文件夹": one path a line, LF after each; CR LF and empty lines read.
std::vector<std::wstring> ParseRecentFolders(const std::string& bytes);
std::string FormatRecentFolders(const std::vector<std::wstring>& paths);

// What a scan cycle keeps from one cycle to the next.
struct ScannerState {
  FolderList previous, lastPublished;
  bool published = false;
  std::vector<std::wstring> remembered;
  // The data file was read (or does not exist); until then it is never written.
  bool rememberedLoaded = false;
  // remembered holds changes the data file does not.
  bool unsaved = false;
};
// A read of the data file: its folders, none because it does not exist, or
// failed (it exists but could not be read to its end).
struct RecentFolderRead {
  enum Kind { kRead, kMissing, kFailed } kind = kMissing;
  std::vector<std::wstring> paths;
  RecentFolderRead() = default;
  // A read that gave these folders.
  RecentFolderRead(std::vector<std::wstring> read) : kind(kRead), paths(std::move(read)) {}
};
// The data file as the scanner reads and writes it.
struct RecentFolderStore {
  std::function<RecentFolderRead()> load;
  std::function<void(const std::vector<std::wstring>&)> save;
};
// One scan after the wait: true with the list to publish when it differs
// from the last one published (the first always); false when the source
// failed (the state stays) or nothing changed. While the data file does not
// read, the remembered folders live in memory only; the first read that
// succeeds adds the file's folders after them and the file is written.
bool ScanFolders(ScannerState* state, ShellWindowsSource& source, const ScanSettings& settings,
                 const RecentFolderStore& store, FolderList* publish);

// Tag requests. A JSON string member by a byte scan (\n \r \t decoded, \u
// dropped, any other escaped byte kept); false when absent or unterminated.
bool ReadJsonStringValue(const std::string& json, const char* key, std::string* out);
std::wstring TrimBlanks(const std::wstring& text);
// The candidate reply: the separator, then at most 80 folders; "" when the
// list is empty.
std::string BuildTagCandidates(const FolderList& folders);
// The folder a chosen value stands for: an existing path, a unique name, or
// (when 窗口标题也作词 of the configuration is on) a unique usable title.
bool ResolveTagValue(const FolderList& folders, const std::wstring& value,
                     const std::function<std::string()>& config, std::wstring* path);
// The reply to a request: 0 with the reply (possibly empty), -1 for a
// malformed request.
int32_t TagRequestReply(const FolderList& folders, const char* request,
                        const std::function<std::string()>& config, std::string* reply);
