// explorerlink's folder rules: the configuration, the texts of a folder, the
// enumeration of shell windows, the drive roots, the remembered closed
// folders and the scan of one cycle, over real folders of a temporary tree.
#include <gtest/gtest.h>
#include <objbase.h>

#include <thread>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/explorerlink/tests/explorer_fixture.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

using explorertest::Paths;
using explorertest::RecordSource;
using explorertest::TempTree;

std::string Config(const std::string& key, const std::string& value) {
  return "{\"" + key + "\":\"" + value + "\"}";
}

TEST(ExplorerFolders, TheConfigurationIsReadByItsTextRules) {
  struct Interval {
    std::string config;
    int ms;
  } const intervals[] = {
      {Config("扫描间隔秒", "0"), 1000},   {Config("扫描间隔秒", "-3"), 1000},  {Config("扫描间隔秒", "x"), 1000},
      {"{}", 1000},                        {"", 1000},                          {Config("扫描间隔秒", "10"), 10000},
      {Config("扫描间隔秒", "25"), 10000}, {Config("扫描间隔秒", "2.5"), 2000}, {Config("扫描间隔秒", "99999999999999999999"), 10000},
      // A bare number is not read: the next two quotes belong to the following key.
      {"{\"扫描间隔秒\":3,\"记忆条数\":\"5\"}", 1000},
  };
  for (const Interval& c : intervals) EXPECT_EQ(ScanIntervalMs(c.config), c.ms) << c.config;

  struct Flag {
    std::string value;
    bool on;
  } const flags[] = {{"1", true}, {"true", false}, {"yes", false}, {"01", false}, {"0", false}};
  for (const Flag& f : flags) {
    EXPECT_EQ(ReadScanSettings(Config("包含所有驱动器", f.value)).allDrives, f.on) << f.value;
    EXPECT_EQ(ReadScanSettings(Config("记住已关闭的文件夹", f.value)).remember, f.on) << f.value;
  }
  EXPECT_FALSE(ReadScanSettings("{}").allDrives);
  EXPECT_TRUE(GetConfigFlag("{}", "窗口标题也作词", true));
  EXPECT_TRUE(GetConfigFlag(Config("窗口标题也作词", ""), "窗口标题也作词", true));
  EXPECT_FALSE(GetConfigFlag(Config("窗口标题也作词", "0"), "窗口标题也作词", true));
  EXPECT_FALSE(GetConfigFlag(Config("窗口标题也作词", "no"), "窗口标题也作词", true));

  struct Limit {
    std::string config;
    int32_t limit;
  } const limits[] = {{"{}", 30}, {Config("记忆条数", ""), 30}, {Config("记忆条数", "3"), 3},
                      {Config("记忆条数", "x"), 0}, {Config("记忆条数", "-2"), 0}, {Config("记忆条数", "99999999999"), INT32_MAX}};
  for (const Limit& l : limits) EXPECT_EQ(ReadScanSettings(l.config).limit, l.limit) << l.config;
  EXPECT_EQ(GetConfigValue("{\"a\":\"x\\\"y\"}", "a"), "x\\");
}

TEST(ExplorerFolders, NamesQueriesAndTrailingBackslashes) {
  struct Case {
    std::wstring path, name, query, stripped;
  } const cases[] = {
      {L"C:\\Users\\Ann", L"Ann", L"C:\\Users\\Ann\\*", L"C:\\Users\\Ann"},
      {L"C:\\", L"C:", L"C:\\*", L"C:\\"},
      {L"\\\\server\\share\\", L"share", L"\\\\server\\share\\*", L"\\\\server\\share"},
      {L"D:\\Photos\\2024\\", L"2024", L"D:\\Photos\\2024\\*", L"D:\\Photos\\2024"},
      {L"D:\\My Files", L"My Files", L"\"D:\\My Files\\*\"", L"D:\\My Files"},
      {L"\\\\\\", L"\\\\\\", L"\\\\\\*", L"\\\\\\"},
      {L"", L"", L"\\*", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FolderDisplayName(c.path), c.name) << explorertest::U8(c.path);
    EXPECT_EQ(FolderWildcardQuery(c.path), c.query) << explorertest::U8(c.path);
    EXPECT_EQ(StripTrailingBackslashes(c.path), c.stripped) << explorertest::U8(c.path);
  }
}

