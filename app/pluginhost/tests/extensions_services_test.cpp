// The service extension functions (skins, languages, selection, result,
// last drag, hosted search, dialogs, links, capture), called by name as a
// plug-in calls them.
#include <wincodec.h>

#include <functional>
#include <thread>

#include "app/pluginhost/contrib.h"
#include "app/pluginhost/extensions.h"
#include "app/pluginhost/tests/ext_test_support.h"
#include "app/pluginhost/tests/fake_ext_services.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"

namespace {

class ExtServices : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    AddFake("a", {}, true, "\"能力\":[\"urlCommand\"]");
    AddFake("i", {});  // without urlCommand
    AddFake("off", {});
    StartOnThisThread();
    Record(L"off")->enabled = false;
    h_ = Record(L"a")->handle;
    ThreeFakeWindows();
    FakeSvc() = FakeSvcState();
    FakeWindowCalls().clear();
  }
  static std::string Calls() { return TakeWindowCalls(); }
  ZemPluginHandle* h_ = nullptr;
};

// Every function of the group: an invalid handle, a disabled plug-in, a
// worker thread and a stale window token give their codes, and nothing of
// the program is called.
TEST_F(ExtServices, ChecksComeFirstInTheSharedOrder) {
  using Call = std::function<int64_t(ZemPluginHandle*, uint64_t)>;
  char buf[64];
  int32_t a = 0, b = 0;
  const wchar_t* const* paths = nullptr;
  const struct {
    const char* name;
    Call call;
    bool window;       // takes a token
    int64_t failed;    // what a failed check answers instead of its code (0), or 1 for the codes
  } cases[] = {
      {"skins.list", [&](ZemPluginHandle* h, uint64_t) { return Ext<ZemExt_SkinsList_Fn>(h_, "skins.list")(h, buf, 64); }, false, 1},
      {"langs.list", [&](ZemPluginHandle* h, uint64_t) { return Ext<ZemExt_LangsList_Fn>(h_, "langs.list")(h, buf, 64); }, false, 1},
      {"window.selection",
       [&](ZemPluginHandle* h, uint64_t t) { return Ext<ZemExt_WindowSelection_Fn>(h_, "window.selection")(h, t, 0, buf, 64); },
       true, 1},
      {"window.result",
       [&](ZemPluginHandle* h, uint64_t t) {
         return static_cast<int64_t>(Ext<ZemExt_WindowResult_Fn>(h_, "window.result")(h, t));
       },
       true, 0},
      {"drag.lastPaths",
       [&](ZemPluginHandle* h, uint64_t) {
         return static_cast<int64_t>(Ext<ZemExt_DragLastPaths_Fn>(h_, "drag.lastPaths")(h, &paths, &a));
       },
       false, 0},
      {"hosted.folders",
       [&](ZemPluginHandle* h, uint64_t t) { return Ext<ZemExt_HostedFolders_Fn>(h_, "hosted.folders")(h, t, "[\"C:\\\\\"]"); },
       true, 1},
      {"hosted.toggle",
       [&](ZemPluginHandle* h, uint64_t t) {
         return Ext<ZemExt_HostedToggle_Fn>(h_, "hosted.toggle")(h, t, "ext", "txt", 4, buf, 64);
       },
       true, 1},
      {"hosted.chain",
       [&](ZemPluginHandle* h, uint64_t t) { return Ext<ZemExt_HostedChain_Fn>(h_, "hosted.chain")(h, t, buf, 64); }, true, 1},
      {"ui.input",
       [&](ZemPluginHandle* h, uint64_t t) {
         return Ext<ZemExt_UiInput_Fn>(h_, "ui.input")(h, t, "t", "p", "i", "ph", buf, 64);
       },
       true, 1},
      {"ui.confirm",
       [&](ZemPluginHandle* h, uint64_t t) { return Ext<ZemExt_UiConfirm_Fn>(h_, "ui.confirm")(h, t, "t", "x", "[]", &b); },
       true, 1},
      {"url.run",
       [&](ZemPluginHandle* h, uint64_t t) {
         return Ext<ZemExt_UrlRun_Fn>(h_, "url.run")(h, t, "tolvar://search?q=a", buf, 64);
       },
       true, 1},
      {"window.capture",
       [&](ZemPluginHandle* h, uint64_t t) {
         return Ext<ZemExt_WindowCapture_Fn>(h_, "window.capture")(h, t, &a, &b, buf, 64);
       },
       true, 1},
  };
  ZemPluginHandle copy = *h_;
  ZemPluginHandle* off = Record(L"off")->handle;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto code = [&](int64_t wanted) { return c.failed ? wanted : 0; };
    EXPECT_EQ(c.call(&copy, 0), code(-1));
    EXPECT_EQ(c.call(nullptr, 0), code(-1));
    EXPECT_EQ(c.call(off, 0), code(-2));
    int64_t fromWorker = 0;
    std::thread([&] { fromWorker = c.call(h_, 0); }).join();
    EXPECT_EQ(fromWorker, code(-3));
    if (c.window) {
      EXPECT_EQ(c.call(h_, Token(1) + (1ull << 32)), code(-5));  // stale
      EXPECT_EQ(c.call(h_, 200), code(-5));                      // a slot above 127
    }
    EXPECT_EQ(Calls(), "");
  }
  EXPECT_EQ(paths, nullptr);
  EXPECT_EQ(a, 0);
  // Token 0 without a main window.
  Windows().main = nullptr;
  for (const auto& c : cases) {
    if (c.window) EXPECT_EQ(c.call(h_, 0), c.failed ? -5 : 0) << c.name;
  }
  EXPECT_EQ(Calls(), "");
}

