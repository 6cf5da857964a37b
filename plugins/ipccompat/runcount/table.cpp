// The run-count table, its data file and the requests that reach it.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {
namespace {

const char kFileName[] = "运行次数";

struct Table {
  std::mutex mutex;
  bool loaded = false;
  // Set when the file on disk could not be taken in (too large, or there
  // but unreadable): changes are not written over it, so its entries are not
  // lost to a table that started empty. Only 408 and 409 write then.
  bool fileRefused = false;
  // The refusal came from a failed read: the load is tried again before the
  // next change is written.
  bool retryLoad = false;
  bool refusalNoted = false;
  struct Stored {
    RunCountEntry entry;
    std::string utf8Key;  // empty: not written
    size_t keyBytes = 0;   // the key's UTF-8 length, also for keys kept in memory only
    size_t lineBytes = 0;  // the entry's line in the file (counted for every key)
    // Changes made while the file could not be read, merged when it can.
    uint32_t increments = 0;
    bool set = false;
    const std::wstring* key = nullptr;  // the map's own key
    uint64_t made = 0;                  // the order entries were made in
  };
  std::map<std::wstring, Stored> entries;
  // Every entry by last run, then the order made in (a load makes the file's
  // in key order): the trim takes the first ones.
  struct Run {
    int64_t lastRun;
    uint64_t made;
    const std::wstring* key;
    bool operator<(const Run& o) const { return lastRun != o.lastRun ? lastRun < o.lastRun : made < o.made; }
  };
  std::set<Run> byRun;
  uint64_t made = 0;
  size_t bytes = 0;  // the lines of every entry
};

Table& T() {
  static Table table;
  return table;
}

std::atomic<int64_t> g_fixedNow{0};

int64_t NowMs() {
  const int64_t fixed = g_fixedNow.load();
  if (fixed) return fixed;
  return (UtcNowTicks() - 116444736000000000LL) / 10000;
}

std::wstring Fold(const std::wstring& name) { return LowerAsciiWide(name); }

// The folded key of a name read from the file (ASCII without a conversion).
std::wstring FoldedKey(const char* utf8, size_t n) {
  std::wstring key(n, L'\0');
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0x80) return Fold(Utf8ToWide(utf8, static_cast<int>(n)));
    key[i] = c >= 'A' && c <= 'Z' ? static_cast<wchar_t>(c - 'A' + 'a') : static_cast<wchar_t>(c);
  }
  return key;
}

// A key's UTF-8 (ASCII without a conversion).
std::string KeyUtf8(const std::wstring& key) {
  std::string out(key.size(), '\0');
  for (size_t i = 0; i < key.size(); ++i) {
    if (key[i] >= 0x80) return WideToUtf8(key);
    out[i] = static_cast<char>(key[i]);
  }
  return out;
}

// "<count>\t<last run>\t", as the line starts.
size_t Numbers(const RunCountEntry& e, char (&out)[48]) {
  char* p = std::to_chars(out, out + 20, e.count).ptr;
  *p++ = '\t';
  p = std::to_chars(p, out + 46, static_cast<long long>(e.lastRun)).ptr;
  *p++ = '\t';
  return static_cast<size_t>(p - out);
}

// With the table's mutex held: the entry's line size after a change.
void Resize(Table& t, Table::Stored& s) {
  char numbers[48];
  t.bytes -= s.lineBytes;
  s.lineBytes = Numbers(s.entry, numbers) + s.keyBytes + 1;
  t.bytes += s.lineBytes;
}

// With the table's mutex held: an entry's last run, kept in step with the
// order by last run.
void SetLastRun(Table& t, Table::Stored& s, int64_t lastRun) {
  if (s.entry.lastRun == lastRun) return;
  t.byRun.erase({s.entry.lastRun, s.made, s.key});
  s.entry.lastRun = lastRun;
  t.byRun.insert({lastRun, s.made, s.key});
}

// With the table's mutex held: the bound kept by leaving out the entries
// run longest ago (never `keep`), each found first in the order by last run.
void Trim(Table& t, const std::wstring* keep) {
  while (t.bytes > kMaxRunCountFile && t.entries.size() > 1) {
    auto oldest = t.byRun.begin();
    if (oldest != t.byRun.end() && keep && *oldest->key == *keep) ++oldest;
    if (oldest == t.byRun.end()) break;
    auto it = t.entries.find(*oldest->key);
    t.byRun.erase(oldest);
    t.bytes -= it->second.lineBytes;
    t.entries.erase(it);
  }
}

