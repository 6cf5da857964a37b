// dialoghook.dll's exports under a recording host table, beside the fixture's
// dialogs in a process of their own: the menu item, typed keys becoming the
// companion's search, the type filter followed, open requests, disabling.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plugins/dialoghook/tests/fixture_process.h"
#include "sdk/zemplugin.h"

namespace dialoghook {
namespace {

// ---- The recording host ----
struct Host {
  std::vector<std::string> calls;
  bool disabled = false;
  std::string config = "{}";
  std::string settings = "{\"语言\":\"zh\"}";
  std::string extensions = "[]";  // the companion's 扩展名 values as the host holds them
  ZemWindowToken token = 7;
  int ensureDelayMs = 0;  // window.ensure first sleeps this long (a slow first opening)
  // Runs inside the n-th window.ensure (from 1): the plug-in is between the
  // steps of opening a companion.
  std::function<void(int)> onEnsure;
  int ensures = 0;
};
Host g_host;

void Record(const std::string& s) { g_host.calls.push_back(s); }

int32_t Reply(const std::string& text, char* buf, int32_t len) {
  int n = static_cast<int>(text.size());
  if (!buf || len < 1) return n;
  int copy = n < len ? n : len;
  std::memcpy(buf, text.data(), copy);
  if (copy < len) buf[copy] = 0;
  return copy;
}

int32_t ThemeJson(ZemPluginHandle*, char* buf, int32_t len) {
  return g_host.disabled ? -2 : Reply("{\"dpi\":96}", buf, len);
}
int32_t ShowToast(ZemPluginHandle*, ZemWindowToken t, const char* text, uint32_t kind) {
  Record("toast " + std::to_string(t) + " " + text + " " + std::to_string(kind));
  return 0;
}
// The capsule a "@扩展名:" text becomes, as the host holds it.
void SetExtensions(const std::string& csv);

int32_t SetSearchText(ZemPluginHandle*, ZemWindowToken t, const char* text, const char* mode, int32_t run) {
  const std::string prefix = "@扩展名:";
  std::string s = text;
  if (s.rfind(prefix, 0) == 0) SetExtensions(s.substr(prefix.size(), s.find(' ') - prefix.size()));
  Record("search " + std::to_string(t) + " " + text + " " + (mode ? mode : "null") + " " + std::to_string(run));
  return 0;
}
int32_t WindowEnsure(ZemPluginHandle*, ZemWindowToken, const char* name, ZemWindowToken* out) {
  Record(std::string("ensure ") + name);
  if (g_host.ensureDelayMs > 0) Sleep(g_host.ensureDelayMs);
  ++g_host.ensures;
  if (g_host.onEnsure) g_host.onEnsure(g_host.ensures);
  if (out) *out = g_host.token;
  return 0;
}
int32_t WindowCmd(ZemPluginHandle*, ZemWindowToken t, const char* verb) {
  Record("cmd " + std::to_string(t) + " " + verb);
  return 0;
}
int32_t WindowState(ZemPluginHandle*, ZemWindowToken, char* buf, int32_t len) {
  return Reply("{\"搜索词\":\"\",\"窗口矩形\":[0,0,700,300]}", buf, len);
}
int32_t WindowMove(ZemPluginHandle*, ZemWindowToken t, int32_t x, int32_t y, int32_t w, int32_t h) {
  Record("move " + std::to_string(t) + " " + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) +
         "," + std::to_string(h));
  return 0;
}
int32_t SettingsSet(ZemPluginHandle*, ZemWindowToken t, const char* json) {
  Record("settings " + std::to_string(t) + " " + json);
  return 0;
}
int32_t SettingsGet(ZemPluginHandle*, ZemWindowToken, char* buf, int32_t len) { return Reply(g_host.settings, buf, len); }
int32_t ConfigGet(ZemPluginHandle*, char* buf, int32_t len) {
  return g_host.disabled ? -2 : Reply(g_host.config, buf, len);
}
int32_t HostedToggle(ZemPluginHandle*, ZemWindowToken, const char* dim, const char* value, int32_t op, char* buf,
                     int32_t len) {
  if (op != 4) {
    Record(std::string("toggle ") + dim + " " + (value ? value : "") + " " + std::to_string(op));
    SetExtensions(value ? value : "");
  }
  return Reply(g_host.extensions, buf, len);
}

void SetExtensions(const std::string& csv) {
  std::string list = "[";
  for (size_t p = 0; p < csv.size();) {
    size_t e = csv.find(',', p);
    if (e == std::string::npos) e = csv.size();
    list += (list.size() > 1 ? ",\"" : "\"") + csv.substr(p, e - p) + "\"";
    p = e + 1;
  }
  g_host.extensions = list + "]";
}
uint64_t WindowResult(ZemPluginHandle*, ZemWindowToken) { return 0; }

void* GetExtensionApi(ZemPluginHandle*, const char* name) {
  struct Row {
    const char* name;
    void* fn;
  } rows[] = {{"window.ensure", reinterpret_cast<void*>(WindowEnsure)},
              {"window.cmd", reinterpret_cast<void*>(WindowCmd)},
              {"window.state", reinterpret_cast<void*>(WindowState)},
              {"window.move", reinterpret_cast<void*>(WindowMove)},
              {"window.result", reinterpret_cast<void*>(WindowResult)},
              {"settings.set", reinterpret_cast<void*>(SettingsSet)},
              {"settings.get", reinterpret_cast<void*>(SettingsGet)},
              {"config.get", reinterpret_cast<void*>(ConfigGet)},
              {"hosted.toggle", reinterpret_cast<void*>(HostedToggle)}};
  for (const Row& r : rows) {
    if (std::strcmp(r.name, name) == 0) return r.fn;
  }
  return nullptr;
}

// ---- The plug-in ----
struct Plugin {
  HMODULE dll = nullptr;
  ZemPlugin_Init_Fn init = nullptr;
  ZemPlugin_Shutdown_Fn shutdown = nullptr;
  ZemPlugin_BuildMenu_Fn buildMenu = nullptr;
  ZemPlugin_OnDisabled_Fn onDisabled = nullptr;
  ZemPlugin_OnOpenRequest_Fn onOpenRequest = nullptr;
  ZemPlugin_OnConfigChanged_Fn onConfigChanged = nullptr;
  ZemPlugin_OnCommand_Fn onCommand = nullptr;
  ZemPluginHandle handle{ZEM_PLUGIN_HANDLE_MAGIC, 0};
  ZemHostApi api{};
};

void Pump(int ms) {
  DWORD end = GetTickCount() + ms;
  while (static_cast<int>(end - GetTickCount()) > 0) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

bool Has(const std::string& call) {
  for (const auto& c : g_host.calls) {
    if (c == call) return true;
  }
  return false;
}

int CountPrefix(const std::string& prefix) {
  int n = 0;
  for (const auto& c : g_host.calls) n += c.rfind(prefix, 0) == 0;
  return n;
}

// Pumps until the call is recorded.
bool WaitFor(const std::string& call, int ms) {
  for (int waited = 0; waited < ms; waited += 50) {
    if (Has(call)) return true;
    Pump(50);
  }
  return Has(call);
}

class Exports : public ::testing::Test {
 protected:
  void SetUp() override {
    g_host = Host();
    SetEnvironmentVariableW(L"ZEM_DIALOGHOOK_POLL", L"1");
    // The installed program folder of the case (its zemlok.dll beside tolvar.exe).
    wchar_t dir[MAX_PATH] = {0};
    ASSERT_GT(GetEnvironmentVariableW(L"ZEM_E2E_DIR", dir, MAX_PATH), 0u) << "run through run-e2e.sh";
    const std::wstring program = std::wstring(dir) + L"\\Tolvar";
    SetDllDirectoryW(program.c_str());
    // The test build beside the case (its poll switch), zemlok.dll from the program folder.
    p_.dll = LoadLibraryW((std::wstring(dir) + L"\\dialoghook.dll").c_str());
    ASSERT_NE(p_.dll, nullptr);
    p_.init = reinterpret_cast<ZemPlugin_Init_Fn>(GetProcAddress(p_.dll, "ZemPlugin_Init"));
    p_.shutdown = reinterpret_cast<ZemPlugin_Shutdown_Fn>(GetProcAddress(p_.dll, "ZemPlugin_Shutdown"));
    p_.buildMenu = reinterpret_cast<ZemPlugin_BuildMenu_Fn>(GetProcAddress(p_.dll, "ZemPlugin_BuildMenu"));
    p_.onDisabled = reinterpret_cast<ZemPlugin_OnDisabled_Fn>(GetProcAddress(p_.dll, "ZemPlugin_OnDisabled"));
    p_.onOpenRequest = reinterpret_cast<ZemPlugin_OnOpenRequest_Fn>(GetProcAddress(p_.dll, "ZemPlugin_OnOpenRequest"));
    p_.onConfigChanged =
        reinterpret_cast<ZemPlugin_OnConfigChanged_Fn>(GetProcAddress(p_.dll, "ZemPlugin_OnConfigChanged"));
    p_.onCommand = reinterpret_cast<ZemPlugin_OnCommand_Fn>(GetProcAddress(p_.dll, "ZemPlugin_OnCommand"));
    ASSERT_TRUE(p_.onCommand && p_.init && p_.shutdown && p_.buildMenu && p_.onDisabled && p_.onOpenRequest && p_.onConfigChanged);
    p_.api.abi = 4;
    p_.api.size = sizeof(ZemHostApi);
    p_.api.ThemeJson = ThemeJson;
    p_.api.ShowToast = ShowToast;
    p_.api.SetSearchText = SetSearchText;
    p_.api.GetExtensionApi = GetExtensionApi;
  }
  void TearDown() override {
    if (started_) p_.shutdown(&p_.handle);
    if (p_.dll) FreeLibrary(p_.dll);
  }
  void Start(const std::string& config = "{\"自动弹出\":\"0\"}") {
    g_host.config = config;
    ASSERT_EQ(p_.init(&p_.handle, &p_.api), 0);
    started_ = true;
  }
  // The fixture's dialog in front with its focus on OK, then tracked.
  HWND Front(Fixture& f) {
    HWND d = f.Dialog();
    if (!d) return nullptr;
    SetForegroundWindow(d);
    PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), 1);
    Pump(600);
    return d;
  }
  int Menu(const char* place, ZemWindowToken token, char* out, int len) {
    return p_.buildMenu(&p_.handle, place, token, nullptr, 0, "", out, len);
  }
  // The test build's seams.
  template <typename Fn>
  Fn Seam(const char* name) {
    Fn fn = reinterpret_cast<Fn>(GetProcAddress(p_.dll, name));
    EXPECT_NE(fn, nullptr) << name;
    return fn;
  }
  int MouseTimed() {
    auto fn = Seam<int32_t (*)()>("ZemDialoghookTest_MouseTimed");
    return fn ? fn() : -1;
  }
  int Reinstalls() {
    auto fn = Seam<int32_t (*)()>("ZemDialoghookTest_Reinstalls");
    return fn ? fn() : -1;
  }
  std::vector<uint32_t> ProbeModes() {
    auto fn = Seam<int32_t (*)(uint32_t*, int32_t)>("ZemDialoghookTest_ProbeModes");
    std::vector<uint32_t> modes(64, 0);
    const int n = fn ? fn(modes.data(), 64) : 0;
    modes.resize(static_cast<size_t>(n < 64 ? n : 64));
    return modes;
  }
  Plugin p_;
  bool started_ = false;
};

