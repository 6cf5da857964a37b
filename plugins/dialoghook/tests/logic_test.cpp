// The plug-in's rules without windows: tables of cases.
#include <gtest/gtest.h>

#include <cstring>

#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

std::wstring Join(const std::vector<std::wstring>& v) {
  std::wstring s;
  for (const auto& e : v) s += (s.empty() ? L"" : L",") + e;
  return s;
}

TEST(TypeFilter, EntriesGiveTheirExtensions) {
  struct Case {
    std::vector<std::wstring> entries;
    std::wstring expected;
  } cases[] = {
      {{L"Images (*.png;*.JPG; *.jpeg)"}, L"png,jpg,jpeg"},
      {{L"All files (*.*)"}, L""},
      {{L"Archives (*.tar.gz)"}, L""},
      {{L"Text (*.txt)", L"Logs (*.log;*.txt)"}, L"txt,log"},
      {{L"Text Documents"}, L""},
      {{L"Odd )(*.txt("}, L""},
      {{L"Bare (txt)"}, L""},
      {{L"Long (*.abcdefghijklm;*.abcdefghijkl)"}, L"abcdefghijkl"},
      {{L"Mixed (*.c, *.h、*.cpp\t*.hpp)"}, L"c,h,cpp,hpp"},
      {{L"Odd chars (*.a+b;*.ok_1;*.x-y)"}, L"ok_1,x-y"},
      {{L"Two (*.md) (*.rst)"}, L"md"},
      {{L"图片 (*.PNG)"}, L"png"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CollectExtensions(c.entries), c.expected) << c.entries.front();
  }
}

TEST(TypeFilter, CombosAreReadUpTo64EntriesAndListsStopAt96) {
  int asked = 0;
  auto entries = CollectComboEntries(100, [&](int i) {
    asked = i;
    std::wstring n = std::to_wstring(i);
    return L"T" + n + L" (*.a" + n + L";*.b" + n + L")";
  });
  EXPECT_EQ(asked, 63);
  ASSERT_EQ(entries.size(), 64u);
  std::vector<std::wstring> list;
  for (const auto& e : entries) ParseFilterPatterns(e, &list);
  ASSERT_EQ(list.size(), 96u);
  EXPECT_EQ(list.back(), L"b47");
  // Empty entries are left out.
  EXPECT_EQ(CollectComboEntries(3, [](int i) { return i == 1 ? std::wstring() : L"x"; }).size(), 2u);
}

TEST(TypeFilter, TheSelectedEntryWinsUnlessItHasNoExtensions) {
  std::vector<std::wstring> all = {L"Text (*.txt)", L"Images (*.png;*.gif)", L"All files (*.*)"};
  EXPECT_EQ(ExtensionListFrom(L"Images (*.png;*.gif)", all), L"png,gif");
  EXPECT_EQ(ExtensionListFrom(L"All files (*.*)", all), L"txt,png,gif");
  EXPECT_EQ(ExtensionListFrom(L"", {L"Images"}), L"");
}

TEST(TypeFilter, FileTypeLooks) {
  struct Case {
    const wchar_t* text;
    bool expected;
  } cases[] = {{L"Text (*.txt)", true}, {L"(*.", true}, {L"Text ( *.txt)", true}, {L"Text", false},
               {L"(*", false},          {L"C:\\", false}, {L"Images", false}};
  for (const Case& c : cases) EXPECT_EQ(LooksLikeFileType(c.text), c.expected) << c.text;
}

TEST(TypeFilter, ExtensionSetsAndHostReplies) {
  EXPECT_EQ(Join(SplitExtensionSet(L" TXT|log, txt ;、md||")), L"log,md,txt");
  EXPECT_EQ(SplitExtensionSet(L"png,jpg"), SplitExtensionSet(L"JPG|png"));
  std::wstring joined;
  const char ok[] = "[\"txt\",\"文件夹\"]";
  ASSERT_TRUE(JoinJsonStringArray(ok, static_cast<int>(strlen(ok)), &joined));
  EXPECT_EQ(joined, L"txt|文件夹");
  ASSERT_TRUE(JoinJsonStringArray("[]", 2, &joined));
  EXPECT_EQ(joined, L"");
  EXPECT_FALSE(JoinJsonStringArray("[\"a\",1]", 7, &joined));
  EXPECT_FALSE(JoinJsonStringArray("{}", 2, &joined));
  EXPECT_FALSE(JoinJsonStringArray("[\"a\"", 4, &joined));
}

TEST(Companion, SearchTextOfTheFilterAndTheTypedKeys) {
  EXPECT_EQ(ComposeCompanionSearch(L"txt", L"re"), L"@扩展名:txt re");
  EXPECT_EQ(ComposeCompanionSearch(L"", L"re"), L"re");
  EXPECT_EQ(ComposeCompanionSearch(L"txt", L""), L"@扩展名:txt");
  EXPECT_EQ(ComposeCompanionSearch(kFolderExtension, L""), L"@扩展名:文件夹");
  EXPECT_EQ(ComposeCompanionSearch(L"", L""), L"");
}

