// The support layer of the sidebar plug-ins: the plug-in's context (handle,
// host table, resolved extension functions), data files and configuration
// through the host, notices, UTF-8 conversion, JSON string escaping, command
// ids, the shared entry-list rules and short count texts. Linked statically
// into each plug-in, so every plug-in has a context of its own.
#pragma once
#include <picojson.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "sdk/zemplugin.h"

struct SidebarKitContext {
  ZemPluginHandle* handle = nullptr;
  const ZemHostApi* host = nullptr;
  ZemExt_SidebarSet_Fn sidebarSet = nullptr;
  ZemExt_HostedFolders_Fn hostedFolders = nullptr;
  ZemExt_PluginsState_Fn pluginsState = nullptr;
  ZemExt_ConfigGet_Fn configGet = nullptr;
  ZemExt_HostedToggle_Fn hostedToggle = nullptr;
  ZemExt_HostedChain_Fn hostedChain = nullptr;
  ZemExt_UiInput_Fn uiInput = nullptr;
  ZemExt_WindowState_Fn windowState = nullptr;
};

// The plug-in's one context.
SidebarKitContext& SidebarKit();
// Stores the handle and table: -1 for a null one, -8 for a table smaller than
// 272 bytes or without sidebar.set; resolves the optional extensions (those a
// host lacks stay null). 0 when bound.
int32_t SidebarKitBind(ZemPluginHandle* handle, const ZemHostApi* host);
// Clears every field: later members do nothing or report failure.
void SidebarKitClear();

// Entry lists: at most this many entries, ids 1..kSidebarMaxCommandNumber.
constexpr size_t kSidebarMaxEntries = 60;
constexpr int64_t kSidebarMaxCommandNumber = 1000000000;

template <class Entry>
int FindEntryIndex(const std::vector<Entry>& list, int64_t id) {
  for (size_t i = 0; i < list.size(); ++i)
    if (list[i].id == id) return static_cast<int>(i);
  return -1;
}

// The id an entry read from a data file keeps: its own when positive, not
// taken and small enough for a command id, else the counter's next value.
// The counter ends above every id kept.
template <class Entry>
int64_t SidebarLoadedId(const std::vector<Entry>& list, int64_t read, int64_t* counter) {
  if (read < 1 || read > kSidebarMaxCommandNumber || FindEntryIndex(list, read) >= 0) return (*counter)++;
  if (read >= *counter) *counter = read + 1;
  return read;
}
// A JSON member "ID" as a whole number toward zero; 0 when not a number.
int64_t SidebarJsonId(const picojson::object& o);

// Between the quotes of a JSON string: quote and backslash escaped, bytes
// below 0x20 as \u00XX, everything else unchanged.
std::string EscapeJsonString(const std::string& utf8);
// True when command is exactly prefix + verb + ":" + 1 or more digits with a
// value of at most 1000000000; the value goes to out only then.
bool ParseCommandNumber(const char* command, const char* prefix, const char* verb, int64_t* out);

std::wstring DecodeUtf8(const char* utf8);
std::wstring DecodeUtf8(const std::string& utf8);
std::string EncodeUtf8(const std::wstring& text);
// A string member as UTF-16; empty when missing or not a string.
std::wstring GetJsonStringW(const picojson::object& o, const char* key);
// Parses at most 100 levels deep; false for anything that does not parse.
bool SidebarParseJson(const std::string& text, picojson::value* out);

// What reading a data file found: its bytes; nothing to keep (missing or
// empty: replacing it loses nothing); or a file that is there but could not
// be read whole (held by another program, access denied, a read error),
// which must not be replaced until a later read succeeds.
enum class DataFileRead { kRead, kMissing, kUnreadable };
// out holds the whole file for kRead only (emptied otherwise). A file that
// grows between the size and the read is read again.
DataFileRead ReadDataFileState(const std::wstring& name, std::string* out);
// True for kRead (out unchanged otherwise).
bool ReadDataFile(const std::wstring& name, std::string* out);
// Replaces the data file; false when the host could not write it.
bool WriteDataFile(const std::wstring& name, const std::string& content);
// Keeps bytes that could not be read as a list as "<name>.bak"; false when
// that write failed (the original must then stay).
bool BackupDataFile(const std::wstring& name, const std::string& content);
// The data file of an entry list and what reading it found.
struct SidebarListFile {
  // Bytes of a file that is not a list: kept as .bak before the first write.
  bool unread = false;
  std::string unreadBytes;
  // The file is there but could not be read: the list stands in for it and
  // is never written over it until a read succeeds; entries with ids from
  // heldFrom on were made meanwhile.
  bool held = false;
  int64_t heldFrom = 0;
  // A change the last save did not write (its notice said it is kept): the
  // next command and Shutdown try again.
  bool pending = false;
};
// Writes the list: a held file is read again first (nothing is written
// while it still cannot be read; once it reads, merge gets its bytes, loads
// them and adds what was made meanwhile); unread bytes go to .bak first,
// and the list is not written when that fails. False when nothing was
// written (the reason is noted for the next notice; a failed write's notice,
// naming the list and why, replaces the next notice's own text). What an
// earlier save noted is dropped first.
bool SaveListFile(const std::wstring& name, SidebarListFile* file, const std::function<void(const std::string&)>& merge,
                  const std::function<std::string()>& serialise);
