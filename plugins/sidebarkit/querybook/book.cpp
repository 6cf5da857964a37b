// The saved searches: texts, the data file, the group, the menu and the
// commands.
#include <type_traits>

#include "plugins/sidebarkit/querybook/querybook.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {
const wchar_t kFile[] = L"保存的搜索";
std::string Q(const std::wstring& text) { return "\"" + EscapeSavedText(EncodeUtf8(text)) + "\""; }
std::wstring Bracketed(const std::wstring& t) { return L"「" + t + L"」"; }
std::wstring FullNotice() {
  return L"保存的搜索最多 " + SidebarNumber(static_cast<int64_t>(kSidebarMaxEntries)) + L" 条, 先删几条";
}
bool Valid(int position) { return position >= 0 && position < static_cast<int>(SavedSearches().list.size()); }

// Write, publish, tell: the order of every change.
void Changed(ZemWindowToken window, const std::wstring& notice, uint32_t kind) {
  SaveEntryFile();
  PushSavedSearchGroup();
  ShowHostNotice(window, notice, kind);
}
}  // namespace

SavedSearchState& SavedSearches() {
  static SavedSearchState state;
  return state;
}

std::wstring TrimSearchText(const std::wstring& text) {
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; };
  size_t a = 0, b = text.size();
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

bool SameSearchText(const std::wstring& a, const std::wstring& b) { return TrimSearchText(a) == TrimSearchText(b); }

std::wstring DeriveSearchName(const std::wstring& query) {
  const std::wstring q = TrimSearchText(query);
  if (q.empty()) return L"未命名";
  std::wstring name;
  for (wchar_t c : q) {
    name += c == L'\r' || c == L'\n' || c == L'\t' ? L' ' : c;
    if (name.size() == 24) {
      // The cut steps back rather than split a pair.
      if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
      name += L"\u2026";
      break;
    }
  }
  return name;
}

std::string EscapeSavedText(const std::string& utf8) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(utf8.size() + 8);
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

void LoadSavedSearchList(const std::string& text) {
  SavedSearchState& s = SavedSearches();
  s.list.clear();
  s.nextId = 1;
  picojson::value v;
  if (!SidebarParseJson(text, &v) || !v.is<picojson::array>()) {
    s.file.unread = true;
    s.file.unreadBytes = text;
    return;
  }
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>() || s.list.size() >= kSidebarMaxEntries) continue;
    const picojson::object& o = e.get<picojson::object>();
    SavedSearch entry;
    entry.query = GetJsonStringW(o, "查询");
    if (entry.query.empty()) continue;
    entry.name = GetJsonStringW(o, "名字");
    if (entry.name.empty()) entry.name = DeriveSearchName(entry.query);
    entry.id = SidebarLoadedId(s.list, SidebarJsonId(o), &s.nextId);
    s.list.push_back(entry);
  }
}

std::string SavedSearchListToJson() {
  std::string out = "[";
  for (const SavedSearch& e : SavedSearches().list) {
    if (out.size() > 1) out += ",";
    out += "{\"ID\":" + SidebarNumberA(e.id) + ",\"名字\":" + Q(e.name) + ",\"查询\":" + Q(e.query) + "}";
  }
  return out + "]";
}

void LoadSavedSearchFile() {
  SavedSearchState& s = SavedSearches();
  s = SavedSearchState{};
  std::string text;
  const DataFileRead read = ReadDataFileState(kFile, &text);
  if (read == DataFileRead::kRead) LoadSavedSearchList(text);
  s.file.held = read == DataFileRead::kUnreadable;
}

bool SaveEntryFile() {
  SavedSearchState& s = SavedSearches();
  // A held file, once read: its list first, then the searches saved
  // meanwhile (those it already holds left out); one the full list has no
  // room for is refused, and the notice says so.
  auto merge = [&s](const std::string& text) {
    const std::vector<SavedSearch> meanwhile = s.list;
    LoadSavedSearchList(text);
    bool full = false;
    for (const SavedSearch& e : meanwhile) {
      bool known = false;
      for (const SavedSearch& f : s.list) known = known || SameSearchText(f.query, e.query);
      if (known) continue;
      if (s.list.size() >= kSidebarMaxEntries) {
        full = true;
        continue;
      }
      s.list.push_back(SavedSearch{s.nextId++, e.name, e.query});
    }
    if (full) RefuseNextNotice(FullNotice());
  };
  return SaveListFile(kFile, &s.file, merge, SavedSearchListToJson);
}

