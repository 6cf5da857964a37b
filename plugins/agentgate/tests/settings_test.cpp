// Settings: the text rules of every key, the port that a reload keeps, the
// folder list, config.get's failures, and the gates as agents see them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <thread>

#include "plugins/agentgate/testing/stored_config_path.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

TEST(Settings, PortTakesTheLeadingNumberInRangeAndAReloadKeepsIt) {
  struct Case {
    const char* config;
    int previous;
    int port;
  } cases[] = {
      {R"({"端口":"80"})", 17624, 17624},        {R"({"端口":"17625abc"})", 17624, 17625},
      {R"({"端口":20000})", 17624, 20000},       {R"({})", 20000, 20000},
      {R"({"端口":"  30000"})", 17624, 30000},   {R"({"端口":"65536"})", 17624, 17624},
      {R"({"端口":"-20000"})", 17624, 17624},    {R"({"端口":"1024"})", 17624, 1024},
      {R"({"端口":"99999999999999999999"})", 17624, 17624},
  };
  for (const Case& c : cases) {
    PluginSettings prev;
    prev.port = c.previous;
    EXPECT_EQ(ParseSettings(c.config, prev).port, c.port) << c.config;
  }
}

TEST(Settings, ItemLimitAndGatesFollowTheirExactTexts) {
  struct Case {
    const char* config;
    int limit;
    bool ui, disk, shot, confirm;
  } cases[] = {
      {R"({})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"0"})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"100001"})", 500, true, false, false, true},
      {R"({"单次返回条数上限":"100000"})", 100000, true, false, false, true},
      {R"({"单次返回条数上限":7})", 7, true, false, false, true},
      {R"({"允许界面操作":"False"})", 500, true, false, false, true},
      {R"({"允许界面操作":""})", 500, true, false, false, true},
      {R"({"允许界面操作":"0","危险动作要确认":"false"})", 500, false, false, false, false},
      {R"({"允许界面操作":false})", 500, false, false, false, true},
      {R"({"允许改磁盘":"TRUE","允许截图落盘":"yes"})", 500, true, false, false, true},
      {R"({"允许改磁盘":"1","允许截图落盘":true})", 500, true, true, true, true},
  };
  for (const Case& c : cases) {
    PluginSettings s = ParseSettings(c.config, PluginSettings());
    EXPECT_EQ(s.itemLimit, c.limit) << c.config;
    EXPECT_EQ(s.allowUi, c.ui) << c.config;
    EXPECT_EQ(s.allowDisk, c.disk) << c.config;
    EXPECT_EQ(s.allowShotSave, c.shot) << c.config;
    EXPECT_EQ(s.confirmDanger, c.confirm) << c.config;
  }
}

TEST(Settings, FolderLinesAreTrimmedMadeAbsoluteAndEndInABackslash) {
  PluginSettings s = ParseSettings(R"({"允许操作的目录":"D:\\a\r\n\r\n  D:\\b\\  \r\n\t\r\n"})", PluginSettings());
  ASSERT_EQ(s.allowedDirs.size(), 2u);
  EXPECT_EQ(s.allowedDirs[0], L"D:\\a\\");
  EXPECT_EQ(s.allowedDirs[1], L"D:\\b\\");
  EXPECT_EQ(ParseSettings(R"({"允许操作的目录":"C:\\x\\..\\y"})", PluginSettings()).allowedDirs,
            std::vector<std::wstring>{L"C:\\y\\"});
}

TEST(Settings, TokenIsTakenUnchangedAndBadTextGivesTheDefaults) {
  EXPECT_EQ(ParseSettings(R"({"令牌":" a b "})", PluginSettings()).token, " a b ");
  for (const char* bad : {"", "[1]", "{oops", "\"text\""}) {
    PluginSettings prev;
    prev.port = 20001;
    prev.token = "old";
    PluginSettings s = ParseSettings(bad, prev);
    EXPECT_EQ(s.token, "") << bad;
    EXPECT_EQ(s.port, 20001) << bad;
    EXPECT_EQ(s.itemLimit, 500) << bad;
  }
}