void Account(Table& t, Table::Stored& s, const std::wstring& key) {
  Resize(t, s);
  Trim(t, &key);
}

// The entry of a folded key, made when missing (and the bound kept unless
// `trim` is false); keys holding a TAB or an LF stay in memory only (their
// line is still counted against the bound).
// A new entry placed just before `at` (the map's order kept).
Table::Stored& MakeEntry(Table& t, std::map<std::wstring, Table::Stored>::iterator at, const std::wstring& key,
                         bool trim) {
  Table::Stored s;
  s.utf8Key = KeyUtf8(key);
  s.keyBytes = s.utf8Key.size();
  if (key.find_first_of(L"\t\n") != std::wstring::npos) s.utf8Key.clear();
  auto it = t.entries.emplace_hint(at, key, std::move(s));
  it->second.key = &it->first;
  it->second.made = ++t.made;
  t.byRun.insert(t.byRun.end(), {it->second.entry.lastRun, it->second.made, it->second.key});
  if (trim) Account(t, it->second, key);
  else Resize(t, it->second);
  return it->second;
}

Table::Stored& Entry(Table& t, const std::wstring& key) {
  auto it = t.entries.lower_bound(key);
  if (it != t.entries.end() && it->first == key) return it->second;
  return MakeEntry(t, it, key, true);
}

enum class FileRead { Read, Missing, TooLarge, Unreadable };

// A number field of a line, read by `parse` from a terminated copy.
template <class Parse>
long long Field(const char* p, size_t n, Parse parse) {
  char small[64];
  if (n >= sizeof small) return parse(std::string(p, n).c_str());
  memcpy(small, p, n);
  small[n] = 0;
  return parse(small);
}

using FileEntries = std::vector<std::pair<std::wstring, RunCountEntry>>;

// The data file's entries in key order, one per key (of a key's lines the
// last); with the table's mutex held. Only a file that is not there counts
// as missing.
FileRead ReadFileEntries(FileEntries* out, int32_t* code) {
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 20) || !svc.host->DataRead) return FileRead::Missing;
  std::string text;
  for (int attempt = 0;; ++attempt) {
    const int32_t size = svc.host->DataRead(svc.handle, kFileName, nullptr, 0);
    *code = size;
    if (size == ZEM_PLUGIN_E_MISSING) return FileRead::Missing;
    if (size < 0) return FileRead::Unreadable;
    if (size > static_cast<int32_t>(kMaxRunCountFile)) return FileRead::TooLarge;
    if (size == 0) return FileRead::Read;
    // One byte more than the size: a file that grew meanwhile shows, and is
    // read again rather than cut.
    text.assign(static_cast<size_t>(size) + 1, '\0');
    const int32_t got = svc.host->DataRead(svc.handle, kFileName, text.data(), size + 1);
    *code = got;
    if (got == ZEM_PLUGIN_E_MISSING) return FileRead::Missing;
    if (got < 0) return FileRead::Unreadable;
    if (got <= size) {
      text.resize(static_cast<size_t>(got));
      break;
    }
    if (attempt == 2) return FileRead::Unreadable;
  }
  // Each line in place: count TAB last run TAB name. Every search stops at
  // the line's end, so lines without TABs cost their own length only.
  const char* data = text.data();
  auto tabIn = [data](size_t from, size_t end) {
    const void* at = memchr(data + from, '\t', end - from);
    return at ? static_cast<size_t>(static_cast<const char*>(at) - data) : end;
  };
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const size_t start = from;
    from = end + 1;
    const size_t tab1 = tabIn(start, end);
    if (tab1 >= end) continue;
    const size_t tab2 = tabIn(tab1 + 1, end);
    if (tab2 >= end || tab2 + 1 == end) continue;
    RunCountEntry e;
    e.count = static_cast<uint32_t>(Field(text.data() + start, tab1 - start, [](const char* f) {
      return static_cast<long long>(strtoul(f, nullptr, 10));
    }));
    e.lastRun = Field(text.data() + tab1 + 1, tab2 - tab1 - 1, [](const char* f) { return strtoll(f, nullptr, 10); });
    std::wstring key = FoldedKey(text.data() + tab2 + 1, end - tab2 - 1);
    if (!key.empty()) out->emplace_back(std::move(key), e);
  }
  // Written in key order, so mostly sorted already.
  auto byKey = [](const FileEntries::value_type& a, const FileEntries::value_type& b) { return a.first < b.first; };
  if (!std::is_sorted(out->begin(), out->end(), byKey)) std::stable_sort(out->begin(), out->end(), byKey);
  size_t kept = 0;
  for (size_t i = 0; i < out->size(); ++i) {
    if (i + 1 < out->size() && (*out)[i + 1].first == (*out)[i].first) continue;
    if (kept != i) (*out)[kept] = std::move((*out)[i]);
    ++kept;
  }
  out->resize(kept);
  return FileRead::Read;
}

