// presetbar as the host sees it: the group with its marks, clicks, renames,
// the item and capsule menus, drops, and the exports.
#include <map>
#include <type_traits>

#include "plugins/sidebarkit/presetbar/presetbar.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {



// The complete strings of a JSON array reply, a cut one left out.
std::vector<std::wstring> ReplyStrings(const std::string& reply) {
  std::vector<std::wstring> out;
  for (size_t i = 0; i < reply.size(); ++i) {
    if (reply[i] != '"') continue;
    // The scan steps over a backslash together with the character after it, so an escaped quote
    // does not end the string. In ["今天","最 the first string is found whole, while the second runs
    // to the end of the reply without a closing quote and ends the loop.
    size_t j = i + 1;
    while (j < reply.size() && reply[j] != '"') j += reply[j] == '\\' ? 2 : 1;
    if (j >= reply.size()) break;
    // Both quotes stay in the piece, which makes it a JSON value of its own, so the parser
    // resolves the escapes.
    picojson::value v;
    if (SidebarParseJson(reply.substr(i, j - i + 1), &v) && v.is<std::string>())
      out.push_back(DecodeUtf8(v.get<std::string>()));
    // Leaves i on the closing quote for the loop's ++i to pass; otherwise that quote would be read
    // as the start of another string.
    i = j;
  }
  return out;
}

// Asks the host for the values held for one dimension: a null value and 4 where a click passes its
// own value and 0. An empty dimension, a missing extension and an answer of zero or less give an
// empty list, so the caller simply finds nothing to mark.
std::vector<std::wstring> QueryDimensionValues(ZemWindowToken window, const std::wstring& dim) {
  const SidebarKitContext& c = SidebarKit();
  if (dim.empty() || !c.hostedToggle) return {};
  std::string buf(4096, '\0');
  const int32_t r = c.hostedToggle(c.handle, window, EncodeUtf8(dim).c_str(), nullptr, 4, &buf[0], 4096);
  if (r <= 0) return {};
  // The answer is used as a length but capped at the buffer, as a larger resize would append zero
  // bytes to the JSON. With an answer of 5000 the first 4096 bytes are kept, and ReplyStrings
  // drops a string cut at the end.
  buf.resize(static_cast<size_t>(std::min<int32_t>(r, 4096)));
  return ReplyStrings(buf);
}

// Fills a filter from a capsule's JSON, for both the tag menu and a drop. A capsule without text
// gets one built from its parts: 扩展名 and pdf give "@扩展名:pdf" with the title "pdf". False means no
// text could be had. The field stays empty, so a filter made here is not hidden by the engine
// field gate.
bool QuickFilterFromCapsule(const picojson::object& o, QuickFilter* f) {
  *f = QuickFilter{};
  f->dim = GetJsonStringW(o, "档");
  f->value = GetJsonStringW(o, "值");
  f->text = GetJsonStringW(o, "文本");
  if (f->text.empty() && !f->dim.empty() && !f->value.empty()) f->text = L"@" + f->dim + L":" + f->value;
  f->title = !f->value.empty() ? f->value : f->text;
  return !f->text.empty();
}

// Trims the ends of a typed name, the ideographic space U+3000 included. Blanks inside the name
// stay as typed, unlike in CollapseSpaces.
std::wstring TrimAnswer(const std::wstring& text) {
  size_t a = 0, b = text.size();
  auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; };
  while (a < b && blank(text[a])) ++a;
  while (b > a && blank(text[b - 1])) --b;
  return text.substr(a, b - a);
}

}  // namespace

// A hit counts when a space or the end of the text is on both sides. A rejected hit does not end
// the search: in "xpdf pdf" the hit at 1 follows an x and is passed over, and the one at 5 is
// taken. The comparison is case-sensitive, and a tab is no boundary.
bool ContainsWholeWords(const std::wstring& text, const std::wstring& needle) {
  if (text.empty() || needle.empty()) return false;
  for (size_t at = text.find(needle); at != std::wstring::npos; at = text.find(needle, at + needle.size())) {
    const size_t end = at + needle.size();
    if ((at == 0 || text[at - 1] == L' ') && (end == text.size() || text[end] == L' ')) return true;
  }
  return false;
}

