// The window capture over the fake host: the capture job's attempts, the shot
// attachment of replies (inline, file, refusals), take_screenshot's status,
// the plug-in's own PrintWindow capture of a real window in this process, and
// the clipboard's text operations through the host's slots.
#include <httplib.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>

#include "plugins/agentgate/capture/capture.h"
#include "plugins/agentgate/ops/ops.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::FakeAnswer;

picojson::value S(const char* text) { return picojson::value(std::string(text)); }

FakeAnswer Png(const std::string& bytes, int w = 640, int h = 480) {
  FakeAnswer a = FakeAnswer::Text(bytes);
  a.out = w;
  a.out2 = h;
  return a;
}

std::wstring ScratchDir() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  std::wstring dir = std::wstring(tmp) + L"agcap" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                     std::to_wstring(GetTickCount()) + L"\\";
  CreateDirectoryW(dir.c_str(), nullptr);
  return dir;
}

std::string ReadFileBytes(const std::wstring& path) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return "(missing)";
  char buf[4096];
  DWORD n = 0;
  std::string all;
  while (ReadFile(f, buf, sizeof buf, &n, nullptr) && n > 0) all.append(buf, n);
  CloseHandle(f);
  return all;
}

class Capture : public ::testing::Test {
 protected:
  explicit Capture(const std::string& config = "\"允许截图落盘\":\"1\"") : plugin_(config) {}
  // Runs fn on a request thread while this thread runs the UI jobs.
  void OnRequestThread(const std::function<void()>& fn, bool fileSave) {
    std::atomic<bool> done{false};
    std::thread t([&] {
      FileSaveScope scope(fileSave);
      fn();
      done = true;
    });
    testing::PumpUntil([&] { return done.load(); }, 30000);
    t.join();
  }
  int Shot(const Args& args, std::string* out, std::string* err, bool fileSave = true) {
    int status = -1;
    out->clear();
    err->clear();
    OnRequestThread([&] { status = InvokeOp(FindOpByName("take_screenshot"), args, out, err); }, fileSave);
    return status;
  }
  std::string Attach(const Args& args, std::string reply, std::string* err, bool fileSave = true) {
    err->clear();
    OnRequestThread([&] { AttachShot(args, &reply, err, fileSave); }, fileSave);
    return reply;
  }
  std::vector<std::string> ArgsOf(const char* name) { return plugin_.host().ArgsOf(name); }
  testing::RunningPlugin plugin_;
};

TEST_F(Capture, TakeScreenshotRepliesTheShotAloneOrNothingOrTheHostsFailure) {
  ASSERT_EQ(plugin_.initResult(), 0);
  plugin_.host().Script("window.capture", Png("PNGDATA"));
  plugin_.host().Script("settings.capture", FakeAnswer::Code(-5));
  std::string out, err;
  ASSERT_EQ(Shot({}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"shot":{"mime":"image/png","w":640,"h":480,"bytes":7,"base64":"UE5HREFUQQ=="}})");
  EXPECT_EQ(Shot({{"shot", S("0")}}, &out, &err), 200);
  EXPECT_EQ(out, "{}");
  EXPECT_EQ(Shot({{"目标", S("设置窗")}}, &out, &err), 503);
  EXPECT_EQ(err, "截图失败: " + HostCodeText(-5));
  // The comparison is exact: "Settings" is a search window; a reused slot's token reaches the host whole.
  plugin_.host().ClearCalls();
  EXPECT_EQ(Shot({{"目标", S("Settings")}, {"窗口", picojson::value(4294967299.0)}}, &out, &err), 200) << err;
  EXPECT_EQ(ArgsOf("window.capture"), (std::vector<std::string>{"4294967299", "4294967299"}));
  EXPECT_TRUE(ArgsOf("settings.capture").empty());
}