// With the table's mutex held. After a refused read the file's entries are
// merged with the changes made meanwhile: a set wins, increments add up.
// The event text to note, or "".
std::wstring Load(Table& t) {
  t.loaded = true;
  FileEntries file;
  int32_t code = 0;
  switch (ReadFileEntries(&file, &code)) {
    case FileRead::Missing:
    case FileRead::Read:
      break;
    case FileRead::TooLarge:
      t.fileRefused = true;
      t.retryLoad = false;
      if (t.refusalNoted) return L"";
      t.refusalNoted = true;
      return L"运行次数文件超过 4 MiB, 未载入; 本次运行不覆盖它, 改动只留在内存";
    case FileRead::Unreadable:
      t.fileRefused = true;
      t.retryLoad = true;
      if (t.refusalNoted) return L"";
      t.refusalNoted = true;
      return L"运行次数文件读不出来 ( DataRead=" + std::to_wstring(code) +
             L" ), 未载入; 写入前再读, 读出之前不覆盖它, 改动只留在内存";
  }
  t.fileRefused = t.retryLoad = false;
  // Every entry first, then one trim; both in key order, walked together.
  auto it = t.entries.begin();
  for (const auto& kv : file) {
    while (it != t.entries.end() && it->first < kv.first) ++it;
    if (it == t.entries.end() || it->first != kv.first) {
      Table::Stored& s = MakeEntry(t, it, kv.first, false);
      s.entry.count = kv.second.count;
      SetLastRun(t, s, kv.second.lastRun);
    } else if (!it->second.set) {
      RunCountEntry& e = it->second.entry;
      const uint64_t sum = static_cast<uint64_t>(kv.second.count) + it->second.increments;
      e.count = sum > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(sum);
      SetLastRun(t, it->second, std::max(e.lastRun, kv.second.lastRun));
    }
  }
  for (auto& kv : t.entries) {
    kv.second.increments = 0;
    kv.second.set = false;
    Resize(t, kv.second);
  }
  Trim(t, nullptr);
  return L"";
}

bool CanWriteDataFile() {
  ServiceState& svc = Svc();
  return svc.host && svc.handle && ZEM_HOST_HAS_SLOT(svc.host, 21) && svc.host->DataWrite;
}

// The file's whole text written; true when DataWrite answered 0. A write
// that is done ends a refusal.
bool WriteDataFile(Table& t, const std::string& text) {
  ServiceState& svc = Svc();
  if (!CanWriteDataFile()) return false;
  if (svc.host->DataWrite(svc.handle, kFileName, text.data(), static_cast<int32_t>(text.size())) != 0) return false;
  t.fileRefused = t.retryLoad = false;
  return true;
}

// With the table's mutex held. Keys holding a TAB or LF stay in memory only.
// `explicitWrite` (408, 409) writes over a file the loader refused; the
// refusal ends only once the write is done. True when DataWrite answered 0.
bool Save(Table& t, bool explicitWrite) {
  if (t.fileRefused && !explicitWrite) return false;
  std::string text;
  text.reserve(t.bytes);
  char numbers[48];
  for (const auto& kv : t.entries) {
    const Table::Stored& s = kv.second;
    if (s.utf8Key.empty()) continue;
    text.append(numbers, Numbers(s.entry, numbers));
    text += s.utf8Key;
    text += '\n';
  }
  return WriteDataFile(t, text);
}

// The table's mutex, the table loaded; `forChange`: a load refused for a
// failed read is tried again.
std::unique_lock<std::mutex> Loaded(Table& t, bool forChange = false) {
  std::unique_lock<std::mutex> lock(t.mutex);
  if (t.loaded && !(forChange && t.retryLoad)) return lock;
  const std::wstring note = Load(t);
  if (!note.empty()) {
    lock.unlock();  // no other lock while the table's is held
    NoteServiceEvent(note);
    lock.lock();
  }
  return lock;
}

}  // namespace

