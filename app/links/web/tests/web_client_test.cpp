// The web client against a cpp-httplib server on 127.0.0.1 without TLS: the
// real request code, the version comparison, the update check's notices and
// question, and the feedback upload, one of each kind at a time.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/links/web/web_client.h"
#include "app/base/win32.h"

// The question dialog, answered by the hooks in these tests.
int ZemShowAskDialog(HWND, const std::wstring&, const std::wstring&, const std::string&) { return -1; }

namespace {

struct Seen {
  std::vector<std::string> events;  // "notice <kind> <text>", "ask <title>", "open <address>"
  std::string buttons;
  int answer = 0;
};
Seen g_seen;
HWND g_result = nullptr;

std::string U(const std::wstring& s) { return ZemWideToUtf8(s); }
std::string Notice(int kind, const wchar_t* key) { return "notice " + std::to_string(kind) + " " + U(ZemTr(key)); }

class Web : public ::testing::Test {
 protected:
  void SetUp() override {
    g_seen = Seen();
    g_result = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    asking_ = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(asking_, nullptr);
    hooks_.notice = [](HWND, const std::wstring& text, int kind) {
      g_seen.events.push_back("notice " + std::to_string(kind) + " " + U(text));
    };
    hooks_.ask = [](HWND, const std::wstring& title, const std::wstring&, const std::string& buttons) {
      g_seen.events.push_back("ask " + U(title));
      g_seen.buttons = buttons;
      return g_seen.answer;
    };
    hooks_.open = [](HWND, const std::wstring& address) { g_seen.events.push_back("open " + U(address)); };
    hooks_.resultWindow = [] { return g_result; };
    hooks_.ownVersion = [] { return std::wstring(L"1.4.1.0"); };
    ZemSetWebHooksForTests(hooks_);
  }
  void TearDown() override {
    release_.store(true);
    if (server_) server_->stop();
    if (thread_.joinable()) thread_.join();
    if (listener_ != INVALID_SOCKET) closesocket(listener_);
    if (hangUp_.joinable()) hangUp_.join();
    ZemWebServiceEndpoint() = ZemWebEndpoint();
    ZemSetWebHooksForTests(ZemWebHooks());
    DestroyWindow(asking_);
    DestroyWindow(g_result);
  }
  // Serves status and body on every path; /hold waits until released.
  void Serve(int status, const std::string& body) {
    server_ = std::make_unique<httplib::Server>();
    auto handler = [this, status, body](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        ++requests_;
        agent_ = req.get_header_value("User-Agent");
        type_ = req.get_header_value("Content-Type");
        method_ = req.method;
        path_ = req.path;
        body_ = req.body;
      }
      if (hold_) {
        for (int i = 0; i < 1000 && !release_.load(); ++i) Sleep(10);
      }
      res.status = status;
      if (!body.empty()) res.set_content(body, "application/json");
    };
    server_->Get(".*", handler);
    server_->Post(".*", handler);
    const int port = server_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    ZemWebServiceEndpoint() = ZemWebEndpoint{L"127.0.0.1", port, false};
  }
  // A listener that closes every connection at once, before any answer.
  // (Under Wine a connection to a port nobody listens on is not refused
  // quickly, so that is no fixture for a failed request.)
  void ServeHangUp() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    ASSERT_EQ(listen(listener_, 8), 0);
    int size = sizeof at;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &size);
    hangUp_ = std::thread([this] {
      for (;;) {
        SOCKET s = accept(listener_, nullptr, nullptr);
        if (s == INVALID_SOCKET) return;
        closesocket(s);
      }
    });
    ZemWebServiceEndpoint() = ZemWebEndpoint{L"127.0.0.1", ntohs(at.sin_port), false};
  }
  // The worker clears its flag just after posting; waits for that (bounded).
  static bool Idle(bool (*running)()) {
    for (int i = 0; i < 500 && running(); ++i) Sleep(10);
    return !running();
  }
  // Pumps the result window until a reply arrives and handles it (bounded).
  bool Reply() {
    for (int i = 0; i < 3000; ++i) {
      MSG m;
      if (PeekMessageW(&m, g_result, kZemWmWebResult, kZemWmWebResult, PM_REMOVE)) {
        ZemWebResult(m.wParam, m.lParam);
        return true;
      }
      Sleep(10);
    }
    return false;
  }
  ZemWebHooks hooks_;
  HWND asking_ = nullptr;
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_, hangUp_;
  SOCKET listener_ = INVALID_SOCKET;
  std::mutex mutex_;
  int requests_ = 0;
  std::string agent_, type_, method_, path_, body_;
  bool hold_ = false;
  std::atomic<bool> release_{false};
};

