#include "app/config/config_model.h"
#include "app/shell/start/startup.h"
#include "app/base/program_utils.h"
#include "app/core/tests/core_fixture.h"
#include "app/shell/tests/fake_neighbours.h"

namespace {

// Saved profiles [main, 工作, 照片] in a folder of their own; the main
// window holds a scope and a hot key a new window must not inherit.
class Profiles : public ConfigHostTest {
 protected:
  void SetUp() override {
    ConfigHostTest::SetUp();
    FakeReset();
    ZemResetConfigForTests();
  }
  void TearDown() override {
    ZemResetWindowsForTests();
    ZemResetConfigForTests();
    ConfigHostTest::TearDown();
  }
  ZemSearchWindow* MainWith(int profiles) {
    ZemProfileAdd(L"默认窗口");
    const wchar_t* names[] = {L"工作", L"照片"};
    for (int i = 1; i < profiles; ++i) {
      ZemWindowProfile* p = ZemProfileAt(ZemProfileAdd(names[i - 1]));
      p->listColumns = ZemBuiltinListColumns();
      p->detailsColumns = ZemBuiltinDetailsColumns();
      p->hotKeyModifiers = MOD_ALT;
      p->hotKeyVirtualKey = 'W' + i;
      p->scopeEnabled = true;
      p->scopeList = {ZemScopeEntry{std::wstring(L"C:\\") + names[i - 1], true}};
      p->skin = L"forest";
    }
    ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
    ZemSearchWindow::BindHwnd(MessageWindow());
    main->hotKeyModifiers = MOD_CONTROL;
    main->hotKeyVirtualKey = 'M';
    main->scopeEnabled = true;
    main->scopeList = {ZemScopeEntry{L"D:\\main", true}};
    main->searchHistory[0] = {L"main history"};
    main->topmost = true;
    return main;
  }
};

// Ctrl+N, a hot key, a name or quick launch: the window binds the profile it
// asked for (its settings, not the main window's) or a new one of its own,
// and leaves every other saved profile as it was.
TEST_F(Profiles, AFurtherWindowLoadsItsProfileOrGetsANewOne) {
  struct Case {
    const char* what;
    int profiles, request, listCount;
    int countAfter, indexAfter;
    const wchar_t* name;  // null: the record's generated name
    const wchar_t* scope;
    int hotKey;
  } cases[] = {
      {"a saved profile", 3, 1, -1, 3, 1, L"工作", L"C:\\工作", 'W' + 1},
      {"the second saved profile", 3, 2, -1, 3, 2, L"照片", L"C:\\照片", 'W' + 2},
      {"a new window among saved profiles", 3, -1, -1, 4, 3, nullptr, L"D:\\main", 0},
      {"a new window, main profile only", 1, -1, -1, 2, 1, nullptr, L"D:\\main", 0},
      {"a profile without list columns", 3, 2, 0, 3, 2, nullptr, L"D:\\main", 0},
  };
  for (const Case& c : cases) {
    ZemResetWindowsForTests();
    ZemResetConfigForTests();
    ZemSearchWindow* main = MainWith(c.profiles);
    if (c.listCount >= 0) ZemProfileAt(c.request)->listColumns.count = c.listCount;
    const ZemWindowProfile before1 = c.profiles > 1 ? *ZemProfileAt(1) : ZemWindowProfile();
    // The window class is not registered here: the record is made, its window is not.
    ZemNewSearchWindow(c.request);
    ASSERT_EQ(ZemSearchWindow::Count(), 2) << c.what;
    ZemSearchWindow* w = ZemSearchWindow::At(1);
    const std::wstring generated = w->name;
    ZemSearchWindow::BindHwnd(MessageWindow());
    w->LoadProfile();
    EXPECT_EQ(ZemProfileCount(), c.countAfter) << c.what;
    EXPECT_EQ(w->profileIndex, c.indexAfter) << c.what;
    EXPECT_EQ(w->name, c.name ? std::wstring(c.name) : generated) << c.what;
    ASSERT_EQ(w->scopeList.size(), 1u) << c.what;
    EXPECT_EQ(w->scopeList[0].path, c.scope) << c.what;
    EXPECT_NE(w->scopeJson.find(ZemWideToUtf8(c.scope).substr(3)), std::string::npos) << c.what;
    EXPECT_EQ(w->hotKeyVirtualKey, c.hotKey) << c.what;
    if (!c.name) {
      EXPECT_TRUE(w->searchHistory[0].empty()) << c.what;
      EXPECT_FALSE(w->topmost) << c.what;
    }
    EXPECT_EQ(w->listColumns.count, main->listColumns.count) << c.what;
    if (c.profiles > 1 && c.indexAfter != 1) {
      EXPECT_EQ(ZemProfileAt(1)->windowName, before1.windowName) << c.what;
      EXPECT_EQ(ZemProfileAt(1)->hotKeyVirtualKey, before1.hotKeyVirtualKey) << c.what;
      EXPECT_EQ(ZemProfileAt(1)->scopeList, before1.scopeList) << c.what;
      EXPECT_EQ(ZemProfileAt(1)->skin, before1.skin) << c.what;
    }
  }
}

// Closing a temporary window takes its profile and its private modes along.
TEST_F(Profiles, ATemporaryWindowLeavesNoProfileOrModesBehind) {
  MainWith(3);
  ZemNewSearchWindow(-1);
  ASSERT_EQ(ZemSearchWindow::Count(), 2);
  ZemSearchWindow* w = ZemSearchWindow::At(1);
  ZemSearchWindow::BindHwnd(MessageWindow());
  w->LoadProfile();
  w->transient = true;
  ASSERT_EQ(w->profileIndex, 3);
  ZemSearchMode mode;
  mode.id = L"m1";
  mode.name = L"私有";
  mode.kind = L"wildcard";
  mode.templ = L"*.pdf";
  mode.privateFlag = 1;
  mode.owner = w->name;
  ZemSearchModes().push_back(mode);
  const std::wstring name = w->name;
  ASSERT_EQ(ZemProfileCount(), 4);
  w->Remove();
  EXPECT_EQ(ZemProfileCount(), 3);
  EXPECT_TRUE(ZemSearchModes().empty());
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"工作");
  EXPECT_EQ(ZemProfileAt(2)->windowName, L"照片");
}