TEST_F(Capture, AnImageThatKeepsGrowingIsRetriedThreeTimesInOneJob) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  h.Script("window.capture", Png("third"));
  h.ScriptOnce("window.capture", {Png("first"), FakeAnswer::Code(-7), Png("second"), FakeAnswer::Code(-7)});
  std::string out, err;
  ASSERT_EQ(Shot({}, &out, &err), 200) << err;
  EXPECT_NE(out.find("\"base64\":\"dGhpcmQ=\""), std::string::npos) << out;
  h.ScriptOnce("window.capture", {Png("a"), FakeAnswer::Code(-7), Png("b"), FakeAnswer::Code(-7), Png("c"),
                                  FakeAnswer::Code(-7)});
  EXPECT_EQ(Shot({}, &out, &err), 503);
  EXPECT_EQ(err, "截图画面持续在变 (动画中?), 稍后重试");
  h.ScriptOnce("window.capture", {FakeAnswer::Code(0)});
  EXPECT_EQ(Shot({}, &out, &err), 503);
  EXPECT_EQ(err, "截图失败: " + HostCodeText(0));
}

TEST_F(Capture, TheAttachmentGoesInsideJsonObjectRepliesOnly) {
  ASSERT_EQ(plugin_.initResult(), 0);
  plugin_.host().Script("window.capture", Png("xy", 3, 2));
  const std::string member = R"("shot":{"mime":"image/png","w":3,"h":2,"bytes":2,"base64":"eHk="})";
  struct Row {
    const char* shot;
    const char* reply;
    std::string expected;
    const char* error;
  } rows[] = {
      {"1", R"({"a":1})", R"({"a":1,)" + member + "}", ""},
      {"TRUE", "{}", "{" + member + "}", ""},
      {"On", R"({"a":[1]})", R"({"a":[1],)" + member + "}", ""},
      {"false", R"({"a":1})", R"({"a":1})", ""},
      {"2", R"({"a":1})", R"({"a":1})", ""},
      {"1", "[1]", "[1]", "shot 只能附在 JSON 对象响应后面"},
      {"1", "", "", "shot 只能附在 JSON 对象响应后面"},
  };
  for (const Row& r : rows) {
    std::string err;
    EXPECT_EQ(Attach({{"shot", S(r.shot)}}, r.reply, &err), r.expected) << r.shot << " " << r.reply;
    EXPECT_EQ(err, r.error) << r.shot << " " << r.reply;
  }
  std::string err;
  EXPECT_EQ(Attach({{"shot", picojson::value(true)}}, "{}", &err), "{" + member + "}");
}

TEST_F(Capture, FileModeWritesANewPngAndNeverOverwritesOne) {
  ASSERT_EQ(plugin_.initResult(), 0);
  plugin_.host().Script("window.capture", Png("PNG1", 5, 4));
  std::wstring dir = ScratchDir();
  std::string base = WideToUtf8(dir);
  struct Row {
    std::string given;
    std::wstring written;
  } rows[] = {
      {base + "pic\\a.jpg", dir + L"pic\\a.png"},
      {base + "pic\\b", dir + L"pic\\b.png"},
      {base + "ver.2\\a", dir + L"ver.2\\a.png"},
      {base + "deep\\er\\C.PNG", dir + L"deep\\er\\C.PNG"},
  };
  for (const Row& r : rows) {
    std::string err, out = Attach({{"shot", S("file")}, {"shot_path", S(r.given.c_str())}}, "{}", &err);
    EXPECT_EQ(err, "") << r.given;
    EXPECT_EQ(out, R"({"shot":{"mode":"file","mime":"image/png","w":5,"h":4,"bytes":4,"path":)" +
                       JsonQuote(WideToUtf8(r.written)) + "}}");
    EXPECT_EQ(ReadFileBytes(r.written), "PNG1") << r.given;
  }
  plugin_.host().Script("window.capture", Png("PNG2", 5, 4));
  std::string err, out = Attach({{"shot", S("file")}, {"shot_path", S((base + "pic\\a.jpg").c_str())}}, "{}", &err);
  std::string again = "shot_path 已存在, 不覆盖别人的文件: " + WideToUtf8(dir + L"pic\\a.png") + " (换个文件名)";
  EXPECT_EQ(err, again);
  EXPECT_EQ(out, R"({"shot":null,"shot_error":)" + JsonQuote(again) + "}");
  EXPECT_EQ(ReadFileBytes(dir + L"pic\\a.png"), "PNG1");
  // take_screenshot turns the failure into 503.
  EXPECT_EQ(Shot({{"shot", S("FILE")}, {"shot_path", S((base + "pic\\a").c_str())}}, &out, &err), 503);
  EXPECT_EQ(err, again);
}

