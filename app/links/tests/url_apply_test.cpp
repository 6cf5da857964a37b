// Links carried out on windows through a recording host: the window a link
// picks, the steps behind their gates and confirmations, the one notice,
// the entry points, command lines and the registry rows.
#include <gtest/gtest.h>

#include "app/base/win32.h"

#include <map>
#include <utility>

#include "app/config/config_model.h"
#include "app/links/tests/fake_neighbours.h"
#include "app/links/url_apply.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "picojson.h"

namespace {

struct HostRecord {
  std::vector<std::string> calls;
  bool scanning = false;
  std::vector<int> askAnswers;  // in order; -1 when empty
  std::vector<std::wstring> asked;  // titles
  std::vector<std::string> buttons;
  std::vector<std::wstring> opened, explored, properties, texts;
  std::vector<std::wstring> skins{L"default", L"dark"};
  bool hotKeyWorks = true;
  bool filterWorks = true;
  int menuRows = 0;
  std::vector<ZemMenuItem> menu;
  std::vector<std::wstring> notices;
  std::wstring lacking;  // what the window's chain lacks of a link's text
  std::vector<int32_t> moved;
  bool revealWorks = true;
  // A link that arrives while a question is open, and a dismissal that really closes.
  std::wstring linkDuringAsk;
  bool dismissCloses = false;
  std::vector<const ZemSearchWindow*> repainted, removed;
};
HostRecord& H() {
  static HostRecord h;
  return h;
}
void Rec(const std::string& s) { H().calls.push_back(s); }

std::vector<HWND>& Windows() {
  static std::vector<HWND> w;
  return w;
}

HWND MakeHwnd() {
  HWND h = CreateWindowExW(0, L"STATIC", L"w", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
  Windows().push_back(h);
  return h;
}

ZemSearchWindow* Spawn(int profile) {
  ZemSearchWindow* w = ZemSearchWindow::Create(false, profile < 0 ? ZemProfileAdd(L"") : profile);
  if (!w) return nullptr;
  w->hwnd = MakeHwnd();
  wchar_t guid[40];
  swprintf(guid, 40, L"%08X-0000-0000-0000-%012d", 0xABCD0000u + static_cast<unsigned>(Windows().size()), 1);
  w->name = profile >= 0 && ZemProfileAt(profile) ? ZemProfileAt(profile)->windowName : guid;
  return w;
}

ZemUrlHost RecordingHost() {
  ZemUrlHost h;
  h.scanning = [] { return H().scanning; };
  h.newWindow = [](int profile) {
    Rec("new " + std::to_string(profile));
    return Spawn(profile);
  };
  h.forceForeground = [](HWND) { Rec("front"); };
  h.dismiss = [](HWND hwnd) {
    ZemSearchWindow* w = ZemSearchWindow::FromHwnd(hwnd);
    Rec("dismiss " + (w ? ZemWideToUtf8(w->name) : std::string("?")));
    if (w && H().dismissCloses && !w->isMain) {
      H().removed.push_back(w);
      w->Remove();
    }
  };
  h.saveConfig = [] {};
  h.setView = [](int v) { Rec("view " + std::to_string(v)); };
  h.previewToggle = [] { Rec("preview"); };
  h.setZoom = [](int z) { Rec("zoom " + std::to_string(z)); };
  h.skins = [] { return H().skins; };
  h.setSkin = [](ZemSearchWindow* w, const std::wstring& s) {
    w->skin = s;
    Rec("skin " + ZemWideToUtf8(s));
  };
  h.moveClamped = [](HWND, int32_t x, int32_t y, int32_t wd, int32_t ht) { H().moved = {x, y, wd, ht}; };
  h.applyWindowSettings = [](ZemSearchWindow*, const std::string& json) { Rec("cfg " + json); };
  h.applyAppearPosition = [](ZemSearchWindow*) { Rec("appear"); };
  h.setHotKey = [](int32_t m, int32_t k) {
    Rec("hotkey " + std::to_string(m) + "+" + std::to_string(k));
    return H().hotKeyWorks;
  };
  h.hotkeyText = [](int32_t m, int32_t k) { return L"M" + std::to_wstring(m) + L"K" + std::to_wstring(k); };
  h.setSort = [](ZemSearchWindow*, const std::wstring& f, bool asc) {
    Rec("sort " + ZemWideToUtf8(f) + (asc ? " asc" : " desc"));
  };
  h.applyScope = [](ZemSearchWindow*) { Rec("scope"); };
  h.applySearchSettings = [](ZemSearchWindow*) { Rec("match"); };
  h.applyFilter = [](const std::vector<std::wstring>& n) {
    Rec("filter " + std::to_string(n.size()));
    return H().filterWorks;
  };
  h.deleteMode = [](const std::wstring& id) {
    Rec("delmode " + ZemWideToUtf8(id));
    return true;
  };
  h.addMode = [](const std::wstring& name, const std::wstring&, const std::wstring& type, const std::wstring&,
                 bool priv, const std::wstring& owner) {
    Rec("addmode " + ZemWideToUtf8(name) + " " + ZemWideToUtf8(type) + (priv ? " private " : " shared ") +
        ZemWideToUtf8(owner));
    return true;
  };
  h.capsulesClear = [] { Rec("clear"); };
  // The plug-in host's link depth as the text arrives, when raised.
  h.setSearchText = [](const std::wstring& t) {
    Rec("text " + ZemWideToUtf8(t));
    if (Fakes().linkDepth) Rec("depth " + std::to_string(Fakes().linkDepth));
  };
  h.setSearchTextFromOutside = [](const std::wstring& t) {
    Rec("run " + ZemWideToUtf8(t));
    if (Fakes().linkDepth) Rec("depth " + std::to_string(Fakes().linkDepth));
    return H().lacking;
  };
  h.applySearchMode = [](const std::wstring& n) {
    Rec("mode " + ZemWideToUtf8(n));
    return true;
  };
  h.applyChain = [](const std::vector<ZemChainStep>& steps, const std::wstring& t, int32_t mode) {
    Rec("chain " + std::to_string(steps.size()) + " " + ZemWideToUtf8(t) + " " + std::to_string(mode));
    return t.empty() ? std::wstring() : H().lacking;
  };
  h.applySearchModeToText = [](const std::wstring& n, const std::wstring& t) {
    Rec("text " + ZemWideToUtf8(t));
    Rec("mode " + ZemWideToUtf8(n));
    return H().lacking;
  };
  h.startSearch = [] { Rec("search"); };
  h.explore = [](const std::wstring& p) {
    H().explored.push_back(p);
    return H().revealWorks;
  };
  h.properties = [](const std::wstring& p) { H().properties.push_back(p); };
  h.openFile = [](const std::wstring& p) { H().opened.push_back(p); };
  h.pathExists = [](const std::wstring& p) { return p.find(L"missing") == std::wstring::npos; };
  h.ask = [](HWND, const std::wstring& title, const std::wstring&, const std::string& buttons) {
    H().asked.push_back(title);
    H().buttons.push_back(buttons);
    if (!H().linkDuringAsk.empty()) ZemUrlExecute(std::exchange(H().linkDuringAsk, L""), nullptr);
    if (H().askAnswers.empty()) return -1;
    const int a = H().askAnswers.front();
    H().askAnswers.erase(H().askAnswers.begin());
    return a;
  };
  h.settingsPage = [](const std::wstring& name) { return name == L"通用" ? 0 : name == L"外观" ? 3 : -1; };
  h.settingsPageNames = [] { return std::wstring(L"通用/外观/快捷键"); };
  h.settingsOpen = [](int page) { Rec("settings " + std::to_string(page)); };
  h.showMenu = [](HWND, ZemPoint, const std::vector<ZemMenuItem>& items, float) { H().menu = items; };
  h.repaint = [](ZemSearchWindow* w) { H().repainted.push_back(w); };
  h.showNotice = [](HWND, const std::wstring& t) { H().notices.push_back(t); };
  return h;
}

class UrlApplyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    H() = HostRecord();
    ZemResetWindowsForTests();
    ZemSetUiThreadId(GetCurrentThreadId());
    while (ZemProfileCount() > 1) ZemProfileErase(ZemProfileCount() - 1);
    if (ZemProfileCount() == 0) ZemProfileAdd(L"默认窗口");
    ZemSearchModes().clear();
    main_ = ZemSearchWindow::Create(true, 0);
    main_->hwnd = MakeHwnd();
    main_->name = L"默认窗口";
    ZemSearchWindow::SetCur(main_);
    ZemSetUrlHost(RecordingHost());
  }
  void TearDown() override {
    ZemSetUrlHost(ZemUrlHost());
    ZemResetWindowsForTests();
    for (HWND h : Windows()) DestroyWindow(h);
    Windows().clear();
  }
  std::wstring Run(const std::wstring& link) {
    std::wstring notice;
    ZemUrlExecute(link, &notice);
    return notice;
  }
  bool Called(const std::string& s) { return std::find(H().calls.begin(), H().calls.end(), s) != H().calls.end(); }
  ZemSearchWindow* main_ = nullptr;
};

