// The quick-filter list: defaults, the data file, candidates, moves and the
// visibility gate of switched-off engine fields.
#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/presetbar/presetbar.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// The name under which load, save and the shutdown save all reach the data file.
const wchar_t kFile[] = L"快捷条件";



// Reads one entry and fills its gaps: 档 扩展名 with 值 pdf and nothing else becomes the text
// "@扩展名:pdf", the title "pdf" and the default icon and colour. An entry left without text is
// refused, since the text is what duplicates are compared by and what the search gets. The id is
// as the file has it; the caller still settles clashes.
bool FromJson(const picojson::object& o, QuickFilter* f) {
  f->dim = GetJsonStringW(o, "档");
  f->value = GetJsonStringW(o, "值");
  f->text = GetJsonStringW(o, "文本");
  f->title = GetJsonStringW(o, "标题");
  f->field = GetJsonStringW(o, "字段");
  f->icon = GetJsonStringW(o, "图标");
  f->colour = GetJsonStringW(o, "图标色");
  if (f->text.empty() && !f->dim.empty() && !f->value.empty()) f->text = L"@" + f->dim + L":" + f->value;
  if (f->text.empty()) return false;
  if (f->title.empty()) f->title = !f->value.empty() ? f->value : f->text;
  if (f->icon.empty()) f->icon = L"\U0001F4CC";
  if (f->colour.empty()) f->colour = L"#5aa2ff";
  f->id = SidebarJsonId(o);
  return true;
}

}  // namespace

// Constructed on first use and shared by the store and the plugin's exports.
QuickFilterState& QuickFilters() {
  static QuickFilterState state;
  return state;
}

// Appends to the list without clearing it, taking ids from nextId. The dimension is the capsule's
// name and the field the engine's, which may differ, as 大小 and 文件大小 do. The two 扩展名 rows have no
// field and so are shown whatever fields are on.
void AddDefaultQuickFilterEntries() {
  struct Row {
    const wchar_t *dim, *value, *title, *field, *icon, *colour;
  } const kRows[] = {
      {L"修改时间", L"今天", L"今天改过", L"修改时间", L"\U0001F550", L"#42a5f5"},
      {L"修改时间", L"最近7天", L"最近7天", L"修改时间", L"\U0001F550", L"#42a5f5"},
      {L"修改时间", L"本月", L"本月改过", L"修改时间", L"\U0001F550", L"#42a5f5"},
      {L"大小", L">100MB", L"大于 100MB", L"文件大小", L"\U0001F4E6", L"#e8a33d"},
      {L"大小", L">1GB", L"大于 1GB", L"文件大小", L"\U0001F4E6", L"#e8a33d"},
      {L"属性", L"隐藏", L"隐藏项", L"文件属性", L"\U0001F441", L"#a855f7"},
      {L"属性", L"只读", L"只读项", L"文件属性", L"\U0001F512", L"#a855f7"},
      {L"扩展名", L"图片", L"图片", L"", L"\U0001F5BC", L"#9acd32"},
      {L"扩展名", L"视频", L"视频", L"", L"\U0001F3AC", L"#e5484d"}};
  QuickFilterState& s = QuickFilters();
  for (const Row& r : kRows) {
    QuickFilter f;
    f.id = s.nextId++;
    f.dim = r.dim;
    f.value = r.value;
    f.text = L"@" + f.dim + L":" + f.value;
    f.title = r.title;
    f.field = r.field;
    f.icon = r.icon;
    f.colour = r.colour;
    s.list.push_back(f);
  }
}

void LoadQuickFilterList() {
  QuickFilterState& s = QuickFilters();
  s.list.clear();
  s.nextId = 1;
  s.file = SidebarListFile{};
  std::string text;
  const DataFileRead read = ReadDataFileState(kFile, &text);
  if (read == DataFileRead::kUnreadable) {
    // Shown, not written: the file may hold the user's own filters.
    AddDefaultQuickFilterEntries();
    s.file.held = true;
    s.file.heldFrom = s.nextId;
    return;
  }
  if (read == DataFileRead::kMissing) {
    AddDefaultQuickFilterEntries();
    SaveQuickFilterList();
  } else if (LoadQuickFilterText(text)) {
    SaveQuickFilterList();
  }
  // The defaults or a file made over are no change of the user's:
  // unwritten, they are not lost.
  s.file.pending = false;
}

