// Counting rules and the group text of heavydirs.
#include <algorithm>
#include <climits>
#include <cstring>
#include <numeric>

#include "plugins/sidebarkit/heavydirs/heavydirs.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// A signed decimal number filling the whole text; false otherwise.
bool WholeNumber(const std::string& text, int64_t* out) {
  size_t i = 0;
  // Steps over a sign while testing it: "-5" leaves i at 1 and negative true, "+5" leaves i at 1
  // and negative false.
  const bool negative = !text.empty() && (text[0] == '-' || text[0] == '+') ? text[i++] == '-' : false;
  // Refuses an empty text and a sign alone.
  if (i >= text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    // Checked before multiplying, so n * 10 plus any digit still fits; the last few values below
    // INT64_MAX are refused too.
    if (n > (INT64_MAX - 9) / 10) return false;
    n = n * 10 + (text[i] - '0');
  }
  *out = negative ? -n : n;
  return true;
}

// ASCII only and independent of the locale; other letters compare by their code.
wchar_t Fold(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c + 32) : c; }

// a < b with ASCII letters folded to lower case.
bool FoldedLess(const std::wstring& a, const std::wstring& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const wchar_t x = Fold(a[i]), y = Fold(b[i]);
    if (x != y) return x < y;
  }
  // When one path begins the other, the shorter comes first. Paths that differ only in case are
  // equal here, as sorting requires.
  return a.size() < b.size();
}

bool SameTitle(const std::wstring& a, const std::wstring& b) { return SameIgnoringAsciiCase(a, b); }

// Trailing "\" and "/" off while longer than 3 characters.
std::wstring Trimmed(const std::wstring& path) {
  // The 3 keeps a drive root whole: "C:\" stays, while "D:\work\" becomes "D:\work".
  std::wstring p = path;
  while (p.size() > 3 && (p.back() == L'\\' || p.back() == L'/')) p.pop_back();
  return p;
}

}  // namespace

// Each limit is checked by itself, and a missing, malformed or out-of-range value leaves its
// default: 61 for 显示条数 is ignored, not cut to 60.
FolderLimits ReadFolderLimits(const std::string& config) {
  FolderLimits limits;
  int64_t n = 0;
  if (WholeNumber(GetConfigValue(config, "统计条数上限"), &n) && n >= 10000 && n <= 5000000) limits.cap = n;
  if (WholeNumber(GetConfigValue(config, "显示条数"), &n) && n >= 5 && n <= 60) limits.shown = static_cast<int>(n);
  return limits;
}

// Adds up folders whose paths differ only in ASCII case and keeps the spelling that came first.
// key_ is a member so that its buffer is reused from call to call.
void FolderTally::Add(const char* folder, int64_t count) {
  if (!folder || !*folder) return;
  key_.assign(folder);
  for (char& c : key_)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);  // UTF-8 holds ASCII letters only as themselves
  auto found = index_.find(key_);
  if (found != index_.end()) {
    // SIZE_MAX marks a path that could not be decoded; its later counts are dropped without
    // decoding it again.
    if (found->second != SIZE_MAX) folders_[found->second].count += count;
    return;
  }
  std::wstring path = DecodeUtf8(folder);
  if (path.empty()) {
    index_.emplace(key_, SIZE_MAX);
    return;
  }
  // Must come before push_back: the size at this moment is the index the new folder will get.
  index_.emplace(key_, folders_.size());
  folders_.push_back(FolderCount{std::move(path), count});
}

// Sorts indices rather than the folders, so no path is moved, and orders only the part that is
// returned. Equal counts are ordered by path, which keeps the list the same from run to run.
std::vector<FolderCount> FolderTally::Sorted(size_t most) const {
  std::vector<size_t> order(folders_.size());
  std::iota(order.begin(), order.end(), size_t{0});
  const size_t kept = std::min(most, order.size());
  std::partial_sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(kept), order.end(),
                    [this](size_t a, size_t b) {
                      if (folders_[a].count != folders_[b].count) return folders_[a].count > folders_[b].count;
                      return FoldedLess(folders_[a].path, folders_[b].path);
                    });
  std::vector<FolderCount> out;
  out.reserve(kept);
  for (size_t i = 0; i < kept; ++i) out.push_back(folders_[order[i]]);
  return out;
}

