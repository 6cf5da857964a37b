// End-to-end cases of the file commands in tolvar.exe (run through the
// shell's run-e2e.sh) on rows of the walked drive Y:: put on the clipboard
// with real Ctrl keys and read back here, a second process, as another
// program would read them; renamed in place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 30000;

// The three files of Y: whose names hold "2023-001".
const std::vector<std::wstring> kThree = {L"Y:\\Music\\2023\\Lisbon\\lisbon-2023-001.mp3",
                                          L"Y:\\Photos\\2023\\杭州\\杭州-2023-001.png",
                                          L"Y:\\Videos\\2023\\Kyoto\\kyoto-2023-001.mov"};

struct FileList {
  bool present = false;
  std::vector<std::wstring> paths;
  long effect = -1;  // -1: no "Preferred DropEffect"
};

// The clipboard's file list as another process reads it: the CF_HDROP block
// taken apart by hand (offset of the names, wide names each with its NUL,
// one more NUL at the end) and the preferred effect.
FileList ReadFileList() {
  FileList out;
  bool open = false;
  for (int i = 0; i < 100 && !(open = OpenClipboard(nullptr)); ++i) Sleep(50);
  if (!open) return out;
  if (HANDLE h = GetClipboardData(CF_HDROP)) {
    const SIZE_T size = GlobalSize(h);
    if (const char* p = static_cast<const char*>(GlobalLock(h))) {
      DWORD offset = 0, wide = 0;
      if (size >= 20) {
        std::memcpy(&offset, p, 4);
        std::memcpy(&wide, p + 16, 4);
      }
      if (wide == 1 && offset >= 20 && offset < size) {
        out.present = true;
        const wchar_t* at = reinterpret_cast<const wchar_t*>(p + offset);
        const wchar_t* end = reinterpret_cast<const wchar_t*>(p + size);
        while (at < end && *at) {
          const wchar_t* stop = std::find(at, end, L'\0');
          out.paths.emplace_back(at, stop);
          at = stop + 1;
        }
      }
      GlobalUnlock(h);
    }
  }
  if (HANDLE h = GetClipboardData(RegisterClipboardFormatW(L"Preferred DropEffect"))) {
    if (GlobalSize(h) >= sizeof(DWORD)) {
      if (const DWORD* e = static_cast<const DWORD*>(GlobalLock(h))) {
        out.effect = static_cast<long>(*e);
        GlobalUnlock(h);
      }
    }
  }
  CloseClipboard();
  return out;
}

void ClearClipboard() {
  for (int i = 0; i < 100; ++i) {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      CloseClipboard();
      return;
    }
    Sleep(50);
  }
}

// Another program's text on the clipboard.
void PutText(const wchar_t* text) {
  const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
  for (int i = 0; i < 100; ++i) {
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      if (HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(h), text, bytes);
        GlobalUnlock(h);
        if (!SetClipboardData(CF_UNICODETEXT, h)) GlobalFree(h);
      }
      CloseClipboard();
      return;
    }
    Sleep(50);
  }
}

// The window's picture once two captures 300 ms apart agree (at most 6 s).
bool SettledShot(HWND h, ZemImage* out) {
  ZemImage last;
  for (int i = 0; i < 20; ++i) {
    Sleep(300);
    ZemImage shot;
    if (!ZemCaptureWindow(h, &shot)) return false;
    if (i && shot.width == last.width && shot.height == last.height && ZemCountDifferingPixels(shot, last, 24) == 0) {
      *out = shot;
      return true;
    }
    last = shot;
  }
  *out = last;
  return !last.pixels.empty();
}

bool SamePicture(const ZemImage& a, const ZemImage& b) {
  return a.width == b.width && a.height == b.height &&
         ZemCountDifferingPixels(a, b, 24) <= static_cast<int64_t>(a.pixels.size() / 200);
}

std::wstring Lower(std::wstring s) {
  for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
  return s;
}

