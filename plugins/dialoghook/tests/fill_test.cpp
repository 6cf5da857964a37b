// The fill steps against a scripted dialog: navigation through the address
// band, the name box, OK, and the dialog going away mid-fill.
#include <gtest/gtest.h>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

class ScriptedDialog : public FillPort {
 public:
  // Script.
  bool alive = true, fileDialog = true, picker = false, replaced = false;
  bool hasAddressBand = true;
  int showAfterTicks = 1;  // ticks after navigation until the address shows the folder; -1 never
  std::wstring otherAddress;  // when set, the address turns to this instead
  int writeFailures = 0;      // writes that fail before one succeeds
  std::wstring boxOverride;   // what the box reads back when set
  bool boxUnreadable = false;
  // Record.
  std::wstring address = L"C:\\Start";
  std::vector<std::wstring> navigations, writes;
  std::vector<int> messages;
  int oks = 0, comboFocus = 0, editFocus = 0, kills = 0;
  std::vector<FillEnd> ends;  // each early end of the fill, with its reason
  bool armed = false;
  int ticks = 0, navigatedAt = -1;
  FillState* fill = nullptr;

  void Tick() {
    ++ticks;
    if (navigatedAt >= 0 && showAfterTicks >= 0 && ticks - navigatedAt >= showAfterTicks)
      address = otherAddress.empty() ? L"Address: " + navigations.back() : otherAddress;
  }
  bool DialogAlive() override { return alive; }
  bool DialogReplaced() override { return replaced; }
  bool RefreshDialog() override { return alive && fileDialog; }
  bool IsFolderPicker() override { return picker; }
  std::wstring ReadAddress() override { return hasAddressBand ? address : L""; }
  bool Navigate(const std::wstring& folder) override {
    if (!hasAddressBand) return false;
    navigations.push_back(AddressTarget(folder));
    navigatedAt = ticks;
    return true;
  }
  bool WriteName(const std::wstring& text) override {
    if (writeFailures > 0) {
      --writeFailures;
      return false;
    }
    writes.push_back(text);
    return true;
  }
  int NameHolds(const std::wstring& text) override {
    std::wstring box = boxUnreadable          ? L""
                       : !boxOverride.empty() ? boxOverride
                       : writes.empty()       ? L""
                                              : writes.back();
    return NameBoxCompare(box, text);
  }
  void FocusNameCombo() override { ++comboFocus; }
  void FocusNameEdit() override { ++editFocus; }
  bool PressOk() override { return ++oks, true; }
  void Message(int index) override { messages.push_back(index); }
  void EndFill(FillEnd why) override {
    ends.push_back(why);
    if (fill) fill->Clear();
  }
  void ArmTimer() override { armed = true; }
  void KillTimer() override {
    armed = false;
    ++kills;
  }
};

// A scripted dialog for the fill, with or without an address band.
ScriptedDialog WithBand(FillState* fill, bool band, int showAfterTicks) {
  ScriptedDialog d;
  d.fill = fill;
  d.hasAddressBand = band;
  d.showAfterTicks = showAfterTicks;
  return d;
}

// Runs timer ticks until the fill ends (at most 20); their count.
int RunFill(FillState* fill, ScriptedDialog& d) {
  int n = 0;
  while (fill->active && n < 20) {
    d.Tick();
    AdvanceDialogFill(fill, d);
    ++n;
  }
  return n;
}

