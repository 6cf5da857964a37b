// The routes tolvar.exe installs, over the program's own folders on the
// recording back end: releasing a window's surface frees what the painters
// made on it (the list's row icons too), a closed window's frame block goes with the window, and Enter
// in the box over a group tree hands the keyboard to the tree.
#include <gtest/gtest.h>
#include <windows.h>
#include <wincodec.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <set>
#include <string>

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/config/apply_settings.h"
#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/core/bridge/job_queue.h"
#include "app/core/model/window_config_host.h"
#include "app/links/file_drag.h"
#include "app/links/links_routes.h"
#include "app/links/url_apply.h"
#include "app/pluginhost/contrib.h"
#include "app/searchbox/box/box_routes.h"
#include "app/settings/settings.h"
#include "app/shell/window/input_routing.h"
#include "app/views/frame/frame_routes.h"
#include "app/views/list/list_routes.h"
#include "app/windowing/placement.h"
#include "app/searchbox/box/box_state.h"
#include "app/settings/commands/commands.h"
#include "app/settings/shell/state.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/notices.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/paint/hover_trail.h"
#include "app/preview/preview.h"
#include "app/program_routes.h"
#include "app/searchbox/box/search_box.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/shell/window/drawing_surface.h"
#include "app/shell/window/main_window.h"
#include "app/shell/window/backdrop.h"
#include "app/shell/start/startup.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/views/frame/frame_state.h"
#include "app/views/list/engine_calls.h"
#include "app/views/views.h"
#include "zemlok.h"

