// The installed plug-in in tolvar.exe beside another program's real Save
// dialog: typed keys open the companion with the dialog's type filter, Enter on
// a result fills the dialog and confirms it, and the companion follows the
// dialog in front, behind and closed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "plugins/dialoghook/tests/fixture_process.h"

namespace dialoghook {
namespace {

constexpr int kStartMs = 60000;

void EnablePlugin() {
  CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                             "{\"插件\":[{\"标识\":\"dialoghook\",\"启用\":true}]}"));
  // The companion opens on the first typed key only.
  CreateDirectoryW((ZemE2eFolder() + L"\\plugins\\dialoghook\\data").c_str(), nullptr);
  ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\plugins\\dialoghook\\data\\配置", "{\"自动弹出\":\"0\"}"));
}

HWND WaitForCompanion(unsigned long pid, HWND main, bool shown, int ms) {
  for (int waited = 0; waited < ms; waited += 100) {
    HWND c = ZemE2eFindOtherSearchWindow(pid, main);
    if ((c != nullptr) == shown) return c;
    Sleep(100);
  }
  return ZemE2eFindOtherSearchWindow(pid, main);
}

bool Beside(const RECT& c, const RECT& d) {
  return c.top == d.bottom || c.bottom == d.top || c.left == d.right || c.right == d.left;
}

// tolvar.exe with the plug-in enabled (its poll on), once it loaded the
// plug-in and its index; the main window in *main.
void StartWithThePlugin(ZemE2eProgram& p, HWND* main) {
  ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
  ASSERT_NO_FATAL_FAILURE(EnablePlugin());
  // The test build of the plug-in, whose poll the switch turns on.
  ASSERT_TRUE(CopyFileW((ZemE2eDir() + L"\\dialoghook.dll").c_str(),
                        (ZemE2eFolder() + L"\\plugins\\dialoghook\\dialoghook.dll").c_str(), FALSE));
  ASSERT_TRUE(p.Start(L"", {L"ZEM_DIALOGHOOK_POLL=1"}));
  std::string log;
  ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:dialoghook", kStartMs, &log)) << log;
  ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
  *main = ZemE2eFindMain(p.Id());
  ASSERT_NE(*main, nullptr);
}