TEST_F(UrlApplyTest, NewLinksPickTheirWindow) {
  // Without save=1: a temporary window, the name not looked for.
  EXPECT_EQ(Run(L"tolvar://new?win=工作&q=a"), L"");
  ASSERT_EQ(ZemSearchWindow::Count(), 2);
  EXPECT_TRUE(ZemSearchWindow::At(1)->transient);
  EXPECT_FALSE(Called("open 工作"));
  // save=1&win=X twice: the second time X only comes forward; skin and zoom kept, the query applied.
  H().calls.clear();
  Run(L"tolvar://new?save=1&win=工作&skin=dark&zoom=12&q=first");
  ZemSearchWindow* x = ZemSearchWindow::At(2);
  EXPECT_TRUE(Called("skin dark"));
  H().calls.clear();
  x->skin = L"default";
  Run(L"tolvar://new?save=1&win=工作&skin=dark&zoom=14&q=second");
  EXPECT_EQ(ZemSearchWindow::Count(), 3);
  EXPECT_FALSE(Called("skin dark"));
  EXPECT_FALSE(Called("zoom 14"));
  EXPECT_TRUE(Called("run second"));
  // With force=skin the skin changes.
  H().calls.clear();
  Run(L"tolvar://new?save=1&win=工作&skin=dark&force=skin");
  EXPECT_TRUE(Called("skin dark"));
  // While scanning: nothing opened, even with ql=1 and a quick window open.
  x->quickLaunch = true;
  H().scanning = true;
  H().calls.clear();
  EXPECT_EQ(Run(L"tolvar://new?ql=1&q=a"), L"扫描中禁止新建窗口");
  EXPECT_TRUE(H().calls.empty());
}