TEST(Paths, AddressShowsFolder) {
  struct Case {
    const wchar_t* address;
    const wchar_t* folder;
    bool expected;
  } cases[] = {
      {L"Address: C:\\Users\\me\\Documents", L"C:\\Users\\me\\Documents\\", true},
      {L"Address: C:\\Users\\me\\Documents", L"D:\\Backup\\Documents", true},
      {L"Address: C:\\Users\\me\\Music", L"D:\\Backup\\Documents", false},
      {L"", L"C:\\Data", false},
      {L"Documents", L"Documents", true},
      {L"Music", L"Documents", false},
      {L"c:\\data", L"C:\\DATA\\", true},
  };
  for (const Case& c : cases) EXPECT_EQ(AddressShowsFolder(c.address, c.folder), c.expected) << c.address << " " << c.folder;
}

TEST(Paths, TrimmingAndTheAddressTarget) {
  struct Case {
    const wchar_t* in;
    const wchar_t* target;   // AddressTarget
    const wchar_t* trimmed;  // TrimTrailingSeparators
    const wchar_t* compare;  // TrimForCompare
  } cases[] = {
      {L"C:", L"C:\\", L"C:", L"C:"},
      {L"C:\\Data\\", L"C:\\Data\\", L"C:\\Data", L"C:\\Data"},
      {L"C:\\a/", L"C:\\a/\\", L"C:\\a", L"C:\\a"},
      {L"C:\\", L"C:\\", L"C:\\", L"C:\\"},
      {L"C:\\\\", L"C:\\\\", L"C:\\", L"C:\\"},
      {L"C:\\Data\\\"  ", L"C:\\Data\\\"  \\", L"C:\\Data\\\"  ", L"C:\\Data"},
      {L"\"a.txt\" \"b.txt\"", L"\"a.txt\" \"b.txt\"\\", L"\"a.txt\" \"b.txt\"", L"\"a.txt\" \"b.txt"},
      {L"/", L"/\\", L"/", L"/"},
      {L"", L"", L"", L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AddressTarget(c.in), c.target) << c.in;
    EXPECT_EQ(TrimTrailingSeparators(c.in), c.trimmed) << c.in;
    EXPECT_EQ(TrimForCompare(c.in), c.compare) << c.in;
  }
}

TEST(Paths, NameBoxComparison) {
  struct Case {
    const wchar_t* box;
    const wchar_t* wanted;
    int expected;
  } cases[] = {{L"report.TXT\"", L"report.txt", 1}, {L"", L"report.txt", -1},
               {L"other.txt", L"report.txt", 0},   {L"C:\\Data\\ ", L"c:\\data", 1},
               {L"\"a\" \"b\"", L"\"A\" \"B\"", 1}};
  for (const Case& c : cases) EXPECT_EQ(NameBoxCompare(c.box, c.wanted), c.expected) << c.box;
}

TEST(Paths, SinglePathsSplitIntoFolderAndName) {
  struct Case {
    const wchar_t* path;
    bool isDir;
    const wchar_t* folder;
    const wchar_t* name;
  } cases[] = {{L"C:\\Data\\a.txt", false, L"C:\\Data", L"a.txt"},
               {L"C:\\a.txt", false, L"C:\\", L"a.txt"},
               {L"C:/x/b.txt", false, L"C:/x", L"b.txt"},
               {L"a.txt", false, L"", L"a.txt"},
               {L"C:\\Data", true, L"C:\\Data", L""}};
  for (const Case& c : cases) {
    std::wstring folder, name;
    SplitFillPath(c.path, c.isDir, &folder, &name);
    EXPECT_EQ(folder, c.folder) << c.path;
    EXPECT_EQ(name, c.name) << c.path;
  }
}

