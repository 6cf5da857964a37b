// Real dialogs of another process (dialog_fixture.exe): Wine's common and item
// dialogs and the fixture's templates, recognised and read across the process
// boundary, and the fill steps driving the address-band template.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

#include "plugins/dialoghook/dialog/dialog.h"
#include "plugins/dialoghook/tests/fixture_process.h"

namespace dialoghook {
namespace {

// Recognition reads the other program's windows within a time budget: a
// dialog whose program is still busy (a loaded machine) is tried again.
bool RecognisedWithin(HWND d, DialogRecord* r, DWORD ms = 15000) {
  const DWORD t0 = GetTickCount();
  while (!IsOpenSaveDialog(d, r)) {
    if (GetTickCount() - t0 > ms) return false;
    Sleep(200);
  }
  return true;
}

TEST(Dialogs, RecognisedFromTheirWindows) {
  struct Case {
    const wchar_t* mode;
    bool tracked;
    int score;  // -1: not checked
    const wchar_t* extensions;
    bool picker, selectFolder, editInCombo;
    int editId;
  } cases[] = {
      {L"open", true, 15, L"txt", false, false, true, 1148},
      {L"save", true, 15, L"txt", false, false, true, 1148},
      {L"ifd", true, 10, L"", false, false, false, 1152},
      {L"ifd-folder", true, -1, L"", false, false, false, 1152},
      {L"browse", false, 0, L"", false, false, false, 0},
      {L"address", true, 12, L"txt", false, false, false, 1148},
      {L"picker", true, 1, L"", true, false, false, 14148},
      {L"selectfolder", true, 12, L"", true, true, false, 1148},
      {L"combo1001", true, 9, L"", false, false, true, 1001},
      {L"toolbar", false, 0, L"", false, false, false, 0},
      {L"message", false, 0, L"", false, false, false, 0},
  };
  for (const Case& c : cases) {
    Fixture f(c.mode);
    ASSERT_TRUE(f.started());
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr) << c.mode;
    DialogRecord r;
    ASSERT_EQ(c.tracked ? RecognisedWithin(d, &r) : IsOpenSaveDialog(d, &r), c.tracked) << c.mode;
    if (!c.tracked) continue;
    if (c.score >= 0) {
      EXPECT_EQ(r.score, c.score) << c.mode;
    }
    EXPECT_EQ(GetDlgCtrlID(r.nameEdit), c.editId) << c.mode;
    EXPECT_EQ(r.nameCombo != nullptr, c.editInCombo) << c.mode;
    EXPECT_EQ(r.isFolderPicker, c.picker) << c.mode;
    EXPECT_EQ(r.isSelectFolder, c.selectFolder) << c.mode;
    EXPECT_EQ(DialogExtensionList(d), c.extensions) << c.mode;
    EXPECT_EQ(r.event, kFound) << c.mode;
  }
}

TEST(Dialogs, WritingThePathAndPressingOkReturnsIt) {
  for (const wchar_t* mode : {L"open", L"save"}) {
    Fixture f(mode);
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr);
    DialogRecord r;
    ASSERT_TRUE(RecognisedWithin(d, &r)) << mode;
    const std::wstring path = L"C:\\windows\\win.ini";
    ASSERT_TRUE(SetFileNameText(d, r.nameEdit, r.nameCombo, path));
    EXPECT_EQ(NameBoxHolds(r.nameEdit, r.nameCombo, L"c:\\WINDOWS\\win.ini\""), 1);
    ASSERT_TRUE(PressDialogOk(d));
    EXPECT_EQ(f.Result(), "path=C:\\windows\\win.ini") << mode;
  }
}

TEST(Dialogs, HostileControlsCostBoundedTime) {
  {
    Fixture f(L"bad");
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr);
    DialogRecord r;
    DWORD t0 = GetTickCount();
    ASSERT_TRUE(IsOpenSaveDialog(d, &r));
    DWORD spent = GetTickCount() - t0;
    // The listing and the texts are each bounded by 2 s; room for a busy machine.
    EXPECT_LT(spent, 2 * 2000u + 2 * kTextTimeoutMs + 5000u);
    std::printf("recognising 5,000 descendants: %lu ms\n", static_cast<unsigned long>(spent));
    // The 0x7FFFFFFF length is capped; the 9,000-character entries are not read.
    EXPECT_EQ(ReadWindowText(GetDlgItem(d, 1090)), L"File name:");
    EXPECT_EQ(DialogExtensionList(d), L"");
    EXPECT_EQ(r.score, 12);
  }
  {
    Fixture f(L"hung");
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr);
    Sleep(500);  // the fixture's thread is asleep now
    DialogRecord r;
    DWORD t0 = GetTickCount();
    IsOpenSaveDialog(d, &r);
    DWORD spent = GetTickCount() - t0;
    // The text budget (2 s) plus the time-out of the message in flight, with
    // room for a busy machine; without the bounds it would wait forever.
    EXPECT_LT(spent, 2000u + 2 * kTextTimeoutMs + 5000u);
    t0 = GetTickCount();
    EXPECT_FALSE(SetFileNameText(d, GetDlgItem(d, 1148), nullptr, L"x"));
    EXPECT_LT(GetTickCount() - t0, 3 * kTextTimeoutMs + 5000u);
    // Focusing a control of the dialog waits on nothing there. This bound
    // stands for what Wine cannot show: Wine does not block in the calls the
    // focus once made across threads, so the old way met it too; the bound
    // keeps the time-out from growing, it does not prove the hung case.
    t0 = GetTickCount();
    FocusDialogControl(d, GetDlgItem(d, 1148));
    EXPECT_LT(GetTickCount() - t0, kTextTimeoutMs + 2000u);
  }
  {
    // Forty combo boxes of 250 ms each: the search for the type filter stops
    // at its budget, and its finding is kept for the dialog.
    Fixture f(L"slowcombos");
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr);
    DialogRecord r;
    ASSERT_TRUE(RecognisedWithin(d, &r));
    DWORD t0 = GetTickCount();
    EXPECT_EQ(ReadSelectedFileType(d), L"");
    DWORD spent = GetTickCount() - t0;
    std::printf("the type filter among 40 slow combo boxes: %lu ms\n", static_cast<unsigned long>(spent));
    EXPECT_LT(spent, 2000u + kTextTimeoutMs);
    t0 = GetTickCount();
    EXPECT_EQ(DialogExtensionList(d), L"");
    EXPECT_EQ(ReadSelectedFileType(d), L"");
    EXPECT_LT(GetTickCount() - t0, 2000u + kTextTimeoutMs);
  }
}