TEST_F(UrlApplyTest, QuickLaunchReusesReopensOrCreatesAndNamesTheWindow) {
  // None open, none saved, an old closed unmarked profile named 快速搜索.
  const int old = ZemProfileAdd(L"快速搜索");
  Run(L"tolvar://new?ql=1");
  ASSERT_EQ(ZemSearchWindow::Count(), 2);
  ZemSearchWindow* q = ZemSearchWindow::At(1);
  EXPECT_TRUE(q->quickLaunch);
  EXPECT_EQ(q->name, L"快速搜索");
  EXPECT_EQ(ZemProfileAt(old)->windowName, L"快速搜索 (旧)");
  EXPECT_TRUE(ZemProfileAt(q->profileIndex)->quickLaunch);
  // Open: it comes forward.
  H().calls.clear();
  Run(L"tolvar://new?ql=1");
  EXPECT_EQ(ZemSearchWindow::Count(), 2);
  EXPECT_TRUE(Called("front"));
  // Closed but saved as quick launch: that profile reopens.
  const int saved = q->profileIndex;
  q->Remove();
  H().calls.clear();
  Run(L"tolvar://new?ql=1");
  EXPECT_TRUE(Called("new " + std::to_string(saved)));
}

TEST_F(UrlApplyTest, FileActionsFollowTheirRules) {
  struct Case {
    const wchar_t* link;
    std::vector<int> answers;
    std::wstring notice;
    size_t asked, opened;
  } cases[] = {
      {L"tolvar://search?run=C:\\x.exe", {}, L"已拒绝打开: 该文件属可执行/脚本类, URL 协议不运行任何程序", 0, 0},
      {L"tolvar://search?run=C:\\x.exe.%20.", {}, L"已拒绝打开: 该文件属可执行/脚本类, URL 协议不运行任何程序", 0, 0},
      {L"tolvar://search?run=C:\\x.exe::$DATA", {}, L"已拒绝打开: 该文件属可执行/脚本类, URL 协议不运行任何程序", 0, 0},
      {L"tolvar://search?run=C:\\a.pdf", {1}, L"", 1, 0},
      {L"tolvar://search?run=C:\\a.pdf", {0}, L"", 1, 1},
      {L"tolvar://search?reveal=C:\\missing.txt", {}, L"定位失败, 路径不存在: C:\\missing.txt", 0, 0},
      {L"tolvar://search?props=C:\\here.txt", {}, L"", 0, 0},
      {L"tolvar://search?props=C:\\missing", {}, L"看属性失败, 路径不存在: C:\\missing", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.link));
    H() = HostRecord();
    H().askAnswers = c.answers;
    std::wstring notice = Run(c.link);
    if (c.answers == std::vector<int>{1}) EXPECT_EQ(notice, ZemTr(L"URL协议.已取消"));
    else EXPECT_EQ(notice, c.notice);
    EXPECT_EQ(H().asked.size(), c.asked);
    EXPECT_EQ(H().opened.size(), c.opened);
  }
  EXPECT_EQ(H().properties, std::vector<std::wstring>{});
  Run(L"tolvar://search?props=C:\\here.txt");
  EXPECT_EQ(H().properties, std::vector<std::wstring>{L"C:\\here.txt"});
}

