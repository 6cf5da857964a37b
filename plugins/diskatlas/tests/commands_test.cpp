// The drop-down lists, the tile menu and its commands, the hover card, the
// path box through the window's messages and the real clipboard, and the
// drag-out, in the space map window over the fixture drive M:.
#include <shlobj.h>

#include <thread>

#include "plugins/diskatlas/tests/map_window.h"

namespace diskatlas {
namespace {

class FakeDrives : public DriveSource {
 public:
  struct Drive {
    wchar_t letter;
    uint64_t used, total;
    UINT type = DRIVE_FIXED;
  };
  std::vector<Drive> drives;
  std::vector<std::wstring> asked;
  uint32_t LogicalDrives() override {
    uint32_t mask = 0;
    for (const Drive& d : drives) mask |= 1u << (d.letter - L'A');
    return mask;
  }
  UINT Type(const std::wstring& root) override {
    for (const Drive& d : drives)
      if (root[0] == d.letter) return d.type;
    return DRIVE_NO_ROOT_DIR;
  }
  bool Space(const std::wstring& root, uint64_t* freeBytes, uint64_t* totalBytes) override {
    asked.push_back(root);
    for (const Drive& d : drives)
      if (root[0] == d.letter) {
        // A share that does not answer holds the caller for the network's time-out.
        if (d.type == DRIVE_REMOTE) Sleep(20000);
        *totalBytes = d.total;
        *freeBytes = d.total - d.used;
        return true;
      }
    return false;
  }
};

constexpr uint64_t kGiB = 1ULL << 30;

std::vector<std::wstring> Labels() {
  std::vector<std::wstring> labels;
  for (const PopupEntry& e : Popup().rows) labels.push_back(e.separator ? L"-" : e.label);
  return labels;
}

TEST_F(MapWindow, TheDriveListOrdersByUseMarksTheCurrentDriveAndStaysInTheWindow) {
  FakeDrives fake;
  fake.drives = {{L'C', 300 * kGiB, 500 * kGiB},
                 {L'D', 900 * kGiB, 1000 * kGiB},
                 {L'E', 0, 0},
                 {L'F', 1 * kGiB, 2 * kGiB, DRIVE_REMOTE},
                 {L'G', 1 * kGiB, 2 * kGiB, DRIVE_NO_ROOT_DIR}};
  SetDriveSource(&fake);
  Open(L"C:");
  const Rect4 chip = View().geometry.chip;
  const ULONGLONG before = GetTickCount64();
  Click(static_cast<int>(chip.x + 5), static_cast<int>(chip.y + 5));
  EXPECT_LT(GetTickCount64() - before, 1000u) << "the network drive is not asked";
  ASSERT_TRUE(Popup().open);
  EXPECT_EQ(Popup().kind, 2);
  EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"D:", L"C:"}));
  EXPECT_EQ(fake.asked, (std::vector<std::wstring>{L"C:\\", L"D:\\", L"E:\\"}))
      << "only the reported local letters";
  const PopupEntry& c = Popup().rows[1];
  EXPECT_TRUE(c.current && c.disabled);
  EXPECT_EQ(c.detail, L"已用 300.00 GB · 总 500.00 GB");
  EXPECT_EQ(c.icon, 1);
  EXPECT_FALSE(Popup().rows[0].current);
  EXPECT_GE(Popup().rect.x, 4);
  // The current drive is never hot and not chosen.
  POINT p = RowPoint(1);
  Send(WM_MOUSEMOVE, p.x, p.y);
  EXPECT_EQ(Popup().hoverRow, -1);
  ExpectPicture("drive_list");
  // D: chosen: that drive's root is the view.
  ChooseRow(0);
  Load();
  EXPECT_FALSE(Popup().open);
  EXPECT_EQ(Win().navStack, std::vector<std::wstring>{L"D:\\"});

  fake.drives.clear();
  Click(static_cast<int>(chip.x + 5), static_cast<int>(chip.y + 5));
  ASSERT_EQ(Popup().rows.size(), 1u);
  EXPECT_EQ(Popup().rows[0].label, L"未检测到可用磁盘");
  EXPECT_TRUE(Popup().rows[0].disabled);
  // A press outside the list closes it.
  Send(WM_LBUTTONDOWN, 600, 500, MK_LBUTTON);
  Send(WM_LBUTTONUP, 600, 500);
  EXPECT_FALSE(Popup().open);
}