TEST_F(Capture, FileModeRefusalsComeInTheirOrderAndTouchNothing) {
  ASSERT_EQ(plugin_.initResult(), 0);
  plugin_.host().Script("window.capture", Png("PNG1"));
  std::wstring dir = ScratchDir();
  std::string base = WideToUtf8(dir);
  const std::string header = "shot=file 需要请求头 X-File-Save: 1 (防网页跨站驱动写入; curl 加 -H \"X-File-Save: 1\")";
  struct Row {
    std::string path;
    bool header;
    std::string error;  // prefix
  } rows[] = {
      {"", true, "shot=file 需要 shot_path 参数 (保存路径)"},
      {base + "h.png", false, header},
      {base + "sub\\", true, "shot_path 要给文件名, 不是目录: " + base + "sub\\"},
      {"\\\\127.0.0.1\\c$\\x.png", true, "shot_path 要给本机盘符路径"},
      {"\\\\.\\pipe\\x", true, "shot_path 要给本机盘符路径"},
      {"\\\\?\\" + base + "q.png", true, "shot_path 要给本机盘符路径"},
  };
  for (const Row& r : rows) {
    std::string err, out;
    EXPECT_EQ(Shot({{"shot", S("file")}, {"shot_path", S(r.path.c_str())}}, &out, &err, r.header), 503) << r.path;
    EXPECT_EQ(err.substr(0, r.error.size()), r.error) << r.path;
  }
  EXPECT_EQ(GetFileAttributesW((dir + L"h.png").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((dir + L"sub").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW((dir + L"q.png").c_str()), INVALID_FILE_ATTRIBUTES);
  {
    // Attached to another reply (outside InvokeOp), a stray byte is echoed as U+FFFD.
    std::string err, out = Attach({{"shot", S("file")}, {"shot_path", S("\\\\srv\xFF\\x.png")}}, "{}", &err);
    const std::string refusal =
        "shot_path 要给本机盘符路径 (如 D:\\pic\\a.png), 不收 UNC/\\\\?\\/\\\\.\\ 路径: \\\\srv\xEF\xBF\xBD\\x.png";
    EXPECT_EQ(err, refusal);
    EXPECT_EQ(out, R"({"shot":null,"shot_error":)" + JsonQuote(refusal) + "}");
  }
  plugin_.Reconfigure("");  // the gate is off by default
  std::string err, out;
  EXPECT_EQ(Shot({{"shot", S("file")}, {"shot_path", S((base + "g.png").c_str())}}, &out, &err), 503);
  EXPECT_EQ(err, "截图落盘要在 设置-插件-MCP 服务 打开「允许截图落盘」(默认关; 与「允许改磁盘」是两把闸)");
}

// A borderless window of the host's main class that paints one colour.
COLORREF g_paint = RGB(40, 120, 200);
// Run once when the window is next printed, inside the print.
std::function<void()> g_onPrint;

LRESULT CALLBACK PaintProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PRINTCLIENT && g_onPrint) {
    auto hook = std::move(g_onPrint);
    g_onPrint = nullptr;
    hook();
  }
  if (msg == WM_PRINTCLIENT || msg == WM_PAINT) {
    PAINTSTRUCT ps{};
    HDC dc = msg == WM_PAINT ? BeginPaint(w, &ps) : reinterpret_cast<HDC>(wp);
    RECT r;
    GetClientRect(w, &r);
    HBRUSH b = CreateSolidBrush(g_paint);
    FillRect(dc, &r, b);
    DeleteObject(b);
    if (msg == WM_PAINT) EndPaint(w, &ps);
    return 0;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

HWND MainLikeWindow(int w, int h) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &PaintProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"TolvarWnd";
    RegisterClassW(&wc);
    registered = true;
  }
  HWND win = CreateWindowExW(0, L"TolvarWnd", L"main", WS_POPUP | WS_VISIBLE, 10, 10, w, h, nullptr, nullptr,
                             GetModuleHandleW(nullptr), nullptr);
  UpdateWindow(win);
  testing::PumpFor(100);
  return win;
}