// A failed reveal is reported with its path, not taken for success.
TEST_F(UrlApplyTest, ARevealThatFailsEndsInItsNotice) {
  H().revealWorks = false;
  EXPECT_EQ(Run(L"tolvar://search?reveal=C:\\here.txt"), L"定位失败 (取不到该路径的位置): C:\\here.txt");
  EXPECT_EQ(H().explored, std::vector<std::wstring>{L"C:\\here.txt"});
  H().revealWorks = true;
  EXPECT_EQ(Run(L"tolvar://search?reveal=C:\\here.txt"), L"");
}

// A link forwarded while a question is open (the dialog's loop dispatches it)
// may close the window the question is about: what follows the dialog finds
// the window gone and stops, and nothing reaches the removed record.
TEST_F(UrlApplyTest, AWindowClosedWhileItsQuestionIsOpenIsNotTouchedAfterwards) {
  struct Case {
    const wchar_t* link;
    int answer;
  } cases[] = {
      {L"tolvar://new?run=C:\\a.pdf", 1},
      {L"tolvar://new?run=C:\\a.pdf", 0},
      {L"tolvar://new?save=1&win=工作&hotkey=ctrl+alt+f12", 0},
      {L"tolvar://new?addmode=图片&addmodetpl=ext:jpg&q=x", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ZemWideToUtf8(c.link));
    ZemResetWindowsForTests();
    while (ZemProfileCount() > 1) ZemProfileErase(ZemProfileCount() - 1);
    main_ = ZemSearchWindow::Create(true, 0);
    main_->hwnd = MakeHwnd();
    ZemSearchWindow::SetCur(main_);
    H() = HostRecord();
    H().dismissCloses = true;
    H().askAnswers = {c.answer};
    const bool lasting = std::wstring(c.link).find(L"save=1") != std::wstring::npos;
    H().linkDuringAsk = lasting ? L"tolvar://close?win=工作" : L"tolvar://close";
    const std::wstring notice = Run(c.link);
    ASSERT_EQ(H().removed.size(), 1u);
    EXPECT_EQ(ZemSearchWindow::Count(), 1);
    for (const ZemSearchWindow* w : H().repainted) EXPECT_NE(w, H().removed[0]);
    EXPECT_TRUE(H().opened.empty());
    EXPECT_FALSE(Called("hotkey 3+123"));
    for (const std::string& call : H().calls) EXPECT_NE(call.rfind("addmode", 0), 0u) << call;
    if (c.answer == 1) EXPECT_EQ(notice, ZemTr(L"URL协议.已取消"));
  }
}

