// The list of common places: path rules, the data file's text, the group and
// the item menu.
#include "plugins/sidebarkit/landmarks/landmarks.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {
// The count must match the modulo in PlaceColour, which indexes this array directly.
const wchar_t* const kPalette[8] = {L"#5aa2ff", L"#66bb6a", L"#f5c542", L"#a855f7",
                                    L"#e8a33d", L"#42a5f5", L"#e5484d", L"#26a69a"};
bool IsSlash(wchar_t c) { return c == L'\\' || c == L'/'; }
wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }
}  // namespace

PlacesState& Places() {
  static PlacesState state;
  return state;
}

// Stops at three characters so that "C:\" keeps its slash, while "C:\Work\" becomes "C:\Work".
std::wstring TrimTrailingSlashes(const std::wstring& path) {
  std::wstring p = path;
  while (p.size() > 3 && IsSlash(p.back())) p.pop_back();
  return p;
}

bool IsDriveRoot(const std::wstring& path) { return path.size() == 3 && path[1] == L':' && IsSlash(path[2]); }

std::wstring LastPathComponent(const std::wstring& path) {
  const std::wstring p = TrimTrailingSlashes(path);
  // A root has no last component; callers see the empty result and choose another title.
  if (IsDriveRoot(p)) return std::wstring();
  const size_t at = p.find_last_of(L"\\/");
  return at == std::wstring::npos ? p : p.substr(at + 1);
}

std::wstring ContainingFolder(const std::wstring& path) {
  const std::wstring p = TrimTrailingSlashes(path);
  if (IsDriveRoot(p)) return p;
  const size_t at = p.find_last_of(L"\\/");
  if (at == std::wstring::npos) return p;
  // For "C:\a.txt" the last slash is at 2. Cutting there would leave "C:", which means the drive's
  // current folder, so the slash is kept.
  if (at == 2 && p[1] == L':') return p.substr(0, 3);
  return p.substr(0, at);
}

std::wstring PlaceColour(const std::wstring& path) {
  // An FNV-1a hash, so a path gets the same colour on each run. Letter case counts here, unlike in
  // FindPlaceByPath.
  uint32_t hash = 0x811C9DC5u;
  for (wchar_t c : path) {
    hash ^= static_cast<uint16_t>(c);
    hash *= 0x01000193u;
  }
  return kPalette[hash % 8];
}

// Ignores the case of A to Z but tells the two slashes apart. The result is a position, not an id,
// so a move or removal makes it stale.
int FindPlaceByPath(const std::wstring& path) {
  const std::vector<PlaceEntry>& list = Places().list;
  for (size_t i = 0; i < list.size(); ++i) {
    const std::wstring& p = list[i].path;
    if (p.size() != path.size()) continue;
    size_t k = 0;
    while (k < p.size() && Fold(p[k]) == Fold(path[k])) ++k;
    if (k == p.size()) return static_cast<int>(i);
  }
  return -1;
}

bool LoadPlaces(const std::string& text) {
  PlacesState& s = Places();
  // Only the list and the next id start over. The file flags stay as they are, since the merge in
  // SaveEntryFile calls this too.
  s.list.clear();
  s.nextId = 1;
  picojson::value v;
  if (!SidebarParseJson(text, &v) || !v.is<picojson::array>()) return false;
  for (const picojson::value& e : v.get<picojson::array>()) {
    // An entry of the wrong kind or beyond the limit is skipped; the rest of the list still loads.
    if (!e.is<picojson::object>() || s.list.size() >= kSidebarMaxEntries) continue;
    const picojson::object& o = e.get<picojson::object>();
    PlaceEntry place;
    place.path = TrimTrailingSlashes(GetJsonStringW(o, "路径"));
    if (place.path.empty()) continue;
    // Comes after the path check, so an entry without a path never touches nextId.
    place.id = SidebarLoadedId(s.list, SidebarJsonId(o), &s.nextId);
    place.title = GetJsonStringW(o, "标题");
    if (place.title.empty()) place.title = LastPathComponent(place.path);
    if (place.title.empty()) place.title = place.path;
    place.icon = GetJsonStringW(o, "图标");
    if (place.icon.empty()) place.icon = L"\U0001F4C1";
    place.colour = GetJsonStringW(o, "图标色");
    if (place.colour.empty()) place.colour = PlaceColour(place.path);
    s.list.push_back(place);
  }
  return true;
}

std::string PlacesToJson() {
  std::string out = "[";
  for (const PlaceEntry& p : Places().list) {
    // More than the opening bracket means an entry came before.
    if (out.size() > 1) out += ",";
    out += "{\"ID\":" + SidebarNumberA(p.id) + ",\"路径\":" + JsonQuotedW(p.path) + ",\"标题\":" + JsonQuotedW(p.title) +
           ",\"图标\":" + JsonQuotedW(p.icon) + ",\"图标色\":" + JsonQuotedW(p.colour) + "}";
  }
  return out + "]";
}

std::string PlacesGroupJson() {
  std::string out = "[{\"标识\":\"places\",\"分组\":\"常用位置\",\"项\":[";
  for (const PlaceEntry& p : Places().list) {
    // The comma can follow each place because the add row comes last, which also keeps an empty
    // list valid JSON.
    out += "{\"标识\":\"cp:go:" + SidebarNumberA(p.id) + "\",\"标题\":" + JsonQuotedW(p.title) + ",\"图标\":" + JsonQuotedW(p.icon) +
           ",\"图标色\":" + JsonQuotedW(p.colour) + ",\"图标路径\":" + JsonQuotedW(p.path) + "},";
  }
  return out + "{\"标识\":\"cp:add\",\"标题\":\"添加常用位置…\",\"图标\":\"＋\",\"图标色\":\"#5aa2ff\"}]}]";
}
