/*
 * Pins the rules of the window record table: its limit, the shift of slots on removal, the binding
 * of HWNDs, skin loading, result tokens and list invalidation. Each test starts on the table the
 * fixture emptied and makes the main record first. A new record stays pending until BindHwnd meets
 * an HWND that no record has, so creation and binding alternate. Binding also picks the current
 * record, whose skin must then be the loaded one. Removal withdraws the token and clears the HWND
 * in the shared block, which lives on while a reader holds it.
 */
#include <atomic>
#include <regex>
#include <thread>
#include <vector>

#include "app/base/program_utils.h"
#include "app/core/tests/core_fixture.h"
#include "app/ui/skin/palette.h"

namespace {

using Model = CoreTest;

TEST_F(Model, SixteenRecordsAtMost) {
  ASSERT_NE(ZemSearchWindow::Create(true, 0), nullptr);
  // The main record already takes one place, so the loop adds kZemMaxWindows - 1 more. The literal
  // 16 below also pins the constant.
  for (int i = 1; i < kZemMaxWindows; ++i) ASSERT_NE(ZemSearchWindow::Create(false, i), nullptr) << i;
  EXPECT_EQ(ZemSearchWindow::Count(), 16);
  EXPECT_EQ(ZemSearchWindow::Create(false, 16), nullptr);
  EXPECT_EQ(ZemSearchWindow::Count(), 16);
}

TEST_F(Model, RemovingSlotTwoOfFiveMovesLaterRecordsAndBumpsGenerations) {
  ZemSearchWindow* w[5];
  w[0] = ZemSearchWindow::Create(true, 0);
  for (int i = 1; i < 5; ++i) w[i] = ZemSearchWindow::Create(false, i);
  uint64_t before[kZemSlotGenerations];
  for (int i = 0; i < kZemSlotGenerations; ++i) before[i] = ZemWindowSlotGeneration(i);
  w[2]->Remove();
  ASSERT_EQ(ZemSearchWindow::Count(), 4);
  EXPECT_EQ(ZemSearchWindow::At(2), w[3]);
  EXPECT_EQ(ZemSearchWindow::At(3), w[4]);
  EXPECT_FALSE(ZemSearchWindow::IsAlive(w[2]));
  // Slots 0 and 1 keep their records and their generation. Slots 2 and 3 get a new occupant and
  // slot 4 falls empty, yet every later counter goes up too, filled or not.
  for (int i = 0; i < kZemSlotGenerations; ++i)
    EXPECT_EQ(ZemWindowSlotGeneration(i), before[i] + (i >= 2 ? 1 : 0)) << i;
}

TEST_F(Model, NamesOfNewRecords) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  EXPECT_EQ(main->name, L"默认窗口");
  EXPECT_EQ(main->profileIndex, 0);
  std::string name = ZemWideToUtf8(other->name);
  // The whole name has to match: a GUID in upper case without braces.
  EXPECT_TRUE(std::regex_match(name, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}"))) << name;
  EXPECT_EQ(ZemSearchWindow::Main(), main);
  // Creating a second record does not move the current one off the main record.
  EXPECT_EQ(ZemSearchWindow::Cur(), main);
}

TEST_F(Model, BindTakesThePendingRecordThenFindsItByHwnd) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  HWND a = MessageWindow(), b = MessageWindow();
  ZemSearchWindow::BindHwnd(a);
  EXPECT_EQ(main->hwnd, a);
  EXPECT_EQ(ZemMainHwnd(), a);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  ZemSearchWindow::BindHwnd(b);
  EXPECT_EQ(other->hwnd, b);
  EXPECT_EQ(ZemSearchWindow::Cur(), other);
  // This HWND is already bound, so the call only makes its owner current again.
  ZemSearchWindow::BindHwnd(a);
  EXPECT_EQ(ZemSearchWindow::Cur(), main);
  // A stranger's HWND leaves no current record.
  ZemSearchWindow::BindHwnd(MessageWindow());
  // Both records have their HWND by now, so none is pending that could take this one.
  EXPECT_EQ(ZemSearchWindow::Cur(), nullptr);
  EXPECT_EQ(ZemSearchWindow::FromHwnd(b), other);
  EXPECT_EQ(ZemSearchWindow::FromProfile(1), other);
}

// Each bound window draws in its own skin: binding loads it when another
// skin is loaded, and only then (the pending record on its first message too).
TEST_F(Model, BindingAWindowLoadsItsSkinWhenAnotherIsLoaded) {
  ZemSearchWindow* main = ZemSearchWindow::Create(true, 0);
  HWND a = MessageWindow();
  ZemSearchWindow::BindHwnd(a);
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  // Set before the bind, because the bind is what compares the record's skin with the loaded one.
  other->skin = L"forest";
  const int64_t before = ZemPaletteGeneration;
  HWND b = MessageWindow();
  ZemSearchWindow::BindHwnd(b);
  EXPECT_EQ(ZemLoadedSkinName, L"forest");
  EXPECT_EQ(ZemPaletteGeneration, before + 1);
  // The same window again: nothing reloaded (a stale colour stays).
  ZemCurrentPalette[kZemAccent] = ZemColor{1, 0, 1, 1};
  // The bind must leave this marker colour alone; a reload would overwrite it even if the
  // generation were not counted.
  ZemSearchWindow::BindHwnd(b);
  EXPECT_EQ(ZemPaletteGeneration, before + 1);
  EXPECT_EQ(ZemCurrentPalette[kZemAccent].r, 1);
  EXPECT_EQ(ZemCurrentPalette[kZemAccent].g, 0);
  ZemSearchWindow::BindHwnd(a);
  EXPECT_EQ(ZemLoadedSkinName, main->skin);
  EXPECT_EQ(ZemPaletteGeneration, before + 2);
  ZemPalette builtIn;
  ZemDefaultPalette(&builtIn);
  const ZemColor& accent = ZemCurrentPalette[kZemAccent];
  // Going back to the main record did load, so the marker is gone and the accent is the built-in
  // one.
  EXPECT_EQ((std::vector<float>{accent.r, accent.g, accent.b}),
            (std::vector<float>{builtIn[kZemAccent].r, builtIn[kZemAccent].g, builtIn[kZemAccent].b}));
  // A stranger's HWND loads nothing.
  ZemSearchWindow::BindHwnd(MessageWindow());
  EXPECT_EQ(ZemPaletteGeneration, before + 2);
}

