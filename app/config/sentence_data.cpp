// The trigger dictionary and the one-sentence favourites.
#include "app/config/sentence_data.h"

#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

using picojson::array;
using picojson::object;
using picojson::value;

std::vector<ZemTriggerEntry> g_dictionary;
std::vector<ZemFavorite> g_favorites;
bool g_dictionaryLoaded = false;
bool g_favoritesLoaded = false;
// The favourites file exists but its entries were not read (held open, a
// failed read): it is read again, or set aside, before anything replaces it.
bool g_favoritesUnread = false;

const wchar_t kFavoritesFile[] = L"一句话收藏.json";
const wchar_t* const kPlaceholders[] = {L"路径", L"父目录", L"文件名", L"主文件名", L"扩展名"};

bool IsPlaceholder(const std::wstring& name) {
  for (const wchar_t* p : kPlaceholders) {
    if (name == p) return true;
  }
  return false;
}

bool HasWildcard(const std::wstring& word) { return word.find_first_of(L"*?") != std::wstring::npos; }

// The non-empty strings of an array member; anything else gives none.
std::vector<std::wstring> Words(const object& o, const char* key) {
  const value* v = ZemJsonMember(o, key);
  return v ? ZemJsonStringList(*v) : std::vector<std::wstring>();
}

// The file's elements: an array as it is, one object as a list of one.
bool ReadEntries(const std::string& raw, array* out, bool* unparsable) {
  *unparsable = false;
  std::string text = raw;
  ZemStripBom(&text);
  if (text.empty()) return false;
  std::string err;
  value v = ZemParseJson(ZemStripJsonComments(text), &err);
  if (!err.empty()) {
    *unparsable = true;
    return false;
  }
  if (v.is<object>()) out->push_back(v);
  else if (v.is<array>()) *out = std::move(v.get<array>());
  else return false;
  return true;
}

void ReadDictionaryFile(const std::wstring& path) {
  std::string raw;
  array entries;
  bool unparsable = false;
  if (!ZemReadFile(path, &raw, 0) || !ReadEntries(raw, &entries, &unparsable)) return;
  for (const value& e : entries) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    if (!ZemJsonMember(o, "触发词")) continue;
    ZemTriggerEntry entry;
    entry.triggers = Words(o, "触发词");
    bool meaningful = false;
    for (const std::wstring& t : entry.triggers) {
      if (t.find_first_not_of(L"*?") != std::wstring::npos) meaningful = true;
    }
    if (!meaningful) continue;
    entry.name = ZemJsonGetString(o, "名称", L"");
    if (entry.name.empty()) entry.name = entry.triggers[0];
    entry.categories = Words(o, "类别词");
    std::vector<std::wstring> words = Words(o, "词");
    if (words.empty()) {
      for (const std::wstring& t : entry.triggers) {
        if (!HasWildcard(t)) words.push_back(t);
      }
    }
    if (words.empty()) continue;
    std::wstring capsule = ZemJsonGetString(o, "胶囊", L"@文件名:");
    if (capsule == L"@文件名:") {
      entry.dimension = 1;
      entry.matchTarget = 2;
    } else if (capsule == L"@路径:") {
      entry.dimension = 11;
      entry.matchTarget = -1;
    } else {
      continue;
    }
    entry.matchMode = 1;
    entry.regex = ZemBuildWordRegex(words, ZemJsonGetBool(o, "完整匹配", false));
    if (!entry.regex.empty()) g_dictionary.push_back(std::move(entry));
  }
}

std::string FavoritesToJson(const std::vector<ZemFavorite>& list) {
  array out;
  for (const ZemFavorite& f : list) {
    object o;
    o["内容"] = ZemJsonText(f.content);
    if (!f.name.empty()) o["名称"] = ZemJsonText(f.name);
    if (!f.target.empty()) o["目标"] = ZemJsonText(f.target);
    out.emplace_back(std::move(o));
  }
  return ZemJsonPretty(value(std::move(out)));
}

bool IsSeparator(wchar_t c) {
  switch (c) {
    case L',': case L';': case L'!': case L'?':
    case 0xFF0C: case 0xFF1B: case 0xFF01: case 0xFF1F:
    case 0x3002: case L'\n': case L'\r':
      return true;
    default:
      return false;
  }
}

}  // namespace

const std::vector<ZemTriggerEntry>& ZemTriggerDictionary() { return g_dictionary; }
const std::vector<ZemFavorite>& ZemFavorites() { return g_favorites; }

void ZemResetSentenceDataForTests() {
  g_dictionary.clear();
  g_favorites.clear();
  g_dictionaryLoaded = false;
  g_favoritesLoaded = false;
  g_favoritesUnread = false;
}