TEST(ExplorerFolders, OnlyFileManagerWindowsOnFoldersAreListedOncePerFolder) {
  TempTree t;
  const std::wstring work = t.Folder(L"Work"), a = t.Folder(L"a"), b = t.Folder(L"B");
  const std::wstring file = t.File(L"note.txt");
  RecordSource source;
  source.Open(work, L"第一个");
  source.Open(b + L"\\", L"B");
  source.Open(work, L"第二个");
  source.Open(t.Root() + L"\\WORK", L"大写");
  source.Open(a, L"a", L"IEFrame");               // not a file-manager window
  source.Open(file, L"note");                     // a file, not a folder
  source.Open(L"", L"此电脑");                    // a folder without a file-system path
  source.Open(t.Root() + L"\\gone", L"gone");      // cannot be queried: taken
  source.windows.push_back(ShellWindowRecord{L"CabinetWClass", a, L"a", true});  // failed at a step
  source.Open(std::wstring(L"C:\\x") + std::wstring(1, L'\0') + L"y", L"nul");
  FolderList list;
  ASSERT_TRUE(EnumExplorerFolders(source, &list));
  EXPECT_EQ(Paths(list), (std::vector<std::wstring>{b, t.Root() + L"\\gone", work}));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[2].title, L"第一个");
  EXPECT_EQ(list[0].name, L"B");
  EXPECT_EQ(list[0].query, b + L"\\*");
  source.fails = true;
  list = FolderList{MakeFolderEntry(a, L"kept")};
  EXPECT_FALSE(EnumExplorerFolders(source, &list));
  EXPECT_EQ(list.size(), 1u);
}

TEST(ExplorerFolders, BadWindowsOnlyDropOut) {
  TempTree t;
  RecordSource source;
  for (int i = 0; i < 500; ++i) {
    std::wstring path = t.Root() + L"\\w" + std::to_wstring(i);
    if (i % 5 == 0) path += L"\\" + std::wstring(1023 - path.size() - 1, L'p');
    source.Open(path, std::wstring(10000, L'标'));
    if (i % 7 == 0) source.windows.back().failed = true;
  }
  FolderList list;
  ASSERT_TRUE(EnumExplorerFolders(source, &list));
  EXPECT_EQ(list.size(), 500u - 72u);
  for (size_t i = 1; i < list.size(); ++i) EXPECT_FALSE(SameIgnoringAsciiCase(list[i - 1].path, list[i].path));
  EXPECT_EQ(list[0].title.size(), 10000u);
}

// A broken collection's count is not trusted: at most 256 windows are
// asked for, and one that cannot be read leaves no record.
TEST(ExplorerFolders, ACollectionCountingMillionsIsReadUpToTheBound) {
  long calls = 0;
  std::vector<ShellWindowRecord> out;
  const long leftOut = ReadShellWindowRecords(1000000, [&calls](long i, ShellWindowRecord* r) {
    ++calls;
    r->className = L"CabinetWClass";
    return i % 2 == 0;
  }, &out);
  EXPECT_EQ(calls, kMaxShellWindows);
  EXPECT_EQ(leftOut, 1000000 - kMaxShellWindows);
  EXPECT_EQ(out.size(), static_cast<size_t>(kMaxShellWindows / 2));
  EXPECT_EQ(ReadShellWindowRecords(3, [](long, ShellWindowRecord*) { return true; }, &out), 0);
  EXPECT_EQ(out.size(), 3u);
}

TEST(ExplorerFolders, DriveRootsComeOnceWithTheWindowsTitle) {
  FolderList list{MakeFolderEntry(L"C:\\", L"系统盘")};
  AddDriveRoots(&list);
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list[0].path, L"C:\\");
  EXPECT_EQ(list[0].title, L"系统盘");
  EXPECT_EQ(list[0].name, L"C:");
  EXPECT_EQ(list[0].query, L"C:\\*");
  int c = 0;
  for (const OpenFolderEntry& e : list) c += SameIgnoringAsciiCase(e.path, L"c:\\") ? 1 : 0;
  EXPECT_EQ(c, 1);
  FolderList roots;
  AddDriveRoots(&roots);
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots[0].path, L"C:\\");  // C: is always a drive here, and the lowest one
  for (const OpenFolderEntry& e : roots) EXPECT_EQ(e.path.size(), 3u);
}