class FallbackCapture : public Capture {
 protected:
  FallbackCapture() {
    plugin_.host().Remove("window.capture");
    ResolveHostApis();
  }
};

TEST_F(FallbackCapture, WithoutTheHostsCaptureTheMainWindowIsPrintedAndEncoded) {
  ASSERT_EQ(plugin_.initResult(), 0);
  std::string out, err;
  EXPECT_EQ(Shot({}, &out, &err), 503);
  EXPECT_EQ(err, "主窗口不可见 (可能在托盘或已关闭); 升级宿主后可走 window.capture 抓隐藏窗");

  g_paint = RGB(40, 120, 200);
  HWND small = MainLikeWindow(120, 90);
  HWND large = MainLikeWindow(300, 200);
  std::string png;
  int w = 0, h = 0;
  ASSERT_TRUE(PrintWindowCapture(&png, &w, &h, &err)) << err;
  EXPECT_EQ(w, 300);  // the larger of the two
  EXPECT_EQ(h, 200);
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  auto be32 = [&](size_t at) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(png.data()) + at;
    return (p[0] << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
  };
  EXPECT_EQ(be32(16), 300);  // IHDR width and height
  EXPECT_EQ(be32(20), 200);
  EXPECT_EQ(Shot({}, &out, &err), 200) << err;
  EXPECT_NE(out.find(R"("w":300,"h":200)"), std::string::npos);
  ShowWindow(large, SW_MINIMIZE);  // a minimised window is not the main window
  testing::PumpFor(50);
  ASSERT_TRUE(PrintWindowCapture(&png, &w, &h, &err)) << err;
  EXPECT_EQ(w, 120);

  g_paint = RGB(3, 4, 5);  // below the black threshold
  InvalidateRect(small, nullptr, TRUE);
  testing::PumpFor(50);
  err.clear();
  EXPECT_FALSE(PrintWindowCapture(&png, &w, &h, &err));
  EXPECT_EQ(err, "截到全黑画面 (窗口被虚拟化), 已拒绝返回");
  DestroyWindow(small);
  DestroyWindow(large);
}

// A stop while a request prints the main window (a host without
// window.capture): the stop serves the print, and both end at once.
TEST_F(FallbackCapture, AStopWhileARequestPrintsTheWindowEndsBothAtOnce) {
  ASSERT_EQ(plugin_.initResult(), 0);
  g_paint = RGB(40, 120, 200);
  HWND win = MainLikeWindow(120, 90);
  std::atomic<bool> answered{false};
  std::thread client([&] {
    httplib::Client c("127.0.0.1", plugin_.port());
    c.set_read_timeout(30, 0);
    c.Get("/stats?shot=1");
    answered = true;
  });
  // Without pumping: the request's PrintWindow waits here as a sent message.
  DWORD start = GetTickCount();
  while (!answered.load() && HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0 && GetTickCount() - start < 10000) Sleep(1);
  ASSERT_NE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)), 0) << "the request never printed the window";
  DWORD stopStart = GetTickCount();
  ZemPlugin_OnDisabled(plugin_.host().Handle());
  EXPECT_LT(GetTickCount() - stopStart, 1000u);
  client.join();
  EXPECT_TRUE(answered.load());
  DestroyWindow(win);
}

