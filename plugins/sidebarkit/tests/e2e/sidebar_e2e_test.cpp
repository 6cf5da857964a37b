// The sidebar plug-ins inside tolvar.exe: landmarks, presetbar and querybook
// installed and switched on in the configuration, their groups in the main
// window's sidebar, clicked where the program logs each item's rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 60000;

void EnablePlugins(const std::string& list) {
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json", "{\"插件\":[" + list + "]}"));
}
const char kThree[] =
    "{\"标识\":\"landmarks\",\"启用\":true},{\"标识\":\"presetbar\",\"启用\":true},{\"标识\":\"querybook\",\"启用\":true}";

// The client rectangle of an item as last logged; false when not logged.
bool ItemRect(const std::string& id, RECT* out) {
  const std::string log = ZemE2eReadAll(ZemE2eLogPath());
  const size_t at = log.rfind("sidebar-item " + id + " ");
  if (at == std::string::npos) return false;
  long l = 0, t = 0, r = 0, b = 0;
  if (sscanf(log.c_str() + at + 14 + id.size(), "%ld,%ld,%ld,%ld", &l, &t, &r, &b) != 4) return false;
  *out = RECT{l, t, r, b};
  return true;
}

bool WaitItem(const std::string& id, int ms, RECT* out) {
  for (int waited = 0; waited <= ms; waited += 100) {
    if (ItemRect(id, out)) return true;
    Sleep(100);
  }
  return false;
}

// A press and release at the item's centre: the real mouse path.
void Click(HWND h, const RECT& r) {
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageW(h, WM_MOUSEMOVE, 0, at);
  PostMessageW(h, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(h, WM_LBUTTONUP, 0, at);
}

// Folders whose names hold a blank, Chinese text, an apostrophe or an
// ideographic space (U+3000), beside look-alikes, each with its own number
// of files named bobshot-<n>.jpg. Made before the program starts (its index
// is built then) and removed again, so other cases meet the usual Y:.
struct OddFolder {
  const wchar_t* path;
  int files;
};
const OddFolder kOddFolders[] = {{L"Y:\\照片 2022\\Bob's", 5},
                                 {L"Y:\\照片 2022\\Bob", 4},
                                 {L"Y:\\相册\u3000旧", 3},
                                 {L"Y:\\相册 旧", 2}};
constexpr int kOddFiles = 14;

void RemoveOddFolders() {
  for (const OddFolder& f : kOddFolders) {
    for (int i = 0; i < f.files; ++i)
      DeleteFileW((std::wstring(f.path) + L"\\bobshot-" + std::to_wstring(i) + L".jpg").c_str());
    RemoveDirectoryW(f.path);
  }
  RemoveDirectoryW(L"Y:\\照片 2022");
}

bool MakeOddFolders() {
  RemoveOddFolders();
  CreateDirectoryW(L"Y:\\照片 2022", nullptr);
  for (const OddFolder& f : kOddFolders) {
    if (!CreateDirectoryW(f.path, nullptr)) return false;
    for (int i = 0; i < f.files; ++i)
      if (!ZemE2eWriteAll(std::wstring(f.path) + L"\\bobshot-" + std::to_wstring(i) + L".jpg", "x")) return false;
  }
  return true;
}

class SidebarE2e : public ::testing::Test {
 protected:
  void StartProgram(const std::vector<std::wstring>& env = {}, const std::string& plugins = kThree,
                    const std::string& last = "querybook") {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
    ASSERT_NO_FATAL_FAILURE(EnablePlugins(plugins));
    ASSERT_TRUE(p_.Start(L"", env));
    std::string log;
    ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:" + last, kStartMs, &log)) << log;
    ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
    h_ = ZemE2eFindMain(p_.Id());
    ASSERT_NE(h_, nullptr);
    SetWindowPos(h_, nullptr, 0, 0, 1000, 760, SWP_NOZORDER);
    ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  }
  // A search, so the laid-out items are logged again.
  void Search(const std::wstring& text) {
    ZemE2eType(h_, text);
    ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0) << ZemE2eReadAll(ZemE2eLogPath());
  }
  // The sidebar's strip of the window, from the top bar to the saved
  // searches' last item, compared with the golden.
  void ExpectSidebar(const std::string& golden, const std::string& lastItem = "ss:save") {
    if (!ZemTestFontsReplaced()) return;
    RECT item{};
    ASSERT_TRUE(ItemRect(lastItem, &item)) << ZemE2eReadAll(ZemE2eLogPath());
    PostMessageW(h_, WM_MOUSEMOVE, 0, MAKELPARAM(900, 700));
    bool matched = false;
    for (int tries = 0; tries < 20 && !matched; ++tries) {
      Sleep(250);
      ZemImage shot;
      ASSERT_TRUE(ZemCaptureWindow(h_, &shot));
      ZemImage strip;
      strip.width = std::min<int>(item.right + 10, shot.width);
      // Down to the last group's end: the status bar's count below it depends on the day.
      strip.height = std::min<int>(item.bottom + 12, shot.height);
      for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) strip.pixels.push_back(shot.At(x, y));
      matched = ZemMatchesGoldenIn(ZemE2eDir(), strip, golden);
    }
    EXPECT_TRUE(matched) << golden;
  }
  void TearDown() override {
    if (oddFolders_) RemoveOddFolders();
  }
  // A click on an item, then the count of the search it ran; the search
  // chain the click logged goes to chain.
  int ClickAndCount(const RECT& item, std::string* chain) {
    const size_t before = ZemE2eReadAll(ZemE2eLogPath()).size();
    Click(h_, item);
    const int count = ZemE2eWaitSearchesSettled(20000);
    const std::string log = ZemE2eReadAll(ZemE2eLogPath());
    const size_t at = log.rfind("search-chain ");
    *chain = at != std::string::npos && at > before ? log.substr(at, log.find('\n', at) - at) : std::string();
    return count;
  }
  ZemE2eProgram p_;
  HWND h_ = nullptr;
  bool oddFolders_ = false;
};

