// The autostart task, the double-Ctrl gesture and its hook thread, clamped
// moves.
#include <gtest/gtest.h>

#include "app/base/win32.h"

#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/links/system_utils.h"
#include "app/base/program_utils.h"

namespace {

// ---- Autostart ----

struct Run {
  std::wstring program, line;
  std::string fileBytes;  // the task file while schtasks runs
  bool fileExisted = false;
};
std::vector<Run>& Runs() {
  static std::vector<Run> r;
  return r;
}
int g_exit = 0;

std::wstring TaskFile() {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  return std::wstring(temp) + L"zem_task.xml";
}

int Record(const std::wstring& program, const std::wstring& line, unsigned) {
  Run r{program, line, {}, false};
  HANDLE h = CreateFileW(TaskFile().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    r.fileExisted = true;
    char buffer[16384];
    DWORD n = 0;
    ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    r.fileBytes.assign(buffer, n);
    CloseHandle(h);
  }
  Runs().push_back(r);
  return g_exit;
}

class AutostartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Runs().clear();
    g_exit = 0;
    ZemProcessRunner runner;
    runner.run = Record;
    ZemSetProcessRunnerForTests(&runner);
  }
  void TearDown() override { ZemSetProcessRunnerForTests(nullptr); }
};

TEST_F(AutostartTest, EnablingWritesTheTaskFileRunsCreateAndDeletesIt) {
  // A file planted under the name beforehand is not written through.
  HANDLE planted = CreateFileW(TaskFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  CloseHandle(planted);
  EXPECT_TRUE(ZemAutostartSet(true));
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].line, L"schtasks.exe /create /tn \"Tolvar_autostart\" /xml \"" + TaskFile() + L"\" /f");
  EXPECT_NE(Runs()[0].program.find(L"\\System32\\schtasks.exe"), std::wstring::npos);
  const std::string& bytes = Runs()[0].fileBytes;
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring xml = ZemAutostartTaskXml(self);
  EXPECT_EQ(bytes.substr(2), std::string(reinterpret_cast<const char*>(xml.data()), xml.size() * 2));
  EXPECT_EQ(GetFileAttributesW(TaskFile().c_str()), INVALID_FILE_ATTRIBUTES);
  // A failing create answers false; disabling is true whatever schtasks says.
  g_exit = 1;
  EXPECT_FALSE(ZemAutostartSet(true));
  EXPECT_TRUE(ZemAutostartSet(false));
  EXPECT_EQ(Runs().back().line, L"schtasks.exe /delete /tn \"Tolvar_autostart\" /f");
}

TEST_F(AutostartTest, TheQueryIsAskedOnceUntilTheNextSet) {
  EXPECT_TRUE(ZemAutostartQuery());
  EXPECT_TRUE(ZemAutostartQuery());
  ASSERT_EQ(Runs().size(), 1u);
  EXPECT_EQ(Runs()[0].line, L"schtasks.exe /query /tn \"Tolvar_autostart\"");
  ZemAutostartSet(false);
  g_exit = 1;
  EXPECT_FALSE(ZemAutostartQuery());
  EXPECT_EQ(Runs().size(), 3u);
  // schtasks that cannot run is asked again next time.
  g_exit = -1;
  ZemAutostartSet(false);
  EXPECT_FALSE(ZemAutostartQuery());
  EXPECT_FALSE(ZemAutostartQuery());
  EXPECT_EQ(Runs().size(), 6u);
}

TEST(AutostartXml, EscapesThePathAndHoldsTheTaskLines) {
  EXPECT_EQ(ZemXmlEscape(L"a&b<c>\"d'"), L"a&amp;b&lt;c&gt;&quot;d'");
  const std::wstring xml = ZemAutostartTaskXml(L"C:\\R&D\\tolvar.exe");
  EXPECT_NE(xml.find(L"      <Command>C:\\R&amp;D\\tolvar.exe</Command>\r\n"), std::wstring::npos);
  EXPECT_NE(xml.find(L"    <Description>Tolvar开机自启动 (登录时触发)</Description>\r\n"), std::wstring::npos);
  EXPECT_EQ(xml.rfind(L"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n", 0), 0u);
  EXPECT_EQ(std::count(xml.begin(), xml.end(), L'\n'), 39);
  EXPECT_EQ(xml.substr(xml.size() - 9), L"</Task>\r\n");
}

std::wstring Helper() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::wstring dir(self);
  return dir.substr(0, dir.rfind(L'\\')) + L"\\runchild.exe";
}

TEST(ProcessRunner, ExitCodesAndAWaitThatRunsOut) {
  const std::wstring helper = Helper();
  ASSERT_NE(GetFileAttributesW(helper.c_str()), INVALID_FILE_ATTRIBUTES) << "runchild.exe beside the tests";
  EXPECT_EQ(ZemRunProcessWait(helper, L"runchild.exe --exit 3", 15000), 3);
  EXPECT_EQ(ZemRunProcessWait(helper, L"runchild.exe --sleep 3000", 50), static_cast<int>(STILL_ACTIVE));
  EXPECT_EQ(ZemRunProcessWait(helper + L".missing", L"x", 50), -1);
}

// ---- Double-Ctrl ----

constexpr unsigned kCtrl = VK_LCONTROL, kRCtrl = VK_RCONTROL;

struct Ev {
  char kind;  // 'd' key down, 'u' key up, 'm' mouse message
  unsigned code;
  uint64_t at;
};

