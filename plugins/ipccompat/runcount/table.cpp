// The run-count table, its data file and the requests that reach it.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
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
  // Set when the file on disk was too large to load: it is not replaced
  // during this run, so its entries are not lost to a table that started
  // empty.
  bool fileRefused = false;
  struct Stored {
    RunCountEntry entry;
    std::string utf8Key;  // empty: not written
  };
  std::map<std::wstring, Stored> entries;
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

// The entry of a folded key, made when missing; keys holding a TAB or an LF
// stay in memory only.
RunCountEntry& Entry(Table& t, const std::wstring& key) {
  auto it = t.entries.find(key);
  if (it == t.entries.end()) {
    Table::Stored s;
    if (key.find_first_of(L"\t\n") == std::wstring::npos) s.utf8Key = WideToUtf8(key);
    it = t.entries.emplace(key, std::move(s)).first;
  }
  return it->second.entry;
}

// With the table's mutex held.
void Load(Table& t) {
  t.loaded = true;
  ServiceState& svc = Svc();
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 20) || !svc.host->DataRead) return;
  const int32_t size = svc.host->DataRead(svc.handle, kFileName, nullptr, 0);
  if (size > static_cast<int32_t>(kMaxRunCountFile)) {
    t.fileRefused = true;
    return;
  }
  if (size < 1) return;
  std::string text(static_cast<size_t>(size), '\0');
  const int32_t got = svc.host->DataRead(svc.handle, kFileName, text.data(), size);
  if (got < 1) return;
  text.resize(static_cast<size_t>(got < size ? got : size));
  size_t from = 0;
  while (from < text.size()) {
    size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(from, end - from);
    from = end + 1;
    const size_t tab1 = line.find('\t');
    if (tab1 == std::string::npos) continue;
    const size_t tab2 = line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    const std::string name = line.substr(tab2 + 1);
    if (name.empty()) continue;
    RunCountEntry e;
    e.count = static_cast<uint32_t>(strtoul(line.substr(0, tab1).c_str(), nullptr, 10));
    e.lastRun = strtoll(line.substr(tab1 + 1, tab2 - tab1 - 1).c_str(), nullptr, 10);
    const std::wstring key = Fold(Utf8ToWide(name.data(), static_cast<int>(name.size())));
    if (!key.empty()) Entry(t, key) = e;
  }
}

// With the table's mutex held. Keys holding a TAB or LF stay in memory
// only; past the loader's bound the entries run longest ago are left out.
void Save(Table& t) {
  ServiceState& svc = Svc();
  if (t.fileRefused) return;
  if (!svc.host || !svc.handle || !ZEM_HOST_HAS_SLOT(svc.host, 21) || !svc.host->DataWrite) return;
  struct Line {
    const std::string* key;
    RunCountEntry e;
    size_t size;
  };
  std::vector<Line> lines;
  lines.reserve(t.entries.size());
  size_t total = 0;
  char numbers[48];
  for (const auto& kv : t.entries) {
    const Table::Stored& s = kv.second;
    if (s.utf8Key.empty()) continue;
    const int n = snprintf(numbers, sizeof numbers, "%lu\t%lld\t", static_cast<unsigned long>(s.entry.count),
                           static_cast<long long>(s.entry.lastRun));
    Line l{&s.utf8Key, s.entry, static_cast<size_t>(n) + s.utf8Key.size() + 1};
    total += l.size;
    lines.push_back(l);
  }
  if (total > kMaxRunCountFile) {
    std::vector<size_t> order(lines.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&lines](size_t a, size_t b) { return lines[a].e.lastRun < lines[b].e.lastRun; });
    std::vector<char> drop(lines.size(), 0);
    for (size_t i = 0; i < order.size() && total > kMaxRunCountFile; ++i) {
      drop[order[i]] = 1;
      total -= lines[order[i]].size;
    }
    std::vector<Line> kept;
    for (size_t i = 0; i < lines.size(); ++i)
      if (!drop[i]) kept.push_back(lines[i]);
    lines = std::move(kept);
  }
  std::string text;
  text.reserve(total);
  for (const Line& l : lines) {
    const int n = snprintf(numbers, sizeof numbers, "%lu\t%lld\t", static_cast<unsigned long>(l.e.count),
                           static_cast<long long>(l.e.lastRun));
    text.append(numbers, static_cast<size_t>(n));
    text += *l.key;
    text += '\n';
  }
  svc.host->DataWrite(svc.handle, kFileName, text.data(), static_cast<int32_t>(text.size()));
}

std::unique_lock<std::mutex> Loaded(Table& t) {
  std::unique_lock<std::mutex> lock(t.mutex);
  if (t.loaded) return lock;
  Load(t);
  if (t.fileRefused) {
    lock.unlock();  // no other lock while the table's is held
    NoteServiceEvent(L"运行次数文件超过 4 MiB, 未载入; 本次运行不覆盖它, 改动只留在内存");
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

void SetRunCount(const std::wstring& name, uint32_t count, bool stamp) {
  Table& t = T();
  auto lock = Loaded(t);
  RunCountEntry& e = Entry(t, Fold(name));
  e.count = count;
  if (stamp) e.lastRun = NowMs();
  Save(t);
}

uint32_t IncrementRunCount(const std::wstring& name) {
  Table& t = T();
  auto lock = Loaded(t);
  RunCountEntry& e = Entry(t, Fold(name));
  if (e.count != 0xFFFFFFFFu) ++e.count;
  e.lastRun = NowMs();
  const uint32_t count = e.count;
  Save(t);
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
    while (n < units && s[n]) ++n;
    name.assign(s, n);
  } else {
    const size_t units = record->cbData - at;
    const char* s = reinterpret_cast<const char*>(p + at);
    size_t n = 0;
    while (n < units && s[n]) ++n;
    name = CodePageToWide(AnsiCodePage(), s, static_cast<int>(n));
  }
  if (name.empty() || !settings.recordRunCounts) return 0;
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
  auto lock = Loaded(t);
  Save(t);
  return 1;
}

LRESULT ClearRunCountsCommand() {
  Table& t = T();
  auto lock = Loaded(t);
  t.entries.clear();
  Save(t);
  return 1;
}

}  // namespace ipccompat