std::string SavedSearchGroupJson() {
  std::string out = "[{\"标识\":\"saved\",\"分组\":\"保存的搜索\",\"项\":[";
  for (const SavedSearch& e : SavedSearches().list)
    out += "{\"标识\":\"ss:go:" + SidebarNumberA(e.id) + "\",\"标题\":" + Q(e.name) +
           ",\"图标\":\"🔖\",\"图标色\":\"#5aa2ff\"},";
  return out + "{\"标识\":\"ss:save\",\"标题\":\"保存当前搜索…\",\"图标\":\"＋\",\"图标色\":\"#66bb6a\"}]}]";
}

void PushSavedSearchGroup() {
  if (SidebarKit().sidebarSet) PushSidebarGroups(SavedSearchGroupJson());
}

std::string SavedSearchMenuJson(const char* text) {
  int64_t id = 0;
  if (!ParseCommandNumber(text, "ss:", "go", &id)) return std::string();
  const std::vector<SavedSearch>& list = SavedSearches().list;
  const int at = FindEntryIndex(list, id);
  if (at < 0) return std::string();
  const std::string n = SidebarNumberA(id);
  std::string out = "[{\"标识\":\"ss:go:" + n + "\",\"文字\":\"应用这条搜索\",\"顺序\":10}" +
                    ",{\"标识\":\"ss:over:" + n + "\",\"文字\":\"用当前搜索覆盖\",\"顺序\":20}" +
                    ",{\"标识\":\"ss:ren:" + n + "\",\"文字\":\"重命名…\",\"顺序\":30}";
  if (at > 0) out += ",{\"标识\":\"ss:up:" + n + "\",\"文字\":\"上移\",\"顺序\":40}";
  if (at + 1 < static_cast<int>(list.size())) out += ",{\"标识\":\"ss:down:" + n + "\",\"文字\":\"下移\",\"顺序\":50}";
  return out + ",{\"标识\":\"ss:del:" + n + "\",\"文字\":\"删除\",\"顺序\":60}]";
}

std::wstring ReadCurrentSearchText(ZemWindowToken window) {
  const SidebarKitContext& c = SidebarKit();
  if (!c.hostedChain) return std::wstring();
  const int32_t n = c.hostedChain(c.handle, window, nullptr, 0);
  if (n < 1) return std::wstring();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t r = c.hostedChain(c.handle, window, &buf[0], n);
  if (r < 0) return std::wstring();
  buf.resize(static_cast<size_t>(std::min(r, n)));
  picojson::value v;
  if (!SidebarParseJson(buf, &v) || !v.is<picojson::object>()) return std::wstring();
  return GetJsonStringW(v.get<picojson::object>(), "文本");
}

void SaveCurrentSearch(const std::wstring& text, ZemWindowToken window) {
  SavedSearchState& s = SavedSearches();
  const std::wstring q = TrimSearchText(text);
  if (q.empty()) return ShowHostNotice(window, L"搜索框是空的, 没什么可保存", 0);
  for (size_t i = 0; i < s.list.size(); ++i) {
    if (!SameSearchText(s.list[i].query, q)) continue;
    const SavedSearch e = s.list[i];
    s.list.erase(s.list.begin() + static_cast<long>(i));
    s.list.insert(s.list.begin(), e);
    return Changed(window, Bracketed(e.name) + L"已经在保存的搜索里了", 0);
  }
  if (s.list.size() >= kSidebarMaxEntries) return ShowHostNotice(window, FullNotice(), 2);
  SavedSearch e{s.nextId++, DeriveSearchName(q), q};
  s.list.push_back(e);
  Changed(window, L"已保存" + Bracketed(e.name), 1);
}

void ApplySavedSearch(int position, ZemWindowToken window) {
  const SidebarKitContext& c = SidebarKit();
  if (!Valid(position) || !ZEM_HOST_HAS_SLOT(c.host, 11) || !c.host->SetSearchText) return;
  c.host->SetSearchText(c.handle, window, EncodeUtf8(SavedSearches().list[static_cast<size_t>(position)].query).c_str(),
                        nullptr, 1);
}

void OverwriteSavedSearch(int position, ZemWindowToken window) {
  if (!Valid(position)) return;
  const std::wstring q = TrimSearchText(ReadCurrentSearchText(window));
  if (q.empty()) return ShowHostNotice(window, L"搜索框是空的, 没什么可覆盖", 0);
  SavedSearch& e = SavedSearches().list[static_cast<size_t>(position)];
  e.query = q;
  Changed(window, L"已用当前搜索更新" + Bracketed(e.name), 1);
}