TEST_F(Exports, RefusedWithoutTheWindowFunctionsOrASmallTable) {
  p_.api.size = 264;
  EXPECT_EQ(p_.init(&p_.handle, &p_.api), -8);
  p_.api.size = sizeof(ZemHostApi);
  p_.api.GetExtensionApi = [](ZemPluginHandle*, const char*) -> void* { return nullptr; };
  EXPECT_EQ(p_.init(&p_.handle, &p_.api), -8);
}

TEST_F(Exports, TypedKeysBecomeTheCompanionsSearchAndTheMenuItemAppears) {
  Start();
  char out[512];
  EXPECT_EQ(Menu("fileCtx", 7, out, 512), 0) << "no companion yet";
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CountPrefix("ensure"), 0) << "no companion before a key";
  Keys({'R', 'E'});
  ASSERT_TRUE(WaitFor("search 7 @扩展名:txt re null 1", 5000)) << ::testing::PrintToString(g_host.calls);
  EXPECT_TRUE(Has("ensure 文件对话框跳转"));
  EXPECT_TRUE(Has("cmd 7 show"));
  EXPECT_TRUE(Has("settings 7 {\"置顶\":true}"));
  EXPECT_TRUE(Has("settings 7 {\"显示控制按钮\":false,\"显示筛选框\":false}"));
  // Docked beside the 640 x 360 dialog at (100, 100): below it as wide as the
  // dialog, or right of it as tall, whichever gives the larger area here.
  const bool roomRight = GetSystemMetrics(SM_CXSCREEN) >= 740 + 700;
  EXPECT_TRUE(Has(roomRight ? "move 7 740,100,700,360" : "move 7 100,460,640,300"))
      << ::testing::PrintToString(g_host.calls);

  // The menu item, for the companion's result list only.
  const std::string item = "[{\"标识\":\"fill-dialog\",\"文字\":\"填入文件对话框\",\"顺序\":0}]";
  EXPECT_EQ(Menu("fileCtx", 7, out, 512), static_cast<int>(item.size()));
  EXPECT_EQ(std::string(out), item);
  EXPECT_EQ(Menu("searchBox", 7, out, 512), 0);
  EXPECT_EQ(Menu("fileCtx", 0, out, 512), 0);
  char small[10] = {0};
  EXPECT_EQ(Menu("fileCtx", 7, small, 10), static_cast<int>(item.size()) + 1);
  EXPECT_EQ(small[0], 0);

  // "fill-dialog" with nothing selected in the companion: the hint, in the companion.
  p_.onCommand(&p_.handle, "fill-dialog", 7, nullptr, 0, 0);
  EXPECT_TRUE(Has("toast 7 先用 ↑↓ 选中一项，再双击或回车填入 0")) << ::testing::PrintToString(g_host.calls);

  // The dialog's filter followed: another set replaces the condition, the same set sends nothing.
  g_host.calls.clear();
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 2, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  ASSERT_TRUE(WaitFor("toggle 扩展名 png,jpg 3", 3000)) << ::testing::PrintToString(g_host.calls);
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 3, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  Pump(1600);
  EXPECT_EQ(CountPrefix("toggle"), 1) << ::testing::PrintToString(g_host.calls);
  // The user changes the condition: the plug-in stops following.
  g_host.extensions = "[\"doc\"]";
  SendMessageTimeoutW(GetDlgItem(d, 1136), CB_SETCURSEL, 0, 0, SMTO_ABORTIFHUNG, 1000, nullptr);
  Pump(1600);
  EXPECT_EQ(CountPrefix("toggle"), 1) << ::testing::PrintToString(g_host.calls);

  // An open request of the companion fills the dialog and presses OK.
  const std::string req = "{\"路径\":\"C:\\\\windows\\\\a.txt\",\"FileId\":-1}";
  EXPECT_EQ(p_.onOpenRequest(&p_.handle, 8, req.c_str()), 0) << "another window's request";
  EXPECT_EQ(p_.onOpenRequest(&p_.handle, 7, req.c_str()), 1);
  EXPECT_EQ(p_.onOpenRequest(&p_.handle, 7, req.c_str()), 1) << "a running fill takes it";
  // The request named no file id, so its path was probed, with the system's
  // "no disk" box off.
  const std::vector<uint32_t> modes = ProbeModes();
  EXPECT_FALSE(modes.empty());
  for (uint32_t mode : modes) EXPECT_EQ(mode & (SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX),
                                        uint32_t{SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX});
  for (int i = 0; i < 40 && f.Result(0).empty(); ++i) Pump(100);
  EXPECT_EQ(f.Result(), "folder=C:\\windows name=a.txt");
  ASSERT_TRUE(WaitFor("cmd 7 dismiss", 3000)) << "dismissed when the dialog closed";
}