TEST(Popup, AListThatWouldPassAnEdgeIsMovedInside) {
  PopupList list;
  list.rows.resize(5);
  PlacePopup(&list, 1000, 700, 200, 1148, 798, 1);
  EXPECT_EQ(list.rect.y + list.rect.h, 798 - 8) << "ends 8 above the bottom";
  EXPECT_EQ(list.rect.x, 1148 - 200 - 8);
  PlacePopup(&list, -30, 1, 200, 1148, 798, 1);
  EXPECT_EQ(list.rect.x, 4);
  EXPECT_EQ(list.rect.y, 4);
  EXPECT_EQ(PopupHeight(list, 1.5f), 10 * 1.5f + 5 * 32 * 1.5f);
}

TEST_F(MapWindow, TheSortListMarksTheModeAndAChoiceIsWrittenAndShown) {
  State().sortMode = 2;
  Open(L"M:\\nested");
  const Rect4 b = View().geometry.sortButton;
  Click(static_cast<int>(b.x + 5), static_cast<int>(b.y + 5));
  ASSERT_TRUE(Popup().open);
  EXPECT_EQ(Popup().kind, 3);
  ASSERT_EQ(Popup().rows.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(Popup().rows[i].value, i + 1);
    EXPECT_EQ(Popup().rows[i].current, i == 2);
  }
  POINT p = RowPoint(1);
  Send(WM_MOUSEMOVE, p.x, p.y);
  ExpectPicture("sort_list");
  ChooseRow(2);
  EXPECT_FALSE(Popup().open);
  EXPECT_TRUE(Host().config.empty()) << "the current mode again changes nothing";
  Click(static_cast<int>(b.x + 5), static_cast<int>(b.y + 5));
  ChooseRow(0);
  EXPECT_EQ(State().sortMode, 0);
  EXPECT_EQ(Host().config, std::vector<std::string>{"{\"排序\":\"0\"}"});
  EXPECT_EQ(View().statusText, L"已按大小排序");
}