TEST(Paths, SelectionsBecomeOneFillPlan) {
  using K = FillPlan::Kind;
  struct Case {
    std::vector<FillItem> items;
    bool selectFolder, picker, more;
    K kind;
    const wchar_t* folder;
    const wchar_t* names;
    const wchar_t* fulls;
    const wchar_t* single;
  } cases[] = {
      {{{L"C:\\d\\a.txt", false}, {L"C:\\D\\b.txt", false}}, false, false, false, K::kSeveral, L"C:\\d",
       L"\"a.txt\" \"b.txt\"", L"\"C:\\d\\a.txt\" \"C:\\D\\b.txt\"", L""},
      {{{L"C:\\d\\a.txt", false}, {L"C:\\e\\b.txt", false}}, false, false, false, K::kSeveral, L"", L"",
       L"\"C:\\d\\a.txt\" \"C:\\e\\b.txt\"", L""},
      {{{L"C:\\d\\a.txt", false}, {L"C:\\d", true}}, false, false, false, K::kSingle, L"", L"", L"", L"C:\\d\\a.txt"},
      {{{L"C:\\d\\a.txt", false}, {L"C:\\d\\b.txt", false}}, false, true, false, K::kSingle, L"", L"", L"",
       L"C:\\d\\a.txt"},
      {{{L"C:\\d", true}, {L"C:\\d\\b.txt", false}}, true, true, false, K::kFolderDialogWantsFolder, L"", L"", L"", L""},
      {{{L"C:\\d", true}}, true, true, false, K::kSingle, L"", L"", L"", L"C:\\d"},
      {{}, false, false, false, K::kNothing, L"", L"", L"", L""},
      {{{L"C:\\d\\a.txt", false}, {L"C:\\d\\b.txt", false}}, false, false, true, K::kTooLong, L"C:\\d",
       L"\"a.txt\" \"b.txt\"", L"\"C:\\d\\a.txt\" \"C:\\d\\b.txt\"", L""},
  };
  for (const Case& c : cases) {
    FillPlan p = PlanSelectionFill(c.items, c.selectFolder, c.picker, c.more);
    EXPECT_EQ(p.kind, c.kind) << (&c - cases);
    if (p.kind == K::kSeveral || p.kind == K::kTooLong) {
      EXPECT_EQ(p.folder, c.folder) << (&c - cases);
      EXPECT_EQ(p.names, c.names) << (&c - cases);
      EXPECT_EQ(p.fulls, c.fulls) << (&c - cases);
    }
    if (p.kind == K::kSingle) {
      EXPECT_EQ(p.single.path, c.single) << (&c - cases);
    }
  }
}

TEST(Paths, TextsPastTheEditLimitAreNotPlanned) {
  std::vector<FillItem> items;
  for (int i = 0; i < 3000; ++i) items.push_back({L"C:\\folder" + std::to_wstring(i % 2) + L"\\file.txt", false});
  EXPECT_EQ(PlanSelectionFill(items, false, false).kind, FillPlan::kTooLong);
  items.resize(100);
  EXPECT_EQ(PlanSelectionFill(items, false, false).kind, FillPlan::kSeveral);
}

TEST(Docking, PlacesBesideTheDialog) {
  struct Case {
    DockRect dialog, work;
    int cw, ch;
    DockPlace expected;
  } cases[] = {
      // Below, although the right side gives more area: wide dialogs prefer vertical.
      {{100, 100, 900, 600}, {0, 0, 1920, 1040}, 700, 300, {100, 600, 800, 300, 240000}},
      // Touching the bottom, no room at the sides: above, shrunk.
      {{200, 300, 1720, 1040}, {0, 0, 1920, 1040}, 600, 500, {200, 0, 1200, 300, 360000}},
      // A narrow dialog: the larger area wins, right over left on ties.
      {{800, 100, 1200, 900}, {0, 0, 1920, 1040}, 500, 200, {1200, 100, 500, 800, 400000}},
      // Below over above on ties.
      {{100, 400, 500, 600}, {0, 0, 600, 1000}, 100, 300, {100, 600, 400, 300, 120000}},
      // Wider than the work area's right edge: moved left, never past the left edge.
      {{1500, 100, 2300, 500}, {0, 0, 1920, 1040}, 700, 300, {1120, 500, 800, 300, 240000}},
      // No room anywhere: nothing.
      {{0, 0, 1920, 1040}, {0, 0, 1920, 1040}, 700, 300, {0, 0, 0, 0, 0}},
      // Shrunk to the right side's width.
      {{0, 0, 1500, 1040}, {0, 0, 1920, 1040}, 600, 500, {1500, 0, 420, 1040, 436800}},
  };
  for (const Case& c : cases) {
    DockPlace r = ComputeDockRect(c.dialog, c.work, c.cw, c.ch, 380, 260);
    EXPECT_EQ(r.x, c.expected.x) << (&c - cases);
    EXPECT_EQ(r.y, c.expected.y) << (&c - cases);
    EXPECT_EQ(r.width, c.expected.width) << (&c - cases);
    EXPECT_EQ(r.height, c.expected.height) << (&c - cases);
    EXPECT_EQ(r.area, c.expected.area) << (&c - cases);
  }
}

// A dialog as a list of windows, texts given by node.
class TableDialog : public DialogSnapshot {
 public:
  struct Row {
    const wchar_t* cls;
    int id;
    int parent;
    DockRect rect;
    const wchar_t* text;
    bool visible;
  };
  explicit TableDialog(std::vector<Row> rows) : rows_(std::move(rows)) {
    for (const Row& r : rows_) nodes_.push_back(WindowNode{r.cls, r.id, r.parent, r.visible, r.rect});
  }
  const std::vector<WindowNode>& Nodes() const override { return nodes_; }
  std::wstring Text(int i) override {
    ++texts;
    return rows_[i].text;
  }
  std::wstring ComboSelection(int i) override { return rows_[i].text; }
  int texts = 0;