namespace {

// A zero answer for any engine call of the views.
template <typename T, T ZemViewsEngineCalls::*M>
struct Zero;
template <typename R, typename... A, R (*ZemViewsEngineCalls::*M)(A...)>
struct Zero<R (*)(A...), M> {
  static R Call(A...) { return R(); }
};

// Two groups of two members (ids 100 * (g + 1) + k).
ZemViewsEngineCalls TwoGroups() {
  ZemViewsEngineCalls t;
#define ZEM_ZERO(fn) t.fn = &Zero<decltype(t.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_ZERO)
#undef ZEM_ZERO
  t.result_IsSQLAggregate = [](zem_result*) { return 1; };
  t.result_GetSQLGroupCount = [](zem_result*) { return 2; };
  t.result_GetSQLGroupKeyText = [](zem_result*, int g) { return g == 0 ? "k0" : "k1"; };
  t.result_GetSQLGroupMemberCount = [](zem_result*, int) { return 2; };
  t.result_GetSQLGroupMemberId = [](zem_result*, int g, int k) { return 100 * (g + 1) + k; };
  return t;
}

class ProgramRoutes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // A closed window saves the settings: into a folder of the test's own.
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    dir_ = std::wstring(temp) + L"zem_program_routes_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(dir_.c_str(), nullptr);
    ZemSetProgramDirForTests(dir_);
    engine_ = zem_Create();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&ZemImagingFactory));
    ZemUseRecordingBackEnd();
    ZemInstallDrawingSurface();
    ZemInstallProgramRoutes();
    ZemInstallWindowConfigHost();
    WNDCLASSW wc{};
    wc.lpfnWndProc = ZemMainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemProgramRoutesTest";
    RegisterClassW(&wc);
  }
  static void TearDownTestSuite() {
    zem_Destroy(engine_);
    engine_ = nullptr;
    if (ZemImagingFactory) ZemImagingFactory->Release();
    ZemImagingFactory = nullptr;
    ZemSetProgramDirForTests(L"");
    WIN32_FIND_DATAW found;
    HANDLE h = FindFirstFileW((dir_ + L"\\Config\\*").c_str(), &found);
    if (h != INVALID_HANDLE_VALUE) {
      do DeleteFileW((dir_ + L"\\Config\\" + found.cFileName).c_str());
      while (FindNextFileW(h, &found));
      FindClose(h);
    }
    RemoveDirectoryW((dir_ + L"\\Config").c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  void SetUp() override {
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    ZemSetEngine(engine_);
    record_ = ZemSearchWindow::Create(false, 1);
    ASSERT_NE(record_, nullptr);
    hwnd_ = CreateWindowExW(0, L"ZemProgramRoutesTest", L"", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(hwnd_, nullptr);
    ShowWindow(hwnd_, SW_SHOWNOACTIVATE);
    UpdateWindow(hwnd_);
    ASSERT_NE(record_->deviceResources.drawingSurface, nullptr) << "the first paint made no surface";
    ZemSearchWindow::SetCur(record_);
  }
  void TearDown() override {
    ZemPopupMenuClose();
    for (HWND h : more_) DestroyWindow(h);
    if (hwnd_) DestroyWindow(hwnd_);
    ZemResetWindowsForTests();
    ZemIndexReady().store(false);
    ZemSetEngine(nullptr);
    ZemSearchWindow::SetCur(nullptr);
  }
  // A further window of the record (as a new window of its profile is made).
  HWND Open(ZemSearchWindow* record) {
    HWND h = CreateWindowExW(0, L"ZemProgramRoutesTest", L"", WS_POPUP, 0, 0, 640, 400, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
    EXPECT_EQ(record->hwnd, h);
    more_.push_back(h);
    ZemSearchWindow::SetCur(record_);
    return h;
  }
  void Type(const std::wstring& text) {
    for (wchar_t c : text) SendMessageW(hwnd_, WM_CHAR, c, 0);
  }
  // The engine answers searches (an empty index): each search takes a new id.
  void Searchable() {
    ZemIndexReady().store(true);
    ASSERT_TRUE(ZemEnsureResultCur());
  }
  int SearchId() const { return record_->shared->searchId.load(); }
  void Timer(UINT_PTR id) { SendMessageW(hwnd_, WM_TIMER, id, 0); }
  // A point on the list row (-1 when it is not shown).
  POINT RowPoint(int row) const {
    const ZemRectF& l = record_->layout.listRect;
    const int x = static_cast<int>((l.left + l.right) / 2);
    for (int y = static_cast<int>(l.top); y < static_cast<int>(l.bottom); ++y)
      if (ZemRowAtPoint(x, y) == row) return {x, y};
    return {-1, -1};
  }
  // A 2 x 2 bitmap on the window's surface.
  static ZemBitmap* Made() {
    static const uint32_t px[4] = {0xFF102030u, 0xFF102030u, 0xFF102030u, 0xFF102030u};
    ZemBitmap* b = ZemBitmapFromPixels(px, 2, 2, 8);
    EXPECT_NE(b, nullptr);
    return b;
  }
  static zem_engine* engine_;
  static std::wstring dir_;
  ZemSearchWindow* record_ = nullptr;
  HWND hwnd_ = nullptr;
  std::vector<HWND> more_;
};

zem_engine* ProgramRoutes::engine_ = nullptr;
std::wstring ProgramRoutes::dir_;

TEST_F(ProgramRoutes, ReleasingAWindowsSurfaceFreesWhatThePreviewAndTheSidebarMadeOnIt) {
  const int before = ZemRecordingLiveObjects();
  ZemPreviewState* p = ZemPreviewOf(record_);
  p->pages[0].bitmap = Made();
  p->pages[0].file = 3;
  p->pluginPictureBitmap = Made();
  p->panelFrameBitmap = Made();
  ZemFrameOf(record_)->sidebarIconCache[L"probe"] = Made();
  ASSERT_EQ(ZemRecordingLiveObjects(), before + 4);
  ZemSearchWindowReleaseDeviceResources(&record_->deviceResources);
  EXPECT_EQ(p->pages[0].bitmap, nullptr);
  EXPECT_EQ(p->pages[0].file, -1) << "the pane would not ask for its page again";
  EXPECT_EQ(p->pluginPictureBitmap, nullptr);
  EXPECT_EQ(p->panelFrameBitmap, nullptr);
  EXPECT_TRUE(ZemFrameOf(record_)->sidebarIconCache.empty());
  EXPECT_LT(ZemRecordingLiveObjects(), before) << "the window's own surface stayed";
  // The repaint makes the surface again.
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
  EXPECT_NE(record_->deviceResources.drawingSurface, nullptr);
}

// A row icon the list drew goes with the surface it was made on: the cache
// lets its bitmap go, and the next row asking for it gets one made anew.
TEST_F(ProgramRoutes, ReleasingAWindowsSurfaceFreesTheListsRowIcons) {
  ZemViewsEngineCalls calls;
#define ZEM_ZERO(fn) calls.fn = &Zero<decltype(calls.fn), &ZemViewsEngineCalls::fn>::Call;
  ZEM_VIEWS_ENGINE_CALLS(ZEM_ZERO)
#undef ZEM_ZERO
  calls.result_GetFileIco = [](zem_result*, int, int, int, int* length, const char*) {
    *length = 4;
    return "icon";
  };
  ZemSetViewsEngine(&calls);
  ZemSetViewsImageDecoder([](const void*, int32_t) -> ZemImageRef* { return Made(); });
  record_->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000));
  const int before = ZemRecordingLiveObjects();
  ZemImageRef* first = ZemRowIcon(0, 7, 16, "row");
  ASSERT_NE(first, nullptr);
  const int firstId = ZemRecordingId(first->native);
  ZemBitmapRelease(first);
  ASSERT_EQ(ZemRecordingLiveObjects(), before + 1) << "the cache holds the row's icon";
  ZemRecordingTakeCalls();
  ZemSearchWindowReleaseDeviceResources(&record_->deviceResources);
  EXPECT_TRUE(record_->listView.iconCache.empty());
  EXPECT_EQ(ZemRecordingCallsStartingWith("FreeBitmap(#" + std::to_string(firstId) + ")").size(), 1u);
  InvalidateRect(hwnd_, nullptr, FALSE);
  UpdateWindow(hwnd_);
  ZemImageRef* again = ZemRowIcon(0, 7, 16, "row");
  ASSERT_NE(again, nullptr);
  EXPECT_NE(ZemRecordingId(again->native), firstId) << "a bitmap of the released surface was drawn again";
  ZemBitmapRelease(again);
  ZemClearIconCache();
  record_->result = nullptr;
  ZemSetViewsImageDecoder(nullptr);
  ZemSetViewsEngine(nullptr);
}

// A closed window takes its frame block with it: its sidebar icons are
// released, and a window made later at the same address starts clean.
TEST_F(ProgramRoutes, AClosedWindowsFrameBlockGoesWithIt) {
  ZemFrameState* f = ZemFrameOf(record_);
  ZemBitmap* icon = Made();
  ASSERT_NE(icon, nullptr);
  f->sidebarIconCache[L"probe"] = icon;
  f->sidebarMenuPlugin = L"probe";
  const std::string freed = "FreeBitmap(#" + std::to_string(ZemRecordingId(icon->native)) + ")";
  const int held = ZemRecordingLiveObjects();
  const ZemSearchWindow* gone = record_;
  ZemRecordingTakeCalls();
  DestroyWindow(hwnd_);
  hwnd_ = nullptr;
  EXPECT_LT(ZemRecordingLiveObjects(), held);
  EXPECT_EQ(ZemRecordingCallsStartingWith(freed).size(), 1u) << "the sidebar icon was not released once";
  ZemFrameState* fresh = ZemFrameOf(gone);  // the address only, as a new record would have it
  EXPECT_TRUE(fresh->sidebarIconCache.empty());
  EXPECT_TRUE(fresh->sidebarMenuPlugin.empty()) << "the block outlived its window";
  ZemFrameForget(gone);
}

// With 默认选中 on and a member row selected, Enter in the box neither opens
// the member nor toggles a group: the group tree takes the keyboard.
TEST_F(ProgramRoutes, EnterInTheBoxOverAGroupTreeHandsTheTreeTheKeyboard) {
  const ZemViewsEngineCalls calls = TwoGroups();
  ZemSetViewsEngine(&calls);
  record_->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000));
  ZemAggregateRefresh();
  ASSERT_TRUE(ZemAggregateShown());
  ASSERT_TRUE(ZemGroupToggle(0));
  const int32_t rows = ZemResultRowCount();
  ASSERT_EQ(rows, 4);
  ZemListSelectOnly(2);  // member 101
  ASSERT_EQ(ZemSelectedCount(), 1);
  record_->defaultSelect = 1;
  record_->listFocused = false;
  EXPECT_TRUE(ZemSearchBoxKeyDown(VK_RETURN));
  EXPECT_TRUE(record_->listFocused) << "the group tree did not get the keyboard";
  EXPECT_EQ(ZemResultRowCount(), rows) << "a group was toggled";
  ZemAggregateReset();
  record_->result = nullptr;
  ZemSetViewsEngine(nullptr);
}

