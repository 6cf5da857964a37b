// The capsule strip's key walk; the source menu; the
// capsule menu with its switches, favourite and feedback commands (the report
// posted to a server on 127.0.0.1).
#include "app/views/frame/tests/frame_support.h"

#include <httplib.h>

#include <atomic>
#include <thread>

#include "app/config/config_model.h"
#include "app/links/web/web_client.h"
#include "app/ui/controls/menu_item.h"
#include "app/views/frame/capsules.h"

namespace {

// Capsules 100 px wide from x 200 in a strip at y 8..32.
ZemCapsuleView Capsule(int i, bool editor, const std::wstring& value = L"值") {
  ZemCapsuleView v;
  v.laidOut = true;
  v.rect = ZemRect{200.0f + 110 * i, 8, 300.0f + 110 * i, 32};
  v.dim = 3;
  v.hasEditor = editor;
  v.hasValue = !value.empty();
  v.value = value;
  v.display = L"大小:" + value;
  return v;
}

class Capsules : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    Fake().strip = ZemRect{200, 8, 600, 32};
    Fake().editOwned = true;
    FakeEdit().SetText(L"", false);
  }
  void Chain(std::vector<ZemCapsuleView> chain) { Fake().chain = std::move(chain); }
  static int Center(int i) { return 250 + 110 * i; }
};

TEST_F(Capsules, KeyWalkWithoutAnEditedCapsule) {
  Chain({Capsule(0, false), Capsule(1, false), Capsule(2, false)});
  FakeEdit().SetText(L"ab", false);
  FakeEdit().caret = 1;
  EXPECT_FALSE(ZemCapsuleStripKey(VK_LEFT));  // the caret is not at the start
  FakeEdit().caret = 0;
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));
  EXPECT_EQ(ZemCapsuleCursor(), 2);
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));
  EXPECT_EQ(ZemCapsuleCursor(), 1);
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));  // on capsule 0: consumed, nothing changes
  EXPECT_EQ(ZemCapsuleCursor(), 0);
  // Right on the last selected capsule: back to the text, caret 0.
  ZemCapsuleSetCursor(2);
  FakeEdit().caret = 2;
  EXPECT_TRUE(ZemCapsuleStripKey(VK_RIGHT));
  EXPECT_EQ(ZemCapsuleCursor(), 3);
  EXPECT_EQ(FakeEdit().caret, 0);
  EXPECT_FALSE(ZemCapsuleStripKey(VK_RIGHT));
  // A letter while a capsule is selected: the selection clears, the key goes on.
  ZemCapsuleSetCursor(1);
  EXPECT_FALSE(ZemCapsuleStripKey('A'));
  EXPECT_EQ(ZemCapsuleCursor(), 3);
  ZemCapsuleSetCursor(1);
  EXPECT_FALSE(ZemCapsuleStripKey(VK_SHIFT));
  EXPECT_EQ(ZemCapsuleCursor(), 1);
  // With capsule 0 selected, Backspace steps into capsule 0 (no editor: deleted).
  ZemCapsuleSetCursor(0);
  EXPECT_TRUE(ZemCapsuleStripKey(VK_BACK));
  EXPECT_TRUE(FakeCalled("delete 0 0"));
  // No capsules: Left is not taken.
  Fake().chain.clear();
  Fake().cursor = -1;
  EXPECT_FALSE(ZemCapsuleStripKey(VK_LEFT));
}

TEST_F(Capsules, LeftEntersAnEditorAndBackspaceStepsIntoTheValue) {
  Chain({Capsule(0, true, L"10MB"), Capsule(1, true, L"")});
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));  // caret at the start of the empty text
  EXPECT_TRUE(FakeCalled("edit 1"));
  EXPECT_EQ(Fake().editing, 1);
  // Backspace on the empty edited capsule deletes it.
  EXPECT_TRUE(ZemCapsuleStripKey(VK_BACK));
  EXPECT_TRUE(FakeCalled("delete 1 1"));
  // Backspace at the start of the text steps into the last capsule's value.
  Fake().calls.clear();
  FakeEdit().SetText(L"", false);
  EXPECT_TRUE(ZemCapsuleStripKey(VK_BACK));
  EXPECT_TRUE(FakeCalled("edit 0"));
  EXPECT_EQ(FakeEdit().text, L"10M");
  EXPECT_TRUE(FakeCalled("text changed"));
  // Shift+Left at the start of an edited value is swallowed.
  FakeEdit().caret = 0;
  Fake().shiftHeld = true;
  Fake().calls.clear();
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));
  EXPECT_TRUE(Fake().calls.empty());
  Fake().shiftHeld = false;
  // Left past the first edited capsule commits and selects capsule 0.
  EXPECT_TRUE(ZemCapsuleStripKey(VK_LEFT));
  EXPECT_TRUE(FakeCalled("commit"));
  EXPECT_EQ(ZemCapsuleCursor(), 0);
}

