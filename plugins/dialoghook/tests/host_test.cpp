// dialoghook.dll as the program loads it: the case's installed program folder
// in the test host (plugin_host.exe beside this test, in loop mode, pumping
// messages between commands), the fixture's dialogs in a third process, keys
// from this one. Typed keys become the companion's search, the menu item
// appears, the type filter is followed, open requests fill the dialog;
// disabled by the host nothing happens, enabled again it works without a new
// Init; the table's size and the window functions are checked at load.
#include <gtest/gtest.h>

#include <windows.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "plugins/dialoghook/tests/fixture_process.h"

namespace dialoghook {
namespace {

std::wstring ProgramFolder() {
  wchar_t dir[MAX_PATH] = {0};
  GetEnvironmentVariableW(L"ZEM_E2E_DIR", dir, MAX_PATH);
  return std::wstring(dir) + L"\\Tolvar";
}

void WriteText(const std::wstring& path, const std::string& text) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD n = 0;
  WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &n, nullptr);
  CloseHandle(f);
}

// The test host over the program folder: commands one a line on its input,
// its output lines gathered by a thread.
class LoopHost {
 public:
  explicit LoopHost(const std::string& script) {
    static int serial = 0;
    script_ = Here() + L"\\host-" + std::to_wstring(++serial) + L".json";
    WriteText(script_, script);
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    HANDLE outRead, outWrite, inRead;
    CreatePipe(&outRead, &outWrite, &sa, 0);
    CreatePipe(&inRead, &in_, &sa, 0);
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(in_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = outWrite;
    si.hStdError = outWrite;
    si.hStdInput = inRead;
    // The program folder first, for zemlok.dll; the test build of the
    // plug-in (its poll switch) in place of the installed one.
    const std::wstring path = ProgramFolder();
    wchar_t dir[MAX_PATH] = {0};
    GetEnvironmentVariableW(L"ZEM_E2E_DIR", dir, MAX_PATH);
    CopyFileW((std::wstring(dir) + L"\\dialoghook.dll").c_str(), (path + L"\\plugins\\dialoghook\\dialoghook.dll").c_str(),
              FALSE);
    std::wstring line = L"\"" + Here() + L"\\plugin_host.exe\" \"" + path + L"\" dialoghook \"" + script_ + L"\"";
    started_ = CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, path.c_str(), &si, &pi_) != 0;
    CloseHandle(outWrite);
    CloseHandle(inRead);
    if (!started_) {
      CloseHandle(outRead);
      return;
    }
    reader_ = std::thread([this, outRead] {
      char buf[4096];
      DWORD got = 0;
      while (ReadFile(outRead, buf, sizeof buf, &got, nullptr) && got) {
        std::lock_guard<std::mutex> lock(mutex_);
        out_.append(buf, got);
      }
      CloseHandle(outRead);
    });
  }
  ~LoopHost() {
    Stop();
    DeleteFileW(script_.c_str());
  }
  std::string Out() {
    std::lock_guard<std::mutex> lock(mutex_);
    return out_;
  }
  bool WaitFor(const std::string& text, int ms = 10000) {
    for (int waited = 0; waited < ms; waited += 20) {
      if (Out().find(text) != std::string::npos) return true;
      Sleep(20);
    }
    return Out().find(text) != std::string::npos;
  }
  // One command line, answered by its "ok <n>".
  bool Command(const std::string& json) {
    const std::string line = json + "\n";
    DWORD n = 0;
    WriteFile(in_, line.data(), static_cast<DWORD>(line.size()), &n, nullptr);
    return WaitFor("ok " + std::to_string(++commands_) + "\n");
  }
  // Its input closed (the loop ends, the plug-in shuts down), its exit awaited.
  void Stop() {
    if (!started_) return;
    started_ = false;
    CloseHandle(in_);
    if (WaitForSingleObject(pi_.hProcess, 20000) != WAIT_OBJECT_0) TerminateProcess(pi_.hProcess, 9);
    if (reader_.joinable()) reader_.join();
    CloseHandle(pi_.hProcess);
    CloseHandle(pi_.hThread);
  }
  bool started() const { return started_; }
  // Lines of the output beginning with the prefix.
  std::vector<std::string> Lines(const std::string& prefix) {
    const std::string out = Out();
    std::vector<std::string> lines;
    for (size_t at = 0; at < out.size();) {
      size_t end = out.find('\n', at);
      if (end == std::string::npos) end = out.size();
      if (out.compare(at, prefix.size(), prefix) == 0) lines.push_back(out.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }

 private:
  std::wstring script_;
  HANDLE in_ = nullptr;
  PROCESS_INFORMATION pi_{};
  bool started_ = false;
  std::thread reader_;
  std::mutex mutex_;
  std::string out_;
  int commands_ = 0;
};

// The host's answers: the companion is window 7, 700 x 300; the language zh.
std::string Script(const std::string& config, const std::string& more = "") {
  return std::string(R"({"slots":{"ThemeJson":{"text":"{\"dpi\":96}"}},"extensions":{)"
                     R"("window.ensure":{"found":7},"window.cmd":{},"window.move":{},"window.result":{},)"
                     R"("window.state":{"text":"{\"搜索词\":\"\",\"窗口矩形\":[0,0,700,300]}"},)"
                     R"("settings.set":{},"settings.get":{"text":"{\"语言\":\"zh\"}"},)"
                     R"("hosted.toggle":{"text":"[\"txt\"]"},"config.get":{"text":)") +
         config + "}}" + more + "}";
}
const char kNoAutoShow[] = R"("{\"自动弹出\":\"0\"}")";