TEST_F(Model, TheResultTokenResolvesOnlyWhileTheRecordLives) {
  ZemSearchWindow* main = BoundRecord(true);
  ZemSearchWindow* other = BoundRecord(false);
  zem_result* r = other->result;
  ASSERT_NE(r, nullptr);
  std::shared_ptr<ZemWindowShared> held = ZemSearchWindow::OfResult(r);
  EXPECT_EQ(held, other->shared);
  EXPECT_EQ(ZemSearchWindow::OfResult(main->result), main->shared);
  // A result whose user value is no live token.
  zem_result* stray = zem_result_Create(engine_);
  ASSERT_NE(stray, nullptr);
  // An arbitrary value must give null and not be followed as a pointer.
  zem_result_SetUserValue(stray, reinterpret_cast<void*>(uintptr_t{0xDEAD}));
  EXPECT_EQ(ZemSearchWindow::OfResult(stray), nullptr);
  // The stray result now carries the token, so the lookup after Remove goes through a result that
  // the test itself owns.
  zem_result_SetUserValue(stray, other->ResultToken());
  other->Remove();
  // The token went with the record; a reference taken before stays usable.
  EXPECT_EQ(ZemSearchWindow::OfResult(stray), nullptr);
  // Remove clears the HWND inside the block, which tells a holder that the window is gone.
  EXPECT_EQ(held->hwnd.load(), nullptr);
  zem_result_Destroy(stray);
}

TEST_F(Model, AWithdrawnBlockIsFreedOnlyAfterItsLastReaderLeaves) {
  BoundRecord(true);
  ZemSearchWindow* other = BoundRecord(false);
  void* token = other->ResultToken();
  // A weak reference sees when the block is freed without keeping it alive.
  std::weak_ptr<ZemWindowShared> watch = other->shared;
  // Hand-over between the threads: 1 means the reader holds its reference, 2 that it may let go, 3
  // that it has let go.
  std::atomic<int> step{0};
  std::thread reader([&] {
    {
      // The inner scope ends this reference before step becomes 3.
      ZemSharedRef held = ZemSearchWindow::OfToken(token);
      EXPECT_TRUE(held);
      step.store(1);
      while (step.load() != 2) Sleep(1);
      // Still readable after the record went.
      EXPECT_EQ(held->hwnd.load(), nullptr);
    }
    step.store(3);
  });
  while (step.load() != 1) Sleep(1);
  other->Remove();
  EXPECT_EQ(ZemSearchWindow::OfToken(token), nullptr);
  // Another record's token in the freed slot: the old token stays withdrawn.
  ZemSearchWindow* next = BoundRecord(false);
  EXPECT_EQ(ZemSearchWindow::OfToken(token), nullptr);
  EXPECT_EQ(ZemSearchWindow::OfToken(next->ResultToken()), next->shared);
  // Neither the removal nor the new record may free the block while the reader is still inside.
  EXPECT_FALSE(watch.expired());
  step.store(2);
  reader.join();
  // The block is expected to be gone only after a further Remove, not at the moment the reader
  // leaves.
  next->Remove();
  EXPECT_TRUE(watch.expired());
  // Nested references on one thread.
  ZemSearchWindow* last = BoundRecord(false);
  {
    // Both references name the same block, and both end with this scope, before the record is
    // removed.
    ZemSharedRef a = ZemSearchWindow::OfToken(last->ResultToken());
    ZemSharedRef b = ZemSearchWindow::OfResult(last->result);
    EXPECT_EQ(a.get(), b.get());
  }
  watch = last->shared;
  last->Remove();
  // Another record comes and goes before the check, as with next above.
  BoundRecord(false)->Remove();
  EXPECT_TRUE(watch.expired());
}

TEST_F(Model, InvalidateListWithAnEmptyListAreaInvalidatesTheWholeWindow) {
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  HWND h = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  // A frameless popup, so its client area is the full 300 by 200; TearDown destroys it through
  // windows_.
  windows_.push_back(h);
  ZemSearchWindow::BindHwnd(h);
  // Wine keeps no update region for a hidden window.
  ShowWindow(h, SW_SHOWNOACTIVATE);
  UpdateWindow(h);
  // Empties the update region, so what is read back comes from InvalidateList alone.
  ValidateRect(h, nullptr);
  // From 50 to 50.7 is less than a pixel high and counts as empty, so all 200 rows are expected.
  w->layout.listRect = {10, 50, 290, 50.7f};
  w->InvalidateList();
  RECT r{};
  ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.bottom, 200);
  ValidateRect(h, nullptr);
  // Fractions at the edges: left 10.9 gives 10, top 50.5 gives 50, right 290.2 gives 290 and
  // bottom 120.9 gives 121, so the partly covered last row is included.
  w->layout.listRect = {10.9f, 50.5f, 290.2f, 120.9f};
  w->InvalidateList();
  ASSERT_TRUE(GetUpdateRect(h, &r, FALSE));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 50);
  EXPECT_EQ(r.right, 290);
  EXPECT_EQ(r.bottom, 121);
}

}  // namespace