int Fires(const std::vector<Ev>& events) {
  ZemDoubleCtrlState s;
  int fired = 0;
  for (const Ev& e : events) {
    if (e.kind == 'm') ZemDoubleCtrlMouse(&s, e.code);
    else fired += ZemDoubleCtrlKey(&s, e.code, e.kind == 'd', e.at);
  }
  return fired;
}

TEST(DoubleCtrl, TheGestureAsAFunctionOfEvents) {
  struct Case {
    const char* name;
    std::vector<Ev> events;
    int fires;
  } cases[] = {
      {"within 400 ms", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', kCtrl, 1450}, {'u', kCtrl, 1500}}, 1},
      {"left then right", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', kRCtrl, 1200}}, 1},
      {"after 600 ms", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', kCtrl, 1650}}, 0},
      {"Ctrl A Ctrl", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', 'A', 1100}, {'u', 'A', 1120}, {'d', kCtrl, 1200}},
       0},
      {"Ctrl+C then Ctrl", {{'d', kCtrl, 1000}, {'d', 'C', 1020}, {'u', 'C', 1040}, {'u', kCtrl, 1050},
                            {'d', kCtrl, 1200}}, 0},
      {"held, released, pressed", {{'d', kCtrl, 1000}, {'d', kCtrl, 1500}, {'d', kCtrl, 1530}, {'u', kCtrl, 1600},
                                   {'d', kCtrl, 1900}}, 1},
      {"three quick taps", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', kCtrl, 1150}, {'u', kCtrl, 1200},
                            {'d', kCtrl, 1300}, {'u', kCtrl, 1350}}, 1},
      {"a click between", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'m', WM_LBUTTONDOWN, 1100},
                           {'m', WM_LBUTTONUP, 1120}, {'d', kCtrl, 1200}}, 0},
      {"a move and a wheel between", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'m', WM_MOUSEMOVE, 1100},
                                      {'m', WM_MOUSEWHEEL, 1110}, {'d', kCtrl, 1200}}, 1},
      {"four taps: twice", {{'d', kCtrl, 1000}, {'u', kCtrl, 1050}, {'d', kCtrl, 1150}, {'u', kCtrl, 1200},
                            {'d', kCtrl, 1300}, {'u', kCtrl, 1350}, {'d', kCtrl, 1450}}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Fires(c.events), c.fires);
  }
}

class DoubleCtrlHookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    while (ZemProfileCount() < 2) ZemProfileAdd(L"");
    ZemProfileAt(1)->windowName = L"工作";
  }
  void TearDown() override {
    ZemGlobals().doubleCtrlTarget.clear();
    ZemDoubleCtrlHookStop();
  }
};

TEST_F(DoubleCtrlHookTest, TheTargetDecidesWhetherTheHookThreadRuns) {
  struct Case {
    const wchar_t* target;
    int index;
  } cases[] = {{L"", -1}, {L"默认窗口", 0}, {L"工作", 1}, {L"无此窗口", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.target));
    ZemGlobals().doubleCtrlTarget = c.target;
    EXPECT_EQ(ZemDoubleCtrlTargetIndex(), c.index);
    ZemDoubleCtrlHookStart();
    EXPECT_EQ(ZemDoubleCtrlHookRunning(), c.index >= 0);
  }
  // A new target while the thread runs keeps it (no wait), and Stop ends it.
  ZemGlobals().doubleCtrlTarget = L"默认窗口";
  ZemDoubleCtrlHookStart();
  ZemGlobals().doubleCtrlTarget = L"工作";
  ZemDoubleCtrlHookStart();
  EXPECT_TRUE(ZemDoubleCtrlHookRunning());
  ZemDoubleCtrlHookStop();
  EXPECT_FALSE(ZemDoubleCtrlHookRunning());
}

// ---- Windows and the system ----

TEST(ClampedMove, SizesAndPositionsStayOnTheVirtualScreen) {
  const int32_t K = kZemKeepPosition;
  struct Case {
    int32_t x, y, w, h;
    ZemClampBox want;
  } cases[] = {
      {K, K, 0, 0, {100, 50, 800, 600}},          // kept
      {K, K, 50, 20, {100, 50, 160, 120}},        // at least 160 x 120
      {K, K, 5000, 5000, {100, 50, 1920, 1080}},  // at most the screen
      {-5000, -5000, 0, 0, {-680, -520, 800, 600}},  // 120 x 80 stay visible
      {5000, 5000, 0, 0, {1800, 1000, 800, 600}},
      {10, 20, 300, 200, {10, 20, 300, 200}},
  };
  for (const Case& c : cases) {
    const ZemClampBox b = ZemClampWindowBox(c.x, c.y, c.w, c.h, 100, 50, 800, 600, 0, 0, 1920, 1080);
    EXPECT_EQ(b.x, c.want.x);
    EXPECT_EQ(b.y, c.want.y);
    EXPECT_EQ(b.width, c.want.width);
    EXPECT_EQ(b.height, c.want.height);
  }
  // A real window moved with the sentinels keeps its place and size.
  HWND hwnd = CreateWindowExW(0, L"STATIC", L"m", WS_POPUP, 100, 60, 400, 300, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hwnd, nullptr);
  ZemMoveWindowClamped(hwnd, K, K, 0, 0);
  RECT r;
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.left, 100);
  EXPECT_EQ(r.right - r.left, 400);
  ZemMoveWindowClamped(hwnd, K, K, 50, 0);
  GetWindowRect(hwnd, &r);
  EXPECT_EQ(r.right - r.left, 160);
  DestroyWindow(hwnd);
  ZemMoveWindowClamped(hwnd, 0, 0, 0, 0);  // a dead window: nothing
}

}  // namespace