TEST_F(MapWindow, TheTileMenuOfAFolderAndOfAFileAndItsCommands) {
  Open(L"M:\\nested");
  const MapTile* folder = Tile(L"M:\\nested\\a");
  ASSERT_NE(folder, nullptr);
  POINT at{static_cast<LONG>(folder->rect.x + 40), static_cast<LONG>(folder->rect.y + 8)};
  POINT screen = at;
  ClientToScreen(Hwnd(), &screen);
  SendMessageW(Hwnd(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Hwnd()), MAKELPARAM(screen.x, screen.y));
  ASSERT_TRUE(Popup().open);
  EXPECT_EQ(Popup().kind, 1);
  EXPECT_EQ(Labels(), (std::vector<std::wstring>{L"进入此目录", L"打开所在位置", L"在资源管理器中定位", L"-", L"复制路径",
                                                  L"复制名称", L"-", L"刷新当前视图"}));
  std::vector<int32_t> icons;
  std::vector<uint64_t> values;
  for (const PopupEntry& e : Popup().rows) {
    icons.push_back(e.icon);
    values.push_back(e.value);
    EXPECT_FALSE(e.disabled);
  }
  EXPECT_EQ(icons, (std::vector<int32_t>{2, 4, 5, 0, 6, 7, 0, 8}));
  EXPECT_EQ(values, (std::vector<uint64_t>{1, 2, 3, 0, 4, 5, 0, 6}));
  ExpectPicture("tile_menu");
  ChooseRow(4);
  EXPECT_EQ(Host().clipboard, std::vector<std::string>{"M:\\nested\\a"});
  EXPECT_EQ(View().statusText, L"已复制路径");
  const int32_t folderId = Tile(L"M:\\nested\\a")->node->id;
  const struct {
    size_t row;
    const char* copied;
    const wchar_t* status;
    int32_t locate;  // -1: nothing opened
  } folderRows[] = {{5, "a", L"已复制名称", -1}, {1, nullptr, nullptr, 1}, {2, nullptr, nullptr, 1}};
  for (const auto& r : folderRows) {
    Host() = HostCalls();
    SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(screen.x, screen.y));
    ChooseRow(r.row);
    if (r.copied) {
      EXPECT_EQ(Host().clipboard, std::vector<std::string>{r.copied});
      EXPECT_EQ(View().statusText, r.status);
    }
    if (r.locate >= 0) {
      ASSERT_EQ(Host().opened.size(), 1u) << r.row;
      EXPECT_EQ(Host().opened[0].token, 7u);
      EXPECT_EQ(Host().opened[0].id, static_cast<uint32_t>(folderId));
      EXPECT_EQ(Host().opened[0].locate, r.locate) << r.row;
    }
  }
  // A file: "打开" opens it with its program, and there is no folder to enter.
  const MapTile* file = Tile(L"M:\\nested\\top.bin");
  ASSERT_NE(file, nullptr);
  const int32_t fileId = file->node->id;
  POINT fp = Centre(file);
  ClientToScreen(Hwnd(), &fp);
  Host() = HostCalls();
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(fp.x, fp.y));
  EXPECT_EQ(Popup().rows[1].label, L"打开");
  EXPECT_EQ(Popup().rows[0].label, L"进入此目录");
  EXPECT_TRUE(Popup().rows[0].disabled);
  ChooseRow(0);
  EXPECT_FALSE(Popup().open) << "a click on the disabled row closes the list";
  EXPECT_EQ(Win().navStack.back(), L"M:\\nested\\");
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(fp.x, fp.y));
  ChooseRow(1);
  ASSERT_EQ(Host().opened.size(), 1u);
  EXPECT_EQ(Host().opened[0].id, static_cast<uint32_t>(fileId));
  EXPECT_EQ(Host().opened[0].locate, 0);
  // Enter on the folder, then refresh: the view is read again.
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(screen.x, screen.y));
  ChooseRow(0);
  Load();
  EXPECT_EQ(Win().navStack.back(), L"M:\\nested\\a\\");
  const MapTile* b = Tile(L"M:\\nested\\a\\b");
  ASSERT_NE(b, nullptr);
  POINT bp = Centre(b);
  ClientToScreen(Hwnd(), &bp);
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(bp.x, bp.y));
  ChooseRow(7);
  EXPECT_TRUE(View().loading);
  Load();
  EXPECT_NE(Tile(L"M:\\nested\\a\\b"), nullptr);
  // A keyboard context menu is ignored.
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, -1);
  EXPECT_FALSE(Popup().open);
}