 private:
  std::vector<Row> rows_;
  std::vector<WindowNode> nodes_;
};

TEST(Recognition, DialogsOfWineAndOfTheFixtureTemplates) {
  const DockRect label{10, 300, 80, 320}, box{90, 300, 400, 322}, distant{90, 100, 400, 122};
  struct Case {
    const char* name;
    std::vector<TableDialog::Row> rows;
    bool isFile;
    int edit;  // node index
    int score;
    bool picker, selectFolder;
  } cases[] = {
      {"GetOpenFileNameW",
       {{L"Static", 1090, -1, label, L"File &name:", true},
        {L"ComboBoxEx32", 1148, -1, box, L"", true},
        {L"ComboBox", 1148, 1, box, L"", true},
        {L"Edit", 1148, 2, box, L"", true},
        {L"ComboBox", 1136, -1, distant, L"Text Documents (*.txt)", true},
        {L"Button", 1, -1, distant, L"&Open", true}},
       true, 3, 15, false, false},
      {"IFileDialog",
       {{L"Static", 1090, -1, label, L"File name:", true},
        {L"Edit", 1152, -1, box, L"", true},
        {L"ComboBox", 1136, -1, distant, L"Images", true},
        {L"Button", 1, -1, distant, L"&Open", true}},
       true, 1, 10, false, false},
      {"template d: Edit 1001 in a ComboBox",
       {{L"Static", 50, -1, label, L"File name", true},
        {L"ComboBox", 60, -1, box, L"", true},
        {L"Edit", 1001, 1, box, L"", true},
        {L"Button", 1, -1, distant, L"Save", true}},
       true, 2, 9, false, false},
      {"template e: Edit only in a toolbar",
       {{L"ToolbarWindow32", 70, -1, box, L"", true},
        {L"Edit", 1148, 0, box, L"", true},
        {L"Button", 1, -1, distant, L"&Open", true}},
       false, -1, 0, false, false},
      {"template f: a message box",
       {{L"Static", 65535, -1, label, L"Name: the file exists", true}, {L"Button", 1, -1, distant, L"OK", true}},
       false, -1, 0, false, false},
      {"template b: classic picker",
       {{L"SysTreeView32", 14145, -1, distant, L"", true},
        {L"Edit", 14148, -1, box, L"", true},
        {L"Button", 1, -1, distant, L"OK", true}},
       true, 1, 1, true, false},
      {"template c: Select Folder",
       {{L"Static", 1090, -1, label, L"File name:", true},
        {L"ComboBox", 1148, -1, box, L"", true},
        {L"Edit", 1148, 1, box, L"", true},
        {L"Button", 1, -1, distant, L"Select Folder", true}},
       true, 2, 15, true, true},
      {"only candidate scores 0",
       {{L"Static", 7, -1, label, L"Where", true},
        {L"Button", 8, -1, box, L"", true},
        {L"Edit", 9, 1, box, L"", true},
        {L"Button", 1, -1, distant, L"&Open", true}},
       false, -1, 0, false, false},
      {"equal scores: the first enumerated wins",
       {{L"Edit", 9, -1, distant, L"", true}, {L"Edit", 10, -1, box, L"", true}, {L"Button", 1, -1, distant, L"Save", true}},
       true, 0, 1, false, false},
      {"invisible Edit and no verb or filter",
       {{L"Edit", 1148, -1, box, L"", false}, {L"Edit", 1152, -1, box, L"", true},
        {L"Button", 1, -1, distant, L"Go", true}},
       false, -1, 0, false, false},
      {"label right of the edit",
       {{L"Static", 1090, -1, {200, 300, 260, 320}, L"File name:", true},
        {L"Edit", 1152, -1, box, L"", true},
        {L"Button", 1, -1, distant, L"Save", true}},
       true, 1, 7, false, false},
      {"filter found among the first descendants",
       {{L"Edit", 3, -1, box, L"", true}, {L"ComboBox", 40, -1, distant, L"Pictures (*.png)", true},
        {L"Button", 1, -1, distant, L"Go", true}},
       true, 0, 1, false, false},
  };
  for (Case& c : cases) {
    TableDialog d(c.rows);
    Recognition r = RecogniseDialog(d);
    EXPECT_EQ(r.isFileDialog, c.isFile) << c.name;
    if (!c.isFile) continue;
    EXPECT_EQ(r.nameEdit, c.edit) << c.name;
    EXPECT_EQ(r.score, c.score) << c.name;
    EXPECT_EQ(r.isFolderPicker, c.picker) << c.name;
    EXPECT_EQ(r.isSelectFolder, c.selectFolder) << c.name;
  }
}