void FolderTally::Reserve(size_t folders) {
  index_.reserve(folders);
  folders_.reserve(folders);
}

// Counts by parent id first and asks for a path once per id. Parents 7, 7, 3 make two entries,
// with counts 2 and 1, and two Add calls. False means abandoned; the tally may then be partly
// filled.
bool WalkFolders(const FolderWalk& walk, FolderTally* tally) {
  struct Parent {
    int64_t id = -1;  // -1: a free slot
    int64_t first = 0;  // the first position in it
    int64_t count = 0;
  };
  // Open addressing by parent id, doubled when half full: no allocation per
  // folder, and room for the folders rather than for the results.
  std::vector<Parent> table(1024);
  size_t used = 0;
  // Gives the slot that holds the id, or the free one where it belongs. The mask needs a size that
  // is a power of two, and the search ends only because free slots always remain.
  auto slotOf = [&table](int64_t id) {
    const size_t mask = table.size() - 1;
    size_t slot = static_cast<size_t>(static_cast<uint64_t>(id) * 0x9E3779B97F4A7C15ull >> 20) & mask;
    while (table[slot].id != -1 && table[slot].id != id) slot = (slot + 1) & mask;
    return slot;
  };
  const int64_t n = std::min(walk.total, walk.cap);
  for (int64_t i = 0; i < n; ++i) {
    // Asked at the first row and then every 1024, so a stop is noticed soon without a call per
    // row.
    if (i % 1024 == 0 && walk.abandoned && walk.abandoned()) return false;
    const int64_t parent = walk.parentAt(i);
    // Negative ids must stay out, since -1 marks a free slot.
    if (parent < 0) continue;
    size_t slot = slotOf(parent);
    if (table[slot].id == -1) {
      // With 1024 slots the 513th id triggers the growth: 513 * 2 is more than 1024.
      if ((used + 1) * 2 > table.size()) {
        std::vector<Parent> old(table.size() * 2);
        // slotOf works on table by reference, so the larger vector must be in place before the old
        // entries are put back.
        old.swap(table);
        for (const Parent& p : old)
          if (p.id != -1) table[slotOf(p.id)] = p;
        // The slot found before belongs to the old size and has to be looked up again.
        slot = slotOf(parent);
      }
      table[slot] = Parent{parent, i, 0};
      ++used;
    }
    ++table[slot].count;
  }
  // In the order first seen, so equal paths keep the first one's spelling.
  std::vector<const Parent*> seen;
  // The pointers lead into table, which must not grow from here on.
  seen.reserve(used);
  for (const Parent& p : table)
    if (p.id != -1) seen.push_back(&p);
  // No two parents share a first position, so the order is fully determined.
  std::sort(seen.begin(), seen.end(), [](const Parent* a, const Parent* b) { return a->first < b->first; });
  tally->Reserve(seen.size());
  for (size_t k = 0; k < seen.size(); ++k) {
    if (k % 1024 == 0 && walk.abandoned && walk.abandoned()) return false;
    tally->Add(walk.folderOf(seen[k]->id), seen[k]->count);
  }
  return true;
}

// "D:\work\logs\" gives "logs" and "C:\" gives "C:"; a path without a separator is its own label.
std::wstring FolderLabel(const std::wstring& path) {
  const std::wstring p = Trimmed(path);
  if (p.size() == 3 && p[1] == L':') return p.substr(0, 2);
  const size_t slash = p.find_last_of(L"\\/");
  if (slash == std::wstring::npos || slash + 1 >= p.size()) return p;
  return p.substr(slash + 1);
}