TEST_F(Capsules, SourceLabelsAndTheActiveSource) {
  ZemSearchMode sql;
  sql.id = L"q1";
  sql.name = L"查询";
  sql.kind = L"sql";
  sql.description = L"  描述 ";
  ZemSearchMode bare = sql;
  bare.id = L"q2";
  bare.description = L" \t";
  ZemSearchModes() = {sql, bare};
  EXPECT_EQ(ZemSourceLabel(L"q1"), L"查询 (SQL: 描述)");
  EXPECT_EQ(ZemSourceLabel(L"q2"), L"查询 (SQL)");
  EXPECT_EQ(ZemSourceLabel(L"gone"), ZemTr(L"菜单.已删除自定义模式") + L" (" + ZemTr(L"搜索模式.通配符") + L")");
  Chain({Capsule(0, true), Capsule(1, true)});
  Fake().chain[0].sources = {L"q1", L"gone"};
  Fake().chain[1].sources = {L"q1"};
  EXPECT_TRUE(ZemSearchSourceMenuItems(1).empty());
  const auto items = ZemSearchSourceMenuItems(0);
  ASSERT_EQ(items.size(), 3u);
  EXPECT_TRUE(items[0].header);
  EXPECT_EQ(items[1].id, 7000);
  EXPECT_TRUE(items[1].marked);
  EXPECT_EQ(items[2].id, 7001);
  // The menu opens for the hovered capsule; choosing the active entry does nothing.
  std::vector<ZemMenuItem> shown;
  static std::vector<ZemMenuItem>* sink = &shown;
  ZemSetShowMenuHookForTests([](const std::vector<ZemMenuItem>& i, ZemPoint, float) { *sink = i; });
  Fake().hoverIndex = 0;
  ZemSearchSourceMenu(TestHwnd());
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_TRUE(ZemFrameMenuCommand(7000));
  EXPECT_FALSE(FakeCalled("run search"));
  EXPECT_TRUE(ZemFrameMenuCommand(7001));
  EXPECT_TRUE(FakeCalled("source 0 1"));
  EXPECT_TRUE(FakeCalled("run search"));
  EXPECT_TRUE(FakeCalled("undo push"));
  ZemSearchModes().clear();
}

TEST_F(Capsules, HoverOnTheBodyOfACapsuleWithSourcesArmsTimerNine) {
  Chain({Capsule(0, true), Capsule(1, true)});
  Fake().chain[0].sources = {L"q1", L"q2"};
  Fake().chain[1].sources = {L"q1"};
  static std::vector<ZemMenuItem> shown;
  shown.clear();
  ZemSetShowMenuHookForTests([](const std::vector<ZemMenuItem>& i, ZemPoint, float) { shown = i; });
  struct Case {
    int index, part;
    bool armed;
  } cases[] = {
      {0, 1, true},    // the body of the capsule with two sources
      {0, 3, false},   // its close mark
      {0, 0, true},    // back on the body
      {1, 0, false},   // a capsule with one source
      {-1, 0, false},  // off the strip
  };
  for (const Case& c : cases) {
    Fake().hoverIndex = c.index;
    Fake().hoverPart = c.part;
    ZemCapsuleSourceHoverTimer();
    EXPECT_EQ(F()->sourceTimerArmed, c.armed) << c.index << " " << c.part;
  }
  EXPECT_FALSE(KillTimer(TestHwnd(), 9));  // killed when the pointer moved away
  EXPECT_TRUE(ZemFrameTimer(TestHwnd(), 9));
  EXPECT_TRUE(shown.empty());
  // Still on the body when it fires: the source menu, and the timer is gone.
  Fake().hoverIndex = 0;
  ZemCapsuleSourceHoverTimer();
  ASSERT_TRUE(F()->sourceTimerArmed);
  EXPECT_TRUE(ZemFrameTimer(TestHwnd(), 9));
  EXPECT_EQ(shown.size(), 3u);
  EXPECT_FALSE(F()->sourceTimerArmed);
  EXPECT_FALSE(KillTimer(TestHwnd(), 9));
  EXPECT_FALSE(ZemFrameTimer(TestHwnd(), 8));
  // Armed, then the pointer leaves the window: stopped.
  Fake().hoverIndex = -1;
  ZemCapsuleSourceHoverTimer();
  Fake().hoverIndex = 0;
  ZemCapsuleSourceHoverTimer();
  ASSERT_TRUE(F()->sourceTimerArmed);
  ZemMouseLeaveHover();
  EXPECT_FALSE(F()->sourceTimerArmed);
  EXPECT_FALSE(KillTimer(TestHwnd(), 9));
}