TEST_F(SidebarE2e, AFirstStartShowsThePlacesTheQuickFiltersAndTheSavedSearches) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  RECT r{};
  for (const char* id : {"cp:go:1", "cp:add", "qf:go:1", "qf:go:9", "ss:save"})
    EXPECT_TRUE(WaitItem(id, 10000, &r)) << id << ZemE2eReadAll(ZemE2eLogPath());
  ExpectSidebar("sidebar_first_start");
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

TEST_F(SidebarE2e, AFolderDroppedOnThePlacesIsAddedToTheGroup) {
  ASSERT_NO_FATAL_FAILURE(StartProgram({L"ZEM_DEBUG_DROP=0|Y:\\Photos"}));
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("debug-drop group=0", 30000, &log)) << log;
  Search(L"a");
  RECT r{};
  ASSERT_TRUE(WaitItem("cp:go:4", 10000, &r)) << ZemE2eReadAll(ZemE2eLogPath());
  ExpectSidebar("sidebar_place_dropped");
  const std::string places = ZemE2eReadAll(ZemE2eFolder() + L"\\plugins\\landmarks\\data\\常用位置");
  EXPECT_NE(places.find("{\"ID\":4,\"路径\":\"Y:\\\\Photos\",\"标题\":\"Photos\",\"图标\":\"📁\""), std::string::npos)
      << places;
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

TEST_F(SidebarE2e, AClickOnTodayAddsItsCapsuleAndTheGroupMarksIt) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  RECT today{};
  ASSERT_TRUE(WaitItem("qf:go:1", 10000, &today)) << ZemE2eReadAll(ZemE2eLogPath());
  const int chains = ZemE2eCountInLog("search-chain");
  Click(h_, today);
  ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0);
  EXPECT_GT(ZemE2eCountInLog("search-chain"), chains);
  ExpectSidebar("sidebar_today_marked");
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