TEST_F(Exports, TheTypedTextAloneOrTheFolderCondition) {
  struct Case {
    const wchar_t* mode;
    std::string config;
    std::string search;
    bool typeFilterTimer;
  } cases[] = {
      {L"address", "{\"自动弹出\":\"0\",\"类型转扩展名\":\"0\"}", "search 7 re null 1", true},
      {L"selectfolder", "{\"自动弹出\":\"0\"}", "search 7 @扩展名:文件夹 re null 1", false},
  };
  for (const Case& c : cases) {
    Start(c.config);
    Fixture f(c.mode, 1);
    HWND d = Front(f);
    ASSERT_NE(d, nullptr);
    Keys({'R', 'E'});
    EXPECT_TRUE(WaitFor(c.search, 5000)) << ::testing::PrintToString(g_host.calls);
    p_.shutdown(&p_.handle);
    started_ = false;
    g_host.calls.clear();
  }
}

// The companion opens slowly (700 ms) and the next key comes after the
// collecting window: the search composed so far is still sent.
TEST_F(Exports, ASlowFirstOpeningKeepsTheTypedSearch) {
  Start();
  g_host.ensureDelayMs = 700;
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  std::thread late([] {
    Sleep(650);
    Keys({'E'});
  });
  Keys({'R'});
  bool sent = false;
  for (int waited = 0; waited < 4000 && !sent; waited += 50) {
    Pump(50);
    sent = Has("search 7 @扩展名:txt re null 1") || Has("search 7 @扩展名:txt r null 1");
  }
  late.join();
  EXPECT_TRUE(sent) << ::testing::PrintToString(g_host.calls);
}

