// landmarks' operations on the shell and the host, and its exports.
#include <windows.h>
#include <shlobj.h>

#include <type_traits>
#include <unordered_set>

#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/landmarks/landmarks.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// Loading, saving and the shutdown save all pass this name, so they have to keep agreeing on it.
const wchar_t kFile[] = L"常用位置";
std::wstring Bracketed(const std::wstring& title) { return L"「" + title + L"」"; }
std::wstring FullNotice() {
  return L"清单最多 " + SidebarNumber(static_cast<int64_t>(kSidebarMaxEntries)) + L" 项, 先移除几项再加";
}

std::wstring DriveTitle(const std::wstring& root) {
  std::wstring p = root;
  // GetVolumeInformationW wants the root with its trailing backslash.
  if (p.empty() || p.back() != L'\\') p += L'\\';
  wchar_t label[64] = {0}, fs[16] = {0};
  DWORD serial = 0, longest = 0, flags = 0;
  const bool got = GetVolumeInformationW(p.c_str(), label, 64, &serial, &longest, &flags, fs, 16);
  // "C:\" with the label "Data" gives "C: Data". A failed query, as with an empty drive, and a
  // volume without a label both get the general name.
  if (got && label[0]) return p.substr(0, 2) + L" " + label;
  return p.substr(0, 2) + L" 本地磁盘";
}

void AddKnownFolderDefaults() {
  struct Known {
    const KNOWNFOLDERID* id;
    const wchar_t *title, *icon, *colour;
  } const kKnown[] = {{&FOLDERID_Desktop, L"桌面", L"\U0001F5A5", L"#42a5f5"},
                      {&FOLDERID_Downloads, L"下载", L"\u2B07", L"#66bb6a"},
                      {&FOLDERID_Favorites, L"收藏夹", L"\u2605", L"#f5c542"}};
  PlacesState& s = Places();
  for (const Known& k : kKnown) {
    PWSTR path = nullptr;
    // A folder the system cannot name is left out, so the defaults may be fewer than three, or
    // none.
    if (FAILED(SHGetKnownFolderPath(*k.id, 0, nullptr, &path)) || !path) {
      if (path) CoTaskMemFree(path);
      continue;
    }
    // Copied before the next line frees the shell's buffer.
    const std::wstring p = TrimTrailingSlashes(path);
    CoTaskMemFree(path);
    // Two known folders can be redirected to one path; the first then keeps its entry and the
    // second is dropped.
    if (p.empty() || FindPlaceByPath(p) >= 0) continue;
    s.list.push_back(PlaceEntry{s.nextId++, p, k.title, k.icon, k.colour});
  }
}

void FillDefaults() {
  Places().list.clear();
  // Ids start over, so three defaults take 1 to 3 and leave nextId at 4.
  Places().nextId = 1;
  AddKnownFolderDefaults();
}

}  // namespace

// Builds the whole group from the current list, so callers change the list before they call this.
void PushPlacesGroup() { PushSidebarGroups(PlacesGroupJson()); }

bool SaveEntryFile() {
  PlacesState& s = Places();
  // A held file, once read: its places first, then those added meanwhile
  // (ones it already holds left out); changes to the stand-in defaults are
  // dropped. A file that is not a list gives the defaults and its .bak.
  auto merge = [&s](const std::string& text) {
    std::vector<PlaceEntry> meanwhile;
    for (const PlaceEntry& p : s.list)
      if (p.id >= s.file.heldFrom) meanwhile.push_back(p);
    if (!LoadPlaces(text)) {
      s.file.unread = true;
      s.file.unreadBytes = text;
      FillDefaults();
    }
    bool full = false;
    for (PlaceEntry p : meanwhile) {
      if (FindPlaceByPath(p.path) >= 0) continue;
      if (s.list.size() >= kSidebarMaxEntries) {
        full = true;  // refused, and the notice says so
        continue;
      }
      // A new id is needed because the file just loaded may already use the old one. A place added
      // as 4 while the file was held could meet another 4 in it.
      p.id = s.nextId++;
      s.list.push_back(p);
    }
    // There is no window token here to show a notice with, so the text is left for the next one.
    if (full) RefuseNextNotice(FullNotice());
  };
  return SaveListFile(kFile, &s.file, merge, PlacesToJson);
}

void LoadOrFillPlaces() {
  PlacesState& s = Places();
  // Resets the file flags along with the list, so nothing from an earlier Init in the same process
  // carries over.
  s = PlacesState{};
  std::string text;
  const DataFileRead read = ReadDataFileState(kFile, &text);
  // An empty array counts as a list too, so someone who removed every place does not get the
  // defaults back.
  if (read == DataFileRead::kRead && LoadPlaces(text)) return;
  FillDefaults();
  if (read == DataFileRead::kUnreadable) {
    // Shown, not written: the file may hold the user's own places.
    s.file.held = true;
    s.file.heldFrom = s.nextId;
    return;
  }
  if (read == DataFileRead::kRead) {
    // Bytes that are not a list are kept before the defaults replace them.
    s.file.unread = true;
    s.file.unreadBytes = text;
  }
  // Reached when the read gave no list, but not when the file was unreadable, which returned
  // above. The unread bytes have to be set before this call.
  SaveEntryFile();
  // The defaults are no change of the user's: unwritten, they are not lost.
  s.file.pending = false;
}