TEST(ExplorerFolders, ClosedFoldersAreRememberedLatestFirstUpToTheLimit) {
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b"), c = t.Folder(L"c"), d = t.Folder(L"d");
  const FolderList open{MakeFolderEntry(a, L""), MakeFolderEntry(b, L""), MakeFolderEntry(c, L""),
                        MakeFolderEntry(d, L""), MakeFolderEntry(L"C:\\", L""),
                        MakeFolderEntry(t.Root() + L"\\missing", L"")};
  std::vector<std::wstring> remembered;
  EXPECT_TRUE(MergeClosedFolders(&remembered, open, {}, 3));
  EXPECT_EQ(remembered, (std::vector<std::wstring>{d, c, b}));
  // Still open: nothing changes. Reopened and closed again: to the front, in its remembered spelling.
  EXPECT_FALSE(MergeClosedFolders(&remembered, open, open, 3));
  remembered = {d, t.Root() + L"\\C"};
  EXPECT_TRUE(MergeClosedFolders(&remembered, {MakeFolderEntry(c, L"")}, {}, 3));
  EXPECT_EQ(remembered, (std::vector<std::wstring>{t.Root() + L"\\C", d}));
  EXPECT_TRUE(MergeClosedFolders(&remembered, {}, {}, 0));
  EXPECT_TRUE(remembered.empty());
  EXPECT_FALSE(MergeClosedFolders(&remembered, {}, {}, 0));

  FolderList list{MakeFolderEntry(c, L"open")};
  AddRememberedFolders(&list, {b, t.Root() + L"\\C", t.Root() + L"\\missing", a});
  EXPECT_EQ(Paths(list), (std::vector<std::wstring>{a, b, c}));
  EXPECT_EQ(list[2].title, L"open");
  EXPECT_EQ(list[0].title, L"");
}

// Shares are never probed by the scanner: a remembered one stays offered and
// a closed one is remembered, reachable or not.
TEST(ExplorerFolders, RemoteFoldersAreTakenWithoutAProbe) {
  const std::wstring share = L"\\\\tolvar-nohost.invalid\\share\\docs";
  EXPECT_TRUE(IsRemotePath(share));
  EXPECT_TRUE(IsRemotePath(L"//host/share"));
  EXPECT_FALSE(IsRemotePath(L"C:\\Windows"));
  EXPECT_FALSE(IsRemotePath(L"docs"));
  std::vector<std::wstring> remembered;
  EXPECT_TRUE(MergeClosedFolders(&remembered, {MakeFolderEntry(share, L"")}, {}, 3));
  EXPECT_EQ(remembered, std::vector<std::wstring>{share});
  FolderList list;
  AddRememberedFolders(&list, {share});
  EXPECT_EQ(Paths(list), std::vector<std::wstring>{share});
}

TEST(ExplorerFolders, TheRecentFoldersFileReadsAnyLineEndsAndOddBytes) {
  EXPECT_EQ(ParseRecentFolders("C:\\a\r\n\r\n\nD:\\b\nC:\\c\r"),
            (std::vector<std::wstring>{L"C:\\a", L"D:\\b", L"C:\\c"}));
  EXPECT_EQ(ParseRecentFolders(FormatRecentFolders({L"C:\\图片", L"D:\\x"})),
            (std::vector<std::wstring>{L"C:\\图片", L"D:\\x"}));
  EXPECT_EQ(FormatRecentFolders({L"C:\\a", L"D:\\b"}), "C:\\a\nD:\\b\n");
  EXPECT_EQ(FormatRecentFolders({}), "");
  std::string junk;
  for (int i = 0; i < (1 << 20); ++i) junk += static_cast<char>(i % 7 == 0 ? '\n' : (i * 131) & 0xFF);
  for (const std::wstring& p : ParseRecentFolders(junk)) EXPECT_EQ(p.find(L'\0'), std::wstring::npos);
}

struct MemoryStore {
  std::vector<std::wstring> file;
  std::vector<std::vector<std::wstring>> writes;
  int loads = 0;
  // Reads that fail (the file exists but does not read) before one succeeds;
  // missing: the file does not exist.
  int failures = 0;
  bool missing = false;
  RecentFolderStore Store() {
    RecentFolderStore s;
    s.load = [this] {
      ++loads;
      RecentFolderRead r;
      if (failures > 0) {
        --failures;
        r.kind = RecentFolderRead::kFailed;
        return r;
      }
      if (missing) return r;
      return RecentFolderRead(file);
    };
    s.save = [this](const std::vector<std::wstring>& p) {
      writes.push_back(p);
      file = p;
    };
    return s;
  }
};

