// The file drag's data object and the search windows' drop target.
#include <gtest/gtest.h>

#include "app/base/win32.h"
#include <ole2.h>
#include <shellapi.h>

#include "app/links/file_drag.h"
#include "app/pluginhost/contrib.h"
#include "app/links/shell_files.h"
#include "app/links/tests/fake_neighbours.h"
#include "app/links/text_drag.h"
#include "app/base/program_utils.h"

namespace {

// Starts from an empty payload, so a data object that offers nothing readable gives no paths and
// empty text.
ZemDropPayload Read(IDataObject* data) {
  ZemDropPayload p;
  ZemReadDropPayload(data, &p);
  return p;
}

// Asks for the effect as a separate clipboard format beside the file list. It returns 0 when the
// format is not offered, 1 for copy and 2 for move.
DWORD PreferredEffect(IDataObject* data) {
  FORMATETC f{static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Preferred DropEffect")), nullptr, DVASPECT_CONTENT,
              -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  if (FAILED(data->GetData(&f, &m))) return 0;
  // The value is copied out while the memory is locked, because ReleaseStgMedium ends the use of
  // that memory.
  DWORD e = *static_cast<DWORD*>(GlobalLock(m.hGlobal));
  GlobalUnlock(m.hGlobal);
  ReleaseStgMedium(&m);
  return e;
}

TEST(FileDataObject, OffersTheFilesInOrderWithTheCopyEffect) {
  std::vector<std::wstring> paths;
  // Ten names, each with a space and non-ASCII letters, so both the order and the wide characters
  // are checked.
  for (int i = 0; i < 10; ++i) paths.push_back(L"C:\\drop\\" + std::to_wstring(i) + L" 报告.txt");
  IDataObject* data = ZemFileDataObjectCreate(paths);
  ASSERT_NE(data, nullptr);
  ZemDropPayload p = Read(data);
  EXPECT_EQ(p.paths, paths);
  EXPECT_EQ(p.text, L"");
  EXPECT_EQ(PreferredEffect(data), 1u);
  FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  EXPECT_EQ(data->QueryGetData(&text), DV_E_FORMATETC);
  data->Release();
  // No files and empty names: nothing read.
  data = ZemFileDataObjectCreate({});
  EXPECT_TRUE(Read(data).paths.empty());
  data->Release();
  data = ZemFileDataObjectCreate({L"", L""});
  EXPECT_TRUE(Read(data).paths.empty());
  data->Release();
  // There is nothing to compare here: the call only has to return when there is no data object.
  Read(nullptr);
}

TEST(FileDataObject, ABlockIsReadWithinItsBytes) {
  // The block is a 20-byte header followed by two-byte characters. "C:\a" fills bytes 20 to 27 and
  // its terminator ends at 30. A cut at 28 therefore keeps just the first name, and a cut at 34
  // adds the two characters "D:".
  std::string block = ZemFileListBlock({L"C:\\a", L"D:\\bc"});
  EXPECT_EQ(ZemFileListFromBlock(block.data(), block.size()), (std::vector<std::wstring>{L"C:\\a", L"D:\\bc"}));
  // Cut short: the names end with the block; an offset past it or a short header give none.
  EXPECT_EQ(ZemFileListFromBlock(block.data(), 28), (std::vector<std::wstring>{L"C:\\a"}));
  EXPECT_EQ(ZemFileListFromBlock(block.data(), 34), (std::vector<std::wstring>{L"C:\\a", L"D:"}));
  EXPECT_TRUE(ZemFileListFromBlock(block.data(), 19).empty());
  // Overwrites the low byte of the names' offset. The offset becomes 100, past the 44 bytes of the
  // block.
  block[0] = 100;
  EXPECT_TRUE(ZemFileListFromBlock(block.data(), block.size()).empty());
  // An ANSI list.
  std::string ansi(20, '\0');
  // The wide flag stays zero, which marks one-byte characters, and the names start at byte 20. The
  // length 15 is given explicitly because the literal contains null characters: 9 bytes for the
  // first name, 5 for the second and 1 to end the list.
  ansi[0] = 20;
  ansi += std::string("C:\\x.txt\0E:\\y\0\0", 15);
  EXPECT_EQ(ZemFileListFromBlock(ansi.data(), ansi.size()), (std::vector<std::wstring>{L"C:\\x.txt", L"E:\\y"}));
}

TEST(FileDataObject, ATextPayloadOfTenMegabytes) {
  // 5 × 1024 × 1024 characters of two bytes each make the ten megabytes.
  const std::wstring big(5 * 1024 * 1024, L'字');
  IDataObject* data = ZemTextDataObjectCreate(big);
  ASSERT_NE(data, nullptr);
  ZemDropPayload p = Read(data);
  EXPECT_EQ(p.text.size(), big.size());
  EXPECT_TRUE(p.paths.empty());
  data->Release();
}

// ---- The drop target over a fake sidebar ----

struct SidebarRecord {
  // Group 0 droppable with items 0..2 in the band y 0..99 (item = y / 30, the rest of the band the group's
  // area); group 1 below it (y 100..199) without OnDrop.
  std::vector<std::pair<int, int>> over;
  std::vector<bool> active;
  // Holds the last value passed to dropActive, and is what dropActiveNow reports back to the drop
  // target.
  bool activeNow = false;
  struct Delivery {
    int group, item;
    ZemDropPayload payload;
  };
  std::vector<Delivery> delivered;
};
// The hooks capture nothing and reach their record through this function. The fixture resets it
// for each test.
SidebarRecord& Side() {
  static SidebarRecord s;
  return s;
}

ZemDropHooks FakeSidebar() {
  ZemDropHooks h;
  // Coordinates are the window's client pixels. At x = 10, y = 40 hits group 0, item 1; y = 95
  // hits group 0 with item -1; y = 150 hits group 1. An x above 200 is outside the sidebar.
  h.hitTest = [](int x, int y, int* group, int* item) {
    if (x > 200 || y < 0 || y >= 200) return false;
    *group = y / 100;
    *item = *group == 0 && y < 90 ? y / 30 : -1;
    return true;
  };
  h.droppable = [](int group) { return group == 0; };
  h.dropOver = [](int g, int i) { Side().over.push_back({g, i}); };
  h.dropActive = [](bool a) {
    Side().active.push_back(a);
    Side().activeNow = a;
  };
  h.dropActiveNow = [] { return Side().activeNow; };
  h.deliver = [](int g, int i, const ZemDropPayload& p) { Side().delivered.push_back({g, i, p}); };
  return h;
}

// Joins the fake sidebar to a real window, so that the drop target can turn screen points into
// client points.
class DropTargetTest : public LinksTest {
 protected:
  void SetUp() override {
    // The base comes first, because it creates the w_ that receives the window handle.
    LinksTest::SetUp();
    Side() = SidebarRecord();
    ZemSetDropHooks(FakeSidebar());
    w_->hwnd = CreateWindowExW(0, L"STATIC", L"drop", WS_POPUP, 0, 0, 400, 300, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w_->hwnd, nullptr);
    target_ = ZemDropTargetCreate(w_->hwnd);
  }
  void TearDown() override {
    // The target is released while its window still exists. The handle is then cleared before the
    // base resets the window records.
    target_->Release();
    DestroyWindow(w_->hwnd);
    w_->hwnd = nullptr;
    ZemSetDropHooks(ZemDropHooks());
    LinksTest::TearDown();
  }
  // A drop target receives screen coordinates, while the tests think in client ones.
  POINTL At(int x, int y) {
    POINT p{x, y};
    ClientToScreen(w_->hwnd, &p);
    return POINTL{p.x, p.y};
  }
  IDropTarget* target_ = nullptr;
};

TEST_F(DropTargetTest, TextOverADroppableGroupCopiesElsewhereNothing) {
  IDataObject* text = ZemTextDataObjectCreate(L"报告 @图片");
  struct Case {
    int x, y;
    DWORD effect;
    std::pair<int, int> highlight;
  } cases[] = {
      {10, 40, DROPEFFECT_COPY, {0, 1}},    // an item slot
      {10, 95, DROPEFFECT_COPY, {0, -1}},   // the group's area
      {10, 150, DROPEFFECT_NONE, {-1, -1}},  // a group without OnDrop
      {300, 40, DROPEFFECT_NONE, {-1, -1}},  // the list
  };
  DWORD effect = DROPEFFECT_COPY;
  // Entering over the list already marks the drag as active, although nothing can be dropped
  // there.
  ASSERT_EQ(target_->DragEnter(text, MK_LBUTTON, At(300, 40), &effect), S_OK);
  EXPECT_EQ(Side().active, std::vector<bool>{true});
  for (const Case& c : cases) {
    // The effect is both input and output. It is set again for each point so that the previous
    // answer does not limit the next.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target_->DragOver(MK_LBUTTON, At(c.x, c.y), &effect);
    EXPECT_EQ(effect, c.effect);
    EXPECT_EQ(Side().over.back(), c.highlight);
  }
  target_->DragLeave();
  EXPECT_EQ(Side().active.back(), false);
  text->Release();
  // Dragging over the window must leave the current search window as it was.
  EXPECT_EQ(ZemSearchWindow::Cur(), w_);
}

// Each point goes through a full enter and drop. The source allows a move as well, yet an accepted
// drop reports copy, so the source has no reason to delete its files. At y = 70 the item is 70 /
// 30 = 2.
TEST_F(DropTargetTest, DropsDeliverTheItemSlotOrMinusOneAndNeverMove) {
  IDataObject* files = ZemFileDataObjectCreate({L"C:\\a.txt", L"C:\\b.txt"});
  struct Case {
    int x, y;
    bool delivered;
    int item;
  } cases[] = {{10, 70, true, 2}, {10, 95, true, -1}, {10, 150, false, 0}, {300, 10, false, 0}};
  for (const Case& c : cases) {
    Side().delivered.clear();
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    target_->DragEnter(files, MK_LBUTTON, At(c.x, c.y), &effect);
    // DragEnter has written its own answer here, so the allowed effects are restored before the
    // drop.
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    // The key state is 0 because the button has been released by the time of a drop.
    ASSERT_EQ(target_->Drop(files, 0, At(c.x, c.y), &effect), S_OK);
    EXPECT_EQ(effect, c.delivered ? DROPEFFECT_COPY : DROPEFFECT_NONE);
    ASSERT_EQ(Side().delivered.size(), c.delivered ? 1u : 0u);
    if (c.delivered) {
      EXPECT_EQ(Side().delivered[0].item, c.item);
      EXPECT_EQ(Side().delivered[0].payload.paths, (std::vector<std::wstring>{L"C:\\a.txt", L"C:\\b.txt"}));
    }
    // Holds for refused drops too: the highlight ends whether or not anything was delivered.
    EXPECT_FALSE(Side().activeNow);
  }
  // A data object with neither files nor text is ignored on drop.
  IDataObject* empty = ZemFileDataObjectCreate({});
  Side().delivered.clear();
  DWORD effect = DROPEFFECT_COPY;
  target_->Drop(empty, 0, At(10, 40), &effect);
  EXPECT_TRUE(Side().delivered.empty());
  empty->Release();
  files->Release();
}

// ---- The file drag ----

struct DragRecord {
  int calls = 0;
  DWORD allowed = 0;
  ZemDropPayload payload;
  DWORD effect = 0;
};
DragRecord& Drag() {
  static DragRecord d;
  return d;
}

TEST_F(DropTargetTest, AFileDragOffersTheFilesWithoutDriveRoots) {
  // The hook takes the place of the system's drag loop. It examines the data object and the drop
  // source while the drag is running, then reports a finished copy. Its findings go to Drag(), as
  // the lambda captures nothing.
  ZemSetDragDropHookForTests([](IDataObject* data, IDropSource* source, unsigned long allowed,
                                unsigned long* effect) -> long {
    ++Drag().calls;
    Drag().allowed = allowed;
    ZemReadDropPayload(data, &Drag().payload);
    Drag().effect = PreferredEffect(data);
    // Escape cancels; both buttons up drops; the right button alone keeps the drag going.
    EXPECT_EQ(source->QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source->QueryContinueDrag(FALSE, MK_LBUTTON | MK_RBUTTON), S_OK);
    *effect = DROPEFFECT_COPY;
    return DRAGDROP_S_DROP;
  });
  Drag() = DragRecord();
  wchar_t dir[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, dir);
  // The process id keeps the names of parallel test runs apart.
  const std::wstring file = std::wstring(dir) + L"\\links-drag-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
  CloseHandle(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
  Add(1, "D:", true, 'D');
  Add(2, ZemWideToUtf8(file));
  // With only a drive root there is nothing left to offer, so no drag starts. In the mixed list
  // below, the root is dropped and the file still goes.
  ZemStartFileDrag({1});
  EXPECT_EQ(Drag().calls, 0);
  ZemStartFileDrag({1, 2});
  EXPECT_EQ(Drag().calls, 1);
  EXPECT_EQ(Drag().allowed, DWORD{DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK});
  ASSERT_EQ(Drag().payload.paths.size(), 1u);
  EXPECT_EQ(Drag().payload.paths[0], file);
  EXPECT_EQ(Drag().effect, 1u);
  EXPECT_EQ(ZemLastDrag().paths, std::vector<std::wstring>{file});
  // The finished drag leaves its paths and a nonzero end time behind.
  EXPECT_NE(ZemLastDrag().endTick, 0u);
  ZemSetDragDropHookForTests(nullptr);
  DeleteFileW(file.c_str());
}

// More files than the shell's items are made for still go, all of them in
// order, as the file list with the copy effect.
TEST_F(DropTargetTest, ALargeFileDragOffersEveryFileInOrder) {
  ZemSetDragDropHookForTests([](IDataObject* data, IDropSource*, unsigned long, unsigned long* effect) -> long {
    ++Drag().calls;
    ZemReadDropPayload(data, &Drag().payload);
    Drag().effect = PreferredEffect(data);
    *effect = DROPEFFECT_COPY;
    return DRAGDROP_S_DROP;
  });
  Drag() = DragRecord();
  std::vector<int32_t> ids;
  // The bound is inclusive, so the list holds one file more than the limit. Names count from 0,
  // which makes the last name's number equal to the limit.
  for (int i = 0; i <= static_cast<int>(kZemDragShellItemsMax); ++i) {
    Add(10 + i, "C:\\drag\\" + std::to_string(i) + ".txt");
    ids.push_back(10 + i);
  }
  ZemStartFileDrag(ids);
  // Removed before the assertions, since a failed ASSERT leaves the test at once and would keep
  // the hook installed.
  ZemSetDragDropHookForTests(nullptr);
  ASSERT_EQ(Drag().calls, 1);
  ASSERT_EQ(Drag().payload.paths.size(), kZemDragShellItemsMax + 1);
  EXPECT_EQ(Drag().payload.paths.front(), L"C:\\drag\\0.txt");
  EXPECT_EQ(Drag().payload.paths.back(), L"C:\\drag\\" + std::to_wstring(kZemDragShellItemsMax) + L".txt");
  EXPECT_EQ(Drag().effect, 1u);
}

}  // namespace