// Tests for missing, then present, then full, so a place already listed gives 1 even when the list
// is full. It changes the list only; saving and pushing are the caller's part.
int AddOnePlace(const std::wstring& raw, std::wstring* title) {
  std::wstring path = TrimTrailingSlashes(raw);
  // The engine names a drive's own record "P:": keep it as the root, not
  // the drive's current folder.
  if (path.size() == 2 && path[1] == L':') path += L'\\';
  // An empty path takes the same way out as a missing one, without asking the file system.
  const DWORD attributes = path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 2;
  if (FindPlaceByPath(path) >= 0) return 1;
  PlacesState& s = Places();
  if (s.list.size() >= kSidebarMaxEntries) return 3;
  PlaceEntry e;
  e.id = s.nextId++;
  e.path = path;
  const bool root = IsDriveRoot(path);
  e.title = root ? DriveTitle(path) : LastPathComponent(path);
  if (e.title.empty()) e.title = path;
  // The root is tested first because it is a directory as well and would otherwise get the folder
  // icon.
  e.icon = root ? L"\U0001F4BF" : (attributes & FILE_ATTRIBUTE_DIRECTORY) ? L"\U0001F4C1" : L"\U0001F4C4";
  e.colour = root ? L"#1565c0" : PlaceColour(path);
  s.list.push_back(e);
  if (title) *title = e.title;
  return 0;
}

void AddPlaces(const std::vector<std::wstring>& paths, ZemWindowToken window) {
  int added = 0, present = 0, missing = 0;
  bool full = false;
  std::wstring last;
  for (const std::wstring& p : paths) {
    std::wstring title;
    const int r = AddOnePlace(p, &title);
    // A full list ends the loop, so the paths after the refused one are not looked at and the
    // counts cover only those before it.
    if (r == 3) {
      full = true;
      break;
    }
    if (r == 0) {
      ++added;
      last = title;
    } else if (r == 1) {
      ++present;
    } else {
      ++missing;
    }
  }
  // One save and one push serve the whole batch, and neither happens when nothing was added.
  if (added > 0) {
    SaveEntryFile();
    PushPlacesGroup();
  }
  std::vector<std::wstring> parts;
  if (added == 1) parts.push_back(L"已添加" + Bracketed(last));
  if (added >= 2) parts.push_back(L"已添加 " + SidebarNumber(added) + L" 项");
  if (present) parts.push_back(SidebarNumber(present) + L" 项已经在清单里");
  if (missing) parts.push_back(SidebarNumber(missing) + L" 项已经不存在了");
  if (full) parts.push_back(FullNotice());
  std::wstring text;
  // Only the parts that apply are joined. Two added and one already present give two parts with
  // one comma between them; no paths at all give no text and no notice.
  for (const std::wstring& part : parts) text += (text.empty() ? L"" : L"，") + part;
  if (!text.empty()) ShowHostNotice(window, text, added > 0 ? 1 : 0);
}

void AddSelectedResults(const uint32_t* ids, int32_t count, ZemWindowToken window) {
  zem_engine* engine = ids && count > 0 ? zem_GetDefaultEngine() : nullptr;
  if (!engine) return;
  // The rows folded to their distinct folders first (a folder row is its
  // own folder), so a selection of every row reads each folder's path and
  // attributes once.
  std::vector<int32_t> folders;
  std::unordered_set<int32_t> seen;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t id = static_cast<int32_t>(ids[i]);
    // Ids above the int32_t range turn negative in the cast and are skipped here.
    if (id < 0) continue;
    const int32_t folder = zem_db_IsDir(engine, id) ? id : zem_db_GetParentDirectoryId(engine, id);
    // The set decides whether a folder is new, while the vector keeps the order of first
    // appearance, which becomes the order in the list.
    if (folder >= 0 && seen.insert(folder).second) folders.push_back(folder);
  }
  std::vector<std::wstring> paths;
  for (int32_t folder : folders) {
    const std::wstring path = DecodeUtf8(zem_db_GetPath(engine, folder));
    if (!path.empty()) paths.push_back(path);
  }
  if (!paths.empty()) AddPlaces(paths, window);
}