// A tile keeps the id its item had when the folder was listed, and ids are
// rows that the engine hands to other files: 打开, 在资源管理器中定位 and a
// double click act on the id the tile's path has now, or on nothing.
TEST_F(MapWindow, AStaleTileOpensOnlyWhatItsPathNamesNow) {
  struct Restore {
    zem_engine* engine;
    ~Restore() {
      if (zem_db_GetFileIdByPath(engine, "M:\\nested\\top.bin") < 0 &&
          zem_db_RenamePath(engine, "M:\\nested\\other.bin", "top.bin") != 1)
        zem_db_ScanPath(engine, "[\"M:\\\\\"]", 0);
    }
  } restore{engine_};
  Open(L"M:\\nested");
  const MapTile* file = Tile(L"M:\\nested\\top.bin");
  ASSERT_NE(file, nullptr);
  N* node = file->node;
  const int32_t id = node->id;
  POINT centre = Centre(file), fp = centre;
  ClientToScreen(Hwnd(), &fp);
  auto act = [&](int how) {
    Host() = HostCalls();
    if (how == 0) {
      Send(WM_LBUTTONDBLCLK, centre.x, centre.y, MK_LBUTTON);
    } else {
      SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(fp.x, fp.y));
      ChooseRow(how);  // 1 打开, 2 在资源管理器中定位
    }
  };
  // The row now names another path, and the tile's path is in no row.
  ASSERT_EQ(zem_db_RenamePath(engine_, "M:\\nested\\top.bin", "other.bin"), 1);
  for (int how : {0, 1, 2}) {
    act(how);
    EXPECT_TRUE(Host().opened.empty()) << how;
    EXPECT_EQ(View().statusText, L"索引中已没有 M:\\nested\\top.bin, 请刷新当前视图") << how;
  }
  // The path indexed again while the tile holds another row's id: the row the
  // path has now is opened.
  ASSERT_EQ(zem_db_RenamePath(engine_, "M:\\nested\\other.bin", "top.bin"), 1);
  node->id = Tile(L"M:\\nested\\a")->node->id;
  const struct {
    int how;
    int32_t locate;
  } opens[] = {{0, 1}, {1, 0}, {2, 1}};
  for (const auto& o : opens) {
    act(o.how);
    ASSERT_EQ(Host().opened.size(), 1u) << o.how;
    EXPECT_EQ(Host().opened[0].id, static_cast<uint32_t>(id)) << o.how;
    EXPECT_EQ(Host().opened[0].locate, o.locate) << o.how;
  }
}

// While the index is loading, saving or scanning, a file that is there is not
// reported gone: 打开, 定位 and a double click say the index is busy.
TEST_F(MapWindow, WhileTheIndexIsBusyOpeningSaysSoAndNotThatTheFileIsGone) {
  Open(L"M:\\nested");
  const MapTile* file = Tile(L"M:\\nested\\top.bin");
  ASSERT_NE(file, nullptr);
  POINT centre = Centre(file), fp = centre;
  ClientToScreen(Hwnd(), &fp);
  const struct {
    int32_t state;  // pinned engine state; -2: no engine
    const wchar_t* text;
    size_t opened;
  } cases[] = {
      {1, L"索引正在更新, 请稍后再试", 0},
      {2, L"索引正在更新, 请稍后再试", 0},
      {3, L"索引正在更新, 请稍后再试", 0},
      {-2, L"引擎不可用, 无法打开 M:\\nested\\top.bin", 0},
      {0, L"", 1},
  };
  for (const auto& c : cases) {
    for (int how : {0, 1, 2}) {  // a double click, 打开, 在资源管理器中定位
      Host() = HostCalls();
      View().statusText.clear();
      if (how == 0) {
        PinEngineState(c.state == -2 ? -1 : c.state);
        zem_SetDefaultEngine(c.state == -2 ? nullptr : engine_);
        Send(WM_LBUTTONDBLCLK, centre.x, centre.y, MK_LBUTTON);
      } else {
        SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(fp.x, fp.y));
        PinEngineState(c.state == -2 ? -1 : c.state);
        zem_SetDefaultEngine(c.state == -2 ? nullptr : engine_);
        ChooseRow(how);
      }
      PinEngineState(-1);
      zem_SetDefaultEngine(engine_);
      EXPECT_EQ(Host().opened.size(), c.opened) << c.state << " " << how;
      if (c.opened == 0) EXPECT_EQ(View().statusText, c.text) << c.state << " " << how;
      if (c.opened) EXPECT_EQ(View().statusText.find(L"索引"), std::wstring::npos) << how;
      EXPECT_EQ(View().statusText.find(L"已没有"), std::wstring::npos) << c.state << " " << how;
    }
  }
}