TEST_F(ExtServices, FolderListsThatAreNoListsAreRefused) {
  auto folders = Ext<ZemExt_HostedFolders_Fn>(h_, "hosted.folders");
  const std::string big = "[\"" + std::string(1 << 20, 'a') + "\"]";
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  std::string wide = "{";
  for (int i = 0; i < 10000; ++i) wide += (i ? ",\"k" : "\"k") + std::to_string(i) + "\":1";
  wide += "}";
  const struct {
    const char* what;
    std::string json;
    int32_t result;
  } cases[] = {{"a missing 1 MB name", big, -5},   {"1,000 deep", deep, -1},    {"an object", wide, -1},
               {"a number", "12", -1},             {"invalid UTF-8", "[\"\xC3\x28\xFF\"]", -5},
               {"not JSON", "[\"C:\\\\\"", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(folders(h_, 0, c.json.c_str()), c.result);
  }
  EXPECT_EQ(Calls(), "");
}

TEST_F(ExtServices, SkinsAndLanguagesFollowTheBufferRule) {
  FakeSvc().skins = {L"default", L"暗\"夜"};
  auto skins = Ext<ZemExt_SkinsList_Fn>(h_, "skins.list");
  auto langs = Ext<ZemExt_LangsList_Fn>(h_, "langs.list");
  const std::string want = R"(["default","暗\"夜"])";
  const int32_t n = static_cast<int32_t>(want.size());
  EXPECT_EQ(skins(h_, nullptr, 100), n);
  std::string exact(n + 1, 'x');
  EXPECT_EQ(skins(h_, exact.data(), n), n);
  EXPECT_EQ(exact, want + "x");  // no NUL when it fills the buffer
  char small[4] = {'x', 'x', 'x', 'x'};
  EXPECT_EQ(skins(h_, small, 3), 3);
  EXPECT_EQ(std::string(small, 4), "[\"dx");
  char buf[512];
  EXPECT_EQ(Answer(langs(h_, buf, sizeof buf), buf),
            R"([{"代码":"zh","名称":"简体中文"},{"代码":"zh-TW","名称":"繁體中文"},{"代码":"en","名称":"English"},)"
            R"({"代码":"ko","名称":"한국어"},{"代码":"th","名称":"ไทย"},{"代码":"ms","名称":"Bahasa Melayu"}])");
}