// Accepts an object with the array "条目" or, as the older shape, a bare array. Anything else leaves
// the list empty and keeps the bytes for the backup. Also used by the merge of a held file, so it
// starts by dropping the list in memory.
bool LoadQuickFilterText(const std::string& text) {
  QuickFilterState& s = QuickFilters();
  s.list.clear();
  s.nextId = 1;
  picojson::value v;
  const bool parsed = SidebarParseJson(text, &v);
  const picojson::array* elements = nullptr;
  bool older = false;
  if (parsed && v.is<picojson::array>()) {
    elements = &v.get<picojson::array>();
    older = true;
  } else if (parsed && v.is<picojson::object>()) {
    auto it = v.get<picojson::object>().find("条目");
    if (it != v.get<picojson::object>().end() && it->second.is<picojson::array>())
      elements = &it->second.get<picojson::array>();
  }
  if (!elements) {
    // Left as it is until the first change, which keeps it as .bak first.
    s.file.unread = true;
    s.file.unreadBytes = text;
    return false;
  }
  // An older file gets the defaults put in front of its entries. Its entries then take ids from 10
  // on.
  if (older) AddDefaultQuickFilterEntries();
  for (const picojson::value& e : *elements) {
    // Unusable entries and those beyond the limit are skipped one by one; the rest of the file
    // still loads.
    if (!e.is<picojson::object>() || s.list.size() >= kSidebarMaxEntries) continue;
    QuickFilter f;
    if (!FromJson(e.get<picojson::object>(), &f)) continue;
    // In the older shape a repeat of a default or of an earlier entry is dropped, so "foo" and
    // "FOO" become one filter.
    if (older && FindDuplicateQuickFilter(f) >= 0) continue;
    // Ids must be unique, as commands find filters by them. Entries with 7, 7 and 0 end up as 7, 8
    // and 9.
    f.id = SidebarLoadedId(s.list, f.id, &s.nextId);
    s.list.push_back(f);
  }
  return older;
}

// Writes the list with hidden filters included, under the keys FromJson reads, so a filter
// survives while its engine field is off.
std::string QuickFilterListJson() {
  std::string out = "{\"条目\":[";
  bool first = true;
  for (const QuickFilter& f : QuickFilters().list) {
    if (!first) out += ",";
    first = false;
    out += "{\"ID\":" + SidebarNumberA(f.id) + ",\"档\":" + JsonQuotedW(f.dim) + ",\"值\":" + JsonQuotedW(f.value) + ",\"文本\":" +
           JsonQuotedW(f.text) + ",\"标题\":" + JsonQuotedW(f.title) + ",\"字段\":" + JsonQuotedW(f.field) + ",\"图标\":" + JsonQuotedW(f.icon) +
           ",\"图标色\":" + JsonQuotedW(f.colour) + "}";
  }
  return out + "]}";
}

bool SaveQuickFilterList() {
  QuickFilterState& s = QuickFilters();
  // A held file, once read: its filters first, then those added meanwhile
  // (repeats of the file's left out; one the full list has no room for is
  // refused, and the notice says so); changes to the stand-in defaults are
  // dropped.
  auto merge = [&s](const std::string& text) {
    // Copied out first, because LoadQuickFilterText replaces the list these filters are in.
    std::vector<QuickFilter> meanwhile;
    for (const QuickFilter& f : s.list)
      if (f.id >= s.file.heldFrom) meanwhile.push_back(f);
    LoadQuickFilterText(text);
    bool full = false;
    for (QuickFilter f : meanwhile) {
      if (FindDuplicateQuickFilter(f) >= 0) continue;
      if (s.list.size() >= kSidebarMaxEntries) {
        full = true;
        continue;
      }
      // The old id may belong to one of the file's own filters, so a new one is given: with 1 and
      // 2 in the file, a filter added as 10 becomes 3.
      f.id = s.nextId++;
      s.list.push_back(f);
    }
    if (full)
      RefuseNextNotice(L"快捷条件最多 " + SidebarNumber(static_cast<int64_t>(kSidebarMaxEntries)) + L" 条, 先移除几条再加");
  };
  // The JSON builder is passed as a function and not as a finished string, so that it can run
  // after the merge has changed the list.
  return SaveListFile(kFile, &s.file, merge, QuickFilterListJson);
}

void SaveQuickFiltersBeforeShutdown() { SaveBeforeShutdown(kFile, QuickFilters().file, SaveQuickFilterList); }

// Two filters are the same when their texts match, or when both dimension and value match,
// ignoring ASCII case. Empty parts are left out of the comparison; otherwise all filters with only
// text would match each other by their empty dimensions.
int FindDuplicateQuickFilter(const QuickFilter& c) {
  const std::vector<QuickFilter>& list = QuickFilters().list;
  for (size_t i = 0; i < list.size(); ++i) {
    if (!c.text.empty() && SameIgnoringAsciiCase(c.text, list[i].text)) return static_cast<int>(i);
    if (!c.dim.empty() && !c.value.empty() && SameIgnoringAsciiCase(c.dim, list[i].dim) && SameIgnoringAsciiCase(c.value, list[i].value))
      return static_cast<int>(i);
  }
  return -1;
}