// Asks for the length first and then for the bytes. True with an empty text means there is no
// search; false means it could not be read. Callers rely on the difference: the group takes a
// failure as no marks, while a click refuses to touch the search.
bool ReadSearchChainText(ZemWindowToken window, std::wstring* out) {
  const SidebarKitContext& c = SidebarKit();
  if (!c.hostedChain) return false;
  const int32_t n = c.hostedChain(c.handle, window, nullptr, 0);
  if (n < 0) return false;
  if (n == 0) {
    out->clear();
    return true;
  }
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t r = c.hostedChain(c.handle, window, &buf[0], n + 1);
  // A second answer longer than the length first announced counts as a failure, so a chain that
  // grew in between is not parsed from a cut buffer.
  if (r < 0 || r > n) return false;
  buf.resize(static_cast<size_t>(r));
  picojson::value v;
  if (!SidebarParseJson(buf, &v) || !v.is<picojson::object>()) return false;
  *out = GetJsonStringW(v.get<picojson::object>(), "文本");
  return true;
}

// Marks a filter in one of two ways: its value is among those the host reports for its dimension,
// or its text stands in the search chain as whole words. The second way is what serves filters
// that have only text.
std::string QuickFilterGroupJson(ZemWindowToken window) {
  std::wstring chain;
  if (!ReadSearchChainText(window, &chain)) chain.clear();
  // Answers by dimension, kept for this one build. An empty or failed answer is stored as well, so
  // filters sharing a dimension do not repeat the host call.
  std::map<std::wstring, std::vector<std::wstring>> values;
  std::string out = "[{\"标识\":\"quick\",\"分组\":\"快捷条件\",\"项\":[";
  bool first = true;
  for (const QuickFilter& f : QuickFilters().list) {
    // Tested before the dimension is looked up, so a dimension used by hidden filters alone costs
    // no host call.
    if (!IsQuickFilterFieldEnabled(f.field)) continue;
    auto it = values.find(f.dim);
    if (it == values.end()) it = values.emplace(f.dim, QueryDimensionValues(window, f.dim)).first;
    bool marked = false;
    for (const std::wstring& v : it->second) marked = marked || (!f.value.empty() && SameIgnoringAsciiCase(v, f.value));
    if (!marked) marked = ContainsWholeWords(chain, f.text);
    // The comma follows a flag and not the position, since hidden filters are skipped and the
    // first one shown may be anywhere in the list.
    if (!first) out += ",";
    first = false;
    // The item carries the filter's id, not its position, so a later click or menu still finds it
    // after moves and removals.
    out += "{\"标识\":\"qf:go:" + SidebarNumberA(f.id) + "\",\"标题\":" + JsonQuotedW(f.title) + ",\"图标\":" + JsonQuotedW(f.icon) +
           ",\"图标色\":" + JsonQuotedW(f.colour) + (marked ? ",\"选中\":true}" : "}");
  }
  return out + "]}]";
}

// Sent even with no visible filter, so removed items do not stay on screen.
void PushQuickFilterGroup(ZemWindowToken window) {
  // Checked before the JSON is built, because building it makes host calls.
  if (!SidebarKit().sidebarSet) return;
  PushSidebarGroups(QuickFilterGroupJson(window));
}

// Tries the host's capsule toggle first and falls back to the search text when the answer is
// negative. A filter with only text goes the same way, with an empty dimension and value. The last
// notice is reached when neither route is open.
void ApplyQuickFilter(const QuickFilter& f, ZemWindowToken window) {
  const SidebarKitContext& c = SidebarKit();
  std::string buf(4096, '\0');
  const int32_t r = c.hostedToggle ? c.hostedToggle(c.handle, window, EncodeUtf8(f.dim).c_str(),
                                                    EncodeUtf8(f.value).c_str(), 0, &buf[0], 4096)
                                   : -1;
  if (r >= 0) return PushQuickFilterGroup(window);
  // The slot test comes before the pointer is read, as an older host's table may end before that
  // slot.
  if (!f.text.empty() && c.hostedChain && ZEM_HOST_HAS_SLOT(c.host, 11) && c.host->SetSearchText) {
    std::wstring chain;
    // SetSearchText below gets the whole search, not an addition. With the chain unknown, going on
    // would replace what the user has typed by the filter alone.
    if (!ReadSearchChainText(window, &chain)) return ShowHostNotice(window, L"读不到当前搜索条件, 这一条先没加上", 2);
    if (!chain.empty() && ContainsWholeWords(chain, f.text))
      return ShowHostNotice(window, L"「" + f.title + L"」已经在当前搜索里了", 0);
    // A chain "report" and the filter "*.pdf" give "report *.pdf"; an empty chain gives the
    // filter's text alone.
    const std::wstring text = CollapseSpaces(chain.empty() ? f.text : chain + L" " + f.text);
    c.host->SetSearchText(c.handle, window, EncodeUtf8(text).c_str(), nullptr, 1);
    return PushQuickFilterGroup(window);
  }
  ShowHostNotice(window, L"这一条现在不能用 (索引字段没开或值已失效)", 2);
}

