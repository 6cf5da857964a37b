// What plug-ins add to the views: menus and their pending commands, search
// modes, input interception, hosted-tag requests, status items, sidebar
// groups, drops, the open and preview offers and the panel sweep.
#include "app/config/config_model.h"
#include "app/pluginhost/contrib.h"
#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"

namespace {

// Drives what plug-ins add to the views through fake modules that answer from a script and write
// each call to a log. A test adds the fakes with the capabilities in their manifests, calls Start,
// triggers one view action and compares the result with the log, which shows who was asked, in
// what order and with what arguments. Menus work in two steps: building one fills the pending
// table, and choosing an id from 10000 up looks the command up there. That table, the added modes
// and the saved orders are shared by the whole process, so the fixture resets them.
std::string U(const std::wstring& w) { return ZemWideToUtf8(w); }

// A menu as one line: "-" separator, "[name]" heading, "id:label" entry.
std::string MenuText(const std::vector<ZemMenuItem>& menu) {
  std::string s;
  for (const ZemMenuItem& m : menu) {
    if (!s.empty()) s += " ";
    s += m.separator ? "-" : m.header ? "[" + U(m.label) + "]" : std::to_string(m.id) + ":" + U(m.label);
  }
  return s;
}

// A BuildMenu that answers the reply when it fits, else its length.
std::function<int32_t(const char*, const char*, char*, int32_t)> Reply(const std::string& json) {
  // The text is captured by value, since the function is called long after the argument is gone.
  return [json](const char*, const char*, char* out, int32_t size) {
    int32_t n = static_cast<int32_t>(json.size());
    // Strictly greater, because the terminator is copied as well: a reply of 10 bytes needs a
    // buffer of 11.
    if (out && size > n) memcpy(out, json.c_str(), json.size() + 1);
    return n;
  };
}

// Builds a BuildMenu reply in which the id also serves as the label, so the menu line shows at
// once which command an entry stands for.
std::string Items(const std::vector<std::pair<std::string, int>>& items) {
  std::string s = "[";
  // The text starts as "[", so a length above 1 means that an entry came before and a comma is
  // due.
  for (const auto& [id, order] : items)
    s += (s.size() > 1 ? "," : "") + ("{\"标识\":\"" + id + "\",\"文字\":\"" + id + "\",\"顺序\":" + std::to_string(order) + "}");
  return s + "]";
}

class Contrib : public PluginHostTest {
 protected:
  void SetUp() override {
    PluginHostTest::SetUp();
    // A pending entry or added mode left by an earlier test would shift the ids and counts that
    // the tests compare.
    ZemPluginPending().clear();
    ZemAddedPluginModes().clear();
    ZemStatusBarOrderParse(L"");
    ZemSidebarOrderSet({});
    ZemSidebarCollapsedSet({});
  }
  void TearDown() override {
    ZemAddedPluginModes().clear();
    PluginHostTest::TearDown();
  }
  // The start, with its load calls left out of the log.
  void Start() {
    StartOnThisThread();
    CallLog().clear();
  }
  // A menu that already has an entry of the program. Its id lies below 10000, where the plug-in
  // ids begin, and its presence is what brings in the separator.
  std::vector<ZemMenuItem> NonEmpty() {
    ZemMenuItem own;
    own.id = 1003;
    own.label = L"own";
    return {own};
  }
};

// ---- BuildMenu's buffer sizes ----
std::vector<int32_t> g_sizes;
// Picks the branch of SizedReply; set anew for each case along with the list of sizes.
int32_t g_answerMode = 0;
// Notes the size of each buffer it is offered, so the test can compare the whole series of
// attempts and not just the final reply.
int32_t SizedReply(ZemPluginHandle*, const char*, uint64_t, const uint32_t*, int32_t, const char*, char* out,
                   int32_t size) {
  g_sizes.push_back(size);
  switch (g_answerMode) {
    case 0:  // needs 20,000 bytes
      // The first buffer of 16384 is too small, so only the length is answered. The host then
      // offers 20001, room for the text and its terminator, and gets the text.
      if (size > 20000) {
        memset(out, '[', 20000);
        return 20000;
      }
      return 20000;
    case 1:
      // A full buffer leaves no room for the terminator, so the host cannot take the reply as
      // complete. It doubles the size from 16384 and gives up after 1048576, the seventh attempt.
      return size;  // always exactly full
    case 2:
      return -7;
    case 3:
      return 0;
    case 4:
      // One more byte for the terminator would overflow a 32-bit int, so this length has to be
      // refused before anything is added to it.
      return 2147483647;
    default:
      // One byte above 1 MiB, so there is no second attempt.
      return 1048577;
  }
}

TEST_F(Contrib, BuildMenuAsksAgainWithTheAnsweredSizeWithinOneMiB) {
  const struct {
    int32_t mode;
    bool result;
    std::vector<int32_t> sizes;
  } cases[] = {
      {0, true, {16384, 20001}},
      {1, false, {16384, 32768, 65536, 131072, 262144, 524288, 1048576}},
      {2, false, {16384}},
      {3, false, {16384}},
      {4, false, {16384}},  // no 2 GiB buffer
      {5, false, {16384}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    g_sizes.clear();
    g_answerMode = c.mode;
    std::string reply;
    EXPECT_EQ(ZemPluginBuildMenu(SizedReply, nullptr, "fileCtx", 0, nullptr, 0, nullptr, &reply), c.result);
    EXPECT_EQ(g_sizes, c.sizes);
    // A failed build leaves the reply empty, also when the module did answer something.
    EXPECT_EQ(reply.size(), c.result ? 20000u : 0u);
  }
  std::string reply = "x";
  // A module without BuildMenu counts as a failure and still clears the text that was in the
  // reply.
  EXPECT_FALSE(ZemPluginBuildMenu(nullptr, nullptr, "fileCtx", 0, nullptr, 0, nullptr, &reply));
  EXPECT_EQ(reply, "");
}

TEST_F(Contrib, ItemsSortByOrderWithAHeadingPerRunOfAPlugIn) {
  FakeModule a, b;
  // The orders 0, 1 and 2 alternate between the two plug-ins, so after sorting a has two runs with
  // b between them and its heading appears twice.
  a.buildMenu = Reply(Items({{"a0", 0}, {"a2", 2}}));
  b.buildMenu = Reply(Items({{"b1", 1}}));
  AddFake("a", a, true, "\"能力\":[\"searchBoxMenu\"]");
  AddFake("b", b, true, "\"能力\":[\"searchBoxMenu\"]");
  AddFake("c", b, true);  // no capability: never asked
  Start();
  std::vector<ZemMenuItem> menu = NonEmpty();
  ZemPluginMenuItems(&menu, {}, false, false, true, 7, L"报告");
  // Ids are given after sorting and follow the order shown; separators and headings take none.
  EXPECT_EQ(MenuText(menu), "1003:own - [a name] 10000:a0 [b name] 10001:b1 [a name] 10002:a2");
  EXPECT_EQ(CallLogText(), "a:BuildMenu searchBox size=16384 text=报告 b:BuildMenu searchBox size=16384 text=报告");
  // One contributing plug-in: no heading; an empty menu: no separator.
  std::wstring error;
  ZemPluginSetEnabled(L"b", false, &error);
  // Emptied together with the menu, so that ids and table positions start over: id 10001 then
  // belongs to position 1, the command a2.
  ZemPluginPending().clear();
  menu.clear();
  ZemPluginMenuItems(&menu, {}, false, false, true, 7, L"");
  EXPECT_EQ(MenuText(menu), "10000:a0 10001:a2");
  ASSERT_EQ(ZemPluginPending().size(), 2u);
  EXPECT_EQ(ZemPluginPending()[1].command, "a2");
  EXPECT_EQ(ZemPluginPending()[1].windowToken, 7u);
  EXPECT_EQ(ZemPluginPending()[1].targetKind, 0);
  EXPECT_EQ(menu[0].glyph, 14);
}

TEST_F(Contrib, AMenuHoldsAtMostTwoHundredPlugInEntries) {
  std::vector<std::pair<std::string, int>> many;
  // The order falls as i grows: i0 has 203 and i202 has 1. The first 200 after sorting end at
  // order 200, which is i3, so i0, i1 and i2 are cut.
  for (int i = 0; i < 203; ++i) many.push_back({"i" + std::to_string(i), 203 - i});
  FakeModule a;
  a.buildMenu = Reply(Items(many));
  AddFake("a", a, true, "\"能力\":[\"fileContextMenu\"]");
  Start();
  std::vector<ZemMenuItem> menu;
  ZemPluginFileMenu(&menu, {5}, false, false);
  ASSERT_EQ(menu.size(), 200u);
  EXPECT_EQ(menu.front().id, 10000);
  EXPECT_EQ(U(menu.front().label), "i202");  // the lowest order first
  EXPECT_EQ(menu.back().id, 10199);
  EXPECT_EQ(U(menu.back().label), "i3");
  EXPECT_EQ(ZemPluginPending().size(), 200u);
}

TEST_F(Contrib, ManifestItemsMatchTheClickedRowAndTheSelectedNames) {
  // Covers an extension in capitals, two others and a name without any; the item below asks for
  // txt or md.
  FakeFilePaths() = {{1, L"C:\\d\\a.TXT"}, {2, L"C:\\d\\b.md"}, {3, L"C:\\d\\c.rs"}, {4, L"C:\\d\\README"}};
  // An item with extensions needs each selected file to match, ignoring case: files 1 and 2 pass
  // together, and adding the .rs file 3 or README refuses the whole selection. A click on a folder
  // or drive refuses it too.
  ZemPluginMenuItem ext{L"x", L"x", 0, 0, {L"txt", L"md"}};
  // The 3 limits the item to a click on a drive; with 0 and no extensions, as in the next item, a
  // folder will do as well.
  ZemPluginMenuItem drive{L"d", L"d", 0, 3, {}};
  ZemPluginMenuItem any{L"a", L"a", 0, 0, {}};
  const struct {
    const ZemPluginMenuItem* item;
    std::vector<uint32_t> ids;
    bool folder, drive, offered;
  } cases[] = {
      {&ext, {1, 2}, false, false, true},  {&ext, {1, 2, 3}, false, false, false},
      {&ext, {1, 4}, false, false, false}, {&ext, {1}, true, false, false},
      {&ext, {1}, false, true, false},     {&drive, {1}, false, true, true},
      {&drive, {1}, false, false, false},  {&drive, {1}, true, false, false},
      {&any, {4}, true, false, true},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    EXPECT_EQ(ZemPluginMenuItemMatches(*c.item, c.ids, c.folder, c.drive), c.offered);
  }
}

TEST_F(Contrib, AChosenEntryReachesOnCommandOnlyWhileItsPlugInIsActive) {
  FakeModule a;
  a.command = true;
  a.buildMenu = Reply(Items({{"go", 0}}));
  AddFake("a", a, true,
          "\"能力\":[\"fileContextMenu\"],\"菜单\":[{\"标识\":\"m\",\"文字\":\"M\",\"时机\":\"dir\"}]");
  Start();
  std::vector<ZemMenuItem> menu;
  ZemPluginFileMenu(&menu, {5, 6}, true, false);
  // The item from the manifest comes before the one BuildMenu answered. It is there because its
  // time is dir and the click is on a folder.
  EXPECT_EQ(MenuText(menu), "10000:M 10001:go");
  CallLog().clear();
  // Id 10001 stands for position 1 of the pending table, the command go, and brings along the two
  // file ids the menu was opened for.
  ZemPluginMenuChosen(10001);
  ZemPluginMenuChosen(10002);  // beyond the table
  ZemPluginMenuChosen(9999);
  EXPECT_EQ(CallLogText(), "a:OnCommand go t=0 ids=5,6 k=2");
  // The marker naming the plug-in is the last but one, as a further one follows when the call has
  // returned.
  EXPECT_EQ(U(FakeMarkers()[FakeMarkers().size() - 2]), "plugin-call:a");
  std::wstring error;
  ZemPluginSetEnabled(L"a", false, &error);
  CallLog().clear();
  // The entry was made while a was active. Whether it still is gets checked at the moment of
  // choosing, so a menu left open cannot call a disabled plug-in.
  ZemPluginMenuChosen(10000);
  EXPECT_EQ(CallLogText(), "");
  // Without file ids the file menu asks nobody.
  menu.clear();
  ZemPluginSetEnabled(L"a", true, &error);
  ZemPluginFileMenu(&menu, {}, false, false);
  EXPECT_TRUE(menu.empty());
  EXPECT_TRUE(ZemPluginPending().empty());
}

TEST_F(Contrib, BatchRenameGoesToTheFirstActivePlugInThatDeclaresItAndTakesCommands) {
  const std::string caps = "\"能力\":[\"batchRename\"]";
  FakeModule commands;
  commands.command = true;
  AddFake("a", commands, true, "\"能力\":[\"fileContextMenu\"]");  // takes commands, no batchRename
  AddFake("b", {}, true, caps);                                      // no OnCommand
  AddFake("c", commands, false, caps);                               // disabled
  AddFake("d", commands, true, caps);
  AddFake("e", commands, true, caps);
  Start();
  // The first three are passed over for the reasons noted beside them. The search ends at d, so e
  // is not called although it qualifies.
  EXPECT_TRUE(ZemPluginRunBatchRename(7, {3, 9}));
  EXPECT_EQ(CallLogText(), "d:OnCommand batchRename t=7 ids=3,9 k=1");
  EXPECT_EQ(U(FakeMarkers()[FakeMarkers().size() - 2]), "plugin-call:d");
  CallLog().clear();
  // An empty selection is still passed on; the plug-in gets the command with no ids.
  EXPECT_TRUE(ZemPluginRunBatchRename(7, {}));  // no ids
  EXPECT_EQ(CallLogText(), "d:OnCommand batchRename t=7 ids= k=1");
  std::wstring error;
  ZemPluginSetEnabled(L"d", false, &error);
  ZemPluginSetEnabled(L"e", false, &error);
  CallLog().clear();
  EXPECT_FALSE(ZemPluginRunBatchRename(7, {3}));
  EXPECT_EQ(CallLogText(), "");
}

TEST_F(Contrib, SidebarAndCapsuleMenusAskTheirPlugIns) {
  FakeModule a, b;
  a.buildMenu = Reply(Items({{"s", 0}}));
  b.buildMenu = Reply(Items({{"t", 0}}));
  AddFake("a", a, true, "\"能力\":[\"sidebar\"],\"侧栏\":[{\"分组\":\"G\",\"项\":[{\"标题\":\"I\",\"标识\":\"i1\"}]}]");
  AddFake("b", b, true, "\"能力\":[\"tagMenu\"]");
  Start();
  std::vector<ZemMenuItem> menu;
  // The menu text handed over is the id of the clicked item, i1. The two calls after it name an
  // item and a group that do not exist, and they add nothing and ask nobody.
  ZemPluginSidebarItemMenu(&menu, 0, 0, 9);
  ZemPluginSidebarItemMenu(&menu, 0, 1, 9);  // no such item
  ZemPluginSidebarItemMenu(&menu, 1, 0, 9);  // no such group
  EXPECT_EQ(MenuText(menu), "10000:s");
  EXPECT_EQ(CallLogText(), "a:BuildMenu sidebar size=16384 text=i1");
  CallLog().clear();
  menu.clear();
  // The fields go into the JSON in this order; empty ones are written as empty strings and not
  // left out.
  ZemPluginTagTexts tag{L"大小", L"", L"", L">1mb", L"@大小:>1mb", L"size:>1mb", L"@大小:>1mb 报告"};
  EXPECT_EQ(ZemPluginTagJson(tag),
            R"({"档":"大小","标识":"","插件":"","值":">1mb","文本":"@大小:>1mb","查询":"size:>1mb","链":"@大小:>1mb 报告"})");
  EXPECT_TRUE(ZemAnyPluginHasCaps(ZEM_CAP_TAG_MENU));
  EXPECT_FALSE(ZemAnyPluginHasCaps(ZEM_CAP_PREVIEW));
  ZemPluginTagMenu(&menu, tag);
  EXPECT_EQ(MenuText(menu), "10000:t");
  // The plug-in gets the whole capsule as JSON in the text argument, the same string that
  // ZemPluginTagJson gives.
  EXPECT_EQ(CallLogText(), "b:BuildMenu tag size=16384 text=" + ZemPluginTagJson(tag));
}

TEST_F(Contrib, BadMenuRepliesAddNothingAndNeverCrash) {
  // With its terminator this stays just within 1 MiB, so the host accepts the reply and the deep
  // nesting really reaches the parser.
  std::string nested(1048570, '[');
  std::string hugeLabel = "[{\"标识\":\"x\",\"文字\":\"" + std::string(100000, 'L') + "\\u0001\"}]";
  const std::string replies[] = {"not json", "{\"标识\":\"x\"}", nested, "[1,2,{}]", hugeLabel};
  for (const std::string& r : replies) {
    SCOPED_TRACE(r.substr(0, 20));
    // Gives each reply a new host. The first TearDown ends the SetUp made for the test, and the
    // last SetUp is ended by the normal TearDown. Only the base class is run, so the pending table
    // has to be cleared by hand below.
    PluginHostTest::TearDown();
    PluginHostTest::SetUp();
    FakeModule a;
    a.buildMenu = Reply(r);
    AddFake("a", a, true, "\"能力\":[\"searchBoxMenu\"]");
    Start();
    std::vector<ZemMenuItem> menu;
    ZemPluginPending().clear();
    ZemPluginMenuItems(&menu, {}, false, false, true, 0, L"");
    // Only the last reply holds a usable entry, so one is the most that any of them may add.
    EXPECT_LE(menu.size(), 1u);
  }
}

// ---- Search modes, interception, hosted tags ----

TEST_F(Contrib, ModesRunThroughManifestModesThenRunTimeModesPerPlugIn) {
  FakeModule p;
  p.searchMode = true;
  const std::string two = "\"能力\":[\"searchModes\"],\"搜索模式\":[{\"标识\":\"m0\",\"名称\":\"M0\"},{\"标识\":\"m1\",\"名称\":\"M1\"}]";
  AddFake("p1", p, true, two);
  AddFake("p2", p, true, "\"能力\":[\"searchModes\"],\"搜索模式\":[{\"标识\":\"q0\",\"名称\":\"Q0\"}]");
  // Cuts the capability off and keeps the list of modes, so p3 declares two modes without being
  // allowed to offer them.
  AddFake("p3", p, true, two.substr(two.find(",\"搜索模式\"") + 1));  // no capability
  Start();
  // Modes added at run time are numbered from 10000 up, apart from the manifest modes numbered
  // from 0. The entry of p3 stands between those of p1 to show that the list is filtered by
  // plug-in.
  ZemAddedPluginModes() = {{L"p1", 10000, {L"r0", L"R0", L"", L"", ""}},
                           {L"p3", 10000, {L"x", L"X", L"", L"", ""}},
                           {L"p1", 10001, {L"r1", L"R1", L"", L"", ""}}};
  // Two manifest and two run-time modes of p1 and one of p2; the modes of p3 do not count.
  ASSERT_EQ(ZemPluginModeCount(), 5);
  const std::pair<int32_t, int32_t> refs[] = {{0, 0}, {0, 1}, {0, 10000}, {0, 10001}, {1, 0}};
  const char* ids[] = {"m0", "m1", "r0", "r1", "q0"};
  for (int i = 0; i < 5; ++i) {
    ZemPluginModeRef ref;
    ASSERT_TRUE(ZemPluginModeAt(i, &ref));
    EXPECT_EQ(ref.plugin, refs[i].first);
    EXPECT_EQ(ref.mode, refs[i].second);
    ZemPluginMode mode;
    ASSERT_TRUE(ZemPluginModeGet(ref, &mode));
    EXPECT_EQ(U(mode.id), ids[i]);
  }
  ZemPluginModeRef ref;
  EXPECT_FALSE(ZemPluginModeAt(5, &ref));
  EXPECT_FALSE(ZemPluginModeAt(-1, &ref));
  ZemPluginMode mode;
  // In turn: a number between the two ranges, one past the two manifest modes, a negative one, a
  // plug-in without the capability, one past the last plug-in and a negative plug-in.
  for (ZemPluginModeRef bad : {ZemPluginModeRef{0, 5000}, ZemPluginModeRef{0, 2}, ZemPluginModeRef{0, -1},
                               ZemPluginModeRef{2, 0}, ZemPluginModeRef{3, 0}, ZemPluginModeRef{-1, 0}})
    EXPECT_FALSE(ZemPluginModeGet(bad, &mode)) << bad.plugin << " " << bad.mode;
  CallLog().clear();
  ZemPluginSearchMode({0, 10001}, 3, L"报告");
  // A reference that no longer resolves is dropped without a call.
  ZemPluginSearchMode({0, 5000}, 3, L"x");
  EXPECT_EQ(CallLogText(), "p1:OnSearchMode r1 报告");
}

TEST_F(Contrib, InterceptionAsksEachPlugInUntilOneTakesTheText) {
  FakeModule a, b, c;
  // Only the answer 1 takes the text. With 2 the search goes on to b, which takes it, so c is not
  // asked.
  a.onInput = [](const char*) { return 2; };
  b.onInput = [](const char*) { return 1; };
  c.onInput = [](const char*) { return 1; };
  const std::string cap = "\"能力\":[\"searchInputIntercept\"]";
  AddFake("a", a, true, cap);
  AddFake("b", b, true, cap);
  AddFake("c", c, true, cap);
  AddFake("d", c, true);  // no capability
  EXPECT_FALSE(ZemPluginInputIntercept(L"x"));  // before the start: no UI thread
  Start();
  EXPECT_TRUE(ZemPluginInputIntercept(L"报告"));
  EXPECT_EQ(CallLogText(), "a:OnInput 报告 b:OnInput 报告");
  CallLog().clear();
  // While the depth is raised no plug-in is offered the text. It has to be lowered again, or later
  // input would stay without interception.
  ZemPluginLinkDepthRaise();
  EXPECT_FALSE(ZemPluginInputIntercept(L"x"));
  ZemPluginLinkDepthLower();
  EXPECT_EQ(CallLogText(), "");
  // Starts true, so the false checked below must come from the call on the worker thread.
  bool inner = true;
  std::thread([&] { inner = ZemPluginInputIntercept(L"x"); }).join();
  EXPECT_FALSE(inner);
  EXPECT_EQ(CallLogText(), "");
}

TEST_F(Contrib, TextSetInsideOnInputIsNotOfferedAgain) {
  FakeModule a;
  static bool s_nested = true;
  a.onInput = [](const char*) {
    // Called while the outer OnInput is still running. The inner call has to give false without
    // asking a again; otherwise the two would call each other without end.
    s_nested = ZemPluginInputIntercept(L"set by the plug-in");
    return 0;
  };
  AddFake("a", a, true, "\"能力\":[\"searchInputIntercept\"]");
  Start();
  EXPECT_FALSE(ZemPluginInputIntercept(L"typed"));
  EXPECT_FALSE(s_nested);
  EXPECT_EQ(CallLogText(), "a:OnInput typed");
}

TEST_F(Contrib, TagRequestsAreSizedFirstAndCutToTheAnnouncedSize) {
  static std::vector<int32_t> s_answers;
  FakeModule a;
  a.onTag = [](const char*, char* out, int32_t size) {
    // Each call uses up the next scripted answer, so a case needs as many answers as it expects
    // calls.
    int32_t n = s_answers.front();
    s_answers.erase(s_answers.begin());
    // Fills the whole buffer when the answer is larger: with 65536 and a buffer of 11 it writes 11
    // bytes, one more than was announced.
    if (out) memset(out, 'r', static_cast<size_t>(std::min(n, size)));
    return n;
  };
  AddFake("a", a, true, "\"能力\":[\"hostedSearch\"]");
  AddFake("b", a, true);  // not hostedSearch
  Start();
  const struct {
    std::vector<int32_t> answers;
    bool result;
    size_t bytes;
    std::string calls;
  } cases[] = {
      {{65537}, false, 0, "a:OnTagRequest 0"},
      {{10, 4}, true, 4, "a:OnTagRequest 0 a:OnTagRequest 11"},
      {{10, 65536}, true, 10, "a:OnTagRequest 0 a:OnTagRequest 11"},
      {{0}, false, 0, "a:OnTagRequest 0"},
      {{5, 0}, false, 0, "a:OnTagRequest 0 a:OnTagRequest 6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calls);
    s_answers = c.answers;
    CallLog().clear();
    // Old content has to go in every case, so a failed request leaves an empty reply.
    std::string reply = "old";
    EXPECT_EQ(ZemPluginTagRequest(L"a", "{\"请求\":\"候选\"}", &reply), c.result);
    EXPECT_EQ(reply, std::string(c.bytes, 'r'));
    EXPECT_EQ(CallLogText(), c.calls);
  }
  CallLog().clear();
  std::string reply;
  EXPECT_FALSE(ZemPluginTagRequest(L"b", "{}", &reply));
  EXPECT_FALSE(ZemPluginTagRequest(L"a", "", &reply));
  EXPECT_FALSE(ZemPluginTagRequest(L"A", "{}", &reply));
  EXPECT_EQ(CallLogText(), "");
  // The lookup by id does find b; the request above failed for want of the capability and not for
  // an unknown id.
  EXPECT_EQ(ZemPluginFindById(L"b"), Record(L"b"));
}

// ---- Status items ----

TEST_F(Contrib, StatusItemsKeepTheSavedOrderOfKeysThatStillExist) {
  FakeModule a;
  a.command = true;
  AddFake("p", a, true,
          "\"能力\":[\"statusBar\"],\"状态栏\":[{\"标识\":\"k1\",\"文字\":\"one\",\"顺序\":9},"
          "{\"标识\":\"k2\",\"文字\":\"two\"},{\"标识\":\"k3\",\"文字\":\"three\",\"提示\":\"tip\"}]");
  Start();
  const std::wstring us = L"\x1F";
  // The saved list names k2, the unknown k9 and k1. The unknown key is skipped, and k3, which the
  // list does not mention, goes to the end.
  ZemPluginStatusOrderLoad(L"p" + us + L"k2,p" + us + L"k9,p" + us + L"k1");
  auto order = [&] {
    std::string s;
    // Drops the plug-in id p and the separator, two characters, and leaves the item's own key.
    for (const std::wstring& k : ZemPluginStatusOrder()) s += (s.empty() ? "" : " ") + U(k.substr(2));
    return s;
  };
  EXPECT_EQ(order(), "k2 k1 k3");
  ZemPluginStatusItem item;
  ASSERT_TRUE(ZemPluginStatusItemAt(2, &item));
  EXPECT_EQ(U(item.text), "three");
  EXPECT_EQ(U(item.tip), "tip");
  EXPECT_EQ(U(item.owner), "p");
  EXPECT_FALSE(ZemPluginStatusItemAt(3, &item));
  EXPECT_FALSE(ZemPluginStatusItemAt(-1, &item));
  // The index counts in the order shown, k2 k1 k3, so 1 is k1 and not the second item of the
  // manifest.
  ZemPluginStatusClick(1, 4);
  ZemPluginStatusClick(3, 4);
  EXPECT_EQ(CallLogText(), "p:OnCommand k1 t=4 ids= k=0");
  // A move past the end ends at the end; the saved order becomes the shown one.
  ZemPluginStatusMove(0, 7);
  EXPECT_EQ(order(), "k1 k3 k2");
  // The move rewrites the saved order from what is shown, so k9 is gone and k3 now has a place of
  // its own.
  EXPECT_EQ(U(ZemPluginStatusOrderText()), U(L"p" + us + L"k1,p" + us + L"k3,p" + us + L"k2"));
  ZemPluginStatusMove(5, 0);
  ZemPluginStatusMove(1, 1);
  EXPECT_EQ(order(), "k1 k3 k2");
  // Empty parts are skipped, while keys without an item stay in the saved text.
  ZemPluginStatusOrderLoad(L",a,,b,");
  EXPECT_EQ(U(ZemPluginStatusOrderText()), "a,b");
}

// ---- Sidebar groups ----

std::string Groups(int n, const std::string& prefix) {
  std::string s = "\"能力\":[\"sidebar\"],\"侧栏\":[";
  for (int i = 0; i < n; ++i)
    s += (i ? "," : "") + ("{\"标识\":\"" + prefix + std::to_string(i) + "\",\"分组\":\"T" + std::to_string(i) +
                           "\",\"项\":[{\"标题\":\"item\"}]}");
  return s + "]";
}

TEST_F(Contrib, GroupsAreNumberedAcrossPlugInsAndKeyedByPlugInAndGroup) {
  FakeModule a;
  a.drop = true;
  AddFake("a", a, true, Groups(2, "g"));
  AddFake("b", {}, true,
          "\"能力\":[\"sidebar\"],\"侧栏\":[{\"分组\":\"Titled\"},{\"标识\":\"\"},{\"分组\":\"\"}]");
  Start();
  // Numbers run on across the plug-ins: 0 and 1 belong to a, 2 to 4 to b.
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 5);
  int32_t plugin = -1;
  const ZemSidebarGroup* g = nullptr;
  ASSERT_TRUE(ZemPluginSidebarGroupAt(3, &plugin, &g));
  EXPECT_EQ(plugin, 1);
  EXPECT_FALSE(ZemPluginSidebarGroupAt(5, nullptr, nullptr));
  EXPECT_FALSE(ZemPluginSidebarGroupAt(-1, nullptr, nullptr));
  const std::wstring us = L"\x1F";
  EXPECT_EQ(ZemSidebarGroupKey(1), L"a" + us + L"g1");
  // The key uses the group's id, or its title when there is no id. With neither, it is # and the
  // position within the plug-in: group 4 is b's third, so #2.
  EXPECT_EQ(ZemSidebarGroupKey(2), L"b" + us + L"Titled");
  EXPECT_EQ(ZemSidebarGroupKey(4), L"b" + us + L"#2");
  EXPECT_EQ(ZemSidebarGroupKey(5), L"");
  EXPECT_TRUE(ZemPluginSidebarGroupDroppable(0));
  EXPECT_FALSE(ZemPluginSidebarGroupDroppable(2));
  // Only the exact form of a key counts: #02 and # match nothing. The saved groups 4 and 2 come
  // first and the others follow in their own order.
  ZemSidebarOrderSet({L"b" + us + L"#2", L"b" + us + L"Titled", L"b" + us + L"#02", L"b" + us + L"#"});
  EXPECT_EQ(ZemSidebarDisplayOrder(), (std::vector<int32_t>{4, 2, 0, 1, 3}));
  // sidebar.set with [] leaves the plug-in no groups.
  Record(L"b")->runtimeGroupsSet = true;
  EXPECT_EQ(ZemPluginSidebarGroupCount(), 2);
}

TEST_F(Contrib, TheDisplayOrderFollowsTheSavedKeysAndAMoveRewritesThem) {
  AddFake("a", {}, true, Groups(3, "g"));
  Start();
  const std::wstring us = L"\x1F";
  ZemSidebarOrderSet({L"a" + us + L"g2", L"gone" + us + L"x", L"a" + us + L"g0"});
  // The key of the missing plug-in is skipped, and g1, which was not saved, follows the saved
  // ones.
  EXPECT_EQ(ZemSidebarDisplayOrder(), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(ZemSidebarGroupOrderAt(0), 2);
  EXPECT_EQ(ZemSidebarGroupOrderAt(3), -1);
  // A target beyond the end means the last place, so g2 moves behind g0 and g1. The saved keys are
  // then rewritten, which also drops the missing one.
  ZemSidebarGroupMove(0, 5);
  EXPECT_EQ(ZemSidebarDisplayOrder(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(ZemSidebarOrderGet(), (std::vector<std::wstring>{L"a" + us + L"g0", L"a" + us + L"g1", L"a" + us + L"g2"}));
  ZemSidebarGroupMove(-1, 0);
  ZemSidebarGroupMove(3, 0);
  ZemSidebarGroupMove(1, 1);
  EXPECT_EQ(ZemSidebarDisplayOrder(), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(Contrib, OnlyTitledGroupsFold) {
  AddFake("a", {}, true, "\"能力\":[\"sidebar\"],\"侧栏\":[{\"标识\":\"u\"},{\"标识\":\"t\",\"分组\":\"T\"}]");
  Start();
  ZemSidebarCollapsedSet({L"other"});
  // Group 0 has no title to click on, so nothing changes. The key "other" belongs to no group here
  // and has to survive the toggles.
  ZemSidebarGroupToggle(0);
  EXPECT_EQ(ZemSidebarCollapsedGet(), (std::vector<std::wstring>{L"other"}));
  ZemSidebarGroupToggle(1);
  EXPECT_EQ(ZemSidebarCollapsedGet().size(), 2u);
  ZemSidebarGroupToggle(1);
  EXPECT_EQ(ZemSidebarCollapsedGet(), (std::vector<std::wstring>{L"other"}));
}

TEST_F(Contrib, IconFilesStayInsideThePlugInFolder) {
  const std::wstring folder = L"C:\\p\\plugins\\a";
  std::vector<ZemSidebarGroup> groups(1);
  // Names are resolved before they are judged: ..\a\ok.png leads back into the folder and is kept.
  // The folder ab only shares its first letters with a, so comparing without the separator would
  // wrongly accept it.
  for (const wchar_t* f : {L"..\\..\\i.png", L"sub\\i.png", L"E:\\i.png", L"", L"..\\a\\ok.png", L"..\\ab\\no.png"}) {
    ZemSidebarItem item;
    item.iconFile = f;
    groups[0].items.push_back(item);
  }
  groups[0].items.push_back(ZemSidebarItem());
  // A path this long is dropped and becomes empty.
  groups[0].items.back().iconFile = std::wstring(1100, L'x');
  ZemSidebarIconFilesResolve(folder, &groups);
  const std::wstring expected[] = {L"", folder + L"\\sub\\i.png", L"E:\\i.png", L"", folder + L"\\ok.png", L"", L""};
  for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(groups[0].items[i].iconFile, expected[i]) << i;
}

TEST_F(Contrib, ADropNamesItsTargetAndCarriesFilesTextAndTheCapsule) {
  FakeModule a;
  a.drop = true;
  a.command = true;
  AddFake("a", a, true,
          "\"能力\":[\"sidebar\"],\"侧栏\":[{\"标识\":\"fav\",\"分组\":\"F\",\"项\":[{\"标题\":\"T\",\"标识\":\"it\"}]},"
          "{\"分组\":\"NoId\"}]");
  AddFake("b", {}, true, Groups(1, "x"));  // no OnDrop
  Start();
  // Item -1 is the group itself, so the target is the group's id, fav.
  ZemPluginDropOnSidebar(0, -1, {{L"C:\\a.txt", L"D:\\\"q\".txt"}, L""}, 3);
  ZemPluginDropOnSidebar(0, 0, {{}, L"@大小:>1mb"}, 3);
  // There is no item 4, so the drop goes to the group, and without an id the group is named by its
  // title, NoId.
  ZemPluginDropOnSidebar(1, 4, {{}, L"plain words"}, 3);
  ZemPluginDropOnSidebar(0, 0, {{}, L""}, 3);  // nothing dropped
  ZemPluginDropOnSidebar(2, 0, {{L"C:\\a"}, L""}, 3);
  ZemPluginDropOnSidebar(9, 0, {{L"C:\\a"}, L""}, 3);
  EXPECT_EQ(CallLog().size(), 3u) << CallLogText();
  EXPECT_EQ(CallLog()[0], R"(a:OnDrop sidebar fav {"文件":["C:\\a.txt","D:\\\"q\".txt"],"文本":"","标签":{}})");
  // A text that reads as a capsule is also taken apart into its fields; plain words leave them as
  // an empty object.
  EXPECT_EQ(CallLog()[1], R"(a:OnDrop sidebar it {"文件":[],"文本":"@大小:>1mb","标签":{"档":"大小","标识":"","插件":"","值":">1mb","文本":"@大小:>1mb","查询":"q","链":"@大小:>1mb"}})");
  EXPECT_EQ(CallLog()[2], R"(a:OnDrop sidebar NoId {"文件":[],"文本":"plain words","标签":{}})");
  CallLog().clear();
  ZemPluginSidebarItemClick(0, 0, 8);
  // The group has only one item, so this click reaches nobody.
  ZemPluginSidebarItemClick(0, 1, 8);
  ZemPluginSidebarItemClick(2, 0, 8);  // b has no OnCommand
  EXPECT_EQ(CallLogText(), "a:OnCommand it t=8 ids= k=0");
}

TEST_F(Contrib, ADropOfTenThousandFilesIsOneCall) {
  FakeModule a;
  a.drop = true;
  AddFake("a", a, true, Groups(1, "g"));
  Start();
  ZemDropPayload payload;
  for (int i = 0; i < 10000; ++i) payload.paths.push_back(L"C:\\f\\" + std::to_wstring(i));
  ZemPluginDropOnSidebar(0, -1, payload, 0);
  ASSERT_EQ(CallLog().size(), 1u);
  // The last path is followed directly by the next member, which shows that the list was closed
  // whole and not cut off.
  EXPECT_NE(CallLog()[0].find("\"C:\\\\f\\\\9999\"],\"文本\""), std::string::npos);
}

// ---- Offers and the panel sweep ----

TEST_F(Contrib, TheOpenOfferEndsAtTheFirstPlugInThatTakesIt) {
  FakeModule a, b, c;
  a.onOpen = [](const char*) { return 0; };
  b.onOpen = [](const char*) { return 1; };
  c.onOpen = [](const char*) { return 1; };
  AddFake("a", a);
  AddFake("b", b);
  AddFake("c", c);
  Start();
  // The answer 0 from a passes the file on, the 1 from b takes it, and c is not asked.
  EXPECT_TRUE(ZemPluginOpenRequest(L"C:\\报告.txt", 42));
  EXPECT_EQ(CallLogText(), R"(a:OnOpenRequest {"路径":"C:\\报告.txt","FileId":42} b:OnOpenRequest {"路径":"C:\\报告.txt","FileId":42})");
  bool other = true;
  std::thread([&] { other = ZemPluginOpenRequest(L"C:\\x", -1); }).join();
  // From another thread the offer is refused at once, although b would have taken the file.
  EXPECT_FALSE(other);
}

TEST_F(Contrib, PreviewOffersFollowEachPlugInsExtensionList) {
  // The last two names have no extension, one for want of a dot and one with nothing after it, so
  // only a plug-in without a list is offered them.
  FakeFilePaths() = {{1, L"C:\\d\\Report.TXT"}, {2, L"C:\\d\\archive.tar.gz"}, {3, L"C:\\d\\README"}, {4, L"C:\\d\\x."}};
  FakeModule txt, gz, all, no;
  txt.onPreview = [](int32_t, uint32_t) { return 2; };  // looks, does not take it
  gz.onPreview = [](int32_t, uint32_t) { return 1; };
  all.onPreview = [](int32_t, uint32_t) { return 1; };
  AddFake("a-txt", txt, true, "\"能力\":[\"preview\"],\"预览\":[{\"扩展名\":[\".txt\"]}]");
  AddFake("b-gz", gz, true, "\"能力\":[\"preview\"],\"预览\":[{\"扩展名\":[\"*.gz\"]}]");
  AddFake("c-all", all, true, "\"能力\":[\"preview\"]");
  AddFake("d-none", all);  // no capability
  Start();
  EXPECT_TRUE(ZemPluginPreviewAvailable());
  const struct {
    int32_t file;
    std::string calls;
  } cases[] = {
      {1, "a-txt:OnPreview 1 c-all:OnPreview 1"},
      {2, "b-gz:OnPreview 2"},
      {3, "c-all:OnPreview 3"},
      {4, "c-all:OnPreview 4"},
  };
  for (const auto& c : cases) {
    CallLog().clear();
    EXPECT_TRUE(ZemPluginPreviewRequest(c.file, 1, 0));
    EXPECT_EQ(CallLogText(), c.calls);
  }
}

TEST_F(Contrib, EventTwoGoesOnlyToSubscribersAndSweptPanelsTellNobody) {
  FakeModule listener;
  listener.events = true;
  FakeModule owner;
  owner.panel = true;
  AddFake("a", listener);
  AddFake("p", owner, true, "\"能力\":[\"preview-panel\"]");
  Start();
  Windows().slots = {FakeWindow(0)};
  Windows().main = Windows().cur = FakeWindow(0);
  ZemPluginNotifyCurrent();
  // Being able to receive events is not enough: until it subscribes, the listener hears nothing.
  EXPECT_EQ(CallLogText(), "");
  ZemHostSubscribeEventsForTests(Record(L"a"), 2);
  ZemPluginNotifyCurrent();
  EXPECT_EQ(CallLogText(), "a:OnEvent 2");
  // The owner of the open panel goes away: the pane is given back, silently.
  FakePanel(0).panelOpen = true;
  // Opens the panel by hand in the name of p, which is all the sweep has to go by.
  FakePanel(0).panelPluginId = L"p";
  ZemPluginPanelSweep();
  // The sweep leaves the panel alone as long as its owner is active; it closes only once p is
  // disabled.
  EXPECT_TRUE(FakePanel(0).panelOpen);
  CallLog().clear();
  FakeWindowCalls().clear();
  ZemPluginDisable(ZemPluginIndexById(L"p"));
  EXPECT_FALSE(FakePanel(0).panelOpen);
  EXPECT_NE(std::find(FakeWindowCalls().begin(), FakeWindowCalls().end(), "close w0 back"), FakeWindowCalls().end());
  EXPECT_EQ(CallLogText().find("OnPanelEvent"), std::string::npos) << CallLogText();
}

}  // namespace