std::vector<std::wstring> SortedLower(std::vector<std::wstring> v) {
  for (std::wstring& s : v) s = Lower(s);
  std::sort(v.begin(), v.end());
  return v;
}

// A file of the test's own on Y: (the drive is shared by the cases, which
// run one at a time), removed at the end under either name.
struct OwnFile {
  std::wstring path, renamed;
  ~OwnFile() {
    DeleteFileW(path.c_str());
    if (!renamed.empty()) DeleteFileW(renamed.c_str());
  }
};

// The program started on the fixture drives with its index loaded.
class LinksE2E : public ::testing::Test {
 protected:
  // With `config` as the user's configuration when given.
  void Start(const std::string& config = "") {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
    if (!config.empty()) {
      CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
      ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json", config));
    }
    ASSERT_TRUE(program_.Start());
    std::string log;
    ASSERT_TRUE(ZemE2eWaitForLog("index-ready loaded", kStartMs, &log)) << log;
    hwnd_ = ZemE2eFindMain(program_.Id());
    ASSERT_NE(hwnd_, nullptr);
    ASSERT_GE(ZemE2eWaitSearchesDone(10000), 0) << ZemE2eReadAll(ZemE2eLogPath());
    SetWindowPos(hwnd_, nullptr, 0, 0, 1000, 640, SWP_NOZORDER);
    SetCursorPos(GetSystemMetrics(SM_CXSCREEN) - 5, GetSystemMetrics(SM_CYSCREEN) - 5);
  }
  // Searches the words; `rows` rows shown.
  void Show(const std::wstring& words, int rows) {
    const int submitted = ZemE2eCountInLog("search-submit");
    ZemE2eType(hwnd_, words);
    for (int i = 0; i < 200 && ZemE2eCountInLog("search-submit") == submitted; ++i) Sleep(50);
    ASSERT_EQ(ZemE2eWaitSearchesSettled(10000), rows) << ZemE2eReadAll(ZemE2eLogPath());
  }
  void Key(unsigned vk) {
    PostMessageW(hwnd_, WM_KEYDOWN, vk, 1);
    PostMessageW(hwnd_, WM_KEYUP, vk, 0xC0000001);
  }
  void TearDown() override {
    if (hwnd_) EXPECT_EQ(ZemE2eExit(program_, hwnd_), 0);
  }
  // Ctrl held over the letters, as real keyboard input (the program reads
  // the Ctrl key's state), sent again while another window holds the
  // foreground; true once `done` holds.
  template <typename Done>
  bool CtrlKeys(const std::vector<WORD>& letters, Done done) {
    std::vector<INPUT> in;
    auto key = [&](WORD vk, bool up) {
      INPUT i = {};
      i.type = INPUT_KEYBOARD;
      i.ki.wVk = vk;
      i.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
      in.push_back(i);
    };
    key(VK_CONTROL, false);
    for (WORD letter : letters) {
      key(letter, false);
      key(letter, true);
    }
    key(VK_CONTROL, true);
    for (int attempt = 0; attempt < 3; ++attempt) {
      SetForegroundWindow(hwnd_);
      Sleep(200);
      if (GetForegroundWindow() != hwnd_) continue;
      if (SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) != in.size()) return false;
      for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        Sleep(50);
      }
    }
    return false;
  }
  ZemE2eProgram program_;
  HWND hwnd_ = nullptr;
};