TEST(E2E, TypingIntoASaveDialogOpensTheCompanionAndEnterFillsTheDialog) {
  ZemE2eProgram p;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithThePlugin(p, &main));

  // The other program's Save dialog at "Text Documents (*.txt)", its focus in the file list.
  Fixture save(L"save-list", 1, ZemE2eDir());
  HWND dialog = save.Dialog();
  ASSERT_NE(dialog, nullptr);
  SetForegroundWindow(dialog);
  Sleep(800);
  EXPECT_EQ(ZemE2eFindOtherSearchWindow(p.Id(), main), nullptr) << "no companion before a key";

  Keys({'D', 'R'});
  HWND companion = WaitForCompanion(p.Id(), main, true, 15000);
  ASSERT_NE(companion, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  bool topmost = false;
  for (int i = 0; i < 30 && !topmost; ++i, Sleep(100)) topmost = (GetWindowLongW(companion, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
  EXPECT_TRUE(topmost);
  RECT c{}, d{};
  GetWindowRect(dialog, &d);
  for (int i = 0; i < 30; ++i) {
    GetWindowRect(companion, &c);
    if (Beside(c, d)) break;
    Sleep(100);
  }
  EXPECT_TRUE(Beside(c, d)) << c.left << "," << c.top << "," << c.right << "," << c.bottom << " dialog " << d.left
                            << "," << d.top << "," << d.right << "," << d.bottom;
  ASSERT_GT(ZemE2eWaitSearchesSettled(15000), 0) << ZemE2eReadAll(ZemE2eLogPath());

  // Enter on the search's first row: an open request the plug-in takes over.
  // The first Enter may only hand the box's focus to row 0; the next opens it.
  std::string result;
  for (int attempt = 0; attempt < 6 && result.empty(); ++attempt) {
    SetForegroundWindow(companion);
    Sleep(200);
    Keys({VK_RETURN});
    result = save.Result(3000);
  }
  ASSERT_EQ(result.rfind("path=", 0), 0u) << result << ZemE2eReadAll(ZemE2eLogPath());
  std::string path = result.substr(5);
  std::string lower = path;
  for (char& ch : lower) ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));
  EXPECT_EQ(lower.substr(lower.size() - 4), ".txt") << path;
  EXPECT_NE(lower.substr(lower.find_last_of('\\') + 1).find("dr"), std::string::npos) << path;
  EXPECT_NE(GetFileAttributesA(path.c_str()), INVALID_FILE_ATTRIBUTES) << path;
  // The dialog closed: the companion is dismissed.
  EXPECT_EQ(WaitForCompanion(p.Id(), main, false, 5000), nullptr);

  // A second dialog: another program in front hides the companion, the dialog
  // in front again shows and docks it, closing the dialog dismisses it.
  Fixture again(L"save", 1, ZemE2eDir());
  HWND dialog2 = again.Dialog();
  ASSERT_NE(dialog2, nullptr);
  SetForegroundWindow(dialog2);
  Sleep(800);
  HWND edit = FindWindowExW(FindWindowExW(FindWindowExW(dialog2, nullptr, L"ComboBoxEx32", nullptr), nullptr,
                                          L"ComboBox", nullptr), nullptr, L"Edit", nullptr);
  // The focus is in the file-name box: typing goes to the dialog.
  Keys({'Q'});
  Sleep(1500);
  EXPECT_EQ(ZemE2eFindOtherSearchWindow(p.Id(), main), nullptr);
  if (edit) {
    wchar_t text[64] = {0};
    SendMessageTimeoutW(edit, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000, nullptr);
    EXPECT_STREQ(text, L"q");
  }
  // Focus off the text box (the OK button), then a key opens the companion.
  PostMessageW(dialog2, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog2, IDOK)), 1);
  Sleep(300);
  Keys({'D'});
  companion = WaitForCompanion(p.Id(), main, true, 15000);
  ASSERT_NE(companion, nullptr);
  {
    Fixture other(L"window", 1, ZemE2eDir());
    EXPECT_EQ(WaitForCompanion(p.Id(), main, false, 8000), nullptr) << "hidden behind another program";
    companion = nullptr;
    for (int i = 0; i < 16 && !companion; ++i) {
      SetForegroundWindow(dialog2);
      companion = WaitForCompanion(p.Id(), main, true, 500);
    }
    ASSERT_NE(companion, nullptr) << "shown with the dialog in front again; the dialog in front: "
                                  << (GetForegroundWindow() == dialog2);
    GetWindowRect(dialog2, &d);
    GetWindowRect(companion, &c);
    EXPECT_TRUE(Beside(c, d));
  }
  // The program moves its dialog: the companion follows.
  SetWindowPos(dialog2, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  GetWindowRect(dialog2, &d);
  bool followed = false;
  for (int i = 0; i < 50 && !followed; ++i, Sleep(100)) {
    GetWindowRect(companion, &c);
    followed = Beside(c, d);
  }
  EXPECT_TRUE(followed) << c.left << "," << c.top << " dialog " << d.left << "," << d.top;
  PostMessageW(dialog2, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(again.Result(), "cancel");
  EXPECT_EQ(WaitForCompanion(p.Id(), main, false, 5000), nullptr) << "dismissed with the dialog";
  EXPECT_EQ(ZemE2eExit(p, main), 0);
}

size_t LogSize() { return ZemE2eReadAll(ZemE2eLogPath()).size(); }

// The first log line after `from` holding `text`, waited for up to 10 s.
std::string WaitForLine(size_t from, const std::string& text) {
  for (int waited = 0; waited <= 10000; waited += 50) {
    const std::string all = ZemE2eReadAll(ZemE2eLogPath());
    const size_t at = all.find(text, from);
    if (at != std::string::npos) {
      const size_t end = all.find('\n', at);
      if (end != std::string::npos) return all.substr(at, end - at);
    }
    Sleep(50);
  }
  return {};
}

// The plug-in manager opened from the main window, the plug-in's switch
// clicked at the point its card's layout logged, the manager closed; the
// card's state after the click.
std::string FlipInTheManager(unsigned long pid, HWND main) {
  constexpr UINT kCommand = 0x8000 + 1;
  size_t from = LogSize();
  PostMessageW(main, kCommand, 5052, 0);
  HWND m = nullptr;
  for (int i = 0; i < 200 && !(m = ZemE2eFindWindow(pid, L"ZEM_MarketWnd", true)); ++i) Sleep(50);
  if (!m) return "no manager";
  // The card is logged when the list's layout changes: a second opening of
  // an unchanged list logs nothing, so the last card line counts.
  std::string card = WaitForLine(from, "market-card id=dialoghook ");
  if (card.empty()) card = WaitForLine(ZemE2eReadAll(ZemE2eLogPath()).rfind("market-card id=dialoghook "),
                                       "market-card id=dialoghook ");
  const size_t at = card.find("switch x=");
  if (at == std::string::npos) return "no switch: " + card;
  const LPARAM point = MAKELPARAM(atoi(card.c_str() + at + 9), atoi(card.c_str() + card.find(" y=", at) + 3));
  from = LogSize();
  PostMessageW(m, WM_MOUSEMOVE, 0, point);
  PostMessageW(m, WM_LBUTTONDOWN, MK_LBUTTON, point);
  PostMessageW(m, WM_LBUTTONUP, 0, point);
  const std::string after = WaitForLine(from, "market-card id=dialoghook ");
  PostMessageW(m, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ZemE2eFindWindow(pid, L"ZEM_MarketWnd", true); ++i) Sleep(50);
  // Without a window manager Wine holds the program's thread about 2 s while
  // the closed window is withdrawn; a key typed then reaches the plug-in late.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 10000, &answer);
  return after;
}

// The dialog in front with its focus on OK, a key typed: whether the
// companion opens within the time.
bool KeyOpensTheCompanion(unsigned long pid, HWND main, HWND dialog, WORD key, int ms) {
  // Not always at once under load.
  for (int i = 0; i < 40 && GetForegroundWindow() != dialog; ++i, Sleep(100)) SetForegroundWindow(dialog);
  if (GetForegroundWindow() != dialog) ADD_FAILURE() << "the dialog is not in front";
  PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, IDOK)), 1);
  Sleep(1100);
  Keys({key});
  return WaitForCompanion(pid, main, true, ms) != nullptr;
}