TEST_F(Capsules, MenuItemsAndTheSwitches) {
  Chain({Capsule(0, true), Capsule(1, true, L"")});
  Fake().chain[0].dim = 13;
  Fake().chain[1].dim = 13;
  Fake().keepsHistory = false;
  auto items = ZemCapsuleMenuItems(0);
  auto has = [&](int id) {
    for (const ZemMenuItem& m : items)
      if (m.id == id) return true;
    return false;
  };
  EXPECT_FALSE(has(14000));
  EXPECT_FALSE(has(14001));
  EXPECT_TRUE(has(14005));
  EXPECT_TRUE(has(14006));
  EXPECT_TRUE(has(14007));
  items = ZemCapsuleMenuItems(1);
  EXPECT_FALSE(has(14006));
  EXPECT_FALSE(has(14007));
  // A dimension without recorded inputs: the switch without a count, no 14003.
  Fake().keepsHistory = true;
  Fake().chain[0].dim = 3;
  items = ZemCapsuleMenuItems(0);
  ASSERT_TRUE(has(14000));
  EXPECT_FALSE(has(14003));
  EXPECT_TRUE(items[1].keyText.empty());
  EXPECT_TRUE(items[1].marked);  // never set: on
  // Toggling a switch that was never set stores 0 and saves.
  ZemSetShowMenuHookForTests([](const std::vector<ZemMenuItem>&, ZemPoint, float) {});
  ASSERT_TRUE(ZemCapsuleMenu(Center(0), 20));
  ConfigSaved();
  EXPECT_TRUE(ZemFrameMenuCommand(14000));
  EXPECT_EQ((Fake().settings[{3, 0}]), 0);
  EXPECT_TRUE(ConfigSaved());
  // The target is taken: a second command finds no capsule.
  EXPECT_TRUE(ZemCapsuleMenuCommand(14005));
  EXPECT_FALSE(FakeCalled("delete 0 0"));
  // A capsule that fell out of the chain while the menu was open is not deleted.
  ASSERT_TRUE(ZemCapsuleMenu(Center(1), 20));
  Fake().chain.pop_back();
  EXPECT_TRUE(ZemCapsuleMenuCommand(14005));
  EXPECT_FALSE(FakeCalled("delete 1 1"));
  EXPECT_FALSE(ZemCapsuleMenuCommand(13999));
}

TEST_F(Capsules, CopyFavouriteAndTheFeedbackBody) {
  Chain({Capsule(0, true, L"上周的 \"报告\"")});
  Fake().chain[0].dim = 13;
  Fake().chain[0].query = L"SELECT 1";
  ZemSetShowMenuHookForTests([](const std::vector<ZemMenuItem>&, ZemPoint, float) {});
  ASSERT_TRUE(ZemCapsuleMenu(Center(0), 20));
  EXPECT_TRUE(ZemCapsuleMenuCommand(14004));
  EXPECT_TRUE(FakeCalled("notice 1 " + ZemWideToUtf8(ZemTr(L"状态栏.已复制"))));
  ASSERT_TRUE(ZemCapsuleMenu(Center(0), 20));
  EXPECT_TRUE(ZemCapsuleMenuCommand(14006));
  EXPECT_TRUE(FakeCalled("input 14006 上周的 \"报告\""));
  // The body's members in order, the error code -1 without an error.
  w->language = 2;
  const std::string body = ZemFeedbackBody(L"上周的 \"报告\"");
  const char* keys[] = {"\"类型\":\"一句话\"", "\"软件版本\":", "\"一句话\":\"上周的 \\\"报告\\\"\"", "\"胶囊链\":",
                        "\"错误片段\":\"\"", "\"错误类型\":-1", "\"系统版本\":", "\"界面语言\":\"en\""};
  size_t at = 0;
  for (const char* k : keys) {
    const size_t found = body.find(k, at);
    ASSERT_NE(found, std::string::npos) << k << " in " << body;
    at = found;
  }
  Fake().sentenceError = L"看不懂";
  Fake().sentenceErrorCode = 4;
  EXPECT_NE(ZemFeedbackBody(L"x").find("\"错误片段\":\"看不懂\",\"错误类型\":4"), std::string::npos);
  // A translation holding a quote stays valid JSON.
  ZemLanguageTables()[0][L"通用词.确定"] = L"好\"的";
  std::string err;
  picojson::value v;
  picojson::parse(v, ZemFeedbackButtonsJson().begin(), ZemFeedbackButtonsJson().end(), &err);
  const std::string buttons = ZemFeedbackButtonsJson();
  picojson::parse(v, buttons.begin(), buttons.end(), &err);
  EXPECT_TRUE(err.empty()) << buttons;
  ASSERT_TRUE(v.is<picojson::array>());
  EXPECT_EQ(v.get<picojson::array>()[0].get("text").get<std::string>(), "好\"的");
  EXPECT_EQ(v.get<picojson::array>()[0].get("style").get<std::string>(), "primary");
  ZemLanguageTables()[0].erase(L"通用词.确定");
}