// Ctrl+A, then Ctrl+C: the three paths as a file list with the copy effect;
// Ctrl+X: the same list with the move effect, the rows greyed until another
// program puts something on the clipboard.
TEST_F(LinksE2E, CtrlCAndCtrlXPutTheRowsFilesOnTheClipboardForAnotherProcess) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Show(L"2023-001", 3));
  // Tab hands the keyboard from the box to the list.
  Key(VK_TAB);
  const std::vector<std::wstring> expected = SortedLower(kThree);
  ClearClipboard();
  FileList copied;
  EXPECT_TRUE(CtrlKeys({'A', 'C'}, [&] { return (copied = ReadFileList()).present; }))
      << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(SortedLower(copied.paths), expected);
  EXPECT_EQ(copied.effect, 1);
  EXPECT_EQ(ZemE2eCountInLog("clipboard-files n=3 cut=0"), 1) << ZemE2eReadAll(ZemE2eLogPath());
  // The rows after a copy: nothing greyed.
  ZemImage copiedShot, greyed;
  if (ZemTestFontsReplaced()) ASSERT_TRUE(SettledShot(hwnd_, &copiedShot));
  ClearClipboard();
  FileList cut;
  EXPECT_TRUE(CtrlKeys({'X'}, [&] { return (cut = ReadFileList()).present; })) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(SortedLower(cut.paths), expected);
  EXPECT_EQ(cut.effect, 2);
  EXPECT_EQ(ZemE2eCountInLog("clipboard-files n=3 cut=1"), 1) << ZemE2eReadAll(ZemE2eLogPath());
  if (!ZemTestFontsReplaced()) return;
  // The cut rows are drawn grey; another program's text on the clipboard
  // brings back the picture from before the cut.
  ASSERT_TRUE(SettledShot(hwnd_, &greyed));
  EXPECT_FALSE(SamePicture(greyed, copiedShot));
  EXPECT_TRUE(ZemMatchesGoldenIn(ZemE2eDir(), greyed, "links_cut_rows"));
  PutText(L"from another program");
  ZemImage cleared;
  bool back = false;
  for (int i = 0; i < 10 && !back; ++i) back = SettledShot(hwnd_, &cleared) && SamePicture(cleared, copiedShot);
  EXPECT_TRUE(back) << ZemE2eReadAll(ZemE2eLogPath());
}