TEST(Recognition, EnclosingComboAndDeepToolbars) {
  const DockRect r0{0, 0, 10, 10};
  // The Edit's first combo ancestor encloses it; a toolbar nine levels up is not seen.
  std::vector<TableDialog::Row> rows = {{L"ToolbarWindow32", 1, -1, r0, L"", true}};
  for (int i = 0; i < 8; ++i) rows.push_back({L"Static", 100 + i, i, r0, L"", true});
  rows.push_back({L"ComboBox", 200, 8, r0, L"", true});
  rows.push_back({L"Edit", 1148, 9, r0, L"", true});
  rows.push_back({L"Button", 1, -1, r0, L"Save", true});
  TableDialog deep(rows);
  Recognition r = RecogniseDialog(deep);
  EXPECT_TRUE(r.isFileDialog);
  EXPECT_EQ(r.nameCombo, 9);
  rows[10].parent = 7;  // now within eight ancestors of the toolbar
  TableDialog within(rows);
  EXPECT_FALSE(RecogniseDialog(within).isFileDialog);
}

TEST(Recognition, ClassListsIgnoreCase) {
  EXPECT_TRUE(IsTextInputClass(L"edit"));
  EXPECT_TRUE(IsTextInputClass(L"RichEdit50W"));
  EXPECT_TRUE(IsTextInputClass(L"systreeview32"));
  EXPECT_FALSE(IsTextInputClass(L"SysListView32"));
  EXPECT_FALSE(IsTextInputClass(L"DirectUIHWND"));
  EXPECT_TRUE(IsDisqualifyingAncestor(L"address band root"));
  EXPECT_FALSE(IsDisqualifyingAncestor(L"ComboBox"));
  EXPECT_EQ(kDialogVerbCount, 19);
  EXPECT_EQ(kFolderPhraseCount, 6);
  EXPECT_EQ(kNameLabelCount, 11);
}

TEST(Settings, ConfigurationSwitches) {
  struct Case {
    const char* json;
    bool typeToSearch, autoPopup, dockBeside, typeToExtension;
  } cases[] = {
      {"{\"输入即搜\":\"true\",\"自动弹出\":\"1\",\"停靠旁边\":true,\"类型转扩展名\":\"1\"}", true, true, true, true},
      {"{\"输入即搜\":\"false\",\"自动弹出\":\"0\",\"停靠旁边\":\"yes\",\"类型转扩展名\":false}", false, false, false,
       false},
      {"{\"输入即搜\":1,\"自动弹出\":null}", true, true, true, true},
      {"[\"输入即搜\"]", true, true, true, true},
      {"{\"输入即搜\":\"false\"", true, true, true, true},
      {"", true, true, true, true},
  };
  for (const Case& c : cases) {
    DialogHookConfig cfg = ParseDialogHookConfig(c.json, static_cast<int>(strlen(c.json)));
    EXPECT_EQ(cfg.typeToSearch, c.typeToSearch) << c.json;
    EXPECT_EQ(cfg.autoPopup, c.autoPopup) << c.json;
    EXPECT_EQ(cfg.dockBeside, c.dockBeside) << c.json;
    EXPECT_EQ(cfg.typeToExtension, c.typeToExtension) << c.json;
  }
}

TEST(Settings, LanguageChoice) {
  struct Case {
    unsigned langId;
    const char* settings;
    int expected;
  } cases[] = {
      {0x0804, "", 0},       {0x0404, "", 1},      {0x0C04, "", 0},   {0x0409, "", 2},
      {0x0412, "", 3},       {0x041E, "", 4},      {0x043E, "", 5},   {0x0407, "", 2},
      {0x0409, "{\"语言\":\"zh-HK\"}", 2},          {0x0C04, "{\"语言\":\"zh-HK\"}", 0},
      {0x0409, "{\"语言\":\"zh-TW\"}", 1},          {0x0804, "{\"语言\":\"ms\"}", 5},
      {0x0804, "{\"语言\":\"auto\"}", 0},           {0x0804, "{\"语言\":2}", 0},
  };
  for (const Case& c : cases) {
    int sys = LanguageFromLangId(c.langId);
    EXPECT_EQ(LanguageFromSettings(sys, c.settings, static_cast<int>(strlen(c.settings))), c.expected)
        << std::hex << c.langId << " " << c.settings;
  }
}