std::string ZemStripJsonComments(const std::string& in) {
  std::string out;
  out.reserve(in.size());
  bool inString = false;
  for (size_t i = 0; i < in.size(); ++i) {
    char c = in[i];
    if (inString) {
      out += c;
      if (c == '\\') {
        if (i + 1 < in.size()) out += in[++i];
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      out += c;
      inString = true;
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '/') {
      size_t nl = in.find('\n', i + 2);
      if (nl == std::string::npos) break;
      i = nl - 1;  // the line feed itself is kept
    } else if (c == '/' && i + 1 < in.size() && in[i + 1] == '*') {
      size_t end = in.find("*/", i + 2);
      if (end == std::string::npos) break;
      i = end + 1;
    } else {
      out += c;
    }
  }
  return out;
}

std::wstring ZemBuildWordRegex(const std::vector<std::wstring>& words, bool anchored) {
  std::wstring joined;
  int count = 0;
  for (const std::wstring& w : words) {
    if (w.empty()) continue;
    if (count++) joined += L'|';
    joined += L"(?:" + w + L")";
  }
  if (!anchored || joined.empty()) return joined;
  // One word is a group already: ^(?:word)$.
  return count == 1 ? L"^" + joined + L"$" : L"^(?:" + joined + L")$";
}

void ZemLoadTriggerDictionary() {
  if (g_dictionaryLoaded) return;
  g_dictionaryLoaded = true;
  g_dictionary.clear();
  std::wstring folder = ZemProgramDir() + L"\\Config\\一句话词典";
  ZemMakeFolder(ZemProgramDir() + L"\\Config");
  ZemMakeFolder(folder);
  for (const std::wstring& name : ZemListFiles(folder, L"*.json")) {
    ReadDictionaryFile(folder + L"\\" + name);
  }
}

void ZemLoadFavorites() {
  if (g_favoritesLoaded) return;
  g_favoritesLoaded = true;
  g_favorites.clear();
  g_favoritesUnread = false;
  std::wstring path = ZemConfigDir(kFavoritesFile);
  std::string raw;
  array entries;
  bool unparsable = false;
  if (!ZemReadFile(path, &raw, 0)) {
    g_favoritesUnread = ZemPathExists(path);
    return;
  }
  if (!ReadEntries(raw, &entries, &unparsable)) {
    // Text that gives no list is kept before the next added favourite
    // replaces the file; when it cannot be kept, the file is not replaced.
    std::string text = raw;
    ZemStripBom(&text);
    if (text.find_first_not_of(" \t\r\n") != std::string::npos && !ZemWriteFileAtomic(path + L".bad", raw))
      g_favoritesUnread = true;
    return;
  }
  for (const value& e : entries) {
    if (!e.is<object>()) continue;
    const object& o = e.get<object>();
    ZemFavorite f;
    f.content = ZemBetween(ZemJsonGetString(o, "内容", L""), L" \t\r\n");
    if (f.content.empty() || !ZemFavoriteTemplateValid(f.content)) continue;
    f.name = ZemJsonGetString(o, "名称", L"");
    f.target = ZemJsonGetString(o, "目标", L"");
    if (f.target != L"文件夹" && f.target != L"文件") f.target.clear();
    g_favorites.push_back(std::move(f));
  }
}

namespace {

// Before a save over a file whose entries were not read: read it again (its
// favourites go in front of the list in memory), else move it aside as .bad.
// False when it can be neither read nor moved: nothing may replace it.
bool ReadUnreadBeforeSave() {
  if (!g_favoritesUnread) return true;
  std::vector<ZemFavorite> pending = std::move(g_favorites);
  g_favoritesLoaded = false;
  ZemLoadFavorites();
  if (!g_favoritesUnread) {
    g_favorites.insert(g_favorites.end(), pending.begin(), pending.end());
    return true;
  }
  g_favorites = std::move(pending);
  const std::wstring path = ZemConfigDir(kFavoritesFile);
  if (!ZemMoveFileReplace(path, path + L".bad")) return false;
  g_favoritesUnread = false;
  return true;
}

}  // namespace

bool ZemSaveFavorites() {
  return ReadUnreadBeforeSave() && ZemWriteFileAtomic(ZemConfigDir(kFavoritesFile), FavoritesToJson(g_favorites));
}

bool ZemReplaceFavorites(const std::vector<ZemFavorite>& favorites) {
  for (const ZemFavorite& f : favorites) {
    if (f.content.empty()) return false;
  }
  std::vector<ZemFavorite> previous = std::move(g_favorites);
  g_favorites = favorites;
  if (ZemSaveFavorites()) return true;
  g_favorites = std::move(previous);
  return false;
}

bool ZemAddFavorite(const ZemFavorite& favorite) {
  if (favorite.content.empty()) return false;
  g_favorites.push_back(favorite);
  if (ZemSaveFavorites()) return true;
  g_favorites.pop_back();
  return false;
}

bool ZemFavoriteTemplateValid(const std::wstring& content) {
  size_t open = content.find(L'{');
  while (open != std::wstring::npos) {
    size_t close = content.find(L'}', open + 1);
    if (close == std::wstring::npos) return true;
    if (!IsPlaceholder(content.substr(open + 1, close - open - 1))) return false;
    open = content.find(L'{', close + 1);
  }
  return true;
}

bool ZemExpandFavorite(const ZemFavorite& favorite, const ZemFavoriteValues& values,
                       std::wstring* text, std::wstring* error) {
  if (text) text->clear();
  if (error) error->clear();
  const std::wstring& c = favorite.content;
  if (c.empty()) return false;
  auto fail = [&](const wchar_t* key) {
    if (error) *error = ZemTr(key);
    return false;
  };
  std::wstring out;
  for (size_t i = 0; i < c.size(); ++i) {
    size_t close = c[i] == L'{' ? c.find(L'}', i + 1) : std::wstring::npos;
    if (close == std::wstring::npos) {
      out += c[i];
      continue;
    }
    std::wstring name = c.substr(i + 1, close - i - 1);
    const std::wstring* v = name == L"路径"     ? &values.fullPath
                            : name == L"父目录" ? &values.parentFolder
                            : name == L"文件名" ? &values.fileName
                            : name == L"主文件名" ? &values.stem
                            : name == L"扩展名" ? &values.extension
                                                : nullptr;
    if (!v) return fail(L"收藏.未知占位符");
    if (v->empty()) return fail(name == L"扩展名" ? L"收藏.没有扩展名" : L"收藏.缺属性");
    for (wchar_t ch : *v) {
      if (IsSeparator(ch)) return fail(L"收藏.值含分隔符");
    }
    out += *v;
    i = close;
  }
  if (text) *text = std::move(out);
  return true;
}