// The fixture's dialog in front with its focus on OK, then given time to be tracked.
HWND Front(Fixture& f) {
  HWND d = f.Dialog();
  if (!d) return nullptr;
  SetForegroundWindow(d);
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), 1);
  Sleep(600);
  return d;
}

int Count(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const std::string& l : lines) n += l.find(part) != std::string::npos;
  return n;
}

class Host : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(ProgramFolder() == L"\\Tolvar") << "run through run-e2e.sh";
    SetEnvironmentVariableW(L"ZEM_DIALOGHOOK_POLL", L"1");
  }
};

TEST_F(Host, RefusedAtLoadWithoutTheWindowFunctionsOrWithASmallTable) {
  struct Case {
    const char* name;
    std::string script;
  } cases[] = {
      {"table of 264 bytes", Script(kNoAutoShow, R"(,"size":264)")},
      {"no window functions", R"({"extensions":{"config.get":{"text":"{}"}}})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopHost host(c.script);
    ASSERT_TRUE(host.WaitFor("load-error ")) << host.Out();
    EXPECT_EQ(host.Out().find("\nloaded\n"), std::string::npos) << host.Out();
  }
}

TEST_F(Host, TypedKeysOpenTheCompanionAndItsOpenRequestFillsTheDialog) {
  LoopHost host(Script(kNoAutoShow, R"(,"loop":true)"));
  ASSERT_TRUE(host.WaitFor("\nloop\n")) << host.Out();
  ASSERT_TRUE(host.Command(R"({"export":"BuildMenu","place":"fileCtx","token":7,"size":512})"));
  EXPECT_EQ(host.Lines("call BuildMenu -> "), std::vector<std::string>{"call BuildMenu -> 0 \"\""}) << "no companion yet";
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  EXPECT_TRUE(host.Lines("ext window.ensure").empty()) << "no companion before a key";
  Keys({'R', 'E'});
  ASSERT_TRUE(host.WaitFor("slot SetSearchText 7 \"@扩展名:txt re\" null 1\n")) << host.Out();
  EXPECT_EQ(host.Lines("ext window.ensure ").size(), 1u) << host.Out();
  EXPECT_NE(host.Out().find("ext window.ensure 0 \"文件对话框跳转\"\n"), std::string::npos) << host.Out();
  for (const char* line : {"ext window.cmd 7 \"show\"\n", "ext settings.set 7 \"{\\\"置顶\\\":true}\"\n",
                           "ext settings.set 7 \"{\\\"显示控制按钮\\\":false,\\\"显示筛选框\\\":false}\"\n"})
    EXPECT_NE(host.Out().find(line), std::string::npos) << line << host.Out();
  // Docked beside the 640 x 360 dialog at (100, 100): right of it as tall, or
  // below it as wide, whichever gives the larger area on this screen.
  const bool roomRight = GetSystemMetrics(SM_CXSCREEN) >= 740 + 700;
  EXPECT_NE(host.Out().find(roomRight ? "ext window.move 7 740 100 700 360\n" : "ext window.move 7 100 460 640 300\n"),
            std::string::npos)
      << host.Out();

  // The menu item, for the companion only, and into the host's buffers.
  const std::string item = R"([{\"标识\":\"fill-dialog\",\"文字\":\"填入文件对话框\",\"顺序\":0}])";
  const int length = static_cast<int>(std::string(R"([{"标识":"fill-dialog","文字":"填入文件对话框","顺序":0}])").size());
  for (const char* call : {R"({"export":"BuildMenu","place":"fileCtx","token":7,"size":512})",
                           R"({"export":"BuildMenu","place":"searchBox","token":7,"size":512})",
                           R"({"export":"BuildMenu","place":"fileCtx","token":0,"size":512})",
                           R"({"export":"BuildMenu","place":"fileCtx","token":7,"size":10})",
                           R"({"export":"OnCommand","command":"fill-dialog","token":7})"})
    ASSERT_TRUE(host.Command(call)) << host.Out();
  EXPECT_EQ(host.Lines("call BuildMenu -> "),
            (std::vector<std::string>{"call BuildMenu -> 0 \"\"", "call BuildMenu -> " + std::to_string(length) + " \"" + item + "\"",
                                      "call BuildMenu -> 0 \"\"", "call BuildMenu -> 0 \"\"",
                                      "call BuildMenu -> " + std::to_string(length + 1) + " \"\""}));
  // "fill-dialog" with nothing selected in the companion: the hint, in the companion.
  EXPECT_NE(host.Out().find("slot ShowToast 7 \"先用 ↑↓ 选中一项，再双击或回车填入\" 0\n"), std::string::npos) << host.Out();

  // The dialog's filter followed while the condition is the one it set; the
  // same set sends nothing; once the user changed it, nothing follows.
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 2, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  ASSERT_TRUE(host.WaitFor("ext hosted.toggle 7 \"扩展名\" \"png,jpg\" 3 ", 3000)) << host.Out();
  ASSERT_TRUE(host.Command(R"({"host":"script","extensions":{"hosted.toggle":{"text":"[\"png\",\"jpg\"]"}}})"));
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 3, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  Sleep(1600);
  ASSERT_TRUE(host.Command(R"({"host":"script","extensions":{"hosted.toggle":{"text":"[\"doc\"]"}}})"));
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  Sleep(1600);
  EXPECT_EQ(Count(host.Lines("ext hosted.toggle "), "\" 3 "), 1) << host.Out();

  // The companion's open request fills the dialog and presses OK; another
  // window's is not taken; a second while the fill runs is taken, no action.
  const std::string request = R"("{\"路径\":\"C:\\\\windows\\\\a.txt\",\"FileId\":-1}")";
  for (const char* token : {"8", "7", "7"})
    ASSERT_TRUE(host.Command(std::string(R"({"export":"OnOpenRequest","token":)") + token + ",\"request\":" + request + "}"));
  EXPECT_EQ(host.Lines("call OnOpenRequest -> "),
            (std::vector<std::string>{"call OnOpenRequest -> 0", "call OnOpenRequest -> 1", "call OnOpenRequest -> 1"}));
  EXPECT_EQ(f.Result(), "folder=C:\\windows name=a.txt");
  EXPECT_TRUE(host.WaitFor("ext window.cmd 7 \"dismiss\"\n", 3000)) << "dismissed when the dialog closed\n" << host.Out();
}