// 刷新当前视图 reads the folder from the engine again: a file added on disk
// (and read by the engine) appears, where the kept listing did not show it.
TEST_F(MapWindow, RefreshShowsAFileAddedOnDisk) {
  const wchar_t* const added = L"M:\\nested\\a\\added.bin";
  struct Restore {
    const wchar_t* path;
    zem_engine* engine;
    ~Restore() {
      DeleteFileW(path);
      zem_db_ScanPath(engine, "[\"M:\\\\\"]", 0);
    }
  } restore{added, engine_};
  Open(L"M:\\nested\\a");
  ASSERT_EQ(Tile(added), nullptr);
  EXPECT_EQ(View().currentTotals.bytes, 1800u);
  HANDLE f = CreateFileW(added, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  std::string bytes(2000, 'x');
  DWORD written = 0;
  WriteFile(f, bytes.data(), 2000, &written, nullptr);
  CloseHandle(f);
  ASSERT_EQ(written, 2000u);
  ASSERT_EQ(zem_db_ScanPath(engine_, "[\"M:\\\\\"]", 0), 1);
  ShowFolder(L"M:\\nested\\a\\");
  Load();
  EXPECT_EQ(Tile(added), nullptr) << "shown from the kept listing";
  const MapTile* b = Tile(L"M:\\nested\\a\\b");
  ASSERT_NE(b, nullptr);
  POINT bp = Centre(b);
  ClientToScreen(Hwnd(), &bp);
  SendMessageW(Hwnd(), WM_CONTEXTMENU, 0, MAKELPARAM(bp.x, bp.y));
  ASSERT_EQ(Popup().rows.size(), 8u);
  EXPECT_EQ(Popup().rows[7].label, L"刷新当前视图");
  ChooseRow(7);
  Load();
  const MapTile* file = Tile(added);
  ASSERT_NE(file, nullptr) << "refreshed";
  EXPECT_EQ(file->node->size, 2000u);
  EXPECT_FALSE(file->node->isDir);
  EXPECT_EQ(View().currentTotals.bytes, 3800u);
  EXPECT_NE(Tile(L"M:\\nested\\a\\b"), nullptr);
}

TEST_F(MapWindow, TheTileMenuNearTheCornerStaysInsideTheClientArea) {
  Open(L"M:\\nested");
  RECT rc;
  GetClientRect(Hwnd(), &rc);
  POINT corner{rc.right - 20, rc.bottom - 60};
  ClientToScreen(Hwnd(), &corner);
  ShowMapContextMenu(L"M:\\nested\\a", true, corner);
  EXPECT_LE(Popup().rect.x + Popup().rect.w, rc.right - 8);
  EXPECT_LE(Popup().rect.y + Popup().rect.h, rc.bottom - 8);
}

TEST_F(MapWindow, TheHoverCardsRowsShareAndPlace) {
  Open(L"M:\\nested");
  const N* file = Tile(L"M:\\nested\\top.bin")->node;
  const N* folder = Tile(L"M:\\nested\\a")->node;
  N empty;
  empty.isDir = true;
  EXPECT_EQ(DetailRows(*file, 2070, 0).size(), 3u);
  std::vector<CardRow> rows = DetailRows(*folder, 2070, 0);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[3].value, L"5 (文件 3 · 文件夹 2)");
  EXPECT_EQ(DetailRows(empty, 10, 0).size(), 3u);
  EXPECT_EQ(DetailRows(*file, 50, 0)[2].value, L"100.00%") << "an only child";
  EXPECT_EQ(DetailRows(*file, 0, 0)[2].value, L"0.00%");
  // Shown by the hover timer; near the bottom-right corner it opens above
  // and to the left of the pointer.
  POINT p = Centre(Tile(L"M:\\nested\\top.bin"));
  Send(WM_MOUSEMOVE, p.x, p.y);
  Timer(1);
  ASSERT_TRUE(Win().hoverShown);
  ExpectPicture("card_file");
  POINT f{static_cast<LONG>(Tile(L"M:\\nested\\a")->rect.x + 300), static_cast<LONG>(Tile(L"M:\\nested\\a")->rect.y + 8)};
  Send(WM_MOUSEMOVE, f.x, f.y);
  Timer(1);
  ExpectPicture("card_folder");
  PaintScene scene;
  FillPaintScene(&scene);
  scene.hoverX = 1100;
  scene.hoverY = 760;
  Gdiplus::Bitmap surface(1, 1, PixelFormat32bppPARGB);
  Gdiplus::Graphics g(&surface);
  Gdiplus::RectF card = DetailPanelRect(&g, scene, 1148, 798);
  EXPECT_LT(card.X + card.Width, 1100);
  EXPECT_LT(card.Y + card.Height, 760);
  // A long path wraps and the card grows.
  N deep = *file;
  deep.path = L"M:\\" + std::wstring(120, L'x') + L"\\" + std::wstring(120, L'y');
  scene.hoverNode = &deep;
  EXPECT_GT(DetailPanelRect(&g, scene, 1148, 798).Height, card.Height + 20);
  // Not drawn while a list is open.
  const Rect4 b = View().geometry.sortButton;
  Click(static_cast<int>(b.x + 5), static_cast<int>(b.y + 5));
  EXPECT_FALSE(Win().hoverShown);
}