// Switched off in the program's plug-in manager, the plug-in leaves the dialog
// it tracks alone; switched on again it reacts to it, without being loaded
// again.
TEST(E2E, TheManagersSwitchTurnsTheCompanionOffAndOnAgain) {
  ZemE2eProgram p;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithThePlugin(p, &main));
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);

  Fixture save(L"save", 1, ZemE2eDir());
  HWND dialog = save.Dialog();
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 40 && GetForegroundWindow() != dialog; ++i, Sleep(100)) SetForegroundWindow(dialog);
  Sleep(800);
  const std::string off = FlipInTheManager(p.Id(), main);
  EXPECT_NE(off.find("enabled=0"), std::string::npos) << off << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_FALSE(KeyOpensTheCompanion(p.Id(), main, dialog, 'D', 3000)) << "switched off";

  const std::string on = FlipInTheManager(p.Id(), main);
  EXPECT_NE(on.find("enabled=1"), std::string::npos) << on;
  EXPECT_TRUE(KeyOpensTheCompanion(p.Id(), main, dialog, 'R', 15000)) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(save.Result(), "cancel");
  EXPECT_EQ(WaitForCompanion(p.Id(), main, false, 5000), nullptr) << "dismissed with the dialog";
  EXPECT_EQ(ZemE2eExit(p, main), 0);
}

// A dialog that came up and to the front while the plug-in was off: switched
// on again, the first key typed into it already opens the companion (no other
// window comes to the front in between to tell the plug-in about it).
TEST(E2E, ADialogThatCameWhileSwitchedOffIsTakenUpOnceOn) {
  ZemE2eProgram p;
  HWND main = nullptr;
  ASSERT_NO_FATAL_FAILURE(StartWithThePlugin(p, &main));
  SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);

  const std::string off = FlipInTheManager(p.Id(), main);
  ASSERT_NE(off.find("enabled=0"), std::string::npos) << off << ZemE2eReadAll(ZemE2eLogPath());
  Fixture save(L"save", 1, ZemE2eDir());
  HWND dialog = save.Dialog();
  ASSERT_NE(dialog, nullptr);
  for (int i = 0; i < 40 && GetForegroundWindow() != dialog; ++i, Sleep(100)) SetForegroundWindow(dialog);
  Sleep(800);
  const std::string on = FlipInTheManager(p.Id(), main);
  EXPECT_NE(on.find("enabled=1"), std::string::npos) << on;
  EXPECT_TRUE(KeyOpensTheCompanion(p.Id(), main, dialog, 'R', 5000)) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(save.Result(), "cancel");
  EXPECT_EQ(WaitForCompanion(p.Id(), main, false, 5000), nullptr) << "dismissed with the dialog";
  EXPECT_EQ(ZemE2eExit(p, main), 0);
}

}  // namespace
}  // namespace dialoghook
