// The context, data files, configuration, notices and the sidebar push.
#include <utility>

#include "plugins/sidebarkit/sidebarkit.h"

namespace {
// Holds the one host binding that the functions below go through, plus two texts about changes
// that did not reach a file. SidebarKitBind fills the context before anything else can work, and
// SidebarKitClear empties it, after which the calls find no handle and return their failure
// values. A failed save leaves its reason in g_unsaved or g_refused, and the next ShowHostNotice
// tells and clears it.
SidebarKitContext g_context;
std::wstring g_unsaved;  // why the last change was not written, until a notice tells it
std::wstring g_refused;  // a notice that takes the place of the next one's own text
// Lets a SidebarSaveChance see whether a save was tried during its lifetime; failed saves count
// too.
uint64_t g_saves = 0;    // SaveListFile calls so far

// Looks an extension up by name, leaving null when the host table has no slot for the lookup. It
// reads g_context, so handle and host must be set before the first call.
template <class Fn>
void Resolve(Fn* slot, const char* name) {
  const SidebarKitContext& c = g_context;
  *slot = ZEM_HOST_HAS_SLOT(c.host, 32) && c.host->GetExtensionApi
              ? reinterpret_cast<Fn>(c.host->GetExtensionApi(c.handle, name))
              : nullptr;
}

// The handle is tested first because a cleared context has no host table to look into.
bool HasSlot(int n) { return g_context.handle && ZEM_HOST_HAS_SLOT(g_context.host, n); }
}  // namespace

SidebarKitContext& SidebarKit() { return g_context; }

// Starts from a fresh context so no function pointer of an earlier host survives. "sidebar.set" is
// the one extension required; the others may stay null, and their callers must test for that.
int32_t SidebarKitBind(ZemPluginHandle* handle, const ZemHostApi* host) {
  if (!handle || !host) return -1;
  g_context = SidebarKitContext{};
  g_context.handle = handle;
  g_context.host = host;
  if (host->size < 272) return -8;
  Resolve(&g_context.sidebarSet, "sidebar.set");
  if (!g_context.sidebarSet) return -8;
  Resolve(&g_context.hostedFolders, "hosted.folders");
  Resolve(&g_context.pluginsState, "plugins.state");
  Resolve(&g_context.configGet, "config.get");
  Resolve(&g_context.hostedToggle, "hosted.toggle");
  Resolve(&g_context.hostedChain, "hosted.chain");
  Resolve(&g_context.uiInput, "ui.input");
  Resolve(&g_context.windowState, "window.state");
  return 0;
}

void SidebarKitClear() {
  g_context = SidebarKitContext{};
  g_unsaved.clear();
  g_refused.clear();
}

// Asks for the size, then reads, and starts over when the file outgrew the buffer in between. An
// empty file counts as missing, and out stays empty unless the answer is kRead.
DataFileRead ReadDataFileState(const std::wstring& name, std::string* out) {
  out->clear();
  if (!HasSlot(20) || !g_context.host->DataRead) return DataFileRead::kMissing;
  const std::string n8 = EncodeUtf8(name);
  int32_t n = g_context.host->DataRead(g_context.handle, n8.c_str(), nullptr, 0);
  // A few tries for a file another program is still writing to.
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (n == ZEM_PLUGIN_E_MISSING || n == 0) return DataFileRead::kMissing;
    // INT32_MAX is refused because n + 1 below would overflow.
    if (n < 0 || n == INT32_MAX) return DataFileRead::kUnreadable;
    // One byte more than the size, so a file that grew meanwhile shows.
    std::string buf(static_cast<size_t>(n) + 1, '\0');
    const int32_t m = g_context.host->DataRead(g_context.handle, n8.c_str(), &buf[0], n + 1);
    if (m == ZEM_PLUGIN_E_MISSING || m == 0) return DataFileRead::kMissing;
    if (m < 0) return DataFileRead::kUnreadable;
    // With a size of 100 the buffer holds 101 bytes: an answer of 100 or less is the whole file,
    // while 101 means it grew, so the size is asked for again.
    if (m <= n) {
      buf.resize(static_cast<size_t>(m));
      out->swap(buf);
      return DataFileRead::kRead;
    }
    n = g_context.host->DataRead(g_context.handle, n8.c_str(), nullptr, 0);
  }
  return DataFileRead::kUnreadable;
}