void SetRunCountClock(int64_t fixedNowMs) { g_fixedNow.store(fixedNowMs); }

RunCountEntry GetRunCount(const std::wstring& name) {
  Table& t = T();
  auto lock = Loaded(t);
  auto it = t.entries.find(Fold(name));
  return it == t.entries.end() ? RunCountEntry() : it->second.entry;
}

int64_t GetLastRunTime(const std::wstring& name) { return GetRunCount(name).lastRun; }

bool RunCountNameFits(const std::wstring& name) { return name.size() <= kMaxRunCountName; }

void SetRunCount(const std::wstring& name, uint32_t count, bool stamp) {
  if (!RunCountNameFits(name)) return;
  Table& t = T();
  auto lock = Loaded(t, true);
  const std::wstring key = Fold(name);
  Table::Stored& s = Entry(t, key);
  s.entry.count = count;
  if (stamp) SetLastRun(t, s, NowMs());
  s.set = true;
  Account(t, s, key);
  Save(t, false);
}

uint32_t IncrementRunCount(const std::wstring& name) {
  if (!RunCountNameFits(name)) return 0;
  Table& t = T();
  auto lock = Loaded(t, true);
  const std::wstring key = Fold(name);
  Table::Stored& s = Entry(t, key);
  if (s.entry.count != 0xFFFFFFFFu) ++s.entry.count;
  if (s.increments != 0xFFFFFFFFu) ++s.increments;
  SetLastRun(t, s, NowMs());
  const uint32_t count = s.entry.count;
  Account(t, s, key);
  Save(t, false);
  return count;
}

bool IsRunCountEnabled() { return LoadIpcSettings().recordRunCounts != 0; }

LRESULT HandleRunCount(const COPYDATASTRUCT* record, bool wide, RunCountOp op) {
  const IpcSettings settings = LoadIpcSettings();
  if (!record || !record->lpData) return 0;
  const size_t at = op == RunCountOp::Set ? 4 : 0;
  if (record->cbData < at + 1 + (wide ? 1 : 0)) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(record->lpData);
  std::wstring name;
  if (wide) {
    const size_t units = (record->cbData - at) / 2;
    const wchar_t* s = reinterpret_cast<const wchar_t*>(p + at);
    size_t n = 0;
    while (n < units && n <= kMaxRunCountName && s[n]) ++n;
    if (n > kMaxRunCountName) return 0;
    name.assign(s, n);
  } else {
    const size_t units = record->cbData - at;
    const char* s = reinterpret_cast<const char*>(p + at);
    size_t n = 0;
    // A byte gives at most one unit; two bytes per unit at most are looked at.
    while (n < units && n <= 2 * kMaxRunCountName && s[n]) ++n;
    if (n > 2 * kMaxRunCountName) return 0;
    name = CodePageToWide(AnsiCodePage(), s, static_cast<int>(n));
  }
  if (name.empty() || !RunCountNameFits(name) || !settings.recordRunCounts) return 0;
  switch (op) {
    case RunCountOp::Get: return static_cast<LRESULT>(GetRunCount(name).count);
    case RunCountOp::Set: {
      const uint32_t count = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
      SetRunCount(name, count, true);
      return 1;
    }
    case RunCountOp::Increment: return static_cast<LRESULT>(IncrementRunCount(name));
  }
  return 0;
}

LRESULT WriteRunCountsCommand() {
  Table& t = T();
  auto lock = Loaded(t, true);
  // A file that is there but still cannot be read is kept: writing the
  // table would replace its entries with the changes made since the start.
  if (t.fileRefused && t.retryLoad) return 0;
  return Save(t, true) ? 1 : 0;
}

LRESULT ClearRunCountsCommand() {
  Table& t = T();
  auto lock = Loaded(t, true);
  // The empty file first: a write that fails leaves the table as it was, so
  // neither the next change nor a later merge loses what it held. With no
  // DataWrite there is no file, and the table is emptied in memory (0).
  const bool written = WriteDataFile(t, std::string());
  if (!written && CanWriteDataFile()) return 0;
  t.byRun.clear();
  t.entries.clear();
  t.bytes = 0;
  return written ? 1 : 0;
}

}  // namespace ipccompat