void RenameQuickFilter(int index, ZemWindowToken window) {
  QuickFilterState& s = QuickFilters();
  if (index < 0 || index >= static_cast<int>(s.list.size())) return;
  const SidebarKitContext& c = SidebarKit();
  if (!c.uiInput) return ShowHostNotice(window, L"这版程序没有输入对话框, 改不了名", 2);
  // The id is kept because other commands can run while the dialog is open. After it closes, the
  // index may point to another filter or past the end of the list.
  const int64_t id = s.list[static_cast<size_t>(index)].id;
  std::string buf(1024, '\0');
  const int32_t r = c.uiInput(c.handle, window, "重命名快捷条件", "只改侧栏里显示的名字, 不改它搜的内容。",
                              EncodeUtf8(s.list[static_cast<size_t>(index)].title).c_str(), nullptr, &buf[0], 1024);
  if (r == -7) return ShowHostNotice(window, L"这个名字太长了", 2);
  if (r < 0) return ShowHostNotice(window, L"没改成: 输入框没弹起来", 2);
  // Zero leaves without a notice; the negative answers above are failures and are told.
  if (r == 0) return;
  // Looked up again by id: with filters 1 and 2, renaming 2 while 1 is deleted moves it from index
  // 1 to 0.
  const int at = FindEntryIndex(s.list, id);
  if (at < 0) return ShowHostNotice(window, L"这项在改名期间被删掉了", 2);
  // The buffer was filled with 1024 zero bytes, so it is cut at the first of them before decoding.
  buf.resize(strnlen(buf.c_str(), buf.size()));
  std::wstring name = TrimAnswer(DecodeUtf8(buf));
  if (name.empty()) return ShowHostNotice(window, L"名字空着就没法改了", 2);
  name = CutUnits(name, 40);
  QuickFilter& f = s.list[static_cast<size_t>(at)];
  // An unchanged name, compared after trimming and cutting, causes neither a save nor a push.
  if (name == f.title) return;
  f.title = name;
  SaveQuickFilterList();
  PushQuickFilterGroup(window);
}

// Builds the menu for a capsule ("tag") or for a sidebar item, whose text is its command such as
// "qf:go:7". An empty string means no menu, which the export turns into 0.
std::string QuickFilterMenuJson(const char* where, const char* text) {
  if (!where || !text) return std::string();
  QuickFilterState& s = QuickFilters();
  if (strcmp(where, "tag") == 0) {
    picojson::value v;
    QuickFilter f;
    if (!SidebarParseJson(text, &v) || !v.is<picojson::object>() || !QuickFilterFromCapsule(v.get<picojson::object>(), &f))
      return std::string();
    // The command "qf:add" carries no filter, so the capsule waits here until AddPendingCapsule
    // takes it. A menu built for another capsule replaces it.
    s.pending = f;
    s.pendingSet = true;
    return "[{\"标识\":\"qf:add\",\"文字\":\"添加到快捷条件\",\"顺序\":0}]";
  }
  if (strcmp(where, "sidebar") != 0) return std::string();
  int64_t id = 0;
  if (!ParseCommandNumber(text, "qf:", "go", &id)) return std::string();
  const int at = FindEntryIndex(s.list, id);
  if (at < 0) return std::string();
  const std::string n = SidebarNumberA(id);
  std::string out = "[{\"标识\":\"qf:ren:" + n + "\",\"文字\":\"重命名…\",\"顺序\":10}";
  // Up and down are offered when a visible neighbour exists on that side, by the same search
  // MoveQuickFilter uses, so an offered move has somewhere to go.
  if (NextVisibleQuickFilter(at, -1) >= 0) out += ",{\"标识\":\"qf:up:" + n + "\",\"文字\":\"上移\",\"顺序\":20}";
  if (NextVisibleQuickFilter(at, 1) >= 0) out += ",{\"标识\":\"qf:down:" + n + "\",\"文字\":\"下移\",\"顺序\":30}";
  return out + ",{\"标识\":\"qf:del:" + n + "\",\"文字\":\"从快捷条件移除\",\"顺序\":40}]";
}