// A typed search goes into the history of its mode after the pause (timer
// 13) or when the box loses the keyboard, once it is still what the box
// holds; a text the box no longer holds does not.
TEST_F(ProgramRoutes, ATypedSearchReachesTheHistory) {
  struct Case {
    const wchar_t* typed;
    bool blur;                  // else the history timer fires
    const wchar_t* pendingNow;  // what waits when it commits (null: the typed text)
    const wchar_t* recorded;    // the history's first entry after it (null: none)
  } const cases[] = {
      {L"report", false, nullptr, L"report"},
      {L"budget", true, nullptr, L"budget"},
      {L"draft", false, L"drafts", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases));
    ZemSetSearchText(L"");
    std::vector<std::wstring>& history = record_->searchHistory[record_->searchMode];
    history.clear();
    Type(c.typed);
    EXPECT_TRUE(KillTimer(hwnd_, 13)) << "the history timer did not start";
    if (c.pendingNow) record_->pendingHistoryText = c.pendingNow;
    if (c.blur) {
      const POINT p = RowPoint(-1);
      ASSERT_GE(p.x, 0);
      SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
      EXPECT_FALSE(record_->searchBoxFocused);
    } else {
      Timer(13);
    }
    if (c.recorded) {
      ASSERT_FALSE(history.empty());
      EXPECT_EQ(history[0], c.recorded);
    } else {
      EXPECT_TRUE(history.empty());
    }
    EXPECT_TRUE(record_->pendingHistoryText.empty());
  }
}