// Reads into a local string, so out keeps its old content on failure.
bool ReadDataFile(const std::wstring& name, std::string* out) {
  std::string bytes;
  if (ReadDataFileState(name, &bytes) != DataFileRead::kRead) return false;
  out->swap(bytes);
  return true;
}

namespace {
// The host's answer; ZEM_PLUGIN_E_DISABLED without the slot.
int32_t WriteDataFileResult(const std::wstring& name, const std::string& content) {
  if (!HasSlot(21) || !g_context.host->DataWrite) return ZEM_PLUGIN_E_DISABLED;
  return g_context.host->DataWrite(g_context.handle, EncodeUtf8(name).c_str(), content.data(),
                                   static_cast<int32_t>(content.size()));
}

std::wstring WriteFailureText(const std::wstring& list, int32_t code) {
  std::wstring why;
  if (code == ZEM_PLUGIN_E_IO)
    why = L"数据文件写不进去 (可能被别的程序占着, 或没有写入权限)";
  else if (code == ZEM_PLUGIN_E_DISABLED)
    why = L"这版程序不让插件写数据文件";
  else
    why = L"数据文件写入失败 (错误 " + SidebarNumber(code) + L")";
  return L"「" + list + L"」没保存: " + why + L", 改动先留着, 下次保存时一起写进文件";
}
}  // namespace

bool WriteDataFile(const std::wstring& name, const std::string& content) {
  return WriteDataFileResult(name, content) == 0;
}

bool BackupDataFile(const std::wstring& name, const std::string& content) {
  return WriteDataFile(name + L".bak", content);
}

namespace {
// Brings the file's own content to safety before overwriting it, in up to two steps. Each flag is
// cleared only after its step succeeded, so a failed save repeats that step next time.
bool WriteListFile(const std::wstring& name, SidebarListFile* file,
                   const std::function<void(const std::string&)>& merge,
                   const std::function<std::string()>& serialise) {
  if (file->held) {
    std::string text;
    const DataFileRead read = ReadDataFileState(name, &text);
    if (read == DataFileRead::kUnreadable) {
      NoteUnsavedChange(kUnsavedUnreadable);
      return false;
    }
    file->held = false;
    // The merge must come before serialise() below, or entries that exist only in the file would
    // be overwritten. A missing file has nothing to merge.
    if (read == DataFileRead::kRead) merge(text);
  }
  if (file->unread) {
    // These bytes could not be understood, so the .bak copy is their last trace once the write
    // replaces the file; without it nothing is written.
    if (!BackupDataFile(name, file->unreadBytes)) {
      NoteUnsavedChange(kUnsavedNoBackup);
      return false;
    }
    file->unread = false;
    file->unreadBytes.clear();
  }
  const int32_t code = WriteDataFileResult(name, serialise());
  if (code == 0) return true;
  RefuseNextNotice(WriteFailureText(name, code));
  return false;
}
}  // namespace

bool SaveListFile(const std::wstring& name, SidebarListFile* file, const std::function<void(const std::string&)>& merge,
                  const std::function<std::string()>& serialise) {
  // What an earlier save noted no longer holds once this one runs.
  g_unsaved.clear();
  g_refused.clear();
  ++g_saves;
  const bool written = WriteListFile(name, file, merge, serialise);
  // A failed save leaves the change pending, which is what SidebarSaveChance and
  // SaveBeforeShutdown look for.
  file->pending = !written;
  return written;
}

SidebarSaveChance::SidebarSaveChance(const SidebarListFile& file, std::function<bool()> save,
                                     std::function<void()> publish)
    : file_(file), save_(std::move(save)), publish_(std::move(publish)), saves_(g_saves) {}

// Retries a pending change at the end of the scope, unless a save already ran inside it: with
// saves_ at 4 and g_saves now 5, that save has had its try and reported its own result.
SidebarSaveChance::~SidebarSaveChance() {
  if (g_saves != saves_ || !file_.pending) return;
  if (save_()) {
    publish_();
    // What the merge with the file had no room for.
    ShowUnsavedNotice(0);
    return;
  }
  // A failed retry stays silent. Its notes are dropped so they don't replace the text of an
  // unrelated notice; the change is still pending for a later try.
  g_unsaved.clear();
  g_refused.clear();
}