// The path box through the window: a click starts editing, characters and
// the input method's result go in, Enter opens what was typed.
TEST_F(MapWindow, ThePathBoxTakesCharactersTheImeResultAndEnter) {
  Open(L"M:\\nested");
  const Rect4 box = View().geometry.pathBox;
  auto clickBox = [&] { Click(static_cast<int>(box.x + box.w - 20), static_cast<int>(box.y + box.h / 2)); };
  clickBox();
  EXPECT_TRUE(Win().editing);
  EXPECT_EQ(Win().caret, static_cast<int32_t>(Win().pathText.size())) << "a click past the text";
  Win().pathText.clear();
  Win().caret = 0;
  for (wchar_t c : std::wstring(L"M:\x1f\x7f\\nested"))
    SendMessageW(Hwnd(), WM_CHAR, c, 0);
  EXPECT_EQ(Win().pathText, L"M:\\nested") << "characters 31 and 127 are ignored";
  SetImeResultReader([](HWND) { return std::wstring(L"报告"); });
  SendMessageW(Hwnd(), WM_IME_COMPOSITION, 0, GCS_RESULTSTR);
  EXPECT_EQ(Win().pathText, L"M:\\nested报告");
  // Shift+Left twice: the two characters selected, as painted.
  HandlePathBoxKey(VK_LEFT, false, true);
  HandlePathBoxKey(VK_LEFT, false, true);
  EXPECT_EQ(Win().anchor, 11);
  ExpectPicture("path_box_selection");
  const struct {
    const wchar_t* text;
    bool editing;
    std::vector<std::wstring> stack;
    const wchar_t* status;  // null: not checked
  } commits[] = {
      {L"", true, {L"M:\\", L"M:\\nested\\"}, nullptr},
      {L"M:\\", false, {L"M:\\"}, nullptr},
      {L"M:\\nested\\a\\b\\", false, {L"M:\\", L"M:\\nested\\a\\b\\"}, nullptr},
      {L"abc", false, {L"M:\\", L"M:\\nested\\a\\b\\"}, L"请输入有效的路径 (如 D:\\xxx 或 D:)"},
  };
  for (const auto& c : commits) {
    clickBox();
    Win().pathText = c.text;
    Win().caret = static_cast<int32_t>(Win().pathText.size());
    SendMessageW(Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
    Load();
    EXPECT_EQ(Win().editing, c.editing) << WideToUtf8(c.text);
    EXPECT_EQ(Win().navStack, c.stack) << WideToUtf8(c.text);
    if (c.status) EXPECT_EQ(View().statusText, c.status);
    EXPECT_EQ(Win().pathText, c.text) << "the typed text stays";
  }
  // Escape ends editing; without editing it closes the deepest folder.
  clickBox();
  SendMessageW(Hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(Win().editing);
  // A 40,000-character path typed and Enter: cut at the longest path, and
  // the window still answers.
  clickBox();
  Win().pathText = L"M:\\";
  Win().caret = 3;
  InsertPathBoxText(std::wstring(40000, L'q'));
  SendMessageW(Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  Load();
  UpdateWindow(Hwnd());
  EXPECT_EQ(Win().pathText.size(), kMaxPathBoxText);
  EXPECT_TRUE(View().tiles.empty());
}

// The real clipboard (these tests hold ctest's clipboard lock).
TEST_F(MapWindow, CopyCutAndPasteThroughTheClipboard) {
  Open(L"M:\\nested");
  auto clipboardText = [] {
    std::wstring text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
      text = static_cast<const wchar_t*>(GlobalLock(h));
      GlobalUnlock(h);
    }
    CloseClipboard();
    return text;
  };
  auto setClipboard = [](const std::wstring& text) {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * 2);
    memcpy(GlobalLock(block), text.c_str(), (text.size() + 1) * 2);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
  };
  Win().pathText = L"C:\\ab\\cd";
  Win().caret = 5;
  Win().anchor = 3;
  HandlePathBoxKey('C', true, false);
  EXPECT_EQ(clipboardText(), L"ab");
  HandlePathBoxKey('X', true, false);
  EXPECT_EQ(Win().pathText, L"C:\\\\cd");
  EXPECT_EQ(Win().caret, 3);
  setClipboard(L"a\r\nb");
  HandlePathBoxKey('V', true, false);
  EXPECT_EQ(Win().pathText, L"C:\\a  b\\cd");
  // A paste of 1 MiB stops at the longest path; Enter on it answers.
  setClipboard(std::wstring(1 << 20, L'z'));
  Win().anchor = -1;
  HandlePathBoxKey('V', true, false);
  EXPECT_EQ(Win().pathText.size(), kMaxPathBoxText);
  Win().editing = true;
  SendMessageW(Hwnd(), WM_KEYDOWN, VK_RETURN, 0);
  Load();
  UpdateWindow(Hwnd());
  EXPECT_FALSE(Win().editing);
  Win().pathText = L"C:\\a  b\\cd";
  Win().caret = static_cast<int32_t>(Win().pathText.size());
  // A cut while another window holds the clipboard open keeps the text.
  Win().anchor = 0;
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr), done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    HWND other = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    bool held = OpenClipboard(other);
    SetEvent(opened);
    WaitForSingleObject(done, 10000);
    if (held) CloseClipboard();
    DestroyWindow(other);
  });
  WaitForSingleObject(opened, 10000);
  HandlePathBoxKey('X', true, false);
  EXPECT_EQ(Win().pathText, L"C:\\a  b\\cd") << "nothing copied, nothing cut";
  EXPECT_EQ(Win().anchor, 0);
  SetEvent(done);
  holder.join();
  CloseHandle(opened);
  CloseHandle(done);
}