// Every door that sends a search records the chain text as the history
// shows it (the words trimmed, then the capsules), once, whatever the box
// holds: a mode tag beside words with a blank at the end.
TEST_F(ProgramRoutes, EverySubmittedSearchReachesTheHistoryAsItsChainText) {
  ASSERT_TRUE(ZemAddSearchMode(L"probe-a", L"", L"wildcard", L"*.txt", false, L""));
  ASSERT_TRUE(ZemAddSearchMode(L"probe-b", L"", L"wildcard", L"*.doc", false, L""));
  ZemCapsule probe;
  probe.key = L"probe";
  probe.modeIds = {ZemSearchModes()[1].id, ZemSearchModes()[0].id};
  Searchable();
  enum Door { kPause, kClickOnTheList, kEnter, kSourceMenu, kHistoryPick };
  struct Case {
    const char* name;
    Door door;
    bool capsule;
    const wchar_t* typed;
    const wchar_t* recorded;
  } const cases[] = {
      {"the pause after typing", kPause, true, L"abc ", L"abc @probe"},
      {"a click on the list", kClickOnTheList, true, L" abc ", L"abc @probe"},
      {"Enter", kEnter, true, L"abc ", L"abc @probe"},
      {"Enter, words alone", kEnter, false, L"abc ", L"abc"},
      {"Enter, the tag alone", kEnter, true, L"", L"@probe"},
      {"the tag's source menu", kSourceMenu, true, L"abc ", L"abc @probe"},
      {"a pick from the history", kHistoryPick, false, L"", L"abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ZemSearchBoxFocus(true);
    ZemSetSearchText(L"");
    record_->chain.capsules.clear();
    if (c.capsule) record_->chain.capsules = {probe};
    record_->chain.cursor = static_cast<int32_t>(record_->chain.capsules.size());
    record_->pendingHistoryText.clear();
    std::vector<std::wstring>& history = record_->searchHistory[record_->searchMode];
    history = {L"report", L"abc"};
    Type(c.typed);
    record_->shared->searching.store(false);
    switch (c.door) {
      case kPause:
        break;
      case kClickOnTheList: {
        const POINT p = RowPoint(-1);
        ASSERT_GE(p.x, 0);
        SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        ASSERT_FALSE(record_->searchBoxFocused);
        break;
      }
      case kEnter:
        SendMessageW(hwnd_, WM_KEYDOWN, VK_RETURN, 0);
        break;
      case kSourceMenu:
        ZemFrameOf(record_)->sourceMenuCapsule = 0;
        ASSERT_TRUE(ZemSearchSourceCommand(7001));
        ASSERT_EQ(record_->chain.capsules[0].modeIndex, 1);
        break;
      case kHistoryPick:
        ASSERT_TRUE(ZemFrameMenuCommand(3001));
        break;
    }
    // The search is done; the commit waits for the pause.
    record_->shared->searching.store(false);
    if (!record_->pendingHistoryText.empty()) Timer(13);
    EXPECT_EQ(ZemChainTextForUndo(), c.recorded);
    ASSERT_FALSE(history.empty());
    EXPECT_EQ(history[0], c.recorded);
    EXPECT_EQ(std::count(history.begin(), history.end(), std::wstring(c.recorded)), 1);
    EXPECT_TRUE(record_->pendingHistoryText.empty());
    KillTimer(hwnd_, 13);
  }
  record_->chain.capsules.clear();
  record_->chain.cursor = 0;
  ZemSetSearchText(L"");
}

// Deleting a mode takes it out of the window's tags (a tag left with none
// goes) and searches again.
TEST_F(ProgramRoutes, DeletingASearchModeTakesItOutOfTheTags) {
  ASSERT_TRUE(ZemAddSearchMode(L"first", L"", L"wildcard", L"*.txt", false, L""));
  ASSERT_TRUE(ZemAddSearchMode(L"second", L"", L"wildcard", L"*.doc", false, L""));
  const std::wstring second = ZemSearchModes()[0].id, first = ZemSearchModes()[1].id;
  ZemCapsule alone, shared;
  alone.key = L"alone";
  alone.modeIds = {first};
  shared.key = L"shared";
  shared.modeIds = {first, second};
  shared.modeIndex = 1;
  record_->chain.capsules = {alone, shared};
  record_->chain.cursor = 2;
  Searchable();
  const int before = SearchId();
  ASSERT_TRUE(ZemDeleteSearchMode(first));
  ASSERT_EQ(record_->chain.capsules.size(), 1u) << "the tag of the deleted mode alone stayed";
  EXPECT_EQ(record_->chain.capsules[0].key, L"shared");
  EXPECT_EQ(record_->chain.capsules[0].modeIds, std::vector<std::wstring>{second});
  EXPECT_EQ(record_->chain.capsules[0].modeIndex, 0);
  EXPECT_EQ(record_->chain.cursor, 1);
  EXPECT_NE(SearchId(), before) << "the search did not run again";
}

// The favourites dialog's answer: a new sentence is added and saved, one
// already there or blanks only are refused with a notice, a cancel does
// nothing; the alias answer still reaches its own handler.
TEST_F(ProgramRoutes, TheFavouritesAnswerAddsTheSentence) {
  struct Case {
    const wchar_t* answer;  // null: cancelled
    const wchar_t* notice;  // null: none
    int kind;
  } const cases[] = {
      {L"  big photos this week \r\n", L"收藏.已添加", 1},
      {L"big photos this week", L"收藏.已在收藏中", 0},
      {L" \t ", L"收藏.已在收藏中", 0},
      {nullptr, nullptr, 0},
  };
  const size_t start = ZemFavorites().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases));
    ZemNoticesDropWindow(hwnd_);
    wchar_t* text = nullptr;
    if (c.answer) {
      const size_t n = wcslen(c.answer) + 1;
      text = new wchar_t[n];
      wmemcpy(text, c.answer, n);
    }
    EXPECT_EQ(SendMessageW(hwnd_, WM_USER + 108, kZemFavoriteInputRequest, reinterpret_cast<LPARAM>(text)), 0);
    ASSERT_EQ(ZemFavorites().size(), start + 1);
    EXPECT_EQ(ZemFavorites().back().content, L"big photos this week");
    ZemWindowNotices* n = ZemNoticesOf(hwnd_);
    if (c.notice) {
      ASSERT_TRUE(n && !n->notices.empty());
      EXPECT_EQ(n->notices.back().text, ZemTr(c.notice));
      EXPECT_EQ(n->notices.back().kind, c.kind);
    } else {
      EXPECT_TRUE(!n || n->notices.empty());
    }
  }
  // Saved: a fresh read has it.
  ZemLoadFavorites();
  ASSERT_FALSE(ZemFavorites().empty());
  EXPECT_EQ(ZemFavorites().back().content, L"big photos this week");
}

// "The last search" fills a new window's box with its profile's last text,
// or, without one, with the main window's; the keyword choice still works.
TEST_F(ProgramRoutes, ANewWindowStartsWithTheChosenText) {
  struct Case {
    int fillMode;
    const wchar_t* saved;     // the profile's last search text
    const wchar_t* mainText;  // the main window's box
    const wchar_t* expected;
  } const cases[] = {
      {2, L"abc", L"", L"abc"},
      {2, L"", L"xyz", L"xyz"},
      {2, L"abc", L"xyz", L"abc"},
      {2, L"", L"", L""},
      {1, L"abc", L"xyz", L"kw"},
      {0, L"abc", L"xyz", L""},
  };
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ASSERT_NE(main, nullptr);
  while (ZemProfileCount() < 3) ZemProfileAdd(L"");
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases));
    main->boxText = c.mainText;
    for (ZemWindowSettings* s : {static_cast<ZemWindowSettings*>(main), static_cast<ZemWindowSettings*>(ZemProfileAt(2))}) {
      s->createFillMode = c.fillMode;
      s->createKeyword = L"kw";
    }
    ZemProfileAt(2)->lastSearchText = c.saved;
    ZemSearchWindow* w = ZemSearchWindow::Create(false, 2);
    ASSERT_NE(w, nullptr);
    Open(w);
    EXPECT_EQ(w->boxText, c.expected);
  }
}

// A profile's default sort is the sort of every result its window gets:
// opened with the index ready, or before it (a restart) and given its result
// when the index is.
TEST_F(ProgramRoutes, ANewResultTakesItsProfilesSort) {
  struct Case {
    const wchar_t* field;
    bool ascending;
    const char* expected;  // null: the engine's own sort
  } const cases[] = {
      {L"文件大小", true, "文件大小"},
      {L"修改时间", false, "修改时间"},
      {L"", true, nullptr},
  };
  // An empty index, with the sort fields.
  ASSERT_EQ(zem_db_Clear(engine_), 1);
  for (const char* field : {"文件大小", "修改时间"}) zem_db_AddField(engine_, field, nullptr);
  zem_result* plain = zem_result_Create(engine_);
  ASSERT_NE(plain, nullptr);
  const std::string engineField = zem_result_GetSortField(plain);
  const int engineWay = zem_result_GetSortway(plain);
  for (bool readyAtOpen : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << static_cast<int>(&c - cases) << (readyAtOpen ? " ready" : " restart"));
      while (ZemProfileCount() < 3) ZemProfileAdd(L"");
      ZemProfileAt(2)->sortField = c.field;
      ZemProfileAt(2)->sortAscending = c.ascending;
      ZemIndexReady().store(readyAtOpen);
      ZemSearchWindow* w = ZemSearchWindow::Create(false, 2);
      ASSERT_NE(w, nullptr);
      const HWND h = Open(w);
      if (!readyAtOpen) {
        ASSERT_EQ(w->result, nullptr);
        SendMessageW(h, kZemWmScanDone, reinterpret_cast<WPARAM>(new ZemScanDoneMsg{0, 1}), 0);
        ZemSearchWindow::SetCur(record_);
      }
      ASSERT_NE(w->result, nullptr);
      const std::string field = zem_result_GetSortField(w->result);
      EXPECT_EQ(field, c.expected ? c.expected : engineField);
      if (c.expected) EXPECT_EQ(zem_result_GetSortway(w->result) != 0, c.ascending);
      else EXPECT_EQ(zem_result_GetSortway(w->result), engineWay);
    }
  }
}