// A running fill belongs to the dialog it started on: another program's
// dialog coming to the front stops it, and that dialog receives nothing. The
// companion then goes to that dialog as auto-popup would have it, or is
// dismissed; it never stays behind beside the first one.
TEST_F(Exports, AFillStopsWhenAnotherDialogComesToTheFront) {
  const std::string stopped = "toast 7 另一个对话框到了前面，填入已停止 2";
  for (bool autoPopup : {false, true}) {
    SCOPED_TRACE(autoPopup ? "auto-popup on" : "auto-popup off");
    g_host.calls.clear();
    Start(autoPopup ? "{\"自动弹出\":\"1\"}" : "{\"自动弹出\":\"0\"}");
    Fixture a(L"address", -1);
    Fixture b(L"address", 1);
    HWND db = b.Dialog();
    ASSERT_NE(db, nullptr);
    HWND da = Front(a);
    ASSERT_NE(da, nullptr);
    Keys({'R'});
    ASSERT_TRUE(WaitFor("search 7 @扩展名:txt r null 1", 5000)) << ::testing::PrintToString(g_host.calls);
    const std::string req = "{\"路径\":\"C:\\\\windows\\\\a.txt\",\"FileId\":-1}";
    ASSERT_EQ(p_.onOpenRequest(&p_.handle, 7, req.c_str()), 1);
    // A's address never shows the folder: the fill waits three ticks for it.
    g_host.calls.clear();
    SetForegroundWindow(db);
    ASSERT_TRUE(WaitFor(stopped, 3000)) << ::testing::PrintToString(g_host.calls);
    Pump(500);
    if (autoPopup) {
      EXPECT_TRUE(Has("cmd 7 show")) << ::testing::PrintToString(g_host.calls);
      EXPECT_GE(CountPrefix("move 7 "), 1) << "docked beside B";
      EXPECT_EQ(CountPrefix("cmd 7 dismiss"), 0);
    } else {
      EXPECT_TRUE(Has("cmd 7 dismiss")) << ::testing::PrintToString(g_host.calls);
    }
    EXPECT_EQ(b.Result(0), "") << "B was confirmed";
    wchar_t text[64] = {0};
    SendMessageTimeoutW(GetDlgItem(db, 1148), WM_GETTEXT, 64, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG,
                        1000, nullptr);
    EXPECT_STREQ(text, L"");
    EXPECT_TRUE(IsWindow(db));
    EXPECT_EQ(a.Result(0), "") << "A was confirmed after the fill stopped";
    if (autoPopup) {
      // The companion B took over goes when B closes.
      a.Kill();
      Pump(300);
      g_host.calls.clear();
      b.Kill();
      EXPECT_TRUE(WaitFor("cmd 7 dismiss", 3000)) << ::testing::PrintToString(g_host.calls);
    }
    p_.shutdown(&p_.handle);
    started_ = false;
  }
}