TEST_F(UrlApplyTest, HotKeysOnTemporaryAndLastingWindows) {
  ZemSearchWindow* t = Spawn(-1);
  t->transient = true;
  t->name = L"临时";
  std::wstring notice;
  ZemUrlCommand c;
  ZemUrlParse(L"tolvar://search?hotkey=ctrl+alt+f12&force=hotkey", c);
  ZemUrlApply(c, &notice, t, true);
  EXPECT_EQ(notice, L"临时窗口不保存快捷键, 已忽略 hotkey=ctrl+alt+f12 (要持久请用 save=1&win=窗口名)");
  EXPECT_TRUE(H().asked.empty());
  // A lasting window that existed, without force=hotkey: ignored silently.
  notice.clear();
  ZemUrlCommand d;
  ZemUrlParse(L"tolvar://search?hotkey=ctrl+alt+f12", d);
  ZemUrlApply(d, &notice, main_, true);
  EXPECT_EQ(notice, L"");
  EXPECT_TRUE(H().asked.empty());
  // Asked, confirmed, refused by the system.
  H().askAnswers = {0};
  H().hotKeyWorks = false;
  ZemUrlApply(d, &notice, main_, false);
  EXPECT_TRUE(Called("hotkey 3+123"));
  EXPECT_EQ(notice, L"快捷键注册失败 (已被其它程序占用): M3K123");
}

TEST_F(UrlApplyTest, AddModeButtonsDependOnTheWindowCount) {
  H().askAnswers = {0};
  Run(L"tolvar://search?addmode=图片&addmodetpl=ext:jpg");
  ASSERT_EQ(H().buttons.size(), 1u);
  picojson::value b;
  ASSERT_EQ(picojson::parse(b, H().buttons[0]), "");
  EXPECT_EQ(b.get<picojson::array>().size(), 3u);
  EXPECT_TRUE(Called("addmode 图片 wildcard private 默认窗口"));
  // Two windows: four buttons; the other-window button, then a temporary window: nothing added.
  ZemSearchWindow* t = Spawn(-1);
  t->transient = true;
  H() = HostRecord();
  H().askAnswers = {2};
  Run(L"tolvar://search?addmode=图片&addmodetpl=ext:jpg");
  ASSERT_EQ(picojson::parse(b, H().buttons[0]), "");
  EXPECT_EQ(b.get<picojson::array>().size(), 4u);
  ASSERT_EQ(H().menu.size(), 3u);  // the header and two windows
  EXPECT_TRUE(H().menu[2].disabled);
  EXPECT_TRUE(ZemUrlChooseWindowCommand(11001));
  EXPECT_FALSE(Called("addmode 图片 wildcard private " + ZemWideToUtf8(t->name)));
  EXPECT_FALSE(ZemUrlChooseWindowCommand(10999));
  // Cancel.
  H() = HostRecord();
  H().askAnswers = {3};
  EXPECT_EQ(Run(L"tolvar://search?addmode=图片&addmodetpl=ext:jpg"), ZemTr(L"URL协议.已取消"));
}

TEST_F(UrlApplyTest, SettingsPagesAndSearchShapes) {
  Run(L"tolvar://search?settings=1");
  EXPECT_TRUE(Called("settings 0"));
  Run(L"tolvar://search?settings=外观");
  EXPECT_TRUE(Called("settings 3"));
  EXPECT_EQ(Run(L"tolvar://search?settings=颜色"), L"设置分类名未识别: 颜色 (可用: 通用/外观/快捷键)");
  // Only order=: to the front, nothing else.
  H().calls.clear();
  Run(L"tolvar://search?order=asc");
  EXPECT_EQ(H().calls, std::vector<std::string>{"front"});
  // pos= without size=: moved, size kept; neither: placed by 出现位置.
  Run(L"tolvar://search?pos=100,200");
  EXPECT_EQ(H().moved, (std::vector<int32_t>{100, 200, 0, 0}));
  EXPECT_FALSE(Called("appear"));
  Run(L"tolvar://search?q=a");
  EXPECT_TRUE(Called("appear"));
  // sort without order sorts descending.
  Run(L"tolvar://search?sort=size");
  EXPECT_TRUE(Called("sort size desc"));
}

TEST_F(UrlApplyTest, CloseAndSearchTargets) {
  ZemSearchWindow* a = Spawn(-1);
  a->transient = true;
  a->name = L"A";
  ZemSearchWindow* b = Spawn(-1);
  b->transient = true;
  b->name = L"B";
  Run(L"tolvar://close");
  EXPECT_TRUE(Called("dismiss B"));
  Run(L"tolvar://close?win=无此窗口");
  EXPECT_TRUE(Called("dismiss 默认窗口"));
  EXPECT_EQ(Run(L"http://x"), L"URL 格式非法");
  EXPECT_FALSE(ZemUrlExecute(L"", nullptr));
  // Quotes and a line end around a forwarded link.
  H().calls.clear();
  Run(L"\"tolvar://search?q=%E6%8A%A5\"\r\n");
  EXPECT_TRUE(Called("run 报"));
}