// The window's own timers: the hover trail fades and its timer stops, a
// caret attached to the window blinks.
TEST_F(ProgramRoutes, TheTrailAndTheCaretTimersReachTheirOwners) {
  static uint64_t now = 1000;
  ZemSetFrameTickSourceForTests([] { return now; });
  record_->hoverHighlight = record_->hoverTrail = true;
  ZemHoverTrailAdd(1, true);
  ASSERT_GT(ZemRowHoverStrength(1), 0.9f);
  now += 300;
  Timer(8);
  EXPECT_TRUE(ZemFrameOf(record_)->hoverTrail.empty());
  EXPECT_EQ(ZemRowHoverStrength(1), 0.0f);
  EXPECT_FALSE(KillTimer(hwnd_, 8)) << "the trail's timer still runs";
  ZemSetFrameTickSourceForTests(nullptr);

  ZemCaret caret;
  ZemCaretAttach(&caret, hwnd_, [] {});
  caret.active = true;
  for (bool shown : {false, true}) {
    Timer(kZemCaretTimerId);
    EXPECT_EQ(caret.phaseOn, shown);
  }
  caret.Detach();
}

// The search box's own caret is the window's from the start: typing starts
// its blinking, each tick flips its phase and repaints the box, the hidden
// phase paints no caret, and the box losing the keyboard stops it.
TEST_F(ProgramRoutes, TheSearchBoxsCaretBlinksWhileItHasTheKeyboard) {
  ZemCaret& caret = ZemBoxOf(record_).edit.caretState;
  EXPECT_EQ(caret.window, hwnd_) << "no caret attached at the window's start";
  ZemSearchBoxFocus(true);
  KillTimer(hwnd_, kZemCaretTimerId);
  Type(L"x");
  EXPECT_TRUE(KillTimer(hwnd_, kZemCaretTimerId)) << "typing did not start the blinking";
  Type(L"y");
  for (bool shown : {false, true}) {
    ValidateRect(hwnd_, nullptr);
    Timer(kZemCaretTimerId);
    EXPECT_EQ(caret.phaseOn, shown);
    RECT dirty{};
    EXPECT_TRUE(GetUpdateRect(hwnd_, &dirty, FALSE)) << "the box was not repainted";
    const ZemRectF& box = record_->layout.searchBoxRect;
    EXPECT_LE(dirty.left, box.left);
    EXPECT_GE(dirty.bottom, box.bottom);
  }
  // A paint in the hidden phase leaves out one rectangle: the caret's.
  auto fills = [&](bool shown) {
    caret.phaseOn = shown;
    ZemRecordingReset();
    InvalidateRect(hwnd_, nullptr, FALSE);
    UpdateWindow(hwnd_);
    return ZemRecordingCallsStartingWith("FillRect(").size();
  };
  const size_t hidden = fills(false);
  EXPECT_EQ(fills(true), hidden + 1) << "the caret is drawn in both phases";
  const POINT p = RowPoint(-1);
  ASSERT_GE(p.x, 0);
  SendMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
  SendMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
  ASSERT_FALSE(record_->searchBoxFocused);
  EXPECT_FALSE(KillTimer(hwnd_, kZemCaretTimerId)) << "the caret still blinks without the keyboard";
  ZemSetSearchText(L"");
}

// Shift+wheel and the tilt wheel move wide columns sideways, clamped.
TEST_F(ProgramRoutes, TheWheelScrollsWideColumnsSideways) {
  record_->view = kZemViewList;
  for (int i = 0; i < record_->listColumns.count; ++i) {
    record_->listColumns.columns[i].stretch = false;
    record_->listColumns.columns[i].width = 400;
  }
  const POINT row = RowPoint(-1);
  ASSERT_GE(row.x, 0);
  POINT screen = row;
  ClientToScreen(hwnd_, &screen);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  SendMessageW(hwnd_, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-120)), MAKELPARAM(screen.x, screen.y));
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  const double step = ZemScale(3) * 120;
  EXPECT_DOUBLE_EQ(record_->listView.horizontalOffset, step);
  // The tilt wheel: to the right (a positive delta) the view moves right, to the left it moves back.
  SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(record_->listView.horizontalOffset, step + ZemScale(60));
  SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(record_->listView.horizontalOffset, step - ZemScale(60));
  // Far past the end: clamped to the overflow; far back: 0.
  record_->listView.horizontalOffset = 0;
  for (int i = 0; i < 50; ++i)
    SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(1200)), MAKELPARAM(screen.x, screen.y));
  const double end = record_->listView.horizontalOffset;
  EXPECT_GT(end, step);
  EXPECT_LT(end, 50 * ZemScale(600));
  SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(1200)), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(record_->listView.horizontalOffset, end) << "not clamped at the overflow";
  SendMessageW(hwnd_, WM_MOUSEHWHEEL, MAKEWPARAM(0, static_cast<WORD>(-30000)), MAKELPARAM(screen.x, screen.y));
  EXPECT_DOUBLE_EQ(record_->listView.horizontalOffset, 0);
}