// A window of this thread whose handler runs the plug-in's Shutdown, as the
// main window's WM_ENDSESSION does at a log-off.
LRESULT CALLBACK EndSessionProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_APP) {
    ZemPlugin_Shutdown(reinterpret_cast<ZemPluginHandle*>(GetWindowLongPtrW(w, GWLP_USERDATA)));
    return 7;
  }
  return DefWindowProcW(w, msg, wp, lp);
}

// A log-off while a stop waits for a request: the stop serves the print, and
// inside it the log-off's shutdown arrives from another thread and is served
// too. The second stop returns at once; the first ends the server.
TEST_F(FallbackCapture, ALogOffServedWhileAStopWaitsEndsBothWithoutAFault) {
  ASSERT_EQ(plugin_.initResult(), 0);
  HWND win = MainLikeWindow(120, 90);
  WNDCLASSW wc{};
  wc.lpfnWndProc = &EndSessionProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"AgEndSession";
  RegisterClassW(&wc);
  HWND endWin = CreateWindowExW(0, L"AgEndSession", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(endWin, nullptr);
  SetWindowLongPtrW(endWin, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(plugin_.host().Handle()));
  std::atomic<LRESULT> endAnswer{0};
  std::thread logOff;
  bool logOffPending = false;
  g_onPrint = [&] {
    logOff = std::thread([&] { endAnswer = SendMessageW(endWin, WM_APP, 0, 0); });
    DWORD start = GetTickCount();
    while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0 && GetTickCount() - start < 10000) Sleep(1);
    logOffPending = HIWORD(GetQueueStatus(QS_SENDMESSAGE)) != 0;
  };
  std::atomic<bool> answered{false};
  std::thread client([&] {
    httplib::Client c("127.0.0.1", plugin_.port());
    c.set_read_timeout(30, 0);
    c.Get("/stats?shot=1");
    answered = true;
  });
  DWORD start = GetTickCount();
  while (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) == 0 && GetTickCount() - start < 10000) Sleep(1);
  ASSERT_NE(HIWORD(GetQueueStatus(QS_SENDMESSAGE)), 0) << "the request never printed the window";
  ZemPlugin_OnDisabled(plugin_.host().Handle());
  EXPECT_TRUE(logOffPending);
  ASSERT_TRUE(logOff.joinable());
  logOff.join();
  client.join();
  EXPECT_EQ(endAnswer.load(), 7);
  EXPECT_TRUE(answered.load());
  EXPECT_EQ(BoundPort(), 0);
  EXPECT_FALSE(UiChannelAlive());
  DestroyWindow(endWin);
  DestroyWindow(win);
}

class Clipboard : public Capture {
 protected:
  Clipboard() : Capture("\"允许改磁盘\":\"1\"") {}
  int Call(const char* name, const Args& args, std::string* out, std::string* err) {
    int status = -1;
    out->clear();
    err->clear();
    OnRequestThread([&] { status = InvokeOp(FindOpByName(name), args, out, err); }, false);
    return status;
  }
};