TEST_F(UrlApplyTest, PluginLinksAreRefusedOrAppliedToTheirWindow) {
  std::wstring notice;
  EXPECT_TRUE(ZemUrlRunFromPlugin(L"tolvar://close", main_, &notice));
  EXPECT_FALSE(Called("dismiss 默认窗口"));
  EXPECT_FALSE(ZemUrlRunFromPlugin(L"tolvar://search?q=a&hotkey=alt+a", main_, &notice));
  EXPECT_EQ(notice,
            L"插件调用不支持 hotkey/addmode/delmode (改用户持久配置需用户确认, 请走 URL 协议或设置页)");
  EXPECT_FALSE(Called("run a"));
  EXPECT_FALSE(ZemUrlRunFromPlugin(L"tolvar://run?run=C:\\a.pdf", main_, &notice));
  EXPECT_EQ(notice, L"插件调用不支持 run (要打开文件请走 open_item 或自己 ShellExecute)");
  EXPECT_TRUE(ZemUrlRunFromPlugin(L"tolvar://search?skin=dark", main_, &notice));
  EXPECT_FALSE(Called("skin dark"));
  EXPECT_TRUE(ZemUrlRunFromPlugin(L"tolvar://search?skin=dark&force=skin", main_, &notice));
  EXPECT_TRUE(Called("skin dark"));
  // The text a plug-in's link sets arrives with the host's link depth raised,
  // so its input interception does not offer it back; lowered afterwards.
  H().calls.clear();
  EXPECT_TRUE(ZemUrlRunFromPlugin(L"tolvar://search?q=plug", main_, &notice));
  EXPECT_TRUE(Called("depth 1")) << ::testing::PrintToString(H().calls);
  EXPECT_EQ(Fakes().linkDepth, 0);
  H().calls.clear();
  Run(L"tolvar://search?q=outside");
  EXPECT_FALSE(Called("depth 1"));
  EXPECT_FALSE(ZemUrlRunFromPlugin(L"", main_, &notice));
  EXPECT_EQ(notice, L"命令为空");
  // What the window's chain lacks of the link's text is in the link's answer.
  H().lacking = L"一句话没拆成条件: 没有这一列: 作者";
  notice.clear();
  EXPECT_TRUE(ZemUrlRunFromPlugin(L"tolvar://search?q=%40%E4%B8%80%E5%8F%A5%E8%AF%9D%3Ax", main_, &notice));
  EXPECT_EQ(notice, H().lacking);
  EXPECT_EQ(Run(L"tolvar://search?q=x"), H().lacking);
}

TEST_F(UrlApplyTest, BadInputFromOutsideEndsInOneNotice) {
  // Many steps, folders and names: the work is bounded, and said so.
  std::string ms = "[";
  for (int i = 0; i < 100; ++i) ms += std::string(i ? "," : "") + "{\"q\":\"x\"}";
  ms += "]";
  std::wstring link = L"tolvar://search?ms=" + ZemUrlPercentEncode(ZemUtf8ToWide(ms));
  std::wstring notice = Run(link);
  EXPECT_NE(notice.find(L"ms 只取前 64 段"), std::wstring::npos) << ZemWideToUtf8(notice);
  EXPECT_TRUE(Called("chain 64  -1") || Called("chain 64  0"));
  // 10,000 pairs, one key 5,000 times, invalid UTF-8, a link over the limit: no crash, one notice each.
  std::wstring pairs = L"tolvar://search?";
  for (int i = 0; i < 10000; ++i) pairs += L"&";
  for (int i = 0; i < 5000; ++i) pairs += L"q=a&";
  Run(pairs);
  EXPECT_EQ(Run(L"tolvar://search?q=" + std::wstring(32769, L'a')), L"URL 格式非法");
  Run(L"tolvar://search?q=%FF%FE%C3");
  for (int i = 0; i < 20; ++i) Run(L"tolvar://search?hotkey=ctrl+x&addmode=m&delmode=m");
  SUCCEED();
}

// ---- Windows by name ----