// A right click on a group header keeps the member rows selected and opens
// the group's menu.
TEST_F(ProgramRoutes, ARightClickOnAGroupHeaderKeepsTheSelection) {
  const ZemViewsEngineCalls calls = TwoGroups();
  ZemSetViewsEngine(&calls);
  record_->result = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(0x1000));
  ZemAggregateRefresh();
  ASSERT_TRUE(ZemGroupToggle(0));
  ZemSelectSingle(1);
  ZemSelectAdd(2);
  ASSERT_EQ(ZemSelectedCount(), 2);
  const POINT header = RowPoint(0);
  ASSERT_GE(header.x, 0);
  SendMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(header.x, header.y));
  SendMessageW(hwnd_, WM_RBUTTONUP, 0, MAKELPARAM(header.x, header.y));
  EXPECT_EQ(ZemSelectedCount(), 2) << "the member rows lost their selection";
  EXPECT_TRUE(ZemIsSelectedRow(1) && ZemIsSelectedRow(2));
  EXPECT_NE(ZemPopupMenuWindow(), nullptr) << "no group menu";
  ZemPopupMenuClose();
  ZemAggregateReset();
  record_->result = nullptr;
  ZemSetViewsEngine(nullptr);
}

// A menu owned by another window than the one last handled takes its owner's skin.
TEST_F(ProgramRoutes, AMenuTakesItsOwnersSkin) {
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 2);
  ASSERT_NE(other, nullptr);
  HWND b = Open(other);
  record_->skin = L"first";
  other->skin = L"second";
  SendMessageW(hwnd_, WM_NULL, 0, 0);  // binds the fixture's window
  ASSERT_EQ(ZemLoadedSkinName, L"first");
  ZemMenuItem item;
  item.id = 1;
  item.label = L"a";
  ZemShowPopupMenu(b, {100, 100}, {item}, 200);
  EXPECT_EQ(ZemLoadedSkinName, L"second");
  ZemPopupMenuClose();
}

// A match option switched in the settings searches again at once.
TEST_F(ProgramRoutes, AMatchOptionSearchesAgain) {
  Searchable();
  ZemSettingsSetTarget(record_);
  for (int id : {1651, 1651}) {
    const int before = SearchId();
    ZemSetCommand(nullptr, id);
    EXPECT_NE(SearchId(), before);
  }
  ZemSettingsSetTarget(nullptr);
}

// A match option the engine refused while it scanned reaches it when the scan ends.
TEST_F(ProgramRoutes, AMatchOptionRefusedDuringAScanAppliesWhenItEnds) {
  ASSERT_EQ(zem_db_Clear(engine_), 1);
  Searchable();
  const std::string before = zem_result_GetSearchSettings(record_->result);
  record_->matchOptions.caseSensitive = !record_->matchOptions.caseSensitive;  // kept by the window only
  ASSERT_EQ(zem_result_GetSearchSettings(record_->result), before);
  auto* done = new ZemScanDoneMsg{0, 1};
  SendMessageW(hwnd_, kZemWmScanDone, reinterpret_cast<WPARAM>(done), 0);
  EXPECT_NE(zem_result_GetSearchSettings(record_->result), before);
  record_->matchOptions.caseSensitive = !record_->matchOptions.caseSensitive;
}

// The slots of a table of routes that are empty (each slot one pointer).
template <class T>
std::set<size_t> EmptySlots(const T& table) {
  static_assert(sizeof(T) % sizeof(void*) == 0, "a table of function pointers");
  void* slots[sizeof(T) / sizeof(void*)];
  std::memcpy(slots, &table, sizeof(T));
  std::set<size_t> empty;
  for (size_t i = 0; i < sizeof(T) / sizeof(void*); ++i)
    if (!slots[i]) empty.insert(i);
  return empty;
}
#define ZEM_SLOT(T, member) (offsetof(T, member) / sizeof(void*))

// Every slot of the program's tables is filled by its start-up, except the
// ones that fall back to the system or the engine (named beside each slot).
TEST_F(ProgramRoutes, TheProgramFillsEveryRoute) {
  struct Table {
    const char* name;
    std::set<size_t> empty, optional;
  } const tables[] = {
      {"input routes", EmptySlots(ZemInputRoutesInstalled()),
       {ZEM_SLOT(ZemInputRoutes, keyHeld), ZEM_SLOT(ZemInputRoutes, ticks), ZEM_SLOT(ZemInputRoutes, doubleClickTime),
        ZEM_SLOT(ZemInputRoutes, imeResult)}},
      {"scale hooks", EmptySlots(ZemScaleHooksInstalled()), {}},
      {"frame surface", EmptySlots(ZemFrameSurfaceHooksInstalled()), {}},
      {"controls host", EmptySlots(ZemControlsHostHooks()), {ZEM_SLOT(ZemControlsHost, showMenu)}},
      {"bridge", EmptySlots(ZemBridgeRoutesInstalled()), {}},
      {"window configuration", EmptySlots(ZemWindowConfigRoutesInstalled()), {}},
      {"windowing", EmptySlots(ZemWindowingRoutesInstalled()), {}},
      {"plug-in host", EmptySlots(ZemPluginHostRoutesInstalled()), {}},
      {"links", EmptySlots(ZemLinksRoutesInstalled()), {}},
      {"preview plug-ins", EmptySlots(ZemPreviewPluginRoutesInstalled()), {}},
      {"search box", EmptySlots(ZemSearchBoxRoutesInstalled()), {}},
      {"frame", EmptySlots(ZemFrameRoutesInstalled()), {}},
      {"list", EmptySlots(ZemListRoutesInstalled()), {}},
      {"link host", EmptySlots(ZemUrlHostInstalled()), {ZEM_SLOT(ZemUrlHost, pathExists)}},
      {"drops", EmptySlots(ZemDropHooksInstalled()), {}},
      {"engine jobs", EmptySlots(ZemEngineJobHooksInstalled()),
       {ZEM_SLOT(ZemEngineJobHooks, engineState), ZEM_SLOT(ZemEngineJobHooks, call),
        ZEM_SLOT(ZemEngineJobHooks, refreshAllLists), ZEM_SLOT(ZemEngineJobHooks, timer)}},
  };
  for (const Table& t : tables)
    for (size_t slot : t.empty)
      EXPECT_TRUE(t.optional.count(slot)) << t.name << ": slot " << slot << " is empty";
}