TEST_F(ExtServices, TheSelectionHoldsTheFirstSelectedIdsInRowOrder) {
  auto selection = Ext<ZemExt_WindowSelection_Fn>(h_, "window.selection");
  auto result = Ext<ZemExt_WindowResult_Fn>(h_, "window.result");
  FakeSvc().resultWindow = FakeWindow(1);
  FakeSvc().rows = {{10, false}, {11, true}, {12, true}, {13, false}, {14, true}, {15, true}, {16, true}, {17, false}};
  char buf[256];
  const struct {
    uint64_t token;
    int32_t max;
    std::string answer;
    int rowsRead;
  } cases[] = {
      {Token(1), 0, R"({"窗口名称":"win1","选中数":5,"文件ID":[11,12,14,15,16]})", 7},
      {Token(1), 2, R"({"窗口名称":"win1","选中数":5,"文件ID":[11,12]})", 3},  // stops at the second
      {Token(1), 9, R"({"窗口名称":"win1","选中数":5,"文件ID":[11,12,14,15,16]})", 7},
      {Token(1), -1, R"({"窗口名称":"win1","选中数":5,"文件ID":[11,12,14,15,16]})", 7},
      {0, 0, R"({"窗口名称":"win0","选中数":0,"文件ID":[]})", 0},  // no result
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.max);
    FakeSvc().rowsRead = 0;
    EXPECT_EQ(Answer(selection(h_, c.token, c.max, buf, sizeof buf), buf), c.answer);
    EXPECT_EQ(FakeSvc().rowsRead, c.rowsRead);
  }
  EXPECT_EQ(Calls(), "cur w1; cur w2; cur w1; cur w2; cur w1; cur w2; cur w1; cur w2; cur w0; cur w2");
  // The fake model's result handle is the window itself.
  EXPECT_EQ(result(h_, Token(1)), reinterpret_cast<uintptr_t>(FakeWindow(1)));
}

TEST_F(ExtServices, TheLastDragsPathsStayUntilTheNextCall) {
  auto drag = Ext<ZemExt_DragLastPaths_Fn>(h_, "drag.lastPaths");
  const wchar_t* const* paths = reinterpret_cast<const wchar_t* const*>(1);
  int32_t count = 7;
  EXPECT_EQ(drag(h_, &paths, &count), 0u);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(drag(h_, nullptr, nullptr), 0u);
  FakeSvc().dragPaths = {L"C:\\a.txt", L"D:\\报告"};
  FakeSvc().dragTick = 12345;
  EXPECT_EQ(drag(h_, &paths, &count), 12345u);
  ASSERT_EQ(count, 2);
  EXPECT_EQ(std::wstring(paths[0]), L"C:\\a.txt");
  EXPECT_EQ(std::wstring(paths[1]), L"D:\\报告");
  EXPECT_EQ(drag(h_, nullptr, &count), 12345u);
  EXPECT_EQ(count, 2);
}