// A key typed into dialog A that closed before the UI thread took the key is
// not kept for the next dialog: B's companion opens with B's own key alone.
TEST_F(Exports, KeysTypedIntoADialogThatClosedAreNotTheNextDialogsSearch) {
  Start();
  Fixture b(L"address", 1);
  HWND db = b.Dialog();
  ASSERT_NE(db, nullptr);
  Fixture a(L"address", 1);
  HWND da = Front(a);
  ASSERT_NE(da, nullptr);
  // This thread takes no message meanwhile: the hook's thread collects 'r'.
  std::thread typist([] { Keys({'R'}); });
  typist.join();
  Sleep(200);
  a.Kill();
  ASSERT_FALSE(IsWindow(da));
  Pump(300);
  EXPECT_EQ(CountPrefix("search"), 0) << ::testing::PrintToString(g_host.calls);
  ASSERT_NE(Front(b), nullptr);
  Keys({'X'});
  EXPECT_TRUE(WaitFor("search 7 @扩展名:txt x null 1", 5000)) << ::testing::PrintToString(g_host.calls);
  EXPECT_EQ(CountPrefix("search 7 @扩展名:txt r"), 0);
  p_.shutdown(&p_.handle);
  started_ = false;

  // A closes while its companion opens (inside window.ensure, before it comes
  // forward): the companion is dismissed, and the search composed for it goes
  // too. B's companion searches B's condition and B's own keys alone.
  struct Row {
    const char* name;
    std::string config;
    bool typeIntoA;
    int closeAtEnsure;  // A's companion opens once by auto-popup, once more for a key
    bool typeIntoB;
    std::string search;
  } rows[] = {
      {"auto-popup, 'r' typed into A", "{}", true, 2, false, "search 7 @扩展名:txt null 1"},
      {"auto-popup, nothing typed", "{}", false, 1, false, "search 7 @扩展名:txt null 1"},
      {"no auto-popup, 'r' typed into A, 'x' into B", "{\"自动弹出\":\"0\"}", true, 1, true,
       "search 7 @扩展名:txt x null 1"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture closing(L"address", 1);
    HWND dc = closing.Dialog();
    ASSERT_NE(dc, nullptr);
    SetForegroundWindow(dc);  // in front, not B, when the plug-in starts
    g_host.calls.clear();
    g_host.ensures = 0;
    g_host.onEnsure = [&](int n) {
      if (n == r.closeAtEnsure) closing.Kill();
    };
    Start(r.config);
    ASSERT_NE(Front(closing), nullptr);
    if (r.typeIntoA) Keys({'R'});
    ASSERT_TRUE(WaitFor("cmd 7 dismiss", 3000)) << ::testing::PrintToString(g_host.calls);
    g_host.onEnsure = nullptr;
    g_host.calls.clear();
    ASSERT_NE(Front(b), nullptr);
    if (r.typeIntoB) Keys({'X'});
    EXPECT_TRUE(WaitFor(r.search, 3000)) << ::testing::PrintToString(g_host.calls);
    Pump(200);
    for (const std::string& c : g_host.calls) {
      if (c.rfind("search", 0) == 0) {
        EXPECT_EQ(c, r.search);
      }
    }
    p_.shutdown(&p_.handle);
    started_ = false;
  }
}

// A key typed into a dialog as it is recognised, before the UI thread takes
// the recognition: auto-popup composes the companion's search with the key,
// then the key's own message opens the companion again. The dialog's type
// condition goes into the search once.
TEST_F(Exports, AKeyTypedAsTheDialogIsRecognisedGivesOneCondition) {
  Start("{}");
  Fixture f(L"address", 1);
  HWND d = f.Dialog();
  ASSERT_NE(d, nullptr);
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), 1);
  SetForegroundWindow(d);
  // Only timers run: the watcher's poll recognises the dialog and posts its
  // event, which waits; the hook check then times the mouse.
  for (int i = 0; i < 300 && MouseTimed() != 1; ++i) {
    MSG m;
    while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&m);
    Sleep(10);
  }
  ASSERT_EQ(MouseTimed(), 1);
  EXPECT_EQ(CountPrefix("ensure"), 0) << "the recognition was taken";
  Keys({'R'});
  Sleep(200);  // the hook's thread collects 'r'
  const std::string once = "search 7 @扩展名:txt r null 1";
  EXPECT_TRUE(WaitFor(once, 3000)) << ::testing::PrintToString(g_host.calls);
  Pump(300);
  for (const std::string& c : g_host.calls) {
    if (c.rfind("search", 0) == 0) {
      EXPECT_EQ(c, once);
    }
  }
}