// The configuration host of the shipped start-up answers for the windows,
// the plug-ins and the job queue: each row is something the host must do
// that the answer-nothing host does not, and is checked on both.
TEST_F(ProgramRoutes, TheConfigurationHostAnswersEveryCall) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 2);
  ASSERT_TRUE(main && other);
  ASSERT_EQ(record_->profileIndex, 1);
  ZemSearchWindow::SetCur(record_);
  // A plug-in mode source of two plug-ins, in place of the registry's.
  static std::wstring ran;
  static const ZemPluginModeSource modes = {
      [] { return 2; }, [](int plugin) { return std::wstring(plugin == 1 ? L"second" : L"first"); },
      [](int plugin, int mode, ZemPluginModeInfo* out) {
        if (plugin != 1 || mode != 0) return false;
        out->name = L"probe mode";
        return true;
      },
      [](int plugin, int mode, const std::wstring& text) { ran = std::to_wstring(plugin * 10 + mode) + text; }};
  const ZemPluginModeSource* shippedModes = ZemPluginModeSourceInstalled();
  ASSERT_NE(shippedModes, nullptr) << "no plug-in mode source";
  ZemSetPluginModeSource(&modes);
  static std::wstring warned;
  ZemEngineJobHooks hooks = ZemEngineJobHooksInstalled();
  const ZemEngineJobHooks shippedHooks = hooks;
  hooks.settingsWarning = [](const std::wstring& text) { warned = text; };
  ZemSetEngineJobHooks(hooks);
  const HWND h = hwnd_;
  ZemSearchWindow* const r = record_;
  auto exStyle = [h] { return GetWindowLongPtrW(h, GWL_EXSTYLE); };
  struct Row {
    const char* method;
    std::function<bool(ZemConfigHost&)> does;
  } const rows[] = {
      {"MainWindow", [&](ZemConfigHost& c) { return c.MainWindow() == main; }},
      {"CurrentWindow", [&](ZemConfigHost& c) { return c.CurrentWindow() == r; }},
      {"WindowOfProfile", [&](ZemConfigHost& c) { return c.WindowOfProfile(1) == r && !c.WindowOfProfile(2); }},
      {"HasHwnd", [&](ZemConfigHost& c) { return c.HasHwnd(r) && !c.HasHwnd(other); }},
      {"NormalWindowRect",
       [&](ZemConfigHost& c) {
         ZemWindowRect rect;
         return c.NormalWindowRect(r, &rect) && rect.width == 640 && rect.height == 400;
       }},
      {"SearchBoxText",
       [&](ZemConfigHost& c) {
         r->boxText = L"box words";
         return c.SearchBoxText(r) == L"box words";
       }},
      {"ChainTextForUndo",
       [&](ZemConfigHost& c) {
         ZemSetSearchText(L" abc ");
         const bool same = c.ChainTextForUndo() == L"abc";
         ZemSetSearchText(L"");
         return same;
       }},
      {"IsSearching",
       [&](ZemConfigHost& c) {
         r->shared->searching.store(true);
         const bool searching = c.IsSearching(r);
         r->shared->searching.store(false);
         return searching && !c.IsSearching(r);
       }},
      {"ErrorText",
       [&](ZemConfigHost& c) {
         r->errorText = L"refused";
         const bool same = c.ErrorText(r) == L"refused";
         r->errorText.clear();
         return same;
       }},
      {"SetHistoryTimer",
       [&](ZemConfigHost& c) {
         KillTimer(h, 13);
         c.SetHistoryTimer(r, 60000);
         return KillTimer(h, 13) != FALSE;
       }},
      {"KillHistoryTimer",
       [&](ZemConfigHost& c) {
         SetTimer(h, 13, 60000, nullptr);
         c.KillHistoryTimer(r);
         return KillTimer(h, 13) == FALSE;
       }},
      {"SwitchCurrent",
       [&](ZemConfigHost& c) {
         ZemWindowState* previous = c.SwitchCurrent(other);
         const bool switched = ZemSearchWindow::Cur() == other && previous == r;
         ZemSearchWindow::SetCur(r);
         return switched;
       }},
      {"RestoreCurrent",
       [&](ZemConfigHost& c) {
         ZemSearchWindow::SetCur(other);
         c.RestoreCurrent(r);
         const bool restored = ZemSearchWindow::Cur() == r;
         ZemSearchWindow::SetCur(r);
         return restored;
       }},
      {"ApplyTopmost",
       [&](ZemConfigHost& c) {
         r->topmost = true;
         c.ApplyTopmost(r);
         const bool on = (exStyle() & WS_EX_TOPMOST) != 0;
         r->topmost = false;
         c.ApplyTopmost(r);
         return on && (exStyle() & WS_EX_TOPMOST) == 0;
       }},
      {"ApplyTaskbarIcon",
       [&](ZemConfigHost& c) {
         r->taskbarIcon = false;
         c.ApplyTaskbarIcon(r);
         const bool hidden = (exStyle() & WS_EX_TOOLWINDOW) != 0;
         r->taskbarIcon = true;
         c.ApplyTaskbarIcon(r);
         return hidden && (exStyle() & WS_EX_TOOLWINDOW) == 0;
       }},
      {"InvalidateWindow",
       [&](ZemConfigHost& c) {
         ValidateRect(h, nullptr);
         c.InvalidateWindow(r);
         RECT dirty;
         return GetUpdateRect(h, &dirty, FALSE) != FALSE;
       }},
      {"LanguageChanged",
       [&](ZemConfigHost& c) {
         SetWindowTextW(h, L"stale");
         c.LanguageChanged(r);
         wchar_t title[64] = {};
         GetWindowTextW(h, title, 64);
         return std::wstring(title) != L"stale";
       }},
      {"LoadSkin",
       [&](ZemConfigHost& c) {
         const std::wstring before = ZemLoadedSkinName;
         c.LoadSkin(L"probe skin");
         const bool loaded = ZemLoadedSkinName == L"probe skin";
         ZemLoadedSkinName = before;
         return loaded;
       }},
      {"CapsuleValidateAll",
       [&](ZemConfigHost& c) {
         ZemCapsule tag;
         tag.key = L"gone";
         tag.modeIds = {L"no such mode"};
         r->chain.capsules = {tag};
         r->chain.cursor = 1;
         c.CapsuleValidateAll();
         const bool dropped = r->chain.capsules.empty();
         r->chain.capsules.clear();
         r->chain.cursor = 0;
         return dropped;
       }},
      {"PluginCount", [&](ZemConfigHost& c) { return c.PluginCount() == 2; }},
      {"PluginIdAt", [&](ZemConfigHost& c) { return c.PluginIdAt(1) == L"second"; }},
      {"PluginMode",
       [&](ZemConfigHost& c) {
         ZemPluginModeInfo info;
         return c.PluginMode(1, 0, &info) && info.name == L"probe mode" && !c.PluginMode(0, 0, &info);
       }},
      {"RunPluginMode",
       [&](ZemConfigHost& c) {
         ran.clear();
         c.RunPluginMode(1, 2, L"q");
         return ran == L"12q";
       }},
      {"SubmitTableJob", [&](ZemConfigHost& c) { return c.SubmitTableJob(7, "{}") == 2; }},
      {"SettingsWindowWarning",
       [&](ZemConfigHost& c) {
         warned.clear();
         c.SettingsWindowWarning(L"careful");
         return warned == L"careful";
       }},
  };
  ZemConfigHost nothing;
  for (const Row& row : rows) {
    EXPECT_TRUE(row.does(ZemHost())) << row.method << ": the shipped host does not do it";
    EXPECT_FALSE(row.does(nothing)) << row.method << ": the row cannot tell the default";
  }
  ZemSetPluginModeSource(shippedModes);
  ZemSetEngineJobHooks(shippedHooks);
}