TEST(Settings, MessagesAndTheMenuItem) {
  EXPECT_STREQ(MessageText(0, 6), L"这是选择文件夹对话框，请选文件夹");
  EXPECT_STREQ(MessageText(2, 3),
               L"Cannot open the \"File Dialog Jump\" window (index is being built or the window limit was reached)");
  EXPECT_STREQ(MessageText(0, kMessageCount), L"");
  for (int lang = 0; lang < 6; ++lang) {
    for (int i = 0; i < kMessageCount; ++i) EXPECT_NE(MessageText(lang, i)[0], 0) << lang << " " << i;
  }
  EXPECT_EQ(MessageKind(4), 0);
  EXPECT_EQ(MessageKind(9), 2);
  const std::string menu = "[{\"标识\":\"fill-dialog\",\"文字\":\"Fill into file dialog\",\"顺序\":0}]";
  char small[10];
  std::memset(small, 'x', sizeof small);
  EXPECT_EQ(WriteFillMenu(2, small, 10), static_cast<int>(menu.size()) + 1);
  EXPECT_EQ(small[0], 'x');
  EXPECT_EQ(WriteFillMenu(2, nullptr, 0), static_cast<int>(menu.size()) + 1);
  std::vector<char> exact(menu.size() + 1);
  EXPECT_EQ(WriteFillMenu(2, exact.data(), static_cast<int>(exact.size())), static_cast<int>(menu.size()));
  EXPECT_EQ(std::string(exact.data()), menu);
}

TEST(Texts, Utf8BothWays) {
  std::wstring s = L"@扩展名:txt re \xD83D\xDE00";
  EXPECT_EQ(Utf8ToWide(WideToUtf8(s)), s);
  EXPECT_EQ(WideToUtf8(L"a\xD800z"), "a\xEF\xBF\xBDz");
  EXPECT_EQ(WideToUtf8(L""), "");
  EXPECT_TRUE(ContainsNoCase(L"File &name:", L"Name:"));
  EXPECT_FALSE(ContainsNoCase(L"Filename", L"Name:"));
}

// ---- The keyboard gate ----
constexpr uintptr_t kDialog = 0x100, kOther = 0x200;

KeyScene InDialog(wchar_t typed, uint32_t now) {
  KeyScene s;
  s.foreground = kDialog;
  s.tracked = kDialog;
  s.typed = typed;
  s.now = now;
  return s;
}

TEST(Keys, WhatStartsCollecting) {
  struct Case {
    const char* name;
    KeyScene scene;
    bool swallowed;
  } cases[] = {
      {"a letter", InDialog(L'r', 10), true},
      {"Ctrl+S", [] { auto s = InDialog(L's', 10); s.modifierHeld = true; return s; }(), false},
      {"nothing typed (Space, Enter, arrows)", InDialog(0, 10), false},
      {"the focus in a text box", [] { auto s = InDialog(L'r', 10); s.focusIsTextInput = true; return s; }(), false},
      {"another window in front", [] { auto s = InDialog(L'r', 10); s.foreground = kOther; return s; }(), false},
      {"no tracked dialog", [] { auto s = InDialog(L'r', 10); s.tracked = 0; s.foreground = 0; return s; }(), false},
      {"typing switched off", [] { auto s = InDialog(L'r', 10); s.typeToSearch = false; return s; }(), false},
      {"disabled", [] { auto s = InDialog(L'r', 10); s.enabled = false; return s; }(), false},
      {"a fill running", [] { auto s = InDialog(L'r', 10); s.fillActive = true; return s; }(), false},
      {"no control window", [] { auto s = InDialog(L'r', 10); s.haveControl = false; return s; }(), false},
  };
  for (const Case& c : cases) {
    KeyGate gate;
    int posts = 0;
    bool swallowed = gate.OnKey({'R', true}, c.scene, [&](uintptr_t, wchar_t) { return ++posts, true; });
    EXPECT_EQ(swallowed, c.swallowed) << c.name;
    EXPECT_EQ(posts, c.swallowed ? 1 : 0) << c.name;
    EXPECT_EQ(gate.collecting(), c.swallowed) << c.name;
  }
  for (unsigned vk : {8u, 9u, 13u, 16u, 17u, 18u, 20u, 27u, 32u, 33u, 37u, 40u, 91u, 92u, 229u})
    EXPECT_TRUE(KeyNeverTypes(vk)) << vk;
  for (unsigned vk : {65u, 48u, 41u, 0xBAu, 0x60u}) EXPECT_FALSE(KeyNeverTypes(vk)) << vk;
}