std::vector<std::wstring> BuildFolderTitles(const std::vector<FolderCount>& folders) {
  std::vector<std::wstring> titles;
  for (const FolderCount& f : folders) titles.push_back(FolderLabel(f.path));
  for (size_t i = 0; i < titles.size(); ++i) {
    size_t same = 0;
    for (const std::wstring& t : titles) same += SameTitle(t, titles[i]) ? 1 : 0;
    if (same <= 1) continue;
    const std::wstring p = Trimmed(folders[i].path);
    const size_t slash = p.rfind(L'\\');
    // "D:\logs" has its last backslash at 2, right after the drive, so there is no parent folder
    // to put in front. "D:\a\logs" has it at 4 and can become "a\logs".
    if (slash == std::wstring::npos || slash < 3) continue;
    titles[i] = FolderLabel(p.substr(0, slash)) + L"\\" + titles[i];
  }
  return titles;
}

// Item i carries the id "tf:go:i" and paths[i] its full path, so both must be filled in the same
// order. With no folders, paths is empty as well.
std::string FolderGroupJson(const std::vector<FolderCount>& sorted, int shown, int64_t walked, int64_t total,
                            std::vector<std::wstring>* paths) {
  paths->clear();
  if (sorted.empty()) return "[]";
  // A negative shown is raised to 0 first; cast to size_t it would otherwise become huge and let
  // everything through.
  const std::vector<FolderCount> kept(sorted.begin(),
                                      sorted.begin() + std::min(sorted.size(), static_cast<size_t>(std::max(shown, 0))));
  std::wstring title = L"结果目录";
  // Tells the reader that the counts cover only the first part of the results: 15000 walked of
  // 40000 gives "结果目录 (前 1.5w 条)".
  if (walked < total) title += L" (前 " + FormatCountW(walked) + L" 条)";
  // Built from the kept folders only, so one that is not shown cannot lengthen a title.
  const std::vector<std::wstring> titles = BuildFolderTitles(kept);
  std::string out = "[{\"标识\":\"heavydirs\",\"分组\":\"" + EscapeJsonString(EncodeUtf8(title)) + "\",\"项\":[";
  for (size_t i = 0; i < kept.size(); ++i) {
    if (i) out += ",";
    out += "{\"标识\":\"tf:go:" + std::to_string(i) + "\",\"标题\":\"" + EscapeJsonString(EncodeUtf8(titles[i])) +
           "\",\"图标\":\"📁\",\"图标色\":\"#8ab4f8\",\"徽标\":\"" + EncodeUtf8(FormatCountW(kept[i].count)) + "\"}";
    paths->push_back(kept[i].path);
  }
  return out + "]}]";
}

// "tf:go:3" gets a menu entry "tf:open:3". The rest of the id is copied unchecked and therefore
// escaped; FolderCommandIndex reads the number back.
std::string FolderMenuJson(const char* itemId) {
  if (!itemId || strncmp(itemId, "tf:go:", 6) != 0) return std::string();
  return "[{\"标识\":\"tf:open:" + EscapeJsonString(itemId + 6) + "\",\"文字\":\"在资源管理器中打开\",\"顺序\":10}]";
}

// Turns a command into an index below shown, or -1. For the verb "open" and 10 shown, "tf:open:3"
// and "tf:open: +3" give 3, while "tf:open:-3" and "tf:open:10" give -1.
int64_t FolderCommandIndex(const char* command, const char* verb, size_t shown) {
  const std::string prefix = std::string("tf:") + verb + ":";
  if (!command || strncmp(command, prefix.c_str(), prefix.size()) != 0) return -1;
  const char* p = command + prefix.size();
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  int64_t n = 0;
  // Pulls a large n back to INT64_MAX / 100 before it can overflow, so an endless row of digits
  // stays far above shown and is refused below.
  for (; *p >= '0' && *p <= '9'; ++p) n = n > INT64_MAX / 100 ? INT64_MAX / 100 : n * 10 + (*p - '0');
  if (negative && n > 0) return -1;
  return static_cast<uint64_t>(n) < shown ? n : -1;
}