TEST(ExplorerFolders, AScanPublishesOnlyAChangedListAndKeepsItWhenTheSourceFails) {
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b");
  RecordSource source;
  MemoryStore memory;
  ScannerState state;
  FolderList out;
  // The first scan always publishes, even an empty list.
  EXPECT_TRUE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  source.Open(a, L"A");
  EXPECT_TRUE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  EXPECT_EQ(Paths(out), std::vector<std::wstring>{a});
  EXPECT_FALSE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  source.windows[0].locationName = L"A2";  // a new title is a new list
  EXPECT_TRUE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  source.fails = true;
  EXPECT_FALSE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  source.fails = false;
  EXPECT_FALSE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  EXPECT_EQ(memory.loads, 0);

  // Remembering: a closed window's folder is written and still offered;
  // off, the file is not touched and read again once switched on.
  ScanSettings remember;
  remember.remember = true;
  remember.limit = 3;
  memory.file = {b};
  source.windows.clear();
  source.Open(a, L"A");
  EXPECT_TRUE(ScanFolders(&state, source, remember, memory.Store(), &out));  // the file's b joins
  EXPECT_EQ(Paths(out), (std::vector<std::wstring>{a, b}));
  EXPECT_EQ(memory.loads, 1);
  source.windows.clear();
  EXPECT_TRUE(ScanFolders(&state, source, remember, memory.Store(), &out));
  EXPECT_EQ(Paths(out), (std::vector<std::wstring>{a, b}));
  EXPECT_EQ(out[0].title, L"");
  ASSERT_EQ(memory.writes.size(), 1u);
  EXPECT_EQ(memory.writes[0], (std::vector<std::wstring>{a, b}));
  // Off: the remembered folders are no longer offered.
  EXPECT_TRUE(ScanFolders(&state, source, ScanSettings{}, memory.Store(), &out));
  EXPECT_TRUE(out.empty());
  remember.limit = 0;
  ScanFolders(&state, source, remember, memory.Store(), &out);
  EXPECT_EQ(memory.loads, 2);
  ASSERT_EQ(memory.writes.size(), 2u);
  EXPECT_TRUE(memory.writes[1].empty());
}

// A data file that exists but does not read is never replaced: the closed
// folders wait in memory and join the file's own once a read succeeds; a
// file that does not exist reads as none.
TEST(ExplorerFolders, AnUnreadableDataFileIsNotWrittenUntilItReads) {
  TempTree t;
  const std::wstring a = t.Folder(L"a"), b = t.Folder(L"b"), c = t.Folder(L"c");
  ScanSettings remember;
  remember.remember = true;
  remember.limit = 3;
  RecordSource source;
  MemoryStore memory;
  memory.file = {c};
  memory.failures = 2;
  ScannerState state;
  FolderList out;
  source.Open(a, L"A");
  source.Open(b, L"B");
  ScanFolders(&state, source, remember, memory.Store(), &out);
  source.windows.clear();
  ScanFolders(&state, source, remember, memory.Store(), &out);  // a and b closed, still unread
  EXPECT_TRUE(memory.writes.empty());
  EXPECT_EQ(Paths(out), (std::vector<std::wstring>{a, b}));
  ScanFolders(&state, source, remember, memory.Store(), &out);
  EXPECT_EQ(memory.loads, 3);
  ASSERT_EQ(memory.writes.size(), 1u);
  EXPECT_EQ(memory.writes[0], (std::vector<std::wstring>{b, a, c}));
  EXPECT_EQ(Paths(out), (std::vector<std::wstring>{a, b, c}));
  ScanFolders(&state, source, remember, memory.Store(), &out);
  EXPECT_EQ(memory.loads, 3);
  EXPECT_EQ(memory.writes.size(), 1u);

  MemoryStore none;
  none.missing = true;
  ScannerState fresh;
  source.Open(a, L"A");
  ScanFolders(&fresh, source, remember, none.Store(), &out);
  source.windows.clear();
  ScanFolders(&fresh, source, remember, none.Store(), &out);
  EXPECT_EQ(none.loads, 1);
  ASSERT_EQ(none.writes.size(), 1u);
  EXPECT_EQ(none.writes[0], std::vector<std::wstring>{a});
}

// Under Wine the collection is created but cannot count its windows: the
// enumeration fails instead of reading as no windows.
TEST(ExplorerFolders, TheSystemCollectionUnderWineFailsTheEnumeration) {
  bool ok = true, done = false;
  std::thread scan([&] {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    FolderList list;
    ok = EnumExplorerFolders(*MakeComShellWindowsSource(), &list);
    done = true;
    if (SUCCEEDED(hr)) CoUninitialize();
  });
  scan.join();
  EXPECT_TRUE(done);
  EXPECT_FALSE(ok);
}

}  // namespace