TEST(Keys, CollectingAndItsKeyUps) {
  KeyGate gate;
  auto post = [](uintptr_t, wchar_t) { return true; };
  EXPECT_TRUE(gate.OnKey({'R', true}, InDialog(L'r', 1000), post));
  EXPECT_TRUE(gate.OnKey({'R', false}, InDialog(0, 1010), post));
  EXPECT_TRUE(gate.OnKey({'E', true}, InDialog(L'e', 1100), post));
  EXPECT_EQ(gate.pending(), L"re");
  // Collecting stops on the first key past 600 ms; that key reaches the dialog,
  // and a collection no companion took goes with the window (it would
  // otherwise become the search of the next dialog's companion)...
  EXPECT_FALSE(gate.OnKey({'X', true}, InDialog(L'x', 1601), post));
  EXPECT_FALSE(gate.collecting());
  EXPECT_EQ(gate.pending(), L"");
  // ...while the key-up of a swallowed key is still swallowed, once.
  EXPECT_TRUE(gate.OnKey({'E', false}, InDialog(0, 1700), post));
  EXPECT_FALSE(gate.OnKey({'E', false}, InDialog(0, 1710), post));
  // A search the companion composed from it survives a key-up past the window,
  // until it is handed over once.
  KeyGate composed;
  ASSERT_TRUE(composed.OnKey({'R', true}, InDialog(L'r', 0), post));
  composed.ComposeFor(kDialog, L'r', L"txt");
  EXPECT_FALSE(composed.OnKey({'Q', false}, InDialog(0, 601), post));
  EXPECT_EQ(composed.pending(), L"@扩展名:txt r");
  EXPECT_EQ(composed.TakePending(), L"@扩展名:txt r");
  EXPECT_FALSE(composed.taken());
  EXPECT_EQ(composed.pending(), L"");
  // A failed post lets the key through and collects nothing.
  KeyGate failing;
  EXPECT_FALSE(failing.OnKey({'R', true}, InDialog(L'r', 5), [](uintptr_t, wchar_t) { return false; }));
  EXPECT_FALSE(failing.collecting());
  EXPECT_EQ(failing.pending(), L"");
  EXPECT_FALSE(failing.OnKey({'R', false}, InDialog(0, 6), post));
}

TEST(Keys, CollectingFollowsTheTypedIntoDialogOnly) {
  KeyGate gate;
  auto post = [](uintptr_t, wchar_t) { return true; };
  ASSERT_TRUE(gate.OnKey({'R', true}, InDialog(L'r', 0), post));
  KeyScene away = InDialog(L'e', 50);
  away.foreground = kOther;
  EXPECT_FALSE(gate.OnKey({'E', true}, away, post));
  EXPECT_TRUE(gate.OnKey({'E', true}, InDialog(L'e', 600), post));
  EXPECT_EQ(gate.pending(), L"re");
}

// A companion's search holds only what was typed into its own dialog: a
// search composed for another dialog and never handed over (that companion
// went first, or this dialog came to the front meanwhile) is not kept.
TEST(Keys, TheSearchIsComposedForItsOwnDialogOnly) {
  auto post = [](uintptr_t, wchar_t) { return true; };
  struct Case {
    const char* name;
    void (*before)(KeyGate&);
    uintptr_t dialog;
    wchar_t first;
    std::wstring exts, search;
  } cases[] = {
      {"keys typed into this dialog", [](KeyGate& g) {
         g.OnKey({'R', true}, InDialog(L'r', 0), [](uintptr_t, wchar_t) { return true; });
         g.OnKey({'E', true}, InDialog(L'e', 50), [](uintptr_t, wchar_t) { return true; });
       }, kDialog, L'r', L"txt", L"@扩展名:txt re"},
      {"only the first key, nothing collected", [](KeyGate&) {}, kDialog, L'x', L"", L"x"},
      {"keys typed into another dialog", [](KeyGate& g) {
         g.OnKey({'R', true}, InDialog(L'r', 0), [](uintptr_t, wchar_t) { return true; });
       }, kOther, 0, L"txt", L"@扩展名:txt"},
      {"a search composed for another dialog", [](KeyGate& g) {
         g.OnKey({'R', true}, InDialog(L'r', 0), [](uintptr_t, wchar_t) { return true; });
         g.ComposeFor(kDialog, L'r', L"txt");
         g.OnKey({'Q', true}, InDialog(L'q', 700), [](uintptr_t, wchar_t) { return true; });  // past the window
       }, kOther, 0, L"jpg", L"@扩展名:jpg"},
      {"another dialog's own companion, nothing typed", [](KeyGate& g) { g.ComposeFor(kDialog, 0, L"txt"); },
       kOther, 0, L"txt", L"@扩展名:txt"},
      {"this dialog's search composed again", [](KeyGate& g) { g.ComposeFor(kDialog, L'r', L""); }, kDialog, 0,
       L"", L"r"},
      // Auto-popup composes first, then the key's own message comes: the
      // condition goes in once.
      {"this dialog's search composed again, with its condition", [](KeyGate& g) {
         g.OnKey({'R', true}, InDialog(L'r', 0), [](uintptr_t, wchar_t) { return true; });
         g.ComposeFor(kDialog, 0, L"txt");
       }, kDialog, L'r', L"txt", L"@扩展名:txt r"},
  };
  for (const Case& c : cases) {
    KeyGate gate;
    c.before(gate);
    gate.ComposeFor(c.dialog, c.first, c.exts);
    EXPECT_EQ(gate.pending(), c.search) << c.name;
    EXPECT_TRUE(gate.taken()) << c.name;
    // Keys typed into the new dialog start a collection of their own.
    KeyScene next = InDialog(L'z', 5000);
    next.foreground = next.tracked = c.dialog;
    if (c.dialog != kDialog) {
      EXPECT_FALSE(gate.collecting()) << c.name;
      EXPECT_TRUE(gate.OnKey({'Z', true}, next, post)) << c.name;
    }
  }
  // A companion session that ends takes its own dialog's keys and search
  // along, collecting or not; keys typed into another dialog stay.
  struct End {
    const char* name;
    uintptr_t ended;
    bool composed;
    std::wstring left;
  } ends[] = {
      {"its keys, still collecting", kDialog, false, L""},
      {"its composed search", kDialog, true, L""},
      {"another dialog's keys", kOther, false, L"r"},
  };
  for (const End& c : ends) {
    KeyGate gate;
    ASSERT_TRUE(gate.OnKey({'R', true}, InDialog(L'r', 0), post));
    if (c.composed) gate.ComposeFor(kDialog, L'r', L"txt");
    gate.DropFor(c.ended);
    EXPECT_EQ(gate.pending(), c.left) << c.name;
    EXPECT_EQ(gate.collecting(), !c.left.empty() && !c.composed) << c.name;
  }
}