void RenameSavedSearch(int position, ZemWindowToken window) {
  if (!Valid(position)) return;
  SavedSearchState& s = SavedSearches();
  const SidebarKitContext& c = SidebarKit();
  if (!c.uiInput) {
    SavedSearch& e = s.list[static_cast<size_t>(position)];
    e.name = DeriveSearchName(e.query);
    return Changed(window, L"名字已按查询重算: " + Bracketed(e.name), 0);
  }
  const SavedSearch e = s.list[static_cast<size_t>(position)];
  std::string buf(2048, '\0');
  const int32_t r = c.uiInput(c.handle, window, "重命名保存的搜索", EncodeUtf8(e.query).c_str(),
                              EncodeUtf8(e.name).c_str(), "给这条搜索起个名字", &buf[0], 2048);
  if (r != 1) return;
  const int at = FindEntryIndex(s.list, e.id);
  if (at < 0) return ShowHostNotice(window, L"这条在改名期间被删掉了", 2);
  buf.resize(strnlen(buf.c_str(), buf.size()));
  const std::wstring n = TrimSearchText(DecodeUtf8(buf));
  if (n.empty()) return ShowHostNotice(window, L"名字不能为空", 2);
  s.list[static_cast<size_t>(at)].name = n;
  Changed(window, L"已改名为" + Bracketed(n), 1);
}

void MoveSavedSearch(int position, int step, ZemWindowToken window) {
  std::vector<SavedSearch>& list = SavedSearches().list;
  if (!Valid(position) || !Valid(position + step)) return;
  std::swap(list[static_cast<size_t>(position)], list[static_cast<size_t>(position + step)]);
  Changed(window, Bracketed(list[static_cast<size_t>(position + step)].name) + L"已" + (step < 0 ? L"上移" : L"下移"), 0);
}

void DeleteSavedSearch(int position, ZemWindowToken window) {
  std::vector<SavedSearch>& list = SavedSearches().list;
  if (!Valid(position)) return;
  const std::wstring name = list[static_cast<size_t>(position)].name;
  list.erase(list.begin() + position);
  Changed(window, L"已删除" + Bracketed(name), 0);
}

namespace {
const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "querybook", "1.0.0"};
}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  if (int32_t r = SidebarKitBind(h, api)) return r;
  if (!SidebarKit().hostedChain) return -8;
  LoadSavedSearchFile();
  PushSavedSearchGroup();
  return 0;
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* where, ZemWindowToken,
                                                  const uint32_t*, int32_t, const char* text, char* out,
                                                  int32_t size) {
  if (!where || strcmp(where, "sidebar") != 0) return 0;
  const std::string menu = SavedSearchMenuJson(text);
  return menu.empty() ? 0 : SidebarCopyMenu(menu, out, size);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken window,
                                               const uint32_t*, int32_t, int32_t) {
  if (!command) return;
  const SidebarSaveChance chance(SavedSearches().file, SaveEntryFile, PushSavedSearchGroup);
  if (strcmp(command, "ss:save") == 0) return SaveCurrentSearch(ReadCurrentSearchText(window), window);
  const std::vector<SavedSearch>& list = SavedSearches().list;
  int64_t id = 0;
  if (ParseCommandNumber(command, "ss:", "go", &id)) return ApplySavedSearch(FindEntryIndex(list, id), window);
  if (ParseCommandNumber(command, "ss:", "over", &id)) return OverwriteSavedSearch(FindEntryIndex(list, id), window);
  if (ParseCommandNumber(command, "ss:", "ren", &id)) return RenameSavedSearch(FindEntryIndex(list, id), window);
  if (ParseCommandNumber(command, "ss:", "up", &id)) return MoveSavedSearch(FindEntryIndex(list, id), -1, window);
  if (ParseCommandNumber(command, "ss:", "down", &id)) return MoveSavedSearch(FindEntryIndex(list, id), 1, window);
  if (ParseCommandNumber(command, "ss:", "del", &id)) return DeleteSavedSearch(FindEntryIndex(list, id), window);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  SaveBeforeShutdown(kFile, SavedSearches().file, SaveEntryFile);
  SidebarKitClear();
}

}  // extern "C"

static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_BuildMenu), ZemPlugin_BuildMenu_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