TEST_F(UrlApplyTest, WindowsByNameComeForwardReopenOrAreMadeAndNamed) {
  bool existed = true;
  EXPECT_EQ(ZemOpenWindowByName(L"", main_, &existed), nullptr);
  EXPECT_FALSE(existed);
  // A live window of the name comes forward.
  EXPECT_EQ(ZemOpenWindowByName(L"默认窗口", nullptr, &existed), main_);
  EXPECT_TRUE(existed);
  EXPECT_TRUE(Called("front"));
  // A saved profile of the name (not the main one's) is opened.
  const int saved = ZemProfileAdd(L"");
  ZemProfileAt(saved)->windowName = L"存档";
  H().calls.clear();
  ZemSearchWindow* reopened = ZemOpenWindowByName(L"存档", nullptr, &existed);
  ASSERT_NE(reopened, nullptr);
  EXPECT_TRUE(existed);
  EXPECT_EQ(reopened->profileIndex, saved);
  EXPECT_TRUE(Called("new " + std::to_string(saved)));
  // Otherwise a new window, made with the context window current, takes the
  // name, and the modes private to its generated name follow it.
  ZemSearchWindow* other = ZemSearchWindow::Create(false, ZemProfileAdd(L""));
  other->hwnd = MakeHwnd();
  ZemSearchWindow::SetCur(main_);
  ZemSearchMode mine;
  mine.name = L"私有";
  mine.privateFlag = 1;
  mine.owner = L"0A0B0C0D-0000-0000-0000-000000000001";  // the new window's generated name
  ZemSearchModes().push_back(mine);
  static ZemSearchWindow* seenCur;
  seenCur = nullptr;
  ZemUrlHost host = ZemUrlHostInstalled();
  host.newWindow = [](int profile) {
    seenCur = ZemSearchWindow::Cur();
    ZemSearchWindow* w = Spawn(profile);
    w->name = L"0A0B0C0D-0000-0000-0000-000000000001";
    return w;
  };
  ZemSetUrlHost(host);
  ZemSearchWindow* made = ZemOpenWindowByName(L"新窗", other, &existed);
  ASSERT_NE(made, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_EQ(seenCur, other);
  EXPECT_EQ(ZemSearchWindow::Cur(), main_);  // restored
  EXPECT_EQ(made->name, L"新窗");
  EXPECT_EQ(ZemProfileAt(made->profileIndex)->windowName, L"新窗");
  EXPECT_EQ(ZemSearchModes().back().owner, L"新窗");
  // Asked again: the window made the first time comes forward.
  EXPECT_EQ(ZemOpenWindowByName(L"新窗", nullptr, &existed), made);
  EXPECT_TRUE(existed);
  // "默认窗口" is never given to a new window.
  ZemSearchWindow* unnamed = nullptr;
  {
    main_->name = L"主";
    unnamed = ZemOpenWindowByName(L"默认窗口", nullptr, &existed);
    main_->name = L"默认窗口";
  }
  ASSERT_NE(unnamed, nullptr);
  EXPECT_FALSE(existed);
  EXPECT_EQ(unnamed->name, L"0A0B0C0D-0000-0000-0000-000000000001");
  // A taken name is not given again; the default window's name never.
  EXPECT_TRUE(ZemIsWindowNameTaken(L"默认窗口", nullptr));
  EXPECT_TRUE(ZemIsWindowNameTaken(L"新窗", other));
  EXPECT_FALSE(ZemIsWindowNameTaken(L"新窗", made));
  EXPECT_FALSE(ZemIsWindowNameTaken(L"", nullptr));
}

// ---- Command lines ----

TEST(UrlCommandLine, LinksAndDirFolders) {
  EXPECT_EQ(ZemCmdLineLink(L"tolvar.exe \"tolvar://x?q=a b\" more"), L"tolvar://x?q=a b");
  EXPECT_EQ(ZemCmdLineLink(L"tolvar.exe tolvar://x?q=a b"), L"tolvar://x?q=a");
  EXPECT_EQ(ZemCmdLineDirPath(L"tolvar.exe /DIR \"C:\\My Folder\""), L"C:\\My Folder");
  EXPECT_EQ(ZemCmdLineDirPath(L"tolvar.exe /dir relative\\x"), L"");
  EXPECT_EQ(ZemCmdLineDirPath(L"tolvar.exe /dir"), L"");
  EXPECT_EQ(ZemCmdLineDirPath(L"tolvar.exe /directory C:\\x"), L"");
  EXPECT_EQ(ZemCmdLineLink(L"tolvar.exe /dir"), L"");
  // The link of a folder: ms decodes to one step with 路径, the size scaled by DPI.
  const std::wstring link = ZemDirLinkBuild("C:\\My Folder", 144);
  ZemUrlCommand c;
  ASSERT_TRUE(ZemUrlParse(link, c));
  ASSERT_EQ(c.chain.size(), 1u);
  EXPECT_EQ(c.chain[0].path, L"C:\\My Folder");
  EXPECT_EQ(c.width, 1020);
  EXPECT_EQ(c.height, 690);
  EXPECT_EQ(c.quickLaunch, 1);
  EXPECT_EQ(c.view, L"details");
  EXPECT_EQ(c.cfgJson, "{\"出现位置\":2,\"失焦行为\":1}");
  EXPECT_NE(link.find(L"&ql=1&view=details&size=1020,690&cfg="), std::wstring::npos);
}

// ---- Registration ----

std::map<std::wstring, std::map<std::wstring, std::wstring>>& Registry() {
  static std::map<std::wstring, std::map<std::wstring, std::wstring>> r;
  return r;
}

TEST(UrlRegistration, WritesTheRowsAndRemovesWholeTrees) {
  Registry().clear();
  ZemRegistryOps ops;
  ops.createKey = [](const std::wstring& k) {
    Registry()[k];
    return true;
  };
  ops.setValue = [](const std::wstring& k, const std::wstring& n, const std::wstring& d) {
    Registry()[k][n] = d;
    return true;
  };
  ops.deleteTree = [](const std::wstring& k) {
    for (auto it = Registry().begin(); it != Registry().end();)
      it = it->first.rfind(k, 0) == 0 ? Registry().erase(it) : std::next(it);
  };
  ZemSetRegistryOpsForTests(&ops);
  const std::wstring exe = L"C:\\Tolvar\\tolvar.exe";
  ZemSetRegisteredProgramForTests(&exe);
  ZemUrlProtocolRegister(true);
  EXPECT_EQ(Registry()[L"Software\\Classes\\tolvar"][L""], L"URL:Tolvar Search Protocol");
  EXPECT_EQ(Registry()[L"Software\\Classes\\tolvar"].count(L"URL Protocol"), 1u);
  EXPECT_EQ(Registry()[L"Software\\Classes\\tolvar\\shell\\open\\command"][L""],
            L"\"C:\\Tolvar\\tolvar.exe\" \"%1\"");
  ZemExplorerVerbsRegister(true);
  for (const wchar_t* key : {L"Software\\Classes\\Directory\\shell\\Tolvar",
                             L"Software\\Classes\\Directory\\Background\\shell\\Tolvar",
                             L"Software\\Classes\\Drive\\shell\\Tolvar"}) {
    SCOPED_TRACE(ZemWideToUtf8(key));
    EXPECT_FALSE(Registry()[key][L""].empty());
    EXPECT_EQ(Registry()[key][L"Icon"], exe);
    EXPECT_EQ(Registry()[std::wstring(key) + L"\\command"][L""], L"\"C:\\Tolvar\\tolvar.exe\" /dir \"%V\"");
  }
  ZemUrlProtocolRegister(false);
  ZemExplorerVerbsRegister(false);
  for (const auto& [k, v] : Registry()) ADD_FAILURE() << ZemWideToUtf8(k);
  ZemSetRegistryOpsForTests(nullptr);
  ZemSetRegisteredProgramForTests(nullptr);
}

TEST(UrlRegistration, TheRealKeysOfTheTestPrefix) {
  const std::wstring exe = L"C:\\Tolvar\\tolvar.exe";
  ZemSetRegisteredProgramForTests(&exe);
  ZemUrlProtocolRegister(true);
  wchar_t data[256] = {};
  DWORD size = sizeof data;
  EXPECT_EQ(RegGetValueW(HKEY_CURRENT_USER, L"Software\\Classes\\tolvar\\shell\\open\\command", nullptr,
                         RRF_RT_REG_SZ, nullptr, data, &size),
            ERROR_SUCCESS);
  EXPECT_STREQ(data, L"\"C:\\Tolvar\\tolvar.exe\" \"%1\"");
  ZemUrlProtocolRegister(false);
  HKEY h = nullptr;
  EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Classes\\tolvar", 0, KEY_READ, &h), ERROR_SUCCESS);
  ZemSetRegisteredProgramForTests(nullptr);
}

}  // namespace