TEST(WebVersion, NumbersAreComparedInOrderAndOddTextsAreUnreadable) {
  struct Case {
    const wchar_t *offered, *own;
    bool newer;
  } cases[] = {
      {L"1.4.2", L"1.4.1.0", true},        {L"1.4.1", L"1.4.1.0", false},   {L"1.4", L"1.4.1.0", false},
      {L"1.10", L"1.9.0.0", true},         {L"1.4 beta", L"1.0.0.0", false}, {L"2.0", L"", false},
      {L"", L"1.0", false},                {L"v2", L"1.0", false},          {L"1.4.1.0.9", L"1.4.1.0", false},
      {L"4294967295", L"1", true},         {L"4294967296", L"1", false},    {L"99999999999999999999", L"1", false},
      {L"1.0.0.1", L"1.0.0.0", true},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemVersionNewer(c.offered, c.own), c.newer) << U(c.offered) << " vs " << U(c.own);
  uint32_t v[4];
  ASSERT_TRUE(ZemReadVersion(L"7.8", v));
  EXPECT_EQ((std::vector<uint32_t>(v, v + 4)), (std::vector<uint32_t>{7, 8, 0, 0}));
}

TEST(WebVersion, OnlyWebAddressesAreOpenedForDownload) {
  const std::wstring home = kZemHomePage;
  struct Case {
    const wchar_t* offered;
    std::wstring opened;
  } cases[] = {
      {L"https://x.example/get", L"https://x.example/get"}, {L"HTTP://X/y", L"HTTP://X/y"}, {L"", home},
      {L"ftp://x", home}, {L"C:\\x", home}, {L"javascript:alert(1)", home}, {L"file:///C:/x.exe", home},
      {L"https:", home}, {L"httpsx://y", home},
  };
  for (const Case& c : cases) EXPECT_EQ(ZemDownloadAddress(c.offered), c.opened) << U(c.offered);
  EXPECT_EQ(home.rfind(L"https://", 0), 0u);
}

TEST_F(Web, RequestsCarryTheAgentAndOnlyPostsTheJsonType) {
  Serve(200, "{}");
  int status = -1;
  std::string body = "left";
  EXPECT_TRUE(ZemHttpsRequest(false, L"/api/update.json", "", &status, &body));
  EXPECT_EQ(status, 200);
  EXPECT_EQ(body, "{}");
  EXPECT_EQ(method_, "GET");
  EXPECT_EQ(path_, "/api/update.json");
  EXPECT_EQ(agent_, "Tolvar/1.4.1.0");
  EXPECT_EQ(type_, "");
  EXPECT_TRUE(ZemHttpsRequest(true, L"/api/feedback", "{\"a\":1}", &status, &body));
  EXPECT_EQ(method_, "POST");
  EXPECT_EQ(type_, "application/json");
  EXPECT_EQ(body_, "{\"a\":1}");
}

TEST_F(Web, StatusesBodiesAndFailures) {
  struct Case {
    int status;
    size_t size;
    bool result;
    int seenStatus;
    size_t kept;
  } cases[] = {
      {200, 300 * 1024, true, 200, kZemWebBodyCap},
      {200, kZemWebBodyCap, true, 200, kZemWebBodyCap},
      {204, 0, true, 204, 0},
      {404, 10, true, 404, 0},
  };
  for (const Case& c : cases) {
    Serve(c.status, std::string(c.size, 'x'));
    int status = -1;
    std::string body;
    EXPECT_EQ(ZemHttpsRequest(false, L"/any", "", &status, &body), c.result) << c.status << " " << c.size;
    EXPECT_EQ(status, c.seenStatus);
    EXPECT_EQ(body.size(), c.kept) << c.status << " " << c.size;
    server_->stop();
    thread_.join();
  }
  ServeHangUp();
  int status = -1;
  std::string body = "left";
  EXPECT_FALSE(ZemHttpsRequest(false, L"/any", "", &status, &body));
  EXPECT_EQ(status, 0);
  EXPECT_EQ(body, "");
}