// Held through a command: when the command saved nothing itself and a change
// is pending, its end saves once more and publishes what was written (a
// merge may have changed the list) and what the merge refused. A failure is
// not told again: the change's own notice said it. At the end, not the start: a merge gives the
// entries of the file new ids, and the command's id names the old one.
class SidebarSaveChance {
 public:
  SidebarSaveChance(const SidebarListFile& file, std::function<bool()> save, std::function<void()> publish);
  ~SidebarSaveChance();
  SidebarSaveChance(const SidebarSaveChance&) = delete;
  SidebarSaveChance& operator=(const SidebarSaveChance&) = delete;

 private:
  const SidebarListFile& file_;
  std::function<bool()> save_;
  std::function<void()> publish_;
  uint64_t saves_;
};
// Shutdown's last try at a pending change; when it fails too, the log and a
// notice say the change to that list is lost, as they say what its merge
// refused.
void SaveBeforeShutdown(const std::wstring& list, const SidebarListFile& file, const std::function<bool()>& save);
// A change that could not be written: the reason goes with the plug-in's
// next notice (ShowHostNotice appends it and shows a warning), or alone
// through ShowUnsavedNotice.
void NoteUnsavedChange(const std::wstring& reason);
// A change that did not stick (a write that failed, an entry the list had no
// room for at a merge): the plug-in's next notice, as a warning, shows this
// text instead of its own when that tells a success, else before it; several
// are joined.
void RefuseNextNotice(const std::wstring& notice);
// Shows a noted reason that no notice carried yet, as a warning.
void ShowUnsavedNotice(ZemWindowToken window);
// The reasons NoteUnsavedChange is given.
extern const wchar_t kUnsavedUnreadable[];
extern const wchar_t kUnsavedNoBackup[];
// The configuration JSON through config.get; empty when there is none.
std::string ReadPluginConfig();
// A value of that configuration by a text scan: the text between the first
// two double quotes after the first ":" that follows "key" (quoted); empty
// when a part is missing.
std::string GetConfigValue(const std::string& config, const char* key);
// True when plugins.state says the plug-in is present and enabled; the
// reply is read whole, however long.
bool IsPluginEnabled(const std::wstring& id);
// A notice in that window: 0 information, 1 success, 2 warning, 3 error.
void ShowHostNotice(ZemWindowToken window, const std::wstring& message, uint32_t kind);
// Hands the group text to sidebar.set; its result.
int32_t PushSidebarGroups(const std::string& json);

// Badge text: below 10000 as it is, else tens of thousands with one
// truncated decimal ("1.2w", "1w").
std::wstring FormatCountW(int64_t n);
// The first `units` UTF-16 units, one fewer when the cut would split a pair.
std::wstring CutUnits(const std::wstring& text, size_t units);
std::wstring SidebarNumber(int64_t n);
std::string SidebarNumberA(int64_t n);

// The shell: open with the verb "open"; open a folder with the item
// selected. ZEM_DEBUG_SHELL_LOG=<file> appends "open <path>" or
// "select <path>" lines there instead.
void ShellOpen(const std::wstring& path);
// False when no item id list can be made from the path.
bool ShellOpenSelected(const std::wstring& path);

// Writes a menu or reply text by the plug-ins' rule: a null buffer or a size
// below 1 answers the length; the text and a NUL when it fits; else -7.
int32_t SidebarCopyMenu(const std::string& text, char* out, int32_t size);

// "\"" + EscapeJsonString of the UTF-8 form + "\"".
std::string JsonQuotedW(const std::wstring& text);
// Equal when only ASCII letters differ in case.
bool SameIgnoringAsciiCase(const std::wstring& a, const std::wstring& b);

// One worker thread and its hand-over to the UI thread: a lock for the
// plug-in's slot, an auto-reset work event, a manual-reset stop event and a
// message-only window whose WM_APP+1 runs onPublish on the thread that
// called Start. The worker keeps a reference to the plug-in's DLL until its
// body returned. An object whose Stop did not see the thread end must stay
// alive (never destroyed): the thread still uses it.
class SidebarWorker {
 public:
  SidebarWorker() = default;
  SidebarWorker(const SidebarWorker&) = delete;
  SidebarWorker& operator=(const SidebarWorker&) = delete;
  // Only once Stop returned true, or when Start failed or never ran.
  ~SidebarWorker();
  // The events, the window of that class (registered once per module) and
  // the thread running body; false when a part cannot be made (what was
  // made is released again).
  bool Start(const wchar_t* windowClass, std::function<void()> body, std::function<void()> onPublish);
  // Blocks until work is asked for (true) or the worker must end (false).
  bool WaitForWork();
  bool Stopping() const;
  void RequestWork();
  // Posts WM_APP+1 (both parameters 0) to the window unless it is gone; the
  // window is read under the lock, the post made after it.
  void Publish();
  void Lock();
  void Unlock();
  // Signals the stop and waits at most ms for the thread; then the window
  // goes (its handle taken under the lock) either way. True once the thread
  // ended; a later call waits for it again.
  bool Stop(uint32_t ms);

  struct State;  // the kit's own

 private:
  State* s_ = nullptr;
};

// Holds the worker's lock for a scope.
class SidebarLocked {
 public:
  explicit SidebarLocked(SidebarWorker& w) : w_(w) { w_.Lock(); }
  ~SidebarLocked() { w_.Unlock(); }
  SidebarLocked(const SidebarLocked&) = delete;
  SidebarLocked& operator=(const SidebarLocked&) = delete;

 private:
  SidebarWorker& w_;
};