TEST(Fill, SelectionsAndOpenRequestsOnTheAddressBandTemplate) {
  const std::vector<FillItem> twoFiles = {{L"C:\\Data\\a.txt", false}, {L"C:\\Data\\b.txt", false}};
  const std::vector<FillItem> twoFolders = {{L"C:\\Data\\a.txt", false}, {L"C:\\Other\\b.txt", false}};
  const std::vector<FillItem> folder = {{L"C:\\Data", true}};
  struct Case {
    const char* name;
    std::vector<FillItem> items;
    bool pressOk, picker;
    std::vector<std::wstring> navigations, writes;
    int oks;
    std::vector<int> messages;
  } cases[] = {
      {"menu: two files of one folder", twoFiles, false, false, {L"C:\\Data\\"}, {L"\"a.txt\" \"b.txt\""}, 0, {}},
      {"open request: two files of one folder", twoFiles, true, false, {L"C:\\Data\\"}, {L"\"a.txt\" \"b.txt\""}, 1, {}},
      {"open request: files of two folders", twoFolders, true, false, {},
       {L"\"C:\\Data\\a.txt\" \"C:\\Other\\b.txt\""}, 1, {}},
      {"open request: a folder in an Open dialog", folder, true, false, {L"C:\\Data\\"}, {}, 0, {}},
      {"open request: a folder in a picker", folder, true, true, {}, {L"C:\\Data"}, 1, {}},
      {"menu: a folder in a picker", folder, false, true, {}, {L"C:\\Data"}, 0, {}},
      {"open request: one file", {{L"C:\\Data\\a.txt", false}}, true, false, {L"C:\\Data\\"}, {L"a.txt"}, 1, {}},
      {"open request: a file at a drive's root", {{L"C:\\a.txt", false}}, true, false, {L"C:\\"}, {L"a.txt"}, 1, {}},
  };
  for (const Case& c : cases) {
    ScriptedDialog d;
    FillState fill;
    d.fill = &fill;
    d.picker = c.picker;
    StartPlannedFill(&fill, d, PlanSelectionFill(c.items, false, c.picker), c.pressOk);
    EXPECT_TRUE(fill.active) << c.name;
    EXPECT_TRUE(d.armed) << c.name;
    RunFill(&fill, d);
    EXPECT_FALSE(fill.active) << c.name;
    EXPECT_EQ(d.navigations, c.navigations) << c.name;
    EXPECT_EQ(d.writes, c.writes) << c.name;
    EXPECT_EQ(d.oks, c.oks) << c.name;
    EXPECT_EQ(d.messages, c.messages) << c.name;
    if (c.oks == 0) {
      EXPECT_GE(d.editFocus, 1) << c.name;
    }
    // The timer's next tick after the end stops it.
    AdvanceDialogFill(&fill, d);
    EXPECT_EQ(d.kills, 1) << c.name;
  }
}

TEST(Fill, NavigationThatNeverShowsOrShowsSomethingElse) {
  struct Case {
    const char* name;
    int showAfter;
    std::wstring other;
    bool band;
    int ticks;  // until the name box is written
    std::wstring written;
  } cases[] = {
      {"shown after two ticks", 2, L"", true, 2, L"a.txt"},
      {"never changes", -1, L"", true, 4, L"C:\\Data\\a.txt"},
      {"changes to another folder", 1, L"Address: D:\\Else", true, 1, L"C:\\Data\\a.txt"},
      {"no address band", 1, L"", false, 1, L"C:\\Data\\a.txt"},
  };
  for (const Case& c : cases) {
    ScriptedDialog d;
    FillState fill;
    d.fill = &fill;
    d.showAfterTicks = c.showAfter;
    d.otherAddress = c.other;
    d.hasAddressBand = c.band;
    StartFillFromPath(&fill, d, L"C:\\Data\\a.txt", false, true);
    int n = 0;
    while (fill.active && d.writes.empty() && n < 20) {
      d.Tick();
      AdvanceDialogFill(&fill, d);
      ++n;
    }
    EXPECT_EQ(n, c.ticks) << c.name;
    ASSERT_EQ(d.writes.size(), 1u) << c.name;
    EXPECT_EQ(d.writes[0], c.written) << c.name;
    EXPECT_EQ(d.oks, 1) << c.name;
  }
}

TEST(Fill, FailuresEndTheFill) {
  struct Case {
    const char* name;
    void (*script)(ScriptedDialog&);
    int atTick;  // the script applies before this tick
    std::vector<int> messages;
    int oks;
    std::vector<FillEnd> ends;
  } cases[] = {
      {"the dialog closes mid-fill: silent", [](ScriptedDialog& d) { d.alive = false; }, 1, {}, 0,
       {FillEnd::kDialogClosed}},
      {"no longer a file dialog", [](ScriptedDialog& d) { d.fileDialog = false; }, 1, {9}, 0,
       {FillEnd::kDialogChanged}},
      {"another dialog tracked mid-fill", [](ScriptedDialog& d) { d.replaced = true; }, 1, {kMessageAnotherDialog},
       0, {FillEnd::kAnotherDialog}},
      {"the box refuses four writes", [](ScriptedDialog& d) { d.writeFailures = 4; }, 0, {7}, 0, {}},
      {"three refusals, then written", [](ScriptedDialog& d) { d.writeFailures = 3; }, 0, {}, 1, {}},
      {"the box reads back something else", [](ScriptedDialog& d) { d.boxOverride = L"x.txt"; }, 0, {8}, 0, {}},
      {"the box cannot be read back", [](ScriptedDialog& d) { d.boxUnreadable = true; }, 0, {}, 1, {}},
  };
  for (const Case& c : cases) {
    ScriptedDialog d;
    FillState fill;
    d.fill = &fill;
    d.showAfterTicks = -1;  // the fill waits three ticks for the address first
    StartFillFromPath(&fill, d, L"C:\\Data\\a.txt", false, true);
    if (c.atTick == 0) c.script(d);
    for (int n = 0; fill.active && n < 20; ++n) {
      if (n == c.atTick && c.atTick > 0) c.script(d);
      d.Tick();
      AdvanceDialogFill(&fill, d);
    }
    EXPECT_FALSE(fill.active) << c.name;
    EXPECT_EQ(d.messages, c.messages) << c.name;
    EXPECT_EQ(d.oks, c.oks) << c.name;
    EXPECT_EQ(d.ends, c.ends) << c.name;
  }
}