// Each default filter the host knows (修改时间, 大小, 属性, 扩展名) becomes a
// capsule: every click changes the compiled query.
TEST_F(SidebarE2e, EveryDefaultQuickFilterAddsItsCapsule) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  std::string previous;
  for (int id = 1; id <= 9; ++id) {
    RECT r{};
    const std::string item = "qf:go:" + std::to_string(id);
    if (!WaitItem(item, 5000, &r)) continue;  // a filter whose field is off is not shown
    const std::string before = ZemE2eReadAll(ZemE2eLogPath());
    Click(h_, r);
    ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0);
    const std::string after = ZemE2eReadAll(ZemE2eLogPath());
    const size_t at = after.rfind("search-chain ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_GT(at, before.size() - 1) << item << " ran no search";
    const std::string chain = after.substr(at, after.find('\n', at) - at);
    EXPECT_NE(chain, previous) << item;
    previous = chain;
    Click(h_, r);  // off again
    ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0);
  }
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

TEST_F(SidebarE2e, ASavedSearchJoinsItsGroup) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  Search(L"Videos");
  RECT save{};
  ASSERT_TRUE(WaitItem("ss:save", 10000, &save)) << ZemE2eReadAll(ZemE2eLogPath());
  Click(h_, save);
  std::string book;
  for (int i = 0; i < 100 && book.empty(); ++i) {
    Sleep(100);
    book = ZemE2eReadAll(ZemE2eFolder() + L"\\plugins\\querybook\\data\\保存的搜索");
  }
  EXPECT_EQ(book, "[{\"ID\":1,\"名字\":\"Videos\",\"查询\":\"Videos\"}]");
  Search(L" ");
  RECT entry{};
  ASSERT_TRUE(WaitItem("ss:go:1", 10000, &entry)) << ZemE2eReadAll(ZemE2eLogPath());
  ExpectSidebar("sidebar_search_saved");
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