TEST_F(Clipboard, TextIsReadAndWrittenThroughTheHostsSlotsOnTheUiThread) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  h.Script("ClipboardGetText", FakeAnswer::Text(""));
  h.Script("ClipboardSetText", FakeAnswer::Code(0));
  std::string out, err;
  ASSERT_EQ(Call("read_clipboard", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"文本":""})");
  h.Script("ClipboardGetText", FakeAnswer::Text("D:\\a \"b\".pdf"));
  ASSERT_EQ(Call("read_clipboard", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"文本":"D:\\a \"b\".pdf"})");
  h.Script("ClipboardGetText", FakeAnswer::Code(-4));
  EXPECT_EQ(Call("read_clipboard", {}, &out, &err), 503);
  EXPECT_EQ(err, "剪贴板读取失败: " + HostCodeText(-4));

  h.ClearCalls();
  ASSERT_EQ(Call("write_clipboard", {{"文本", S("中文")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"字节":6,"说明":"覆盖了用户剪贴板上的东西"})");
  ASSERT_EQ(Call("write_clipboard", {}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"ok":true,"字节":0,"说明":"覆盖了用户剪贴板上的东西"})");
  EXPECT_EQ(ArgsOf("ClipboardSetText"), (std::vector<std::string>{"中文", ""}));
  for (const testing::FakeCall& c : h.Calls()) {
    if (c.name == "ClipboardSetText") EXPECT_EQ(c.thread, GetCurrentThreadId());
  }
  h.Script("ClipboardSetText", FakeAnswer::Code(-2));
  EXPECT_EQ(Call("write_clipboard", {{"text", S("x")}}, &out, &err), 503);
  EXPECT_EQ(err, "剪贴板写入失败: " + HostCodeText(-2));

  h.Table(72);  // an older host: the table ends before slot 8
  EXPECT_EQ(Call("read_clipboard", {}, &out, &err), 400);
  EXPECT_EQ(err, "宿主没有剪贴板读取口");
  EXPECT_EQ(Call("write_clipboard", {{"文本", S("x")}}, &out, &err), 400);
  EXPECT_EQ(err, "宿主没有剪贴板写入口");
  h.Table(272);
}

TEST_F(Clipboard, FilesAreSelectedInTheNamedWindowThenPutOnTheClipboard) {
  ASSERT_EQ(plugin_.initResult(), 0);
  testing::FakeHost& h = plugin_.host();
  h.Script("window.select", FakeAnswer::Text(R"({"选中数":1})"));
  h.Script("clipboard.files", FakeAnswer::Text(R"({"文件数":1,"剪切":true})"));
  // As the JSON serialiser writes it ("/" as "\/").
  const std::string note = "CF_HDROP 上剪贴板 = 用户按 Ctrl+C\\/Ctrl+X; 粘贴进资源管理器即复制\\/移动, 目标目录归用户";
  std::string out, err;
  picojson::value paths;
  picojson::parse(paths, R"(["D:\\a.pdf"])");
  ASSERT_EQ(Call("clipboard_files", {{"操作", S("剪切")}, {"路径", paths}, {"窗口", S("4294967299")}}, &out, &err), 200)
      << err;
  EXPECT_EQ(out, R"({"剪切":true,"文件数":1,"说明":")" + note + R"("})");
  std::vector<std::string> select = ArgsOf("window.select");
  ASSERT_EQ(select.size(), 1u);
  EXPECT_EQ(select[0].substr(0, select[0].find(" idCap")),
            R"(4294967299 size=56 op=替换 ids=(null) paths=["D:\\a.pdf"] row=-1 rowTo=-1 step=0 jump=0 flags=1)");
  EXPECT_EQ(ArgsOf("clipboard.files"), (std::vector<std::string>{"4294967299 1"}));

  // Without ids or paths the window's own selection goes, nothing is selected first; any other word copies.
  h.ClearCalls();
  h.Script("clipboard.files", FakeAnswer::Text(""));
  ASSERT_EQ(Call("clipboard_files", {{"action", S("Cut")}}, &out, &err), 200) << err;
  EXPECT_EQ(out, R"({"说明":")" + note + R"("})");
  EXPECT_TRUE(ArgsOf("window.select").empty());
  EXPECT_EQ(ArgsOf("clipboard.files"), (std::vector<std::string>{"0 0"}));

  h.Script("clipboard.files", FakeAnswer::Code(-4));
  EXPECT_EQ(Call("clipboard_files", {}, &out, &err), 503);
  EXPECT_EQ(err, "clipboard.files: " + HostCodeText(-4));
  h.Script("window.select", FakeAnswer::Code(-5));
  h.ClearCalls();
  EXPECT_EQ(Call("clipboard_files", {{"文件ID", S("[7]")}}, &out, &err), 400);
  EXPECT_EQ(err.substr(0, std::string("选中失败: ").size()), "选中失败: ") << err;
  EXPECT_TRUE(ArgsOf("clipboard.files").empty());
}

}  // namespace
}  // namespace agentgate