// F2 on the only row opens the box with the stem selected; the typed stem
// replaces it and Enter renames the file on disk, the status bar saying so.
TEST_F(LinksE2E, F2ANewStemAndEnterRenameTheFileOnDisk) {
  OwnFile file{L"Y:\\links-e2e-rename-me.txt", L"Y:\\links-e2e-renamed.txt"};
  ASSERT_TRUE(ZemE2eWriteAll(file.path, "x"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Show(L"links-e2e-rename-me", 1));
  // Down focuses the only row.
  Key(VK_DOWN);
  Key(VK_F2);
  ZemE2eType(hwnd_, L"links-e2e-renamed");
  if (ZemTestFontsReplaced()) {
    // The box over the row with the typed stem and the kept extension.
    ZemImage box;
    ASSERT_TRUE(SettledShot(hwnd_, &box));
    EXPECT_TRUE(ZemMatchesGoldenIn(ZemE2eDir(), box, "links_rename_box"));
  }
  Key(VK_RETURN);
  std::string log;
  EXPECT_TRUE(ZemE2eWaitForLog("rename-status Renamed to links-e2e-renamed.txt", 10000, &log)) << log;
  EXPECT_EQ(GetFileAttributesW(file.path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(file.renamed.c_str()), INVALID_FILE_ATTRIBUTES);
  // Y: is walked, not watched: the program gives the index the new name
  // itself, so the row's file is the renamed one.
  ASSERT_TRUE(ZemE2eWaitForLog("rename-index renamed=1", 10000, &log)) << log;
  // The old name's search lets the row go; the new name finds it, and the
  // row's file is the renamed one.
  EXPECT_TRUE(ZemE2eWaitForLog("list-refresh count=0\n", 10000, &log)) << log;
  Key(VK_TAB);
  for (size_t i = 0; i < std::wstring(L"links-e2e-rename-me").size(); ++i) Key(VK_BACK);
  ASSERT_NO_FATAL_FAILURE(Show(L"links-e2e-renamed", 1));
  Key(VK_TAB);
  ClearClipboard();
  FileList copied;
  EXPECT_TRUE(CtrlKeys({'A', 'C'}, [&] { return (copied = ReadFileList()).present; }))
      << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(SortedLower(copied.paths), SortedLower({file.renamed}));
}

// Delete on the only row asks; the dialog's first button (delete, focused)
// taken with Enter moves the file into the case's trash, and its row goes.
TEST_F(LinksE2E, DeleteAndTheDialogsDeleteButtonMoveTheFileIntoTheTrash) {
  // Process ids come round again: the time makes the name one the trash has not seen.
  const std::wstring name = L"links-e2e-delete-" + std::to_wstring(GetTickCount64()) + L".txt";
  OwnFile file{L"Y:\\" + name};
  ASSERT_TRUE(ZemE2eWriteAll(file.path, "x"));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(Show(name, 1));
  Key(VK_DOWN);
  Key(VK_DELETE);
  HWND ask = nullptr;
  for (int i = 0; i < 200 && !(ask = ZemE2eFindWindow(program_.Id(), L"ZEM_AskDialog", true)); ++i) Sleep(50);
  ASSERT_NE(ask, nullptr) << ZemE2eReadAll(ZemE2eLogPath());
  PostMessageW(ask, WM_KEYDOWN, VK_RETURN, 1);
  for (int i = 0; i < 200 && GetFileAttributesW(file.path.c_str()) != INVALID_FILE_ATTRIBUTES; ++i) Sleep(50);
  EXPECT_EQ(GetFileAttributesW(file.path.c_str()), INVALID_FILE_ATTRIBUTES);
  // run-e2e.sh gives each case a trash of its own in its folder.
  const std::wstring trashed = ZemE2eDir() + L"\\trash\\Trash\\files\\" + name;
  EXPECT_NE(GetFileAttributesW(trashed.c_str()), INVALID_FILE_ATTRIBUTES);
  // Y: is walked, not watched: the row goes because the program takes the
  // file out of the index itself.
  std::string log;
  EXPECT_TRUE(ZemE2eWaitForLog("delete-index removed=1 of 1", 10000, &log)) << log;
  EXPECT_TRUE(ZemE2eWaitForLog("list-refresh count=0\n", 10000, &log)) << log;
}

// True once the main window's visibility is `visible`.
bool WaitVisible(HWND h, bool visible) {
  for (int i = 0; i < 200; ++i) {
    if ((IsWindowVisible(h) != FALSE) == visible) return true;
    Sleep(50);
  }
  return false;
}

// With the default window as the target, Ctrl tapped twice (real input, seen
// by the keyboard hook whichever window is in front) shows the hidden main
// window again, and hides it once more when it is in front.
TEST_F(LinksE2E, CtrlTappedTwiceBringsTheHiddenTargetWindowBack) {
  ASSERT_NO_FATAL_FAILURE(Start("{\"双击Ctrl目标\":\"默认窗口\"}"));
  // Esc with an empty box hides the main window.
  Key(VK_ESCAPE);
  ASSERT_TRUE(WaitVisible(hwnd_, false));
  INPUT in[4] = {};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = VK_LCONTROL;  // what a keyboard's left Ctrl gives the hook
    in[i].ki.dwFlags = i % 2 ? KEYEVENTF_KEYUP : 0;
  }
  ASSERT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
  ASSERT_TRUE(WaitVisible(hwnd_, true)) << ZemE2eReadAll(ZemE2eLogPath());
  // In front now: the gesture again hides it. Past the gesture's 500 ms, so
  // the second pair is not read as a third tap of the first.
  Sleep(700);
  ASSERT_EQ(SendInput(4, in, sizeof(INPUT)), 4u);
  EXPECT_TRUE(WaitVisible(hwnd_, false)) << ZemE2eReadAll(ZemE2eLogPath());
  EXPECT_EQ(ZemE2eCountInLog("double-ctrl "), 2);
}

}  // namespace