TEST(Settings, ConfigValueTextSerialisesWhatIsNoString) {
  picojson::value v;
  picojson::parse(v, R"({"a":"x","b":true,"c":17624,"d":null,"e":[1]})");
  const picojson::object& o = v.get<picojson::object>();
  EXPECT_EQ(ConfigValueText(o, "a"), "x");
  EXPECT_EQ(ConfigValueText(o, "b"), "true");
  EXPECT_EQ(ConfigValueText(o, "c"), "17624");
  EXPECT_EQ(ConfigValueText(o, "d"), "null");
  EXPECT_EQ(ConfigValueText(o, "e"), "[1]");
  EXPECT_EQ(ConfigValueText(o, "missing"), "");
}

TEST(Settings, LoadReadsConfigGetAndAReloadWithoutThePortKeepsIt) {
  testing::RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  p.host().SetConfig(R"({"端口":"20000","令牌":"t1"})");
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  EXPECT_EQ(Settings()->port, 20000);
  EXPECT_EQ(Settings()->token, "t1");
  p.host().SetConfig(R"({"令牌":"t2"})");
  ZemPlugin_OnConfigChanged(p.host().Handle(), R"(["端口"])");
  EXPECT_EQ(Settings()->port, 20000);
  EXPECT_EQ(Settings()->token, "t2");
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  p.host().SetConfigCode(-1);
  ZemPlugin_OnConfigChanged(p.host().Handle(), nullptr);
  EXPECT_EQ(Settings()->token, "t2");
  auto logs = p.host().LogLines();
  ASSERT_GE(logs.size(), 3u);
  EXPECT_EQ(logs.back(), std::string("2 ") + kReloadFailedLine);
  EXPECT_EQ(logs[logs.size() - 2], "1 agentgate: 配置已改动并重新读取 (; 端口/令牌改动要禁用再启用本插件或重启程序才生效)");
  EXPECT_EQ(logs[logs.size() - 3],
            "1 agentgate: 配置已改动并重新读取 ([\"端口\"]; 端口/令牌改动要禁用再启用本插件或重启程序才生效)");
}