// Takes the first usable thing in a fixed order: capsule, then text, then files. Files with text
// beside them therefore add the text, and files alone get a notice. A drop with none of the three
// is ignored quietly.
void DropOnQuickFilters(const char* dropJson, ZemWindowToken window) {
  picojson::value v;
  if (!dropJson || !SidebarParseJson(dropJson, &v) || !v.is<picojson::object>()) return;
  const picojson::object& o = v.get<picojson::object>();
  auto files = o.find("文件");
  const size_t fileCount =
      files != o.end() && files->second.is<picojson::array>() ? files->second.get<picojson::array>().size() : 0;
  auto tag = o.find("标签");
  QuickFilter f;
  // An empty capsule object yields no text, so QuickFilterFromCapsule fails and the drop goes on
  // to its text.
  if (tag != o.end() && tag->second.is<picojson::object>() && QuickFilterFromCapsule(tag->second.get<picojson::object>(), &f))
    return AddQuickFilterEntries({f}, window);
  const std::wstring text = CollapseSpaces(GetJsonStringW(o, "文本"));
  if (!text.empty()) {
    QuickFilter t;
    t.text = t.title = text;
    return AddQuickFilterEntries({t}, window);
  }
  if (fileCount == 0) return;
  ShowHostNotice(window,
                 IsPluginEnabled(L"landmarks") ? L"快捷条件收的是条件 (文字或胶囊), 文件请拖到「常用位置」那一组"
                                               : L"快捷条件收的是条件 (文字或胶囊), 不收文件",
                 0);
}

namespace {
const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "presetbar", "1.2.0"};
}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  // Binding comes first, because the calls below reach the host through SidebarKit(). A nonzero
  // result goes back to the host as it is.
  if (int32_t r = SidebarKitBind(h, api)) return r;
  // Tested before the list is loaded, since loading can write the defaults file and a refused
  // start should leave no data behind.
  if (!SidebarKit().hostedToggle) return -8;
  LoadQuickFilterList();
  if (ZEM_HOST_HAS_SLOT(api, 19) && api->SubscribeEvents) api->SubscribeEvents(h, ZEM_EVENT_SEARCH_DONE);
  PushQuickFilterGroup(0);
  return 0;
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  // The save needs both the list and the bound host, so it runs before either is cleared.
  // Resetting the whole state also drops a pending capsule, which LoadQuickFilterList does not
  // touch.
  SaveQuickFiltersBeforeShutdown();
  SidebarKitClear();
  QuickFilters() = QuickFilterState{};
}

__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t a1, uint64_t) {
  // A finished search may have changed which filters apply, so the marks are built anew; a1 is
  // passed on as the window token.
  if (event == ZEM_EVENT_SEARCH_DONE) PushQuickFilterGroup(a1);
}

__declspec(dllexport) int32_t ZemPlugin_BuildMenu(ZemPluginHandle*, const char* where, ZemWindowToken,
                                                  const uint32_t*, int32_t, const char* text, char* out,
                                                  int32_t size) {
  const std::string menu = QuickFilterMenuJson(where, text);
  return menu.empty() ? 0 : SidebarCopyMenu(menu, out, size);
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken window,
                                               const uint32_t*, int32_t, int32_t) {
  if (!command) return;
  // Lives until the function returns, so it covers the early return for "qf:add" too. It gives a
  // change that an earlier failed write left in memory another try, even when this command saves
  // nothing.
  const SidebarSaveChance chance(QuickFilters().file, SaveQuickFilterList, [window] { PushQuickFilterGroup(window); });
  if (strcmp(command, "qf:add") == 0) return AddPendingCapsule(window);
  QuickFilterState& s = QuickFilters();
  int64_t id = 0;
  if (ParseCommandNumber(command, "qf:", "go", &id)) {
    const int at = FindEntryIndex(s.list, id);
    // Passes a copy, because host calls follow and a reference into the list would dangle if the
    // list changed during one of them.
    if (at >= 0) ApplyQuickFilter(QuickFilter(s.list[static_cast<size_t>(at)]), window);
  } else if (ParseCommandNumber(command, "qf:", "ren", &id)) {
    // An id no longer in the list gives index -1, which the rename, move and remove functions
    // return on.
    RenameQuickFilter(FindEntryIndex(s.list, id), window);
  } else if (ParseCommandNumber(command, "qf:", "up", &id)) {
    MoveQuickFilter(FindEntryIndex(s.list, id), -1, window);
  } else if (ParseCommandNumber(command, "qf:", "down", &id)) {
    MoveQuickFilter(FindEntryIndex(s.list, id), 1, window);
  } else if (ParseCommandNumber(command, "qf:", "del", &id)) {
    RemoveQuickFilter(FindEntryIndex(s.list, id), window);
  }
  ShowUnsavedNotice(window);  // a move or rename tells no notice of its own
}

__declspec(dllexport) void ZemPlugin_OnDrop(ZemPluginHandle*, const char* target, ZemWindowToken window,
                                            const char*, const char* dropJson) {
  if (target && strcmp(target, "sidebar") == 0) DropOnQuickFilters(dropJson, window);
}

}  // extern "C"

// Compares each export with the SDK's function type, so a wrong signature stops the build instead
// of failing when the host calls it.
static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnEvent), ZemPlugin_OnEvent_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_BuildMenu), ZemPlugin_BuildMenu_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnDrop), ZemPlugin_OnDrop_Fn>);