void SaveBeforeShutdown(const std::wstring& list, const SidebarListFile& file, const std::function<bool()>& save) {
  if (!file.pending) return;
  // Written, the merge with the file may still have left entries out.
  const std::wstring text =
      save() ? g_refused : L"「" + list + L"」的改动没保存: 插件关闭前还是没能写进文件, 这些改动丢了";
  // Cleared before the notice below, since ShowHostNotice would otherwise add the same failure to
  // this text again.
  g_unsaved.clear();
  g_refused.clear();
  if (text.empty()) return;
  if (HasSlot(23) && g_context.host->Log) g_context.host->Log(g_context.handle, 2, EncodeUtf8(text).c_str());
  ShowHostNotice(0, text, 2);
}

const wchar_t kUnsavedUnreadable[] = L"改动没写进文件: 数据文件现在读不了 (可能被别的程序占着), 能读了再一起保存";
const wchar_t kUnsavedNoBackup[] = L"改动没写进文件: 读不懂的旧数据文件备份不了 (.bak 写不进去), 原文件先留着";

// Keeps the latest reason only, whereas RefuseNextNotice joins several texts with "；".
void NoteUnsavedChange(const std::wstring& reason) { g_unsaved = reason; }

void RefuseNextNotice(const std::wstring& notice) {
  g_refused += (g_refused.empty() ? L"" : L"；") + notice;
}

void ShowUnsavedNotice(ZemWindowToken window) {
  // The empty message is filled in by ShowHostNotice from the two noted texts.
  if (!g_unsaved.empty() || !g_refused.empty()) ShowHostNotice(window, std::wstring(), 2);
}

// Asks for the length, then the text; an empty string stands for any failure, and ReadFolderLimits
// turns that into its defaults.
std::string ReadPluginConfig() {
  // Taken once: a worker may still read while the shutdown clears the context.
  ZemPluginHandle* const handle = g_context.handle;
  const ZemExt_ConfigGet_Fn configGet = g_context.configGet;
  if (!handle || !configGet) return std::string();
  const int32_t n = configGet(handle, nullptr, 0);
  if (n <= 0) return std::string();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t m = configGet(handle, &buf[0], n);
  if (m < 0) return std::string();
  // The configuration may change between the two calls, so the second answer is not allowed to
  // exceed the length first given.
  buf.resize(static_cast<size_t>(std::min(m, n)));
  return buf;
}

// Anything but a clear yes is false: no extension, a reply over 1 MiB, broken JSON, or either of
// the two fields missing or not a boolean true.
bool IsPluginEnabled(const std::wstring& id) {
  if (!g_context.handle || !g_context.pluginsState) return false;
  const std::string id8 = EncodeUtf8(id);
  // The length first: a long 简介 must not cut the reply.
  const int32_t n = g_context.pluginsState(g_context.handle, id8.c_str(), nullptr, 0);
  if (n <= 0 || n > (1 << 20)) return false;
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t r = g_context.pluginsState(g_context.handle, id8.c_str(), &buf[0], n + 1);
  if (r <= 0) return false;
  buf.resize(static_cast<size_t>(std::min(r, n)));
  picojson::value v;
  if (!SidebarParseJson(buf, &v) || !v.is<picojson::object>()) return false;
  const picojson::object& o = v.get<picojson::object>();
  auto present = o.find("存在"), enabled = o.find("启用");
  return present != o.end() && present->second.is<bool>() && present->second.get<bool>() && enabled != o.end() &&
         enabled->second.is<bool>() && enabled->second.get<bool>();
}

void ShowHostNotice(ZemWindowToken window, const std::wstring& message, uint32_t kind) {
  std::wstring text = message;
  if (!g_refused.empty()) {
    // The change did not stick: a success is not told at all, anything else
    // after the failure.
    text = kind == 1 || text.empty() ? g_refused : g_refused + L"；" + text;
    g_refused.clear();
    kind = 2;
  }
  if (!g_unsaved.empty()) {
    text += (text.empty() ? L"" : L"；") + g_unsaved;
    g_unsaved.clear();
    kind = 2;
  }
  if (text.empty() || !HasSlot(14) || !g_context.host->ShowToast) return;
  g_context.host->ShowToast(g_context.handle, window, EncodeUtf8(text).c_str(), kind);
}

int32_t PushSidebarGroups(const std::string& json) {
  if (!g_context.handle || !g_context.sidebarSet) return -1;
  return g_context.sidebarSet(g_context.handle, json.c_str());
}