class Feedback : public Capsules {
 protected:
  void SetUp() override {
    Capsules::SetUp();
    Chain({Capsule(0, true, L"看不懂的一句话")});
    Fake().chain[0].dim = 13;
    ZemSetShowMenuHookForTests([](const std::vector<ZemMenuItem>&, ZemPoint, float) {});
    // The program's web client; its replies come to the test window.
    ZemWebHooks hooks;
    hooks.resultWindow = [] { return TestHwnd(); };
    ZemSetWebHooksForTests(hooks);
  }
  void TearDown() override {
    if (server) {
      server->stop();
      thread.join();
    }
    ZemSetWebHooksForTests(ZemWebHooks());
    ZemWebServiceEndpoint() = ZemWebEndpoint();
    Capsules::TearDown();
  }
  void PointAt(int port) { ZemWebServiceEndpoint() = ZemWebEndpoint{L"127.0.0.1", port, false}; }
  // A server on 127.0.0.1 answering /api/feedback with the status; its port.
  int Serve(int status) {
    server = std::make_unique<httplib::Server>();
    server->Post("/api/feedback", [this, status](const httplib::Request& req, httplib::Response& res) {
      ++posts;
      lastBody = req.body;
      res.status = status;
    });
    const int port = server->bind_to_any_port("127.0.0.1");
    thread = std::thread([this] { server->listen_after_bind(); });
    return port;
  }
  void Report() {
    ASSERT_TRUE(ZemCapsuleMenu(Center(0), 20));
    EXPECT_TRUE(ZemCapsuleMenuCommand(14007));
  }
  // Pumps the window's messages until the outcome arrives (bounded).
  bool Outcome() {
    for (int i = 0; i < 2000; ++i) {
      MSG m;
      while (PeekMessageW(&m, TestHwnd(), kZemWmWebResult, kZemWmWebResult, PM_REMOVE)) {
        EXPECT_EQ(m.wParam, 2u) << "not a feedback reply";
        ZemWebResult(m.wParam, m.lParam);
        return true;
      }
      Sleep(10);
    }
    return false;
  }
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  std::atomic<int> posts{0};
  std::string lastBody;
};

TEST_F(Feedback, OnePostAtATimeAndTheSuccessNotice) {
  PointAt(Serve(200));
  Report();
  Report();  // while the first upload runs: the ask shows, nothing is sent
  ASSERT_TRUE(Outcome());
  EXPECT_EQ(posts.load(), 1);
  EXPECT_EQ(lastBody.rfind("{\"类型\":\"一句话\",\"软件版本\":", 0), 0u) << lastBody;
  EXPECT_NE(lastBody.find("\"一句话\":\"看不懂的一句话\""), std::string::npos) << lastBody;
  EXPECT_TRUE(FakeCalled("notice 1 " + ZemWideToUtf8(ZemTr(L"反馈.已提交"))));
  EXPECT_FALSE(ZemWebFeedbackRunning());
  // Declined confirmation: nothing sent.
  Fake().askAnswer = 1;
  Report();
  EXPECT_FALSE(ZemWebFeedbackRunning());
}

TEST_F(Feedback, StatusFiveHundredNothingListeningOrNoThread) {
  PointAt(Serve(500));
  Report();
  ASSERT_TRUE(Outcome());
  EXPECT_TRUE(FakeCalled("notice 3 " + ZemWideToUtf8(ZemTr(L"反馈.提交失败"))));
  server->stop();
  thread.join();
  server.reset();
  Fake().calls.clear();
  Report();  // the port no longer listens
  ASSERT_TRUE(Outcome());
  EXPECT_TRUE(FakeCalled("notice 3 " + ZemWideToUtf8(ZemTr(L"反馈.提交失败"))));
  // A thread that cannot start clears the flag and says so.
  Fake().calls.clear();
  ZemWebHooks failing;
  failing.resultWindow = [] { return TestHwnd(); };
  failing.threadFails = true;
  ZemSetWebHooksForTests(failing);
  Report();
  EXPECT_FALSE(ZemWebFeedbackRunning());
  EXPECT_TRUE(FakeCalled("notice 3 " + ZemWideToUtf8(ZemTr(L"反馈.提交失败"))));
}

}  // namespace