TEST_F(ExtServices, HostedSearchEditsTheWindowsCapsulesThroughTheSearchBox) {
  auto folders = Ext<ZemExt_HostedFolders_Fn>(h_, "hosted.folders");
  auto toggle = Ext<ZemExt_HostedToggle_Fn>(h_, "hosted.toggle");
  auto chain = Ext<ZemExt_HostedChain_Fn>(h_, "hosted.chain");
  const std::wstring there = dir_ + L"\\there";
  CreateDirectoryW(there.c_str(), nullptr);
  WriteBytes(dir_ + L"\\file.txt", "x");
  const std::string u = ZemWideToUtf8(there);
  auto q = [](const std::string& s) {
    std::string out = "\"";
    for (char c : s) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out + "\"";
  };
  const struct {
    std::string json;
    int32_t result;
    std::string calls;
  } folderCases[] = {
      {"[" + q(u) + "," + q(ZemWideToUtf8(dir_ + L"\\missing")) + ",1,\"\"]", 0, "cur w1; toggle path " + u + " 3 w1; cur w2"},
      {"[" + q(ZemWideToUtf8(dir_ + L"\\missing")) + "]", -5, ""},
      {"[" + q(ZemWideToUtf8(dir_ + L"\\file.txt")) + "]", -5, ""},
      {"[]", -5, ""},
      {"{}", -1, ""},
      {"", -1, ""},
  };
  for (const auto& c : folderCases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(folders(h_, Token(1), c.json.c_str()), c.result);
    EXPECT_EQ(Calls(), c.calls);
  }
  char buf[512];
  FakeSvc().values = {L"txt", L"md"};
  const struct {
    const char* dim;
    const char* value;
    int32_t op;
    bool ok;
    std::string answer, calls;
  } toggleCases[] = {
      {"ext", "txt", 0, true, R"(["txt","md"])", "cur w1; toggle ext txt 0 w1; cur w2"},
      {"ext", nullptr, 3, true, R"(["txt","md"])", "cur w1; toggle ext  3 w1; cur w2"},
      {"ext", "", 4, false, "code -1", "cur w1; toggle ext  4 w1; cur w2"},  // refused by the box
      {"ext", "x", 5, true, "code -1", ""},
      {"ext", "x", -1, true, "code -1", ""},
      {"", "x", 0, true, "code -1", ""},
      {nullptr, "x", 0, true, "code -1", ""},
  };
  for (const auto& c : toggleCases) {
    SCOPED_TRACE(c.op);
    FakeSvc().toggleOk = c.ok;
    EXPECT_EQ(Answer(toggle(h_, Token(1), c.dim, c.value, c.op, buf, sizeof buf), buf), c.answer);
    EXPECT_EQ(Calls(), c.calls);
  }
  FakeSvc().chainText = L"报告 \"in\" 文件夹";
  EXPECT_EQ(Answer(chain(h_, 0, buf, sizeof buf), buf), R"({"文本":"报告 \"in\" 文件夹"})");
  // A sentence read in part names the clauses it left as text.
  FakeSvc().chainText = L"@一句话:大于1G的报告，还有很多";
  FakeSvc().sentenceLeft = L"还有很多";
  EXPECT_EQ(Answer(chain(h_, 0, buf, sizeof buf), buf),
            R"({"一句话未读完":"还有很多","文本":"@一句话:大于1G的报告，还有很多"})");
  // A sentence that failed names its code, clause and notice; a sentence
  // not split, the last insertion's tokens the chain lacks and a scan that
  // ran nothing are named too.
  FakeSvc().sentenceLeft.clear();
  FakeSvc().chainText = L"@一句话:大于1G的，作者是张三 @大小:大于1G";
  FakeSvc().check.failed = true;
  FakeSvc().check.failedSentence = L"大于1G的，作者是张三";
  FakeSvc().check.failCode = 3;
  FakeSvc().check.failText = L"作者";
  FakeSvc().check.failNotice = L"没有这一列: 作者";
  EXPECT_EQ(Answer(chain(h_, 0, buf, sizeof buf), buf),
            R"({"一句话失败":{"一句话":"大于1G的，作者是张三","代码":3,"子句":"作者","提示":"没有这一列: 作者"},)"
            R"("文本":"@一句话:大于1G的，作者是张三 @大小:大于1G"})");
  FakeSvc().check = ZemChainCheck();
  FakeSvc().check.unsplit = {L"昨天的"};
  FakeSvc().check.missing = {L"@扩展名:pdf", L"@一句话:昨天的"};
  FakeSvc().check.scanning = true;
  FakeSvc().chainText = L"@一句话:昨天的";
  EXPECT_EQ(Answer(chain(h_, 0, buf, sizeof buf), buf),
            R"({"一句话未拆":["昨天的"],"链上没有":["@扩展名:pdf","@一句话:昨天的"],"扫描中":true,"文本":"@一句话:昨天的"})");
  FakeSvc().check = ZemChainCheck();
}