void PickFolderToAdd(ZemWindowToken window) {
  const SidebarKitContext& c = SidebarKit();
  // The slot test comes first, so FileDialog is read only when the macro reports the slot as
  // present.
  if (!ZEM_HOST_HAS_SLOT(c.host, 10) || !c.host->FileDialog) return;
  std::string buf(4096, '\0');
  const int32_t n = c.host->FileDialog(c.handle, "folder", "{\"title\":\"选择要加进常用位置的文件夹\"}", &buf[0], 4096);
  if (n <= 0) return;
  // Cut to the reported length so the zero padding does not reach the parser. The cap covers a
  // count larger than the buffer.
  buf.resize(static_cast<size_t>(std::min<int32_t>(n, 4096)));
  picojson::value v;
  if (!SidebarParseJson(buf, &v) || !v.is<picojson::object>()) return;
  const picojson::object& o = v.get<picojson::object>();
  auto path = o.find("path");
  if (path == o.end() || !path->second.is<std::string>()) return;
  // A list of one, so a picked folder gets the same duplicate check, limit, save and notice as a
  // dropped one.
  AddPlaces({DecodeUtf8(path->second.get<std::string>())}, window);
}

// The position must be a valid index, as it is not checked here; ZemPlugin_OnCommand calls this
// only with 0 or more from Numbered. The entry is copied, so a change to the list during the calls
// below cannot affect it.
void GoToPlace(int position, ZemWindowToken window) {
  const PlaceEntry place = Places().list[static_cast<size_t>(position)];
  const DWORD attributes = GetFileAttributesW(place.path.c_str());
  const std::wstring gone = Bracketed(place.title) + L"已经不在了, 右键可以移除它";
  if (attributes == INVALID_FILE_ATTRIBUTES) return ShowHostNotice(window, gone, 2);
  // A file opens in the shell; only a folder goes on to limit the search.
  if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return ShellOpen(place.path);
  const SidebarKitContext& c = SidebarKit();
  if (!c.hostedFolders) return ShowHostNotice(window, L"当前版本不支持从侧栏限定搜索范围", 2);
  const std::string folders = "[" + JsonQuotedW(place.path) + "]";
  // The folder can vanish between the check above and this call, so -5 gets the same notice as a
  // missing path. Other results pass without one.
  if (c.hostedFolders(c.handle, window, folders.c_str()) == -5) ShowHostNotice(window, gone, 2);
}

void OpenPlaceInExplorer(int position) {
  const std::wstring path = Places().list[static_cast<size_t>(position)].path;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  // Ends without a notice, unlike GoToPlace, which tells the user that the place is gone.
  if (attributes == INVALID_FILE_ATTRIBUTES) return;
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return ShellOpen(path);
  // When the file cannot be selected, its folder still opens, just without a selection.
  if (!ShellOpenSelected(path)) ShellOpen(ContainingFolder(path));
}

void MovePlace(int position, int step, ZemWindowToken window) {
  std::vector<PlaceEntry>& list = Places().list;
  const int to = position + step;
  // Moving the first place up gives -1 and moving the last one down gives the list size. Both end
  // here with no save and no notice.
  if (position < 0 || to < 0 || position >= static_cast<int>(list.size()) || to >= static_cast<int>(list.size())) return;
  std::swap(list[static_cast<size_t>(position)], list[static_cast<size_t>(to)]);
  SaveEntryFile();
  PushPlacesGroup();
  // After the swap the moved place sits at the target position, so its title is read from there.
  ShowHostNotice(window, Bracketed(list[static_cast<size_t>(to)].title) + L"已" + (step < 0 ? L"上移" : L"下移"), 0);
}

void RemovePlace(int position, ZemWindowToken window) {
  std::vector<PlaceEntry>& list = Places().list;
  // Copied before the erase, since the notice still needs it.
  const std::wstring title = list[static_cast<size_t>(position)].title;
  list.erase(list.begin() + position);
  SaveEntryFile();
  PushPlacesGroup();
  ShowHostNotice(window, L"已从常用位置移除" + Bracketed(title), 0);
}

std::string PlaceMenuJson(const char* text) {
  int64_t id = 0;
  // The sidebar rows carry "cp:go:" ids, so only that verb opens a menu. The "cp:add" row fails
  // here and gets none.
  if (!text || !ParseCommandNumber(text, "cp:", "go", &id)) return std::string();
  const std::vector<PlaceEntry>& list = Places().list;
  const int at = FindEntryIndex(list, id);
  if (at < 0) return std::string();
  // Skips the six characters of "cp:go:", so "cp:go:12" leaves "12". The parse above proved the
  // rest to be digits, so it can go into the JSON unescaped.
  const std::string n = text + 6;  // the id as it came
  const DWORD attributes = GetFileAttributesW(list[static_cast<size_t>(at)].path.c_str());
  const bool folder = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
  std::string out = "[{\"标识\":\"cp:open:" + n + "\",\"文字\":\"" +
                    (folder ? "在资源管理器中打开" : "打开所在文件夹") + "\",\"顺序\":10}";
  // The first place gets no move up and the last no move down; a lone place gets neither, just
  // open and remove.
  if (at > 0) out += ",{\"标识\":\"cp:up:" + n + "\",\"文字\":\"上移\",\"顺序\":20}";
  if (at + 1 < static_cast<int>(list.size())) out += ",{\"标识\":\"cp:down:" + n + "\",\"文字\":\"下移\",\"顺序\":30}";
  return out + ",{\"标识\":\"cp:del:" + n + "\",\"文字\":\"从常用位置移除\",\"顺序\":40}]";
}