// The single routes of the shipped start-up are set: the sources of the
// language, the scale and the drawn window, the backdrop's dialog test, the
// removal lock, the command-line links, and the engine calls of the user data.
TEST_F(ProgramRoutes, TheProgramSetsEverySingleRoute) {
  EXPECT_TRUE(ZemCurrentLanguageSourceInstalled());
  EXPECT_TRUE(ZemScaleSourceInstalled());
  ZemDrawWindow drawn;
  EXPECT_TRUE(ZemCurrentDrawWindow(&drawn)) << "no drawn-window source";
  EXPECT_TRUE(ZemBackdropOwnerTestInstalled());
  EXPECT_TRUE(ZemWindowRemovalLockInstalled());
  EXPECT_TRUE(ZemCommandLineLinkRouteInstalled());
  EXPECT_NE(ZemPluginModeSourceInstalled(), nullptr);
  ZemSetConfigEngineFor(engine_);
  ASSERT_NE(ZemEngineCalls(), nullptr) << "no engine calls for the user data";
  const int sync = zem_db_IsParentSizeSync(engine_);
  for (int on : {1, 0}) {
    zem_db_SetParentSizeSync(engine_, on);
    EXPECT_EQ(ZemEngineCalls()->IsParentSizeSync(), on == 1);
  }
  zem_db_SetParentSizeSync(engine_, sync);
  ZemSetConfigEngineFor(nullptr);
  EXPECT_EQ(ZemEngineCalls(), nullptr);
}

// Each timer the program starts on a search window has an owner.
TEST_F(ProgramRoutes, EveryTimerOfTheWindowHasAnOwner) {
  for (UINT_PTR id : {1, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 17, 19}) {
    EXPECT_TRUE(ZemWindowTimer(hwnd_, id)) << "timer " << id;
    KillTimer(hwnd_, id);
  }
  EXPECT_FALSE(ZemWindowTimer(hwnd_, 2)) << "an id no one starts";
}

// The settings window's outcome slots of the engine jobs are there from the
// start, and making its state again keeps a slot set elsewhere.
TEST_F(ProgramRoutes, TheEngineJobsOutcomesAreInstalledOnceAtStart) {
  ZemEngineJobHooks hooks = ZemEngineJobHooksInstalled();
  EXPECT_NE(hooks.excludedDirResult, nullptr);
  EXPECT_NE(hooks.tableSavedNotice, nullptr);
  EXPECT_NE(hooks.settingsWarning, nullptr);
  hooks.engineState = [] { return 7; };
  ZemSetEngineJobHooks(hooks);
  ZemSettingsStateInit();
  ASSERT_NE(ZemEngineJobHooksInstalled().engineState, nullptr);
  EXPECT_EQ(ZemEngineJobHooksInstalled().engineState(), 7);
  hooks.engineState = nullptr;
  ZemSetEngineJobHooks(hooks);
}

// A window setting from a link shows or hides the window's taskbar button.
TEST_F(ProgramRoutes, AWindowSettingShowsOrHidesTheTaskbarButton) {
  for (bool shown : {false, true}) {
    ZemApplyWindowSettingsJson(record_, shown ? "{\"任务栏图标\":true}" : "{\"任务栏图标\":false}");
    EXPECT_EQ((GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOOLWINDOW) == 0, shown);
  }
}

}  // namespace