TEST_F(ExtServices, TheInputDialogAnswersOnlyAConfirmedTextThatFits) {
  auto input = Ext<ZemExt_UiInput_Fn>(h_, "ui.input");
  const struct {
    bool answered;
    std::wstring text;
    int32_t size;
    int32_t result;
    std::string buffer;  // what the caller's buffer holds afterwards ("~" untouched)
  } cases[] = {
      {true, L"0123456789", 11, 1, "0123456789"},
      {true, L"0123456789", 10, -7, "~"},
      {true, L"", 4, 1, ""},
      {true, L"报告", 7, 1, "报告"},
      {false, L"", 8, 0, "~"},  // a cancel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.text) + " " + std::to_string(c.size));
    FakeSvc().inputAnswered = c.answered;
    FakeSvc().inputText = c.text;
    std::string buf(16, '~');
    EXPECT_EQ(input(h_, Token(1), "标题", nullptr, "init", "", buf.data(), c.size), c.result);
    if (c.buffer == "~")
      EXPECT_EQ(buf, std::string(16, '~'));
    else
      EXPECT_EQ(std::string(buf.c_str()), c.buffer);
    EXPECT_EQ(Calls(), "cur w1; input 101 标题||init| w1; cur w2");
  }
  char buf[8];
  EXPECT_EQ(input(h_, 0, "t", "p", "i", "h", nullptr, 8), -1);
  EXPECT_EQ(input(h_, 0, "t", "p", "i", "h", buf, 0), -1);
  // A second ui.input while the first waits opens nothing.
  int32_t nested = 9;
  FakeSvc().inputAnswered = true;
  FakeSvc().inputText = L"ok";
  FakeSvc().duringInput = [&] {
    char inner[8];
    nested = input(h_, 0, "t", "p", "i", "h", inner, sizeof inner);
  };
  EXPECT_EQ(input(h_, 0, "t", "p", "i", "h", buf, sizeof buf), 1);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(Calls(), "cur w0; input 100 t|p|i|h w0; cur w2");
}

TEST_F(ExtServices, TheQuestionDialogGivesTheChosenButtonOrMinusOne) {
  auto confirm = Ext<ZemExt_UiConfirm_Fn>(h_, "ui.confirm");
  const struct {
    int32_t chosen;
    int32_t result;
    int32_t choice;
  } cases[] = {{2, 1, 2}, {0, 1, 0}, {-1, 0, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    FakeSvc().choice = c.chosen;
    int32_t choice = 77;
    EXPECT_EQ(confirm(h_, Token(2), "问", "text", R"([{"text":"删","style":"danger"}])", &choice), c.result);
    EXPECT_EQ(choice, c.choice);
    EXPECT_EQ(Calls(), R"(cur w2; ask 102 问|text|[{"text":"删","style":"danger"}] w2; cur w2)");
  }
  FakeSvc().choice = 1;
  EXPECT_EQ(confirm(h_, 0, nullptr, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Calls(), "cur w0; ask 100 || w0; cur w2");
}

TEST_F(ExtServices, ALinkRunsOnTheWindowAndItsNoticeIsTheAnswer) {
  auto run = Ext<ZemExt_UrlRun_Fn>(h_, "url.run");
  char buf[64];
  memset(buf, '~', sizeof buf);
  EXPECT_EQ(run(h_, Token(1), "tolvar://search?q=a", buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '~');  // an empty notice writes nothing
  EXPECT_EQ(Calls(), "cur w1; link tolvar://search?q=a w1; cur w2");
  FakeSvc().linkRuns = false;
  FakeSvc().linkNotice = L"插件调用不支持 run";
  EXPECT_EQ(run(h_, 0, "tolvar://run?run=C:\\a.exe", buf, sizeof buf), -1);
  EXPECT_STREQ(buf, "插件调用不支持 run");
  EXPECT_EQ(run(h_, 0, "tolvar://run?run=C:\\a.exe", buf, 6), -1);
  EXPECT_EQ(std::string(buf, 6), "插件");
  EXPECT_EQ(run(h_, 0, "", buf, sizeof buf), -1);
  EXPECT_EQ(run(h_, 0, nullptr, buf, sizeof buf), -1);
  ZemPluginHandle* other = Record(L"i")->handle;
  EXPECT_EQ(Ext<ZemExt_UrlRun_Fn>(other, "url.run")(other, 0, "tolvar://search?q=a", buf, sizeof buf), -2);
  Calls();
}

// ---- Capture of a real window ----

LRESULT CALLBACK PaintProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  const bool black = GetWindowLongPtrW(hwnd, GWLP_USERDATA) != 0;
  if (message == WM_PAINT || message == WM_PRINTCLIENT) {
    PAINTSTRUCT ps;
    HDC dc = message == WM_PAINT ? BeginPaint(hwnd, &ps) : reinterpret_cast<HDC>(wParam);
    RECT r;
    GetClientRect(hwnd, &r);
    HBRUSH brush = CreateSolidBrush(black ? RGB(2, 2, 2) : RGB(200, 120, 40));
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (message == WM_PAINT) EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_PRINT) {
    SendMessageW(hwnd, WM_PRINTCLIENT, wParam, lParam);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The PNG's size as the imaging component decodes it.
bool DecodedSize(const std::string& png, UINT* w, UINT* h) {
  IWICImagingFactory* f = nullptr;
  if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&f)))) return false;
  IWICStream* stream = nullptr;
  IWICBitmapDecoder* decoder = nullptr;
  IWICBitmapFrameDecode* frame = nullptr;
  bool ok = SUCCEEDED(f->CreateStream(&stream)) &&
            SUCCEEDED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                                   static_cast<DWORD>(png.size()))) &&
            SUCCEEDED(f->CreateDecoderFromStream(stream, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) &&
            SUCCEEDED(decoder->GetFrame(0, &frame)) && SUCCEEDED(frame->GetSize(w, h));
  if (frame) frame->Release();
  if (decoder) decoder->Release();
  if (stream) stream->Release();
  f->Release();
  return ok;
}