// Dialog A closes and B comes to the front before the UI thread reads A's
// close (only timers run meanwhile): A's companion goes as it would have,
// had the close been read first, and B gets a companion only by auto-popup.
TEST_F(Exports, ADialogClosedAsAnotherCameIsReadAsClosed) {
  struct Row {
    const char* name;
    std::string config, bSearch;
  } rows[] = {
      {"auto-popup off", "{\"自动弹出\":\"0\"}", ""},
      {"auto-popup on", "{}", "search 7 @扩展名:txt null 1"},
  };
  Fixture b(L"address", 1);
  HWND db = b.Dialog();
  ASSERT_NE(db, nullptr);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fixture a(L"address", 1);
    HWND da = a.Dialog();
    ASSERT_NE(da, nullptr);
    SetForegroundWindow(da);
    g_host.calls.clear();
    Start(r.config);
    ASSERT_NE(Front(a), nullptr);
    Keys({'R'});
    ASSERT_TRUE(WaitFor("search 7 @扩展名:txt r null 1", 5000)) << ::testing::PrintToString(g_host.calls);
    g_host.calls.clear();
    a.Kill();
    SetForegroundWindow(db);
    for (int i = 0; i < 40; ++i) {
      MSG m;
      while (PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&m);
      Sleep(10);
    }
    if (!r.bSearch.empty()) {
      EXPECT_TRUE(WaitFor(r.bSearch, 3000)) << ::testing::PrintToString(g_host.calls);
    }
    Pump(400);
    EXPECT_EQ(CountPrefix("cmd 7 dismiss"), 1) << ::testing::PrintToString(g_host.calls);
    EXPECT_EQ(CountPrefix("search"), r.bSearch.empty() ? 0 : 1);
    if (!r.bSearch.empty()) {
      EXPECT_TRUE(Has("cmd 7 show"));
    }
    p_.shutdown(&p_.handle);
    started_ = false;
  }
}