// The drag-out hands the Shell a data object; the tests take it from the
// DoDragDrop seam and read its Shell ID list and file list.
std::vector<std::wstring> g_dragged;
HRESULT CatchDrag(IDataObject* data, IDropSource*, DWORD, DWORD* effect) {
  g_dragged.clear();
  FORMATETC format{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM medium{};
  if (SUCCEEDED(data->GetData(&format, &medium))) {
    HDROP drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    UINT n = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
      wchar_t name[MAX_PATH];
      DragQueryFileW(drop, i, name, MAX_PATH);
      g_dragged.push_back(name);
    }
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  FORMATETC ids{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(CFSTR_SHELLIDLIST)), nullptr, DVASPECT_CONTENT, -1,
                TYMED_HGLOBAL};
  if (SUCCEEDED(data->GetData(&ids, &medium))) {
    const CIDA* cida = static_cast<const CIDA*>(GlobalLock(medium.hGlobal));
    g_dragged.push_back(L"ids:" + std::to_wstring(cida->cidl));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
  }
  *effect = DROPEFFECT_COPY;
  return DRAGDROP_S_DROP;
}

TEST_F(MapWindow, ADragOutHandsTheShellTheDraggedTileOrTheSelectionInOrder) {
  OleInitialize(nullptr);
  SetDoDragDrop(CatchDrag);
  Open(L"M:\\many");
  const std::wstring a = L"M:\\many\\f250", b = L"M:\\many\\f249", c = L"M:\\many\\f248";
  POINT pa = Centre(Tile(a)), pb = Centre(Tile(b)), pc = Centre(Tile(c));
  Click(pc.x, pc.y, MK_CONTROL);
  Click(pa.x, pa.y, MK_CONTROL);
  auto drag = [&](POINT p) {
    g_dragged.clear();
    Send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
    Send(WM_MOUSEMOVE, p.x + 8, p.y, MK_LBUTTON);
    Send(WM_LBUTTONUP, p.x + 8, p.y);
  };
  drag(pb);
  EXPECT_EQ(g_dragged, (std::vector<std::wstring>{b, L"ids:1"})) << "an unselected tile alone";
  drag(pa);
  EXPECT_EQ(g_dragged, (std::vector<std::wstring>{c, a, L"ids:2"})) << "the selection, in selection order";
  EXPECT_EQ(Win().selectedList, (std::vector<std::wstring>{c, a})) << "nothing changed";
  OleUninitialize();
}

}  // namespace
}  // namespace diskatlas