TEST_F(ExtServices, ACaptureIsAPngOfTheWholeWindowAndAHiddenWindowStaysHidden) {
  // The program's UI thread has COM; so does this one for the test.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  WNDCLASSW wc{};
  wc.lpfnWndProc = PaintProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ExtCaptureTest";
  RegisterClassW(&wc);
  HWND real = CreateWindowExW(WS_EX_TOOLWINDOW, L"ExtCaptureTest", L"", WS_POPUP, 10, 10, 130, 90, nullptr, nullptr,
                              wc.hInstance, nullptr);
  ASSERT_NE(real, nullptr);
  Windows().byHwnd[real] = FakeWindow(1);
  Windows().byHwnd.erase(reinterpret_cast<HWND>(static_cast<uintptr_t>(101)));
  auto capture = Ext<ZemExt_WindowCapture_Fn>(h_, "window.capture");
  int32_t w = 0, h = 0;
  const int32_t n = capture(h_, Token(1), &w, &h, nullptr, 0);
  ASSERT_GT(n, 0);
  EXPECT_EQ(w, 130);
  EXPECT_EQ(h, 90);
  EXPECT_FALSE(IsWindowVisible(real));
  std::string png(n + 1, '~');
  EXPECT_EQ(capture(h_, Token(1), nullptr, nullptr, png.data(), n + 1), n);
  EXPECT_EQ(png[n], '\0');
  png.resize(n);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  UINT dw = 0, dh = 0;
  ASSERT_TRUE(DecodedSize(png, &dw, &dh));
  EXPECT_EQ(dw, 130u);
  EXPECT_EQ(dh, 90u);
  // One byte too small: nothing copied, the size still told.
  std::string small(n - 1, '~');
  w = h = 0;
  const int32_t again = capture(h_, Token(1), &w, &h, small.data(), n - 1);
  EXPECT_EQ(again, -7);
  EXPECT_EQ(small, std::string(n - 1, '~'));
  EXPECT_EQ(w, 130);
  // A window that paints near black is a failed capture, and stays hidden.
  SetWindowLongPtrW(real, GWLP_USERDATA, 1);
  EXPECT_EQ(capture(h_, Token(1), &w, &h, nullptr, 0), -8);
  EXPECT_FALSE(IsWindowVisible(real));
  DestroyWindow(real);
  EXPECT_EQ(capture(h_, Token(1), &w, &h, nullptr, 0), -5);
  if (SUCCEEDED(com)) CoUninitialize();
}

}  // namespace