// A stored file in a scratch folder of this test, named as the host's.
class StoredFile {
 public:
  StoredFile() {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    dir_ = std::wstring(tmp) + L"agstore" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(GetTickCount()) + L"\\";
    CreateDirectoryW(dir_.c_str(), nullptr);
    path_ = dir_ + L"配置";
    testing::SetStoredConfigPath(path_);
  }
  ~StoredFile() {
    Release();
    testing::SetStoredConfigPath(L"");
    DeleteFileW(path_.c_str());
    RemoveDirectoryW(dir_.c_str());
  }
  void Write(const std::string& bytes) {
    HANDLE f = CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
  }
  void Remove() { DeleteFileW(path_.c_str()); }
  // Saved as an editor saves it: written beside it, then renamed over it.
  void Appear(const std::string& bytes) {
    const std::wstring next = path_ + L".new";
    HANDLE f = CreateFileW(next.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    CloseHandle(f);
    MoveFileExW(next.c_str(), path_.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  // Held as a backup or scanning program holds it: no sharing at all.
  void Hold() { held_ = CreateFileW(path_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }
  void Release() {
    if (held_ != INVALID_HANDLE_VALUE) CloseHandle(held_);
    held_ = INVALID_HANDLE_VALUE;
  }
  bool held() const { return held_ != INVALID_HANDLE_VALUE; }

 private:
  std::wstring dir_, path_;
  HANDLE held_ = INVALID_HANDLE_VALUE;
};

// The front door's answer to GET /stats with the given X-Token (none: null).
int StatsStatus(const char* token, std::string* body = nullptr) {
  HttpRequestView req;
  req.method = "GET";
  req.path = "/stats";
  if (token) req.headers.emplace_back("X-Token", token);
  HttpReply res;
  if (!PreRoute(req, &res)) return 0;  // passed on to the routes
  if (body) *body = res.body;
  return res.status;
}

int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// StatsStatus on a thread of its own, as a request comes.
class StatsRequest {
 public:
  explicit StatsRequest(const char* token) : thread_([this, token] {
    status_ = StatsStatus(token, &body_);
    done_ = true;
  }) {}
  ~StatsRequest() { Join(); }
  int Join() {
    if (thread_.joinable()) thread_.join();
    return status_;
  }
  bool done() const { return done_.load(); }
  // The refusal's text (after Join).
  const std::string& body() const { return body_; }

 private:
  std::string body_;
  std::atomic<int> status_{-1};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// A config.get hook that says it was reached and holds the call until released.
struct HeldCall {
  HANDLE reached = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ~HeldCall() {
    SetEvent(release);
    CloseHandle(reached);
    CloseHandle(release);
  }
  std::function<void()> Hook() {
    return [this] {
      SetEvent(reached);
      WaitForSingleObject(release, 5000);
    };
  }
  bool Reached() { return WaitForSingleObject(reached, 5000) == WAIT_OBJECT_0; }
};

// What is stored decides, not config.get alone: a store there but unreadable,
// or a token config.get hands back empty, is a token no one knows.
TEST(Settings, AStoreThatCannotBeReadOrATokenThatCannotBeUnprotectedRefusesEveryRequest) {
  const std::string lost = std::string("3 ") + kTokenLostLine;
  const std::string unreadable = std::string("3 ") + kUnreadableLine;
  struct Case {
    const char* name;
    const char* file;  // null: no file; %P stands for the user's port
    bool hold;          // held without sharing during Init, released after
    int32_t getCode;    // config.get answers this error code (0: a text)
    const char* token;  // 令牌 as config.get gives it
    bool refused;
    const std::string* line;
    bool portRead;  // the user's port is read from config.get or the file
  } cases[] = {
      {"token that cannot be unprotected", R"({"令牌":"enc:AAAA"})", false, 0, "", true, &lost, true},
      {"token typed with the prefix", "\xEF\xBB\xBF{\"令牌\":\"enc:abc\",\"端口\":\"17624\"}", false, 0, "", true, &lost, true},
      {"file held at start", R"({"令牌":"s"})", true, 0, "", true, &unreadable, true},
      {"file held, no token in it", R"({"允许界面操作":"0"})", true, 0, "", true, &unreadable, true},
      {"syntax error", R"({"令牌":"s",)", false, 0, "", true, &unreadable, true},
      {"config.get fails", R"({"令牌":"s","端口":"%P"})", false, -4, "", true, &unreadable, true},
      {"config.get fails, no file", nullptr, false, -4, "", true, &unreadable, false},
      // The host's read of the file failed (held a moment), agentgate's own a
      // moment later reads it: the user's choices are not known, not defaults.
      {"the host's read fails, UI off", R"({"允许界面操作":"0","端口":"%P"})", false, -6, "", true, &unreadable, true},
      // Read and empty: no token is needed.
      {"no file", nullptr, false, 0, "", false, nullptr, true},
      {"empty file", "", false, 0, "", false, nullptr, true},
      {"empty token", R"({"令牌":""})", false, 0, "", false, nullptr, true},
      {"readable token", R"({"令牌":"enc:AAAA"})", false, 0, "s", false, nullptr, true},
      // A token config.get gives needs no file.
      {"readable token, file held", R"({"令牌":"enc:AAAA"})", true, 0, "s", false, nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int port = testing::FreePort();
    StoredFile file;
    if (c.file) {
      std::string text = c.file;
      size_t at = text.find("%P");
      if (at != std::string::npos) text.replace(at, 2, std::to_string(port));
      file.Write(text);
    }
    if (c.hold) file.Hold();
    testing::EnsureDefaultEngine();
    testing::FakeHost host;
    if (c.getCode)
      host.SetConfigCode(c.getCode);
    else
      host.SetConfig(testing::ConfigWithPort(port, std::string("\"令牌\":\"") + c.token + "\""));
    ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
    // Held while the requests come (once free, the next request reads again).
    if (c.portRead) {
      EXPECT_EQ(BoundPort(), port);
    }
    std::string body;
    auto toasts = host.ArgsOf("ShowToast");
    if (c.refused) {
      EXPECT_EQ(StatsStatus(nullptr, &body), 401);
      EXPECT_NE(body.find("一律拒绝"), std::string::npos) << body;
      // Saving a store that cannot be read starts from the page's values: the token must be typed again.
      EXPECT_NE(body.find(c.line == &lost ? "重新填写令牌" : "令牌要重新填写"), std::string::npos) << body;
      for (const char* given : {"s", "enc:AAAA", "enc:abc", ""}) EXPECT_EQ(StatsStatus(given), 401) << given;
      HttpRequestView ui;  // a UI operation
      ui.method = "POST";
      ui.path = "/query";
      ui.headers = {{"X-Action", "1"}};
      HttpReply uiReply;
      EXPECT_TRUE(PreRoute(ui, &uiReply));
      EXPECT_EQ(uiReply.status, 401);
      EXPECT_EQ(Count(host.LogLines(), *c.line), 1);
      // Said where the gates are logged too.
      auto logs = host.LogLines();
      EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                              [](const std::string& l) { return l.find("令牌 读不出, 一律拒绝") != std::string::npos; }));
      // And to the user, in the main window, once.
      const char* notice = c.line == &lost ? kTokenLostNotice : kUnreadableNotice;
      const std::string shown = std::string("0 ") + notice + " 3";  // window 0, kind error
      EXPECT_EQ(toasts.size(), 1u);
      if (!toasts.empty()) {
        EXPECT_EQ(toasts[0].substr(0, shown.size()), shown);
      }
    } else {
      EXPECT_EQ(StatsStatus(*c.token ? c.token : nullptr), 0);
      EXPECT_TRUE(toasts.empty());
    }
    for (const std::string& line : host.LogLines()) {
      EXPECT_EQ(line.find("AAAA"), std::string::npos) << line;
      EXPECT_EQ(line.find("abc"), std::string::npos) << line;
    }
    ZemPlugin_Shutdown(host.Handle());
    file.Release();
  }
}

// The store held a moment at start (a scanner reading it as the program
// starts) refuses only while it is held: a request after the hold reads the
// settings again and is served by them, said once in the log.
TEST(Settings, AStoreHeldAtStartIsReadAgainByARequestOnceItIsFree) {
  StoredFile file;
  file.Write(R"({"令牌":"s"})");
  file.Hold();
  testing::EnsureDefaultEngine();
  testing::FakeHost host;
  host.SetConfigCode(-6);  // the host's read of the held file fails
  ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
  const std::string reread = std::string("1 ") + kRereadLine;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(StatsStatus("s"), 401);
    Sleep(100);
  }
  file.Release();
  host.SetConfig(testing::ConfigWithPort(BoundPort(), R"("令牌":"s","允许界面操作":"0")"));
  DWORD start = GetTickCount();
  while (StatsStatus("s") != 0 && GetTickCount() - start < 2000) Sleep(20);
  EXPECT_EQ(StatsStatus("s"), 0);
  EXPECT_EQ(StatsStatus(nullptr), 401);
  EXPECT_FALSE(Settings()->allowUi);
  EXPECT_EQ(Count(host.LogLines(), std::string("3 ") + kUnreadableLine), 1);
  EXPECT_EQ(Count(host.LogLines(), reread), 1);
  EXPECT_EQ(host.ArgsOf("ShowToast").size(), 1u);
  ZemPlugin_Shutdown(host.Handle());
}

// A store absent as the program starts (an editor between its delete and its
// rename) serves without a token only while it is absent: the first request
// after it is there reads it. What a request's read finds refusing every
// request is logged and shown in the program, from the UI thread.
TEST(Settings, AStoreAbsentOrHeldAtStartIsReadByTheFirstRequestAfterItIsThere) {
  const std::string lost = std::string("3 ") + kTokenLostLine;
  const std::string appeared = std::string("1 ") + kStoreAppearedLine;
  struct Case {
    const char* name;
    bool heldAtStart;    // else absent
    const char* file;    // there afterwards
    const char* config;  // config.get's members afterwards
    const char* served;  // the X-Token then served ("": none needed; null: every request refused)
    bool allowUi;
  } cases[] = {
      {"absent, then a token", false, R"({"令牌":"enc:AAAA"})", R"("令牌":"s")", "s", true},
      {"absent, then a token no one can give", false, R"({"令牌":"enc:AAAA"})", R"("令牌":"")", nullptr, true},
      {"absent, then no token", false, R"({"允许界面操作":"0"})", R"("允许界面操作":"0")", "", false},
      {"held, then a token no one can give", true, R"({"令牌":"enc:AAAA"})", R"("令牌":"")", nullptr, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int port = testing::FreePort();
    StoredFile file;
    testing::EnsureDefaultEngine();
    testing::FakeHost host;
    if (c.heldAtStart) {
      file.Write(c.file);
      file.Hold();
      host.SetConfigCode(-6);
    } else {
      host.SetConfig(testing::ConfigWithPort(port, ""));
    }
    ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
    const size_t toastsAtStart = host.ArgsOf("ShowToast").size();
    // No file: no token is needed; a request does not look the path up again.
    if (!c.heldAtStart) {
      const int asked = testing::StoredConfigPathAsked();
      EXPECT_EQ(StatsStatus(nullptr), 0);
      EXPECT_EQ(StatsStatus(nullptr), 0);
      EXPECT_EQ(testing::StoredConfigPathAsked(), asked);
    }
    host.SetConfig(testing::ConfigWithPort(port, c.config));
    if (c.heldAtStart) {
      file.Release();
      DWORD start = GetTickCount();
      while (Settings()->refuseAll == PluginSettings::Refusal::kUnreadable && GetTickCount() - start < 2000) {
        StatsStatus(nullptr);
        Sleep(20);
      }
    } else {
      file.Appear(c.file);
    }
    std::string body;
    EXPECT_EQ(StatsStatus(nullptr, &body), c.served && !*c.served ? 0 : 401) << body;
    if (c.served && *c.served) {
      EXPECT_EQ(StatsStatus(c.served), 0);
    }
    if (!c.served) {
      EXPECT_NE(body.find(kTokenLostRefusal), std::string::npos) << body;
      EXPECT_EQ(StatsStatus("s"), 401);
      EXPECT_EQ(Count(host.LogLines(), lost), 1);
      const std::string shown = std::string("0 ") + kTokenLostNotice + " 3";
      auto lostShown = [&] {
        for (const auto& call : host.Calls()) {
          if (call.name == "ShowToast" && call.args.rfind(shown, 0) == 0) return true;
        }
        return false;
      };
      EXPECT_TRUE(testing::PumpUntil(lostShown, 2000));
      for (const auto& call : host.Calls()) {
        if (call.name == "ShowToast") EXPECT_EQ(call.thread, GetCurrentThreadId());
      }
      EXPECT_EQ(host.ArgsOf("ShowToast").size(), toastsAtStart + 1);
    } else {
      testing::PumpFor(50);
      EXPECT_EQ(host.ArgsOf("ShowToast").size(), toastsAtStart);
      EXPECT_EQ(Count(host.LogLines(), appeared), 1);
    }
    EXPECT_EQ(Settings()->allowUi, c.allowUi);
    // Read once: the file that is there is not asked for again.
    const size_t gets = host.ArgsOf("config.get").size();
    for (int i = 0; i < 3; ++i) StatsStatus(c.served);
    EXPECT_EQ(host.ArgsOf("config.get").size(), gets);
    ZemPlugin_Shutdown(host.Handle());
  }
}

// A request thread's read again runs one at a time. While a failed read
// refuses, a request during a slow one is refused by the settings in force
// (the recovery is logged once); while no file was there, a request during
// the read of the file that appeared waits for it and is held to its token,
// or, when that read stalls past the wait's limit, is refused unread.
TEST(Settings, ARequestDuringAnotherRequestsReadAgainIsNeverServedByWhatThatReadReplaces) {
  const std::string reread = std::string("1 ") + kRereadLine;
  struct Case {
    const char* name;
    bool heldAtStart;  // else absent
    int waitMs;        // the wait's limit
    bool stalls;       // the read is held past the limit
  } cases[] = {
      {"held at start", true, 2000, false},
      {"absent at start", false, 2000, false},
      {"absent at start, the read stalls", false, 100, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SetRereadWaitMs(c.waitMs);
    const int port = testing::FreePort();
    StoredFile file;
    testing::EnsureDefaultEngine();
    testing::FakeHost host;
    if (c.heldAtStart) {
      file.Write(R"({"令牌":"s"})");
      file.Hold();
      host.SetConfigCode(-6);
    } else {
      host.SetConfig(testing::ConfigWithPort(port, ""));
    }
    ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
    host.SetConfig(testing::ConfigWithPort(port, R"("令牌":"s")"));
    if (c.heldAtStart) {
      file.Release();
    } else {
      file.Appear(R"({"令牌":"enc:AAAA"})");
    }
    Sleep(250);  // past the interval of any read again before
    const size_t gets = host.ArgsOf("config.get").size();
    HeldCall first;
    host.BeforeNextCall("config.get", first.Hook());
    StatsRequest a(c.heldAtStart ? "s" : nullptr);
    ASSERT_TRUE(first.Reached());
    Sleep(250);  // past the interval again
    StatsRequest b(c.heldAtStart ? "s" : nullptr);
    if (c.heldAtStart) {
      EXPECT_EQ(b.Join(), 401);
    } else if (c.stalls) {
      // Refused while the read is still held, as by a store that cannot be read.
      EXPECT_EQ(b.Join(), 401);
      EXPECT_NE(b.body().find(JsonQuote(kUnreadableRefusal)), std::string::npos) << b.body();
    } else {
      Sleep(50);  // b comes to the read in progress
    }
    SetEvent(first.release);
    EXPECT_EQ(a.Join(), c.heldAtStart ? 0 : 401);
    EXPECT_EQ(b.Join(), 401);
    // b read nothing of its own: config.get was asked by a's read alone (its size, then its text).
    EXPECT_EQ(host.ArgsOf("config.get").size(), gets + 2);
    EXPECT_EQ(StatsStatus("s"), 0);
    EXPECT_EQ(Count(host.LogLines(), c.heldAtStart ? reread : std::string("1 ") + kStoreAppearedLine), 1);
    ZemPlugin_Shutdown(host.Handle());
  }
  testing::SetRereadWaitMs(2000);
}

// A request's read again and a reload that began while it ran both find a
// token no one can give: the refusal is logged and shown once.
TEST(Settings, ARefusalThatAReadAgainAndAReloadBothFindIsSaidOnce) {
  const std::string lost = std::string("3 ") + kTokenLostLine;
  const int port = testing::FreePort();
  StoredFile file;
  testing::EnsureDefaultEngine();
  testing::FakeHost host;
  host.SetConfig(testing::ConfigWithPort(port, ""));
  ASSERT_EQ(ZemPlugin_Init(host.Handle(), host.Table()), 0);
  const size_t toastsAtStart = host.ArgsOf("ShowToast").size();
  host.SetConfig(testing::ConfigWithPort(port, R"("令牌":"")"));
  file.Appear(R"({"令牌":"enc:AAAA"})");
  HeldCall first;
  host.BeforeNextCall("config.get", first.Hook());
  StatsRequest a(nullptr);
  ASSERT_TRUE(first.Reached());
  // The reload has read the settings in force; a's read then publishes first.
  host.BeforeNextCall("config.get", [&] {
    SetEvent(first.release);
    a.Join();
  });
  ZemPlugin_OnConfigChanged(host.Handle(), R"(["令牌"])");
  EXPECT_EQ(a.Join(), 401);
  EXPECT_EQ(Settings()->refuseAll, PluginSettings::Refusal::kTokenLost);
  EXPECT_TRUE(testing::PumpUntil([&] { return host.ArgsOf("ShowToast").size() > toastsAtStart; }, 2000));
  testing::PumpFor(100);  // a second notice, if any, is handed over by now
  EXPECT_EQ(Count(host.LogLines(), lost), 1);
  EXPECT_EQ(host.ArgsOf("ShowToast").size(), toastsAtStart + 1);
  ZemPlugin_Shutdown(host.Handle());
}

// A reload that cannot read keeps the settings in force; one that reads a
// token no one can give refuses, logged once; saving the settings again
// lifts the refusal.
TEST(Settings, AReloadThatCannotReadKeepsTheSettingsAndALostTokenRefusesUntilSetAgain) {
  StoredFile file;
  testing::RunningPlugin p(R"("令牌":"t1","允许界面操作":"0")");
  ASSERT_EQ(p.initResult(), 0);
  testing::FakeHost& h = p.host();
  const std::string kept = std::string("2 ") + kReloadFailedLine;
  const std::string tokenKept = std::string("2 ") + kReloadTokenKeptLine;
  struct Failure {
    const char* name;
    std::function<void()> make;
    bool allowUi;             // config.get's 允许界面操作 (on) taken, or the old (off) kept
    const std::string* line;  // logged once more
  } failures[] = {
      {"config.get fails", [&] { h.SetConfigCode(-4); }, false, &kept},
      {"config.get text not JSON", [&] { h.SetConfig(R"({"令牌":"t1)"); }, false, &kept},
      // config.get gives no token and the file cannot tell whether one is
      // stored: the token stays, the rest is config.get's.
      {"file held", [&] {
         h.SetConfig(testing::ConfigWithPort(p.port(), R"("令牌":"")"));
         file.Write(R"({"令牌":"enc:AAAA"})");
         file.Hold();
       }, true, &tokenKept},
      {"file with a syntax error", [&] {
         h.SetConfig(testing::ConfigWithPort(p.port(), R"("令牌":"","允许界面操作":"0")"));
         file.Write("{oops");
       }, false, &tokenKept},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    int before = Count(h.LogLines(), *f.line);
    f.make();
    ZemPlugin_OnConfigChanged(h.Handle(), "[\"令牌\"]");
    file.Release();
    file.Remove();
    EXPECT_EQ(Settings()->token, "t1");
    EXPECT_EQ(Settings()->allowUi, f.allowUi);
    EXPECT_EQ(StatsStatus(nullptr), 401);
    EXPECT_EQ(StatsStatus("t1"), 0);
    EXPECT_EQ(Count(h.LogLines(), *f.line), before + 1);
  }
  // The settings page stored a token typed with the prefix: no one can give it.
  file.Write(R"({"令牌":"enc:typed"})");
  p.Reconfigure(R"("令牌":"")");
  p.Reconfigure(R"("令牌":"")");
  EXPECT_EQ(StatsStatus(nullptr), 401);
  EXPECT_EQ(StatsStatus("t1"), 401);
  EXPECT_EQ(Count(h.LogLines(), std::string("3 ") + kTokenLostLine), 1);
  // Set again: served with the new token.
  file.Write(R"({"令牌":"enc:readable"})");
  p.Reconfigure(R"("令牌":"t2")");
  EXPECT_EQ(StatsStatus("t2"), 0);
  EXPECT_EQ(StatsStatus(nullptr), 401);
}

// The host wrote the new settings and config.get gives them; a program holds
// the fresh file for a moment, so agentgate's own read of it fails. What
// config.get gave takes effect: a new token at once, a gate turned off.
TEST(Settings, AReloadWhoseOwnFileReadFailsTakesWhatConfigGetGave) {
  StoredFile file;
  testing::RunningPlugin p(R"("允许改磁盘":"1")");
  ASSERT_EQ(p.initResult(), 0);
  struct Step {
    const char* config;
    bool held;
    const char* token;  // needed afterwards; "" none
    bool allowDisk;
  } steps[] = {
      {R"("令牌":"t2","允许改磁盘":"1")", true, "t2", true},
      {R"("令牌":"t2")", true, "t2", false},
      {R"("令牌":"t3")", true, "t3", false},
      // No token from config.get while the file cannot be read: the one in force stays.
      {R"("令牌":"","允许改磁盘":"1")", true, "t3", true},
      // Read again: no token is stored, none is needed.
      {R"("令牌":"")", false, "", false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.config);
    file.Write(std::string("{") + s.config + "}");
    if (s.held) file.Hold();
    p.Reconfigure(s.config);
    file.Release();
    EXPECT_EQ(Settings()->refuseAll, PluginSettings::Refusal::kNone);
    EXPECT_EQ(Settings()->allowDisk, s.allowDisk);
    if (*s.token) {
      EXPECT_EQ(StatsStatus(nullptr), 401);
      for (const char* old : {"t2", "t3"}) {
        if (strcmp(old, s.token) != 0) {
          EXPECT_EQ(StatsStatus(old), 401) << old;
        }
      }
    }
    EXPECT_EQ(StatsStatus(*s.token ? s.token : nullptr), 0);
  }
  EXPECT_TRUE(p.host().ArgsOf("ShowToast").empty());
}

TEST(Settings, GatesJsonAtTheDefaultsAndWithFolders) {
  testing::RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  EXPECT_EQ(GatesJson(),
            "{\"界面操作\":true,\"改磁盘\":false,\"截图落盘\":false,\"危险动作确认\":true,\"允许操作的目录\":[],"
            "\"单次条数上限\":500}");
  p.Reconfigure(R"("允许操作的目录":"D:\\数据\nE:\\b","允许改磁盘":"1","单次返回条数上限":"42")");
  EXPECT_EQ(GatesJson(),
            "{\"界面操作\":true,\"改磁盘\":true,\"截图落盘\":false,\"危险动作确认\":true,\"允许操作的目录\":"
            "[\"D:\\\\数据\\\\\",\"E:\\\\b\\\\\"],\"单次条数上限\":42}");
}

}  // namespace
}  // namespace agentgate