// The removed-hook check on ticks taken shortly after start, past 24.9 days
// of uptime (the tick's top bit set) and across its wrap at 49.7 days.
TEST(Keys, TheRemovedHookCheckAtAnyUptime) {
  struct Case {
    const char* name;
    uint32_t lastInput, lastKey, lastMouse, lastReinstall;  // relative to the mouse hook's install
    bool removed;
  } cases[] = {
      {"keys the hook did not see", 5000, 0, 0, 0, true},
      {"the mouse hook saw the input", 5000, 0, 5000, 0, false},
      {"input on its way to the keyboard hook", 5100, 5000, 0, 0, false},
      {"the keyboard hook spoke lately", 5000, 6000, 0, 0, false},
      {"reinstalled within the silence", 5000, 0, 0, 6000, false},
      {"input too fresh to judge", 7900, 0, 0, 0, false},
  };
  for (uint32_t since : {1000001u, 0x9A7EC801u, 0xFFFFF001u}) {
    for (const Case& c : cases) {
      HookTimes t;
      t.mouseSince = since;
      t.now = since + 8000;
      t.lastInput = since + c.lastInput;
      // Times given as 0 are the keyboard hook's start before the install,
      // no mouse event yet and no reinstall yet.
      t.lastKey = c.lastKey ? since + c.lastKey : since - 20000;
      t.lastMouse = c.lastMouse ? (since + c.lastMouse) | 1u : 0;
      t.lastReinstall = c.lastReinstall ? since + c.lastReinstall : 0;
      EXPECT_EQ(KeyboardHookLooksRemoved(t), c.removed) << c.name << " at tick " << since;
    }
  }
}

TEST(OpenRequests, ParsedAndRepeatsGuarded) {
  struct Case {
    const char* json;
    bool ok;
    long long id;
    const wchar_t* path;
  } cases[] = {
      {"{\"FileId\":42}", true, 42, L""},
      {"{\"路径\":\"C:\\\\a.txt\"}", true, -1, L"C:\\a.txt"},
      {"{\"FileId\":7.9,\"路径\":\"x\"}", true, 7, L"x"},
      {"{\"FileId\":-3}", false, 0, L""},
      {"{\"FileId\":\"5\"}", false, 0, L""},
      {"[1]", false, 0, L""},
      {"not json", false, 0, L""},
  };
  for (const Case& c : cases) {
    OpenRequest r;
    EXPECT_EQ(ParseOpenRequest(c.json, &r), c.ok) << c.json;
    if (!c.ok) continue;
    EXPECT_EQ(r.fileId, c.id) << c.json;
    EXPECT_EQ(r.path, c.path) << c.json;
  }
  EXPECT_FALSE(ParseOpenRequest(nullptr, nullptr));
  RepeatGuard g;
  EXPECT_FALSE(g.IsRepeat(L"C:\\a", 100));
  g.Remember(L"C:\\a", 100);
  EXPECT_TRUE(g.IsRepeat(L"C:\\a", 1099));
  EXPECT_FALSE(g.IsRepeat(L"C:\\a", 1100));
  EXPECT_FALSE(g.IsRepeat(L"C:\\A", 500));
  EXPECT_FALSE(g.IsRepeat(L"", 100));
  g.Remember(L"C:\\b", 0xFFFFFF00u);
  EXPECT_TRUE(g.IsRepeat(L"C:\\b", 0x100));  // across the tick count's wrap
}

}  // namespace
}  // namespace dialoghook