TEST_F(Host, DisabledNothingHappensEnabledAgainItWorksWithoutANewInit) {
  LoopHost host(Script(kNoAutoShow, R"(,"loop":true)"));
  ASSERT_TRUE(host.WaitFor("\nloop\n")) << host.Out();
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  ASSERT_TRUE(host.Command(R"({"host":"disable"})"));
  EXPECT_NE(host.Out().find("marker plugin-disable:dialoghook"), std::string::npos) << host.Out();
  Keys({'R'});
  ASSERT_TRUE(host.Command(R"({"export":"Pump","ms":1500})"));
  EXPECT_TRUE(host.Lines("ext window.ensure").empty()) << host.Out();
  EXPECT_TRUE(host.Lines("slot SetSearchText").empty()) << host.Out();
  // No key is swallowed: typed into the name box it is there.
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1148)), 1);
  Sleep(300);
  Keys({'Z'});
  Sleep(500);
  wchar_t text[16] = {0};
  SendMessageTimeoutW(GetDlgItem(d, 1148), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                      nullptr);
  EXPECT_STREQ(text, L"z");
  // Enabled again, without a new Init: the keys work within about a second.
  ASSERT_TRUE(host.Command(R"({"host":"enable"})"));
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), 1);
  SetForegroundWindow(d);
  Sleep(1100);
  Keys({'E'});
  EXPECT_TRUE(host.WaitFor("slot SetSearchText 7 \"@扩展名:txt e\" null 1\n", 5000)) << host.Out();
  // Init looks the window functions up: once, at load.
  EXPECT_EQ(host.Lines("slot GetExtensionApi \"window.ensure\"").size(), 1u) << host.Out();
}

}  // namespace
}  // namespace dialoghook

namespace dialoghook {
namespace {

// With the poll, and with the hooks alone (no foreground event comes for a
// dialog that is already in front when the plug-in is switched on again).
TEST_F(Host, ADialogOpenedWhileDisabledIsTakenUpOnceEnabled) {
  for (const wchar_t* poll : {L"1", L"0"}) {
    SCOPED_TRACE(poll[0] == L'1' ? "poll" : "hooks alone");
    SetEnvironmentVariableW(L"ZEM_DIALOGHOOK_POLL", poll);
    LoopHost host(Script(kNoAutoShow, R"(,"loop":true)"));
    ASSERT_TRUE(host.WaitFor("\nloop\n")) << host.Out();
    ASSERT_TRUE(host.Command(R"({"host":"disable"})"));
    Fixture f(L"address", 1);
    HWND d = Front(f);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(host.Command(R"({"export":"Pump","ms":1000})"));
    ASSERT_TRUE(host.Command(R"({"host":"enable"})"));
    Sleep(1100);
    Keys({'E'});
    EXPECT_TRUE(host.WaitFor("slot SetSearchText 7 \"@扩展名:txt e\" null 1\n", 5000)) << host.Out();
  }
}

}  // namespace
}  // namespace dialoghook