TEST_F(Web, TheUpdateCheckNoticesOrOffersTheDownload) {
  const std::string checking = Notice(0, L"更新.检查中"), failed = Notice(3, L"更新.检查失败"),
                    latest = Notice(1, L"更新.已是最新"), ask = "ask " + U(ZemTr(L"更新.发现标题")),
                    home = "open " + U(kZemHomePage);
  struct Case {
    const char* name;
    int status;
    std::string body;
    int answer;
    std::vector<std::string> events;
  } cases[] = {
      {"newer", 200, R"({"最新版本":"1.4.2","下载地址":"https://d.example/t.exe"})", 0,
       {checking, ask, "open https://d.example/t.exe"}},
      {"later", 200, R"({"最新版本":"1.4.2","下载地址":"https://d.example/t.exe"})", 1, {checking, ask}},
      {"closed", 200, R"({"最新版本":"1.4.2"})", -1, {checking, ask}},
      {"no address", 200, R"({"最新版本":"1.10"})", 0, {checking, ask, home}},
      {"script address", 200, R"({"最新版本":"2","下载地址":"javascript:x"})", 0, {checking, ask, home}},
      {"file address", 200, R"({"最新版本":"2","下载地址":"file:///C:/x.exe"})", 0, {checking, ask, home}},
      {"same", 200, R"({"最新版本":"1.4.1"})", 0, {checking, latest}},
      {"unreadable", 200, R"({"最新版本":"1.4 beta"})", 0, {checking, latest}},
      {"no content", 204, R"({"最新版本":"9"})", 0, {checking, failed}},
      {"server error", 500, R"({"最新版本":"9"})", 0, {checking, failed}},
      {"not an object", 200, R"(["1.5"])", 0, {checking, failed}},
      {"number", 200, R"({"最新版本":1.5})", 0, {checking, failed}},
      {"cut body", 200, R"({"最新版本":"9","更新说明":")" + std::string(300 * 1024, 'x') + "\"}", 0,
       {checking, failed}},
  };
  std::string buttons;
  for (const Case& c : cases) {
    Serve(c.status, c.body);
    g_seen = Seen();
    g_seen.answer = c.answer;
    ZemUpdateCheckStart(asking_);
    ASSERT_TRUE(Reply()) << c.name;
    EXPECT_EQ(g_seen.events, c.events) << c.name;
    EXPECT_TRUE(Idle(ZemUpdateCheckRunning));
    if (!g_seen.buttons.empty()) buttons = g_seen.buttons;
    server_->stop();
    thread_.join();
  }
  // The buttons are JSON strings: the download button first and primary.
  EXPECT_EQ(buttons, "[{\"text\":" + ZemJsonQuote(ZemTr(L"更新.打开下载页")) + ",\"style\":\"primary\"},{\"text\":" +
                         ZemJsonQuote(ZemTr(L"更新.下次再说")) + "}]");
  // The connection dropped before an answer.
  ServeHangUp();
  g_seen = Seen();
  ZemUpdateCheckStart(asking_);
  ASSERT_TRUE(Reply());
  EXPECT_EQ(g_seen.events, (std::vector<std::string>{checking, failed}));
}

TEST_F(Web, OneCheckAtATimeAndAClosedWindowGetsNothing) {
  hold_ = true;
  Serve(200, R"({"最新版本":"1.4.1"})");
  ZemUpdateCheckStart(asking_);
  ZemUpdateCheckStart(asking_);
  EXPECT_TRUE(ZemUpdateCheckRunning());
  DestroyWindow(asking_);
  asking_ = nullptr;
  release_.store(true);
  ASSERT_TRUE(Reply());
  EXPECT_EQ(requests_, 1);
  // One notice for the two commands; the reply for the closed window is dropped silently.
  EXPECT_EQ(g_seen.events, (std::vector<std::string>{Notice(0, L"更新.检查中")}));
  EXPECT_TRUE(Idle(ZemUpdateCheckRunning));
  // A thread that cannot start clears the flag: the next check runs.
  hooks_.threadFails = true;
  ZemSetWebHooksForTests(hooks_);
  g_seen = Seen();
  ZemUpdateCheckStart(g_result);
  EXPECT_FALSE(ZemUpdateCheckRunning());
  EXPECT_EQ(g_seen.events, (std::vector<std::string>{Notice(0, L"更新.检查中"), Notice(3, L"更新.检查失败")}));
}

TEST_F(Web, FeedbackOneAtATimeWithItsOutcome) {
  hold_ = true;
  Serve(200, "");
  EXPECT_TRUE(ZemFeedbackStart(asking_, "{\"一句话\":\"x\"}"));
  EXPECT_FALSE(ZemFeedbackStart(asking_, "{\"一句话\":\"y\"}"));
  release_.store(true);
  ASSERT_TRUE(Reply());
  EXPECT_EQ(requests_, 1);
  EXPECT_EQ(body_, "{\"一句话\":\"x\"}");
  EXPECT_EQ(path_, "/api/feedback");
  EXPECT_EQ(g_seen.events, (std::vector<std::string>{Notice(1, L"反馈.已提交")}));
  EXPECT_TRUE(Idle(ZemWebFeedbackRunning));
  server_->stop();
  thread_.join();
  struct Case {
    int status;
    std::string notice;
  } cases[] = {{201, Notice(3, L"反馈.提交失败")}, {500, Notice(3, L"反馈.提交失败")}};
  for (const Case& c : cases) {
    hold_ = false;
    Serve(c.status, "");
    g_seen = Seen();
    EXPECT_TRUE(ZemFeedbackStart(asking_, "{}"));
    ASSERT_TRUE(Reply());
    EXPECT_EQ(g_seen.events, (std::vector<std::string>{c.notice})) << c.status;
    EXPECT_TRUE(Idle(ZemWebFeedbackRunning));
    server_->stop();
    thread_.join();
  }
  // No thread: the failure is shown and the flag cleared.
  hooks_.threadFails = true;
  ZemSetWebHooksForTests(hooks_);
  g_seen = Seen();
  EXPECT_TRUE(ZemFeedbackStart(asking_, "{}"));
  EXPECT_FALSE(ZemWebFeedbackRunning());
  EXPECT_EQ(g_seen.events, (std::vector<std::string>{Notice(3, L"反馈.提交失败")}));
}

}  // namespace