// extcensus on the real engine: the counts of a search over X: and Y: as
// the group 文件类型; a click on 图片 adds the category to the search and a
// second click takes it out again.
TEST_F(SidebarE2e, TheFileTypesOfASearchAreCountedAndACategoryClickFiltersByIt) {
  ASSERT_NO_FATAL_FAILURE(StartProgram({}, "{\"标识\":\"extcensus\",\"启用\":true}", "extcensus"));
  Search(L"2023");
  RECT other{}, pictures{};
  ASSERT_TRUE(WaitItem("ts:other", 10000, &other)) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(WaitItem("ts:c:图片", 10000, &pictures)) << ZemE2eReadAll(ZemE2eLogPath());
  ExpectSidebar("sidebar_file_types", "ts:other");
  const int all = ZemE2eWaitSearchesSettled(20000);
  Click(h_, pictures);
  const int onlyPictures = ZemE2eWaitSearchesSettled(20000);
  EXPECT_GT(all, 0);
  EXPECT_GT(onlyPictures, 0);
  EXPECT_LT(onlyPictures, all);
  const std::string log = ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_NE(log.rfind("search-chain"), std::string::npos);
  Click(h_, pictures);
  EXPECT_EQ(ZemE2eWaitSearchesSettled(20000), all);
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

// heavydirs on the real engine: the folders that hold most results of a
// search over X: and Y: as the group 结果目录 (badges the counts); a click on
// the first folder restricts the search to it.
TEST_F(SidebarE2e, TheFoldersOfASearchAreCountedAndAFolderClickRestrictsTheSearch) {
  ASSERT_NO_FATAL_FAILURE(StartProgram({}, "{\"标识\":\"heavydirs\",\"启用\":true}", "heavydirs"));
  Search(L"2023");
  // The search at start laid out 20 folders (items are logged when new or
  // moved); this search's group has 11, drawn once the worker's count is in.
  RECT first{};
  ASSERT_TRUE(WaitItem("tf:go:0", 10000, &first)) << ZemE2eReadAll(ZemE2eLogPath());
  ExpectSidebar("sidebar_result_folders", "tf:go:10");
  const int all = ZemE2eWaitSearchesSettled(20000);
  const size_t before = ZemE2eReadAll(ZemE2eLogPath()).size();
  Click(h_, first);
  const int inFolder = ZemE2eWaitSearchesSettled(20000);
  const std::string log = ZemE2eReadAll(ZemE2eLogPath());
  const size_t chain = log.rfind("search-chain ");
  ASSERT_NE(chain, std::string::npos);
  EXPECT_GT(chain, before) << "the click ran no search";
  // The first folder, Y:\Videos\2023\Kyoto\ with 23 results, is the search's scope.
  EXPECT_NE(log.find("\"搜索词\":\"Y:\\\\Videos\\\\2023\\\\Kyoto\\\\*\"", chain), std::string::npos);
  EXPECT_EQ(inFolder, 23);
  EXPECT_LT(inFolder, all);
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

// A click on a result folder (heavydirs) and on common places (landmarks)
// whose names hold a blank, Chinese text, an apostrophe or an ideographic
// space restricts the search to exactly that folder: the count is that of
// its own files, never its look-alike's as well.
TEST_F(SidebarE2e, FolderClicksOnOddNamesRestrictTheSearchToExactlyThatFolder) {
  oddFolders_ = true;
  ASSERT_TRUE(MakeOddFolders());
  const std::wstring data = ZemE2eFolder() + L"\\plugins\\landmarks\\data";
  CreateDirectoryW(data.c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(data + L"\\常用位置",
                             "[{\"ID\":1,\"路径\":\"Y:\\\\照片 2022\\\\Bob's\"},{\"ID\":2,\"路径\":\"Y:\\\\相册\u3000旧\"},"
                             "{\"ID\":3,\"路径\":\"Y:\\\\相册 旧\"}]"));
  // heavydirs' group comes first, the places below it.
  ASSERT_NO_FATAL_FAILURE(StartProgram(
      {}, "{\"标识\":\"heavydirs\",\"启用\":true},{\"标识\":\"landmarks\",\"启用\":true}", "landmarks"));
  RECT place{}, folder{}, fourth{}, fifth{};
  ASSERT_TRUE(WaitItem("tf:go:19", 10000, &folder)) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(WaitItem("cp:go:3", 10000, &place)) << ZemE2eReadAll(ZemE2eLogPath());
  Search(L"bobshot");
  EXPECT_EQ(ZemE2eWaitSearchesSettled(20000), kOddFiles);
  // The search's group of four folders is drawn once the first place lies
  // right below the fourth folder, where the fifth of a longer group was.
  auto fourFolders = [&] {
    return ItemRect("tf:go:3", &fourth) && ItemRect("tf:go:4", &fifth) && ItemRect("cp:go:1", &place) &&
           place.top > fourth.bottom && place.top < fifth.bottom;
  };
  for (int waited = 0; waited < 10000 && !fourFolders(); waited += 100) Sleep(100);
  ASSERT_TRUE(fourFolders()) << ZemE2eReadAll(ZemE2eLogPath());
  ASSERT_TRUE(ItemRect("tf:go:0", &folder));
  std::string chain;
  EXPECT_EQ(ClickAndCount(folder, &chain), 5) << chain;  // Bob's, the folder with most
  EXPECT_NE(chain.find("Bob's"), std::string::npos) << chain;
  // Its group of one folder stays while the places restrict the search, each
  // to one folder: wait until the places moved up below it.
  RECT first{}, second{};
  auto oneFolder = [&] {
    return ItemRect("tf:go:0", &first) && ItemRect("tf:go:1", &second) && ItemRect("cp:go:1", &place) &&
           place.top > first.bottom && place.top < second.bottom;
  };
  for (int waited = 0; waited < 10000 && !oneFolder(); waited += 100) Sleep(100);
  ASSERT_TRUE(oneFolder()) << ZemE2eReadAll(ZemE2eLogPath());
  // Each place in turn takes the path capsule's place.
  const struct {
    const char* id;
    int files;
  } places[] = {{"cp:go:2", 3}, {"cp:go:3", 2}, {"cp:go:1", 5}};
  for (const auto& p : places) {
    RECT r{};
    ASSERT_TRUE(ItemRect(p.id, &r)) << p.id;
    EXPECT_EQ(ClickAndCount(r, &chain), p.files) << p.id << " " << chain;
  }
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

}  // namespace