// The fill steps against the template's real controls.
class TemplatePort : public FillPort {
 public:
  explicit TemplatePort(const DialogRecord& r) : r_(r) {}
  bool DialogAlive() override { return IsWindow(r_.dialog) != 0; }
  bool RefreshDialog() override { return RefreshDialogRecord(&r_); }
  bool IsFolderPicker() override { return r_.isFolderPicker; }
  std::wstring ReadAddress() override { return ReadAddressBarText(r_.dialog); }
  bool Navigate(const std::wstring& folder) override { return NavigateAddressBar(r_.dialog, folder); }
  bool WriteName(const std::wstring& text) override { return SetFileNameText(r_.dialog, r_.nameEdit, r_.nameCombo, text); }
  int NameHolds(const std::wstring& text) override { return NameBoxHolds(r_.nameEdit, r_.nameCombo, text); }
  void FocusNameCombo() override { FocusDialogControl(r_.dialog, r_.nameCombo); }
  void FocusNameEdit() override {
    ++editFocus;
    FocusDialogControl(r_.dialog, r_.nameEdit);
  }
  bool PressOk() override { return PressDialogOk(r_.dialog); }
  void Message(int index) override { messages.push_back(index); }
  void EndFill(FillEnd) override { ++resets; }
  void ArmTimer() override {}
  void KillTimer() override {}
  std::vector<int> messages;
  int editFocus = 0, resets = 0;
  HWND edit() const { return r_.nameEdit; }

 private:
  DialogRecord r_;
};

void RunTicks(FillState* fill, FillPort& port) {
  for (int n = 0; fill->active && n < 20; ++n) {
    Sleep(160);
    AdvanceDialogFill(fill, port);
  }
}

TEST(Dialogs, FillingTheAddressBandTemplate) {
  struct Case {
    const char* name;
    int ticks;
    std::vector<FillItem> items;
    bool pressOk;
    const char* result;       // what the dialog returned; empty: still open
    const wchar_t* box;       // the name box while still open
    const wchar_t* address;   // the address while still open
  } cases[] = {
      {"open request, one file", 1, {{L"C:\\windows\\a.txt", false}}, true, "folder=C:\\windows name=a.txt", L"",
       L""},
      {"the address never changes", -1, {{L"C:\\windows\\a.txt", false}}, true,
       "folder=C:\\ name=C:\\windows\\a.txt", L"", L""},
      {"shown after two ticks", 2, {{L"C:\\windows\\a.txt", false}}, true, "folder=C:\\windows name=a.txt", L"",
       L""},
      {"menu, two files of one folder", 1, {{L"C:\\windows\\a.txt", false}, {L"C:\\windows\\b.txt", false}}, false,
       "", L"\"a.txt\" \"b.txt\"", L"Address: C:\\windows"},
      {"open request, files of two folders", 1, {{L"C:\\windows\\a.txt", false}, {L"C:\\users\\b.txt", false}}, true,
       "folder=C:\\ name=\"C:\\windows\\a.txt\" \"C:\\users\\b.txt\"", L"", L""},
      {"open request, a folder", 1, {{L"C:\\windows", true}}, true, "", L"", L"Address: C:\\windows"},
  };
  for (const Case& c : cases) {
    Fixture f(L"address", c.ticks);
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr) << c.name;
    DialogRecord r;
    ASSERT_TRUE(RecognisedWithin(d, &r)) << c.name;
    TemplatePort port(r);
    FillState fill;
    StartPlannedFill(&fill, port, PlanSelectionFill(c.items, false, false), c.pressOk);
    RunTicks(&fill, port);
    EXPECT_FALSE(fill.active) << c.name;
    EXPECT_TRUE(port.messages.empty()) << c.name;
    if (*c.result) {
      EXPECT_EQ(f.Result(), c.result) << c.name;
      continue;
    }
    EXPECT_EQ(ReadWindowText(port.edit()), c.box) << c.name;
    EXPECT_EQ(ReadAddressBarText(d), c.address) << c.name;
    EXPECT_GE(port.editFocus, 1) << c.name;
  }
}

TEST(Dialogs, TheDialogGoingAwayMidFill) {
  Fixture f(L"address", -1);
  HWND d = f.Dialog();
  ASSERT_NE(d, nullptr);
  DialogRecord r;
  ASSERT_TRUE(RecognisedWithin(d, &r));
  TemplatePort port(r);
  FillState fill;
  StartFillFromPath(&fill, port, L"C:\\windows\\a.txt", false, true);
  ASSERT_TRUE(fill.active);
  AdvanceDialogFill(&fill, port);
  f.Kill();
  AdvanceDialogFill(&fill, port);
  EXPECT_FALSE(fill.active);
  EXPECT_TRUE(port.messages.empty());
  EXPECT_EQ(port.resets, 1);
}

}  // namespace
}  // namespace dialoghook
