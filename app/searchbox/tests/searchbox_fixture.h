// Shared set-up of the search-box tests: a clean window table with one
// current window, no plug-in dimensions, empty history and switch tables,
// scripted places, and the recording fakes reset.
#pragma once
#include <gtest/gtest.h>

#include <set>

#include "app/config/settings_files.h"
#include "app/plainspeech/drive.h"
#include "app/searchbox/model/places.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/tests/fake_host.h"
#include "app/core/bridge/bridge.h"
#include "app/base/program_utils.h"
#include "app/core/model/search_window.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "zemlok.h"

// Scripted places: known folders, variables and the folders that exist.
class FakePlaces : public ZemPlaceSource {
 public:
  // Keyed by place number; SetUp fills 0 and 2. A number that is absent makes KnownFolder fail and
  // leaves the caller's string untouched.
  std::map<int, std::wstring> known;
  // Names are looked up exactly as spelled here, unlike the paths in the two sets below, which
  // ignore case.
  std::map<std::wstring, std::wstring> env;
  std::set<std::wstring> dirs;   // exist as directories
  std::set<std::wstring> files;  // exist, not directories
  // Counts the IsDirectory calls; Exists does not add to it, so a test can tell how often a folder
  // was probed.
  int probes = 0;
  bool KnownFolder(int place, std::wstring* path) override {
    auto it = known.find(place);
    if (it == known.end()) return false;
    *path = it->second;
    return true;
  }
  bool Environment(const wchar_t* name, std::wstring* value) override {
    auto it = env.find(name);
    // A variable set to an empty text answers like a missing one.
    if (it == env.end() || it->second.empty()) return false;
    *value = it->second;
    return true;
  }
  bool Exists(const std::wstring& path) override { return Has(dirs, path) || Has(files, path); }
  bool IsDirectory(const std::wstring& path) override {
    ++probes;
    return Has(dirs, path);
  }

 private:
  static bool Has(const std::set<std::wstring>& s, const std::wstring& p) {
    // The set is ordered by exact spelling, so its own find would miss a path that differs in
    // case; hence the walk over all entries.
    for (const auto& x : s)
      if (ZemEqualsIgnoreCase(x, p)) return true;
    return false;
  }
};

// C and D fixed, E removable; Windows on C.
class FakeDrives : public ZemDriveSource {
 public:
  // Bit n stands for the nth letter after A, so bits 2, 3 and 4 are C, D and E.
  uint32_t LogicalDrives() override { return (1u << 2) | (1u << 3) | (1u << 4); }
  // 2 and 3 are the Windows values DRIVE_REMOVABLE and DRIVE_FIXED.
  int32_t DriveType(wchar_t letter) override { return letter == L'E' ? 2 : 3; }
  unsigned SystemDirectory(wchar_t* buffer, unsigned size) override {
    const wchar_t dir[] = L"C:\\Windows\\system32";
    unsigned n = static_cast<unsigned>(wcslen(dir));
    // As the Windows call does: a buffer that is too small stays unwritten and the answer is the
    // size needed with the terminator. The path has 19 characters, so a size of 19 gives 20, and a
    // size of 20 gets the text and the answer 19.
    if (n >= size) return n + 1;
    wcscpy(buffer, dir);
    return n;
  }
  // The clock stands still, so no time passes between two reads in a test.
  uint64_t TickCount() override { return 1000; }
};

inline std::string U8(const std::wstring& s) { return ZemWideToUtf8(s); }

class SearchBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static int counter = 0;
    // The process id and the running counter together give each test a folder name of its own,
    // even with several test programs running at once.
    dir_ = std::wstring(tmp) + L"zemsb_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++counter);
    CreateDirectoryW(dir_.c_str(), nullptr);
    ZemSetProgramDirForTests(dir_);
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    ZemSetEngine(nullptr);
    ZemPluginDimsResetForTests();
    ZemCapsuleHistory().clear();
    ZemDimSettings().clear();
    places_.dirs = {L"C:\\Users\\me\\Desktop", L"C:\\Users\\me\\Documents"};
    // The spellings differ from dirs on purpose of the lookup: one path ends in a backslash, the
    // other has forward slashes.
    places_.known = {{0, L"C:\\Users\\me\\Desktop\\"}, {2, L"C:/Users/me/Documents"}};
    // The sources are members of the fixture, so TearDown has to take the pointers back before the
    // object goes.
    ZemSetPlaceSourceForTests(&places_);
    ZemSetDriveSourceForTests(&drives_);
    FakeHostReset();
    // Created after the window table is reset; the other way round the reset would act on the new
    // window.
    window_ = ZemSearchWindow::Create(true, 0);
    ZemSearchWindow::SetCur(window_);
  }
  void TearDown() override {
    ZemSetPlaceSourceForTests(nullptr);
    ZemSetDriveSourceForTests(nullptr);
    ZemResetWindowsForTests();
    ZemPluginDimsResetForTests();
    ZemCapsuleHistory().clear();
    ZemDimSettings().clear();
    ZemSetEngine(nullptr);
  }
  // The window's chain made of a chain text's tokens, each compiled as
  // typed; the text's plain words.
  std::wstring ReadChain(const std::wstring& text) {
    // Capsules of an earlier call are dropped first, so a test may read several texts in turn.
    window_->chain.capsules.clear();
    ZemChainReading r = ZemChainTextRead(text);
    for (const ZemChainToken& t : r.tokens) {
      ZemCapsule c = ZemCapsuleFromToken(t);
      ZemCapsuleCompile(&c, t.dim, t.value);
      window_->chain.capsules.push_back(c);
    }
    return r.Words();
  }
  // Counts exact matches of the name in the recorded calls; each comparison adds 0 or 1.
  static int Calls(const char* name) {
    int n = 0;
    for (const auto& c : FakeCalls()) n += c == name;
    return n;
  }
  std::wstring dir_;
  FakePlaces places_;
  FakeDrives drives_;
  ZemSearchWindow* window_ = nullptr;
};