void DropOnPlaces(const char* dropJson, ZemWindowToken window) {
  picojson::value v;
  if (!dropJson || !SidebarParseJson(dropJson, &v) || !v.is<picojson::object>()) return;
  const picojson::object& o = v.get<picojson::object>();
  std::vector<std::wstring> paths;
  auto files = o.find("文件");
  if (files != o.end() && files->second.is<picojson::array>()) {
    for (const picojson::value& f : files->second.get<picojson::array>())
      if (f.is<std::string>()) paths.push_back(DecodeUtf8(f.get<std::string>()));
  }
  // Files win over text: when a drop carries both, the text is ignored.
  if (!paths.empty()) return AddPlaces(paths, window);
  // A drop with neither files nor text ends without a notice.
  if (GetJsonStringW(o, "文本").empty()) return;
  ShowHostNotice(window,
                 IsPluginEnabled(L"presetbar") ? L"常用位置收的是文件与文件夹, 文字条件请拖到「快捷条件」那一组"
                                               : L"常用位置收的是文件与文件夹, 不收文字",
                 0);
}

namespace {
const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "landmarks", "1.0.0"};

// The entry a numbered command names; -1 when it names none.
int Numbered(const char* command, const char* verb) {
  int64_t id = 0;
  // -2 means the command has another verb, so the caller tries the next one. A match whose id is
  // no longer in the list gives a negative result other than -2, and the caller stops without
  // acting.
  if (!ParseCommandNumber(command, "cp:", verb, &id)) return -2;
  return FindEntryIndex(Places().list, id);
}
}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  // Binding comes first, and a result other than 0 ends Init before the list is loaded or pushed.
  if (int32_t r = SidebarKitBind(h, api)) return r;
  LoadOrFillPlaces();
  PushPlacesGroup();
  return 0;
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* place, ZemWindowToken,
                                                  const uint32_t*, int32_t, const char* text, char* out,
                                                  int32_t size) {
  if (!place || strcmp(place, "sidebar") != 0) return 0;
  const std::string menu = PlaceMenuJson(text);
  // No menu gives 0. Otherwise the result is that of SidebarCopyMenu: the length, or -7 when the
  // buffer is too small.
  return menu.empty() ? 0 : SidebarCopyMenu(menu, out, size);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken window,
                                               const uint32_t* ids, int32_t count, int32_t) {
  if (!command) return;
  // A named local, so it lives until the handler returns, whichever branch below is taken.
  const SidebarSaveChance chance(Places().file, SaveEntryFile, PushPlacesGroup);
  if (strcmp(command, "cp:add") == 0) return PickFolderToAdd(window);
  if (strcmp(command, "cp:add-here") == 0) return AddSelectedResults(ids, count, window);
  int at = Numbered(command, "go");
  if (at != -2) {
    if (at >= 0) GoToPlace(at, window);
    return;
  }
  if ((at = Numbered(command, "open")) != -2) {
    if (at >= 0) OpenPlaceInExplorer(at);
    return;
  }
  // The empty void() gives both branches the same type, which lets one return statement cover a
  // found place and a stale id.
  if ((at = Numbered(command, "up")) != -2) return at >= 0 ? MovePlace(at, -1, window) : void();
  if ((at = Numbered(command, "down")) != -2) return at >= 0 ? MovePlace(at, 1, window) : void();
  // The last verb, so a different command and a stale id need no telling apart.
  if ((at = Numbered(command, "del")) >= 0) RemovePlace(at, window);
}

__declspec(dllexport) void ZemPlugin_OnDrop(ZemPluginHandle*, const char* target, ZemWindowToken window,
                                            const char*, const char* dropJson) {
  if (target && strcmp(target, "sidebar") == 0) DropOnPlaces(dropJson, window);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  // Saves while the kit is still bound; the next line clears it.
  SaveBeforeShutdown(kFile, Places().file, SaveEntryFile);
  SidebarKitClear();
}

}  // extern "C"

// These tie each export to the function type in the SDK header, so a changed parameter stops the
// build instead of reaching the host as a mismatched call.
static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_BuildMenu), ZemPlugin_BuildMenu_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnDrop), ZemPlugin_OnDrop_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