// Another program's low-level hook, installed after the plug-in's: it sees
// keys first for as long as the plug-in's hook is not installed again.
std::atomic<int> g_spyKeys{0};
LRESULT CALLBACK SpyHookProc(int code, WPARAM wp, LPARAM lp) {
  if (code == HC_ACTION && wp == WM_KEYDOWN && reinterpret_cast<const KBDLLHOOKSTRUCT*>(lp)->vkCode == 'R')
    g_spyKeys.fetch_add(1);
  return CallNextHookEx(nullptr, code, wp, lp);
}
class SpyHook {
 public:
  SpyHook() {
    g_spyKeys = 0;
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = std::thread([this, ready] {
      MSG m;
      PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
      id_ = GetCurrentThreadId();
      HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, SpyHookProc, GetModuleHandleW(nullptr), 0);
      SetEvent(ready);
      while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
      if (hook) UnhookWindowsHookEx(hook);
    });
    WaitForSingleObject(ready, 5000);
    CloseHandle(ready);
  }
  ~SpyHook() {
    PostThreadMessageW(id_, WM_QUIT, 0, 0);
    thread_.join();
  }

 private:
  std::thread thread_;
  DWORD id_ = 0;
};

void MoveMouse(int dx) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = dx;
  in.mi.dwFlags = MOUSEEVENTF_MOVE;
  SendInput(1, &in, sizeof in);
}

// Working the dialog with the mouse alone is no sign of a removed keyboard
// hook: the hook is not installed again, so it does not move ahead of the
// hooks other programs installed after it.
TEST_F(Exports, MouseUseAloneLeavesTheHookWhereItIs) {
  Start();
  Fixture f(L"address", 1);
  ASSERT_NE(Front(f), nullptr);
  SpyHook spy;
  // Moves with pauses between them, each one the newest input long enough
  // for the check to take it for keys the hook missed.
  for (int i = 0; i < 11; ++i) {
    MoveMouse(i % 2 ? 2 : -2);
    Pump(500);
  }
  Keys({'R'});
  for (int i = 0; i < 20 && g_spyKeys == 0; ++i) Pump(50);
  EXPECT_EQ(g_spyKeys.load(), 1) << "the spy saw the key first";
  EXPECT_EQ(Reinstalls(), 0);
}

// The system removes a hook silently (a slow call); keys the plug-in did not
// see reveal it, the hook is installed again and the next key opens the
// companion.
TEST_F(Exports, ARemovedKeyboardHookIsInstalledAgain) {
  Start();
  Fixture f(L"address", 1);
  ASSERT_NE(Front(f), nullptr);
  Pump(1500);
  auto drop = Seam<void (*)()>("ZemDialoghookTest_DropHook");
  ASSERT_NE(drop, nullptr);
  drop();
  Keys({'Q'});
  for (int i = 0; i < 100 && Reinstalls() == 0; ++i) Pump(50);
  EXPECT_EQ(Reinstalls(), 1);
  EXPECT_EQ(CountPrefix("ensure"), 0) << "the key the plug-in missed opened nothing";
  Pump(300);
  Keys({'R'});
  EXPECT_TRUE(WaitFor("search 7 @扩展名:txt r null 1", 5000)) << ::testing::PrintToString(g_host.calls);
}