// Works on its own copy, as it sets the id, icon, colour and cut title. The duplicate test
// precedes the limit, so repeating a filter in a full list is reported as already there.
int AddQuickFilter(QuickFilter c) {
  QuickFilterState& s = QuickFilters();
  if (c.text.empty()) return 2;
  if (FindDuplicateQuickFilter(c) >= 0) return 1;
  if (s.list.size() >= kSidebarMaxEntries) return 3;
  if (c.title.empty()) c.title = c.text;
  c.title = CutUnits(c.title, 40);
  c.id = s.nextId++;
  c.icon = L"\U0001F4CC";
  c.colour = L"#5aa2ff";
  s.list.push_back(c);
  return 0;
}

void AddQuickFilterEntries(const std::vector<QuickFilter>& candidates, ZemWindowToken window) {
  int added = 0, present = 0, unreadable = 0;
  bool full = false;
  std::wstring last;
  for (const QuickFilter& c : candidates) {
    const int r = AddQuickFilter(c);
    if (r == 3) {
      full = true;
      // Once the list is full no later candidate can be added, so the rest are not tried.
      break;
    }
    if (r == 0) last = QuickFilters().list.back().title;
    (r == 0 ? added : r == 1 ? present : unreadable) += 1;
  }
  if (added > 0) {
    // One save and one push cover the whole batch. Saving comes first because it may merge a held
    // file and change the list to be shown.
    SaveQuickFilterList();
    PushQuickFilterGroup(window);
  }
  std::vector<std::wstring> parts;
  // The title as added: a merge in the save may end the list with another.
  if (added == 1) parts.push_back(L"已添加到快捷条件「" + last + L"」");
  if (added > 1) parts.push_back(L"已添加 " + SidebarNumber(added) + L" 条快捷条件");
  if (present) parts.push_back(SidebarNumber(present) + L" 条已经在快捷条件里");
  if (unreadable) parts.push_back(SidebarNumber(unreadable) + L" 条读不懂 (拿不回搜索框)");
  if (full) parts.push_back(L"最多 " + SidebarNumber(static_cast<int64_t>(kSidebarMaxEntries)) + L" 条, 先移除几条再加");
  std::wstring text;
  for (const std::wstring& p : parts) text += (text.empty() ? L"" : L"，") + p;
  if (text.empty()) text = L"没有可添加的项";
  ShowHostNotice(window, text, added > 0 ? 1 : 0);
}

void AddPendingCapsule(ZemWindowToken window) {
  QuickFilterState& s = QuickFilters();
  if (!s.pendingSet) return;
  // Cleared before the add, so a second "qf:add" from the same menu does nothing.
  s.pendingSet = false;
  AddQuickFilterEntries({s.pending}, window);
}

void RemoveQuickFilter(int index, ZemWindowToken window) {
  std::vector<QuickFilter>& list = QuickFilters().list;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  // The title is copied before the erase, as the notice still needs it.
  const std::wstring title = list[static_cast<size_t>(index)].title;
  list.erase(list.begin() + index);
  SaveQuickFilterList();
  PushQuickFilterGroup(window);
  ShowHostNotice(window, L"已移除「" + title + L"」", 0);
}

// Looks past hidden filters for the nearest shown one, or gives -1. With 文件大小 off, going down from
// index 2 in the defaults skips 3 and 4 and gives 5.
int NextVisibleQuickFilter(int index, int direction) {
  const std::vector<QuickFilter>& list = QuickFilters().list;
  for (int i = index + direction; i >= 0 && i < static_cast<int>(list.size()); i += direction)
    if (IsQuickFilterFieldEnabled(list[static_cast<size_t>(i)].field)) return i;
  return -1;
}

void MoveQuickFilter(int index, int direction, ZemWindowToken window) {
  std::vector<QuickFilter>& list = QuickFilters().list;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const int to = NextVisibleQuickFilter(index, direction);
  if (to < 0) return;
  // The two change places across any hidden filters between them, which keep their positions. In
  // the defaults with 文件大小 off, moving 3 down gives 1,2,6,4,5,3 in the file.
  std::swap(list[static_cast<size_t>(index)], list[static_cast<size_t>(to)]);
  SaveQuickFilterList();
  PushQuickFilterGroup(window);
}

// A filter with no field is shown, and so is each one while there is no engine to ask.
bool IsQuickFilterFieldEnabled(const std::wstring& field) {
  if (field.empty()) return true;
  zem_engine* engine = zem_GetDefaultEngine();
  return !engine || zem_db_IsFieldEnabled(engine, EncodeUtf8(field).c_str()) != 0;
}

// A run of spaces and tabs is only noted, and one space is written when another character follows.
// That is why blanks at both ends vanish: "  a \t b  " gives "a b".
std::wstring CollapseSpaces(const std::wstring& text) {
  std::wstring out;
  bool blank = false;
  for (wchar_t c : text) {
    if (c == L' ' || c == L'\t') {
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += L' ';
    blank = false;
    out += c;
  }
  return out;
}