// Several files of one folder whose names fit the name box while their
// quoted full paths do not: the full paths are never written.
TEST(Fill, FullPathsPastTheBoxLimitAreNotWritten) {
  std::vector<FillItem> items;
  for (int i = 0; i < 2500; ++i) items.push_back({L"C:\\Data\\Projects\\Folder\\a" + std::to_wstring(10000 + i) + L".txt"});
  const FillPlan plan = PlanSelectionFill(items, false, false);
  ASSERT_EQ(plan.kind, FillPlan::kSeveral);
  ASSERT_LE(plan.names.size(), kMaxFillText);
  ASSERT_GT(plan.fulls.size(), kMaxFillText);
  struct Case {
    const char* name;
    bool addressBand;
    int showAfterTicks;
  } cases[] = {{"no address band", false, 1}, {"the address never shows the folder", true, -1}};
  for (const Case& c : cases) {
    FillState fill;
    ScriptedDialog d = WithBand(&fill, c.addressBand, c.showAfterTicks);
    StartPlannedFill(&fill, d, plan, true);
    RunFill(&fill, d);
    EXPECT_FALSE(fill.active) << c.name;
    EXPECT_TRUE(d.writes.empty()) << c.name;
    EXPECT_EQ(d.messages, std::vector<int>{7}) << c.name;
    EXPECT_EQ(d.oks, 0) << c.name;
  }
}

TEST(Fill, StartRefusals) {
  FillState fill;
  // The dialog's own state at the start decides the message and the
  // companion: gone, it goes too; still open, it stays beside the dialog.
  struct Start {
    const char* name;
    bool alive, fileDialog;
    int message;
    FillEnd end;
  } starts[] = {
      {"the dialog closed", false, false, 2, FillEnd::kDialogClosed},
      {"open, no longer a file dialog", true, false, 9, FillEnd::kDialogChanged},
  };
  for (const Start& c : starts) {
    ScriptedDialog gone;
    gone.fill = &fill;
    gone.alive = c.alive;
    gone.fileDialog = c.fileDialog;
    StartFillFromPath(&fill, gone, L"C:\\a.txt", false, true);
    EXPECT_FALSE(fill.active) << c.name;
    EXPECT_FALSE(gone.armed) << c.name;
    EXPECT_EQ(gone.messages, std::vector<int>{c.message}) << c.name;
    EXPECT_EQ(gone.ends, std::vector<FillEnd>{c.end}) << c.name;
  }

  ScriptedDialog d;
  d.fill = &fill;
  StartDialogFill(&fill, d, L"", L"", L"", false, true);
  EXPECT_FALSE(fill.active);
  EXPECT_EQ(d.messages, std::vector<int>{1});

  struct Case {
    FillPlan::Kind kind;
    int message;
  } plans[] = {{FillPlan::kNothing, 5}, {FillPlan::kFolderDialogWantsFolder, 6}, {FillPlan::kTooLong, 7}};
  for (const Case& c : plans) {
    ScriptedDialog p;
    FillPlan plan;
    plan.kind = c.kind;
    StartPlannedFill(&fill, p, plan, true);
    EXPECT_FALSE(fill.active);
    EXPECT_EQ(p.messages, std::vector<int>{c.message});
    EXPECT_TRUE(p.writes.empty());
  }
}

}  // namespace
}  // namespace dialoghook