namespace diskatlas {
namespace {

HRESULT g_realResult = E_FAIL;
HRESULT RealDrag(IDataObject* data, IDropSource* source, DWORD effects, DWORD* effect) {
  // Escape arrives once the drag loop runs (posted before it starts, and
  // again from a timer in case the first one was read too early).
  PostMessageW(Win().hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  SetTimer(Win().hwnd, 99, 300, [](HWND hwnd, UINT, UINT_PTR, DWORD) { PostMessageW(hwnd, WM_KEYDOWN, VK_ESCAPE, 0); });
  g_realResult = ::DoDragDrop(data, source, effects, effect);
  KillTimer(Win().hwnd, 99);
  return g_realResult;
}

TEST_F(MapWindow, ARealDragUnderWineIsCancelledByEscapeAndChangesNothing) {
  OleInitialize(nullptr);
  SetDoDragDrop(RealDrag);
  Open(L"M:\\many");
  POINT p = Centre(Tile(L"M:\\many\\f250"));
  Click(p.x, p.y);
  const std::vector<std::wstring> before = Win().selectedList;
  const size_t tiles = View().tiles.size();
  Send(WM_LBUTTONDOWN, p.x, p.y, MK_LBUTTON);
  Send(WM_MOUSEMOVE, p.x + 8, p.y, MK_LBUTTON);
  Send(WM_LBUTTONUP, p.x + 8, p.y);
  EXPECT_EQ(g_realResult, DRAGDROP_S_CANCEL);
  EXPECT_EQ(Win().selectedList, before);
  EXPECT_EQ(View().tiles.size(), tiles);
  OleUninitialize();
}

}  // namespace
}  // namespace diskatlas

namespace diskatlas {
namespace {

// The system's drives under Wine: C: is there with its space, and the
// removable M: of the fixture is asked without a system box.
TEST(Popup, TheRealDrivesIncludeC) {
  SetDriveSource(nullptr);
  bool c = false;
  for (const DriveInfo& d : EnumerateDrives()) {
    EXPECT_GT(d.total, 0u) << WideToUtf8(d.label);
    EXPECT_EQ(d.root, d.label + L"\\");
    c = c || d.label == L"C:";
  }
  EXPECT_TRUE(c);
}

}  // namespace
}  // namespace diskatlas