// The UI thread busy for 1.5 s: a key typed meanwhile is not held by it, and
// once the thread is free that key still opens the companion.
TEST_F(Exports, KeysAreNotHeldWhileTheUiThreadIsBusy) {
  Start();
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  DWORD held = 0;
  std::thread typist([&held] {
    Sleep(200);
    const DWORD t0 = GetTickCount();
    Keys({'R'});
    held = GetTickCount() - t0;
  });
  Sleep(1500);  // nothing dispatched on this thread meanwhile
  typist.join();
  std::printf("a key typed while the UI thread was busy was held %lu ms\n", static_cast<unsigned long>(held));
  EXPECT_LT(held, 500u);
  EXPECT_TRUE(WaitFor("search 7 @扩展名:txt r null 1", 5000)) << ::testing::PrintToString(g_host.calls);
}

TEST_F(Exports, AKeyTypedIntoTheNameBoxAfterRecognitionReachesIt) {
  Start();
  Fixture f(L"address", 1);
  HWND d = Front(f);  // recognised with the focus on OK
  ASSERT_NE(d, nullptr);
  // The user clicks into the name box, then types: the dialog's focus now counts.
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1148)), 1);
  Pump(300);
  Keys({'Z'});
  Pump(800);
  wchar_t text[16] = {0};
  SendMessageTimeoutW(GetDlgItem(d, 1148), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                      nullptr);
  EXPECT_STREQ(text, L"z");
  EXPECT_EQ(CountPrefix("ensure"), 0);
}

TEST_F(Exports, MessageBoxesAndToolbarEditsAreNeverTracked) {
  for (const wchar_t* mode : {L"message", L"toolbar"}) {
    Start();
    Fixture f(mode, 1);
    HWND d = f.Dialog();
    ASSERT_NE(d, nullptr);
    SetForegroundWindow(d);
    Pump(600);
    Keys({'R'});
    Pump(1000);
    EXPECT_EQ(CountPrefix("ensure"), 0) << ::testing::PrintToString(g_host.calls);
    p_.shutdown(&p_.handle);
    started_ = false;
  }
}

TEST_F(Exports, DisabledNothingHappensEnabledAgainBothWork) {
  Start();
  Fixture f(L"address", 1);
  HWND d = Front(f);
  ASSERT_NE(d, nullptr);
  // Mouse input is timed while the dialog is tracked...
  for (int i = 0; i < 50 && MouseTimed() != 1; ++i) Pump(50);
  ASSERT_EQ(MouseTimed(), 1);
  p_.onDisabled(&p_.handle);
  g_host.disabled = true;
  Keys({'R'});
  Pump(1500);
  EXPECT_EQ(CountPrefix("ensure"), 0) << ::testing::PrintToString(g_host.calls);
  EXPECT_EQ(CountPrefix("search"), 0);
  // ...and not while the plug-in is off, with that dialog still open.
  EXPECT_EQ(MouseTimed(), 0) << "the mouse hook stayed";
  // The key reached the dialog: OK had the focus, so 'r' went nowhere visible;
  // a text box shows it.
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, 1148)), 1);
  Pump(300);
  Keys({'Z'});
  Pump(500);
  wchar_t text[16] = {0};
  SendMessageTimeoutW(GetDlgItem(d, 1148), WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                      nullptr);
  EXPECT_STREQ(text, L"z");
  // Enabled again, without a new Init: within about a second.
  g_host.disabled = false;
  PostMessageW(d, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(d, IDOK)), 1);
  SetForegroundWindow(d);
  Pump(1100);
  Keys({'E'});
  EXPECT_TRUE(WaitFor("search 7 @扩展名:txt e null 1", 5000)) << ::testing::PrintToString(g_host.calls);
  for (int i = 0; i < 50 && MouseTimed() != 1; ++i) Pump(50);
  EXPECT_EQ(MouseTimed(), 1) << "tracked again";
}

}  // namespace
}  // namespace dialoghook