// Closing a temporary window that is not the last renumbers the windows of later profiles.
TEST_F(Profiles, RemovingAProfileRenumbersLaterWindows) {
  MainWith(3);
  ZemSearchWindow* a = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow::BindHwnd(MessageWindow());
  ZemSearchWindow* b = ZemSearchWindow::Create(false, 2);
  ZemSearchWindow::BindHwnd(MessageWindow());
  a->transient = true;
  a->Remove();
  EXPECT_EQ(ZemProfileCount(), 2);
  EXPECT_EQ(b->profileIndex, 1);
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"照片");
}

// Further windows: the profile's saved rectangle, else the current window's
// size at the cascade origin; the monitor check and its fall-backs.
TEST(FurtherWindows, OpenOnTheirProfileOrBesideTheMain) {
  static RECT work = {0, 0, 1920, 1040};
  auto onScreen = [](int x, int y, RECT* area) {
    if (x < work.left || y < work.top || x >= work.right || y >= work.bottom) return false;
    *area = work;
    return true;
  };
  struct Case {
    const char* what;
    bool newProfile, saved;
    int left, top, width, height, dpi;
    bool current;
    int screenDpi;
    ZemStartRect expect;
  } cases[] = {
      {"saved 600 x 400 at 96 DPI", false, true, 300, 200, 600, 400, 96, true, 96, {300, 200, 600, 400}},
      {"saved at 192 DPI shown at 96", false, true, 400, 200, 1200, 800, 192, true, 96, {200, 100, 600, 400}},
      {"saved off every monitor", false, true, 5000, 5000, 600, 400, 96, true, 96, {156, 156, 600, 400}},
      {"saved too small: the current size", false, true, 300, 200, 399, 400, 96, true, 96, {156, 156, 900, 700}},
      {"no saved rectangle, no current window", false, false, 0, 0, 0, 0, 96, false, 96, {156, 156, 1250, 780}},
      {"a new profile: the current size", true, false, 0, 0, 0, 0, 96, true, 96, {156, 156, 900, 700}},
      {"a new profile past the work area: the main corner", true, false, 0, 0, 0, 0, 96, false, 192,
       {100, 100, 2500, 1560}},
  };
  for (const Case& c : cases) {
    ZemFurtherWindowFacts f;
    f.mainKnown = true;
    f.main = RECT{100, 100, 1350, 880};
    f.records = 2;
    f.newProfile = c.newProfile;
    f.saved = c.saved;
    f.left = c.left;
    f.top = c.top;
    f.width = c.width;
    f.height = c.height;
    f.savedDpi = c.dpi;
    f.currentKnown = c.current;
    f.currentWidth = 900;
    f.currentHeight = 700;
    f.screenDpi = c.screenDpi;
    f.workArea = onScreen;
    const ZemStartRect r = ZemFurtherWindowStartRect(f);
    EXPECT_EQ(r.x, c.expect.x) << c.what;
    EXPECT_EQ(r.y, c.expect.y) << c.what;
    EXPECT_EQ(r.width, c.expect.width) << c.what;
    EXPECT_EQ(r.height, c.expect.height) << c.what;
  }
  // A small current window still opens at 400 x 300 scaled.
  ZemFurtherWindowFacts f;
  f.currentKnown = true;
  f.currentWidth = 100;
  f.currentHeight = 100;
  f.screenDpi = 144;
  const ZemStartRect r = ZemFurtherWindowStartRect(f);
  EXPECT_EQ(r.width, 600);
  EXPECT_EQ(r.height, 450);
  EXPECT_EQ(r.x, CW_USEDEFAULT);
}

}  // namespace
