// The option pages, the memory page, the documents and the gallery pictures
// on the recording back end, with a fake engine and fake account rights.
// Without language texts ZemTr answers the key, so values read as keys.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "app/config/config_model.h"
#include "app/links/url_parse.h"
#include "app/preview/markdown/md_view.h"
#include "app/settings/layout/layout.h"
#include "app/settings/input/input.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/localisation.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

constexpr float kWidth = 980, kHeight = 740;

// Runs the program's real page builders against fakes. Each test sets configuration or fake
// fields, builds a page by its number and reads the resulting cards and rows; nothing is compared
// as a picture.
class Pages : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ZemResetConfigForTests();
    ZemProfileAdd(L"默认窗口");
    ZemSetRegisterPage(kFixturePage, nullptr);
    InstallFakePagesEngine();
    ZemSetAccountRightsForTests(&rights);
    MakeWindow(static_cast<int>(kWidth), static_cast<int>(kHeight));
    ZemSetClientSizeForTests(true, kWidth, kHeight);
    // The render target has to exist before a page is built, or text widths are provisional and
    // documents only reserve their space.
    ZemSetCreateDeviceResources(window);
  }
  void TearDown() override {
    // The fake is a member of this fixture, so the global pointer must go before the object does.
    ZemSetAccountRightsForTests(nullptr);
    RemoveFakePagesEngine();
    ZemSetSkinSourceForTests(nullptr);
    ZemSetDocumentSourceForTests(nullptr);
    ZemSetDropDocumentsForTests();
    ZemSetClockForTests(nullptr);
    SettingsTest::TearDown();
    ZemResetConfigForTests();
  }
  // Forces a rebuild and returns the live sections. A later Build replaces the rows behind that
  // reference, so row references and pointers have to be fetched again; tests that compare across
  // builds take a copy with auto.
  static const std::vector<ZemSetCard>& Build(int page) {
    ZemSettings().pageId = page;
    ZemSettings().layoutDirty = true;
    ZemSetLayout();
    return ZemSettings().sections;
  }
  // The nth row of the id on the current page.
  static const ZemSetRow* RowOf(int32_t id, int nth = 0) {
    // nth goes down only on rows with the wanted id, because && skips the decrement for the
    // others. With nth 1 the first match lowers it to 0 and the second is returned. Without enough
    // matches the result is null.
    for (const ZemSetCard& c : ZemSettings().sections)
      for (const ZemSetRow& r : c.rows)
        if (r.id == id && nth-- == 0) return &r;
    return nullptr;
  }
  static std::vector<int32_t> Ids(const ZemSetCard& card) {
    std::vector<int32_t> ids;
    for (const ZemSetRow& r : card.rows) ids.push_back(r.id);
    return ids;
  }
  AccountRightsFake rights;
};

TEST_F(Pages, GeneralPageRowsAndTheProtocolLink) {
  const auto& cards = Build(0);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].title, L"设置分类.通用");
  EXPECT_EQ(Ids(cards[0]), (std::vector<int32_t>{321, 311, 2, 323, 324}));
  const auto& rows = cards[0].rows;
  EXPECT_EQ(rows[0].kind, kZemSetButton);
  EXPECT_EQ(rows[0].value, L"通用词.标准模式");
  EXPECT_EQ(rows[1].value, L"通用词.禁用");
  EXPECT_EQ(rows[2].kind, kZemSetSwitch);
  EXPECT_EQ(rows[3].explanation, L"设置.通用.URL协议.说明");
  EXPECT_STREQ(rows[3].linkWord, L"tolvar://");
  EXPECT_EQ(std::wstring(rows[3].linkTarget), ZemExeDir() + L"\\docs\\link-demo.html");
  // The untranslated explanation has no link word: no rectangles.
  EXPECT_TRUE(rows[3].linkRects.empty());

  // An empty target reads as disabled; a name is shown as it stands.
  ZemGlobals().doubleCtrlTarget = L"工作";
  ZemConfigSetDrawingEngine(1);
  // Gives the key a text that contains the link word. Only then does the layout find a place for
  // link rectangles.
  ZemLanguageTables()[0][L"设置.通用.URL协议.说明"] = L"让网页用 tolvar:// 链接打开搜索";
  Build(0);
  EXPECT_EQ(RowOf(311)->value, L"工作");
  EXPECT_EQ(RowOf(321)->value, L"通用词.兼容模式");
  EXPECT_FALSE(RowOf(323)->linkRects.empty());
}

// The three rows with id 380 are one gallery in parts, told apart by galleryRow -1, 0 and 1. The
// main window's name row is disabled, while another window can be renamed.
TEST_F(Pages, WindowPageNameHotKeyAndNewWindowRows) {
  main->hotKeyModifiers = 2;
  main->hotKeyVirtualKey = 'K';
  main->hotKeyRegistered = false;
  // No fill mode has this number, so the row shows the same text as for clearing, and the keyword
  // row 362 stays disabled.
  main->createFillMode = 7;
  const auto& cards = Build(2);
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(Ids(cards[0]), (std::vector<int32_t>{315, 330}));
  EXPECT_EQ(Ids(cards[1]), (std::vector<int32_t>{331, 380, 380, 380, 340}));
  EXPECT_EQ(Ids(cards[2]), (std::vector<int32_t>{337, 338, 372, 339, 376}));
  EXPECT_EQ(Ids(cards[3]), (std::vector<int32_t>{359, 362}));
  const ZemSetRow& name = cards[0].rows[0];
  EXPECT_EQ(name.label, L"默认窗口");
  EXPECT_EQ(name.explanation, L"设置.窗口.主窗名说明");
  EXPECT_TRUE(name.disabled);
  const ZemSetRow& key = cards[0].rows[1];
  EXPECT_EQ(key.kind, kZemSetHotkeyButton);
  // The key text and the suffix are joined directly; without language texts the suffix appears as
  // its key.
  EXPECT_EQ(key.value, L"Ctrl + K通用词.未生效");
  EXPECT_EQ(key.explanation, L"设置.窗口.快捷键占用说明");
  EXPECT_TRUE(key.warn);
  EXPECT_EQ(cards[1].rows[1].galleryRow, -1);
  EXPECT_EQ(cards[1].rows[2].galleryRow, 0);
  EXPECT_EQ(cards[1].rows[3].galleryRow, 1);
  EXPECT_EQ(cards[3].rows[0].value, L"通用词.清空");
  EXPECT_TRUE(cards[3].rows[1].disabled);

  // While a key is being recorded the prompt replaces the value, and the warning goes away
  // although the old key is still not registered.
  ZemSettings().recordingHotkey = true;
  Build(2);
  EXPECT_EQ(RowOf(330)->value, ZemHotkeyRecordingText());
  EXPECT_EQ(RowOf(330)->explanation, L"设置.窗口.快捷键说明");
  EXPECT_FALSE(RowOf(330)->warn);

  ZemSettings().recordingHotkey = false;
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  other->name = std::wstring(1000, L'名');
  other->createFillMode = 1;
  // The page describes the target window, not the main one. The long name reaches the label uncut,
  // and fill mode 1 enables the keyword row.
  ZemSettingsSetTarget(other);
  Build(2);
  EXPECT_EQ(RowOf(315)->label.size(), 1000u);
  EXPECT_EQ(RowOf(315)->explanation, L"设置.窗口.窗口名称.说明");
  EXPECT_FALSE(RowOf(315)->disabled);
  EXPECT_EQ(RowOf(330)->value, L"通用词.未设置");
  EXPECT_EQ(RowOf(359)->value, L"通用词.指定关键词");
  EXPECT_FALSE(RowOf(362)->disabled);
}

TEST_F(Pages, OpeningPageRows) {
  main->mouseOpen = 1;
  // A rating of 0 is shown as disabled.
  main->openRating = 0;
  const auto& cards = Build(6);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Ids(cards[0]), (std::vector<int32_t>{357, 1640, 1641, 1642, 1643}));
  EXPECT_EQ(RowOf(357)->value, L"通用词.单击打开");
  EXPECT_EQ(RowOf(1643)->value, L"通用词.禁用");
  EXPECT_EQ(RowOf(1641)->on, main->openAsync);
}

struct LanguageCase {
  int language, zoom;
  const wchar_t* languageText;
  const wchar_t* zoomText;
};

TEST_F(Pages, AppearanceValues) {
  // A source with an empty list keeps skins installed on the machine out of the page.
  ZemSetSkinSource none;
  none.list = [] { return std::vector<std::wstring>(); };
  ZemSetSkinSourceForTests(&none);
  // Must outlive the table below, which keeps only the pointer from c_str().
  const std::wstring english = ZemLangDisplayName(2);
  // Language -1 follows the system, and a number without a language gives an empty text, not a
  // failure. The zoom is kept in tenths, so 5 reads as 50% and 20 as 200%.
  const LanguageCase cases[] = {{-1, 10, L"通用词.自动跟随系统", L"100%"},
                                {6, 5, L"", L"50%"},
                                {2, 20, english.c_str(), L"200%"}};
  for (const LanguageCase& c : cases) {
    main->language = c.language;
    main->zoomTenths = c.zoom;
    Build(3);
    SCOPED_TRACE(c.language);
    EXPECT_EQ(RowOf(322)->value, c.languageText);
    EXPECT_EQ(RowOf(341)->value, c.zoomText);
  }
}

TEST_F(Pages, AppearanceSkinListIsReadAfresh) {
  // Static because the source takes functions without captures, and those cannot reach a local
  // variable.
  static std::vector<std::wstring> skins;
  ZemSetSkinSource source;
  source.list = [] { return skins; };
  source.load = [](const std::wstring& name, ZemPalette* p) {
    ZemDefaultPalette(p);
    // The name that is neither of the two known ones gets a lone brace, which is no valid skin
    // text.
    const std::string css = name == L"海" ? ":root{--bg1:#102030;}" : name == L"林" ? ":root{--bg1:#204010;}" : "{";
    return ZemApplySkinText(css, p);
  };
  ZemSetSkinSourceForTests(&source);
  skins.clear();
  auto cards = Build(3);
  ASSERT_EQ(cards.size(), 1u);
  // With no skins there is no second card; a note with id 0 closes the first card instead.
  ASSERT_EQ(cards[0].rows.size(), 3u);
  EXPECT_EQ(cards[0].rows[2].id, 0);
  EXPECT_EQ(cards[0].rows[2].label, L"设置.外观.无皮肤");
  EXPECT_EQ(cards[0].rows[2].explanation, L"设置.外观.无皮肤.说明");

  // A broken skin file still gives a tile (with the built-in colours).
  skins = {L"海", L"林", L"坏"};
  main->skin = L"林";
  cards = Build(3);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[1].title, L"设置.外观.主题皮肤");
  const ZemSetRow& gallery = cards[1].rows.at(0);
  EXPECT_EQ(gallery.id, 100);
  EXPECT_EQ(gallery.galleryKind, kZemGallerySkins);
  EXPECT_EQ(gallery.galleryLabels.size(), 3u);
  EXPECT_EQ(gallery.gallerySelected, 1);
  ASSERT_EQ(gallery.galleryPalettes.size(), 3u);
  // The palettes keep the order of the list. The first skin's background #102030 has red 0x10, and
  // the second's #204010 has green 0x40.
  EXPECT_NEAR(gallery.galleryPalettes[0][kZemBg1].r, 0x10 / 255.0, 1e-3);
  EXPECT_NEAR(gallery.galleryPalettes[1][kZemBg1].g, 0x40 / 255.0, 1e-3);

  // 200 skins: every one a tile, nothing else changes.
  skins.clear();
  for (int i = 0; i < 200; ++i) skins.push_back(L"s" + std::to_wstring(i));
  cards = Build(3);
  EXPECT_EQ(cards[1].rows.at(0).galleryRects.size(), 200u);
}

TEST_F(Pages, ListPageSortPresetAndHoverRows) {
  const auto& cards = Build(4);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(Ids(cards[0]), (std::vector<int32_t>{363, 370, 373, 1, 312, 313, 314, 200}));
  // No saved sort, and a field no preset names.
  EXPECT_EQ(RowOf(363)->value, L"通用词.自定义");
  // A saved field that no preset names reads as custom, just like no saved sort at all.
  ZemProfileAt(0)->sortField = L"创建时间";
  Build(4);
  EXPECT_EQ(RowOf(363)->value, L"通用词.自定义");
  // A preset is recognised by field and direction together, so both are set.
  ZemProfileAt(0)->sortField = L"文件名";
  ZemProfileAt(0)->sortAscending = true;
  // Row 314 depends on the hover highlight and is disabled while that is off.
  main->hoverHighlight = false;
  Build(4);
  EXPECT_EQ(RowOf(363)->value, L"排序预设.文件名AZ");
  EXPECT_TRUE(RowOf(314)->disabled);
  EXPECT_EQ(RowOf(373)->galleryKind, kZemGalleryTimeDisplay);
  EXPECT_EQ(RowOf(312)->galleryKind, kZemGalleryDriveBar);
  EXPECT_EQ(RowOf(200)->galleryKind, kZemGalleryViews);
}

// Of the 60 entries only 50 are shown. Entry i has id 1900 + i and its delete button 1950 + i, so
// the limit also keeps the two ranges apart: the last entry is 1949 and the first button 1950.
TEST_F(Pages, MatchingPageScopeEntriesAndHomophones) {
  for (int i = 0; i < 60; ++i) main->scopeList.push_back({L"D:\\d" + std::to_wstring(i), i % 2 == 0});
  // Neither 3 nor the -1 further down is a homophone mode, and both read as disabled.
  main->matchOptions.homophones = 3;
  const auto& cards = Build(5);
  ASSERT_EQ(cards.size(), 2u);
  std::vector<int32_t> expected;
  for (int i = 0; i < 10; ++i) expected.push_back(1650 + i);
  expected.push_back(1660);
  EXPECT_EQ(Ids(cards[0]), expected);
  EXPECT_EQ(RowOf(1651)->explanation, L"设置.搜索匹配.区分大小写.说明");
  EXPECT_EQ(RowOf(1660)->value, L"通用词.禁用");
  // Two fixed rows come before the entries, so entry i is row 2 + i.
  ASSERT_EQ(cards[1].rows.size(), 2u + 50u);
  for (int i = 0; i < 50; ++i) {
    const ZemSetRow& r = cards[1].rows[2 + i];
    EXPECT_EQ(r.id, 1900 + i);
    EXPECT_EQ(r.secondaryId, 1950 + i);
    EXPECT_TRUE(r.secondaryDanger);
  }
  // Entries with an even index were added as recursive, the odd ones as this level only.
  EXPECT_EQ(cards[1].rows[2].value, L"设置.搜索范围.递归子目录");
  EXPECT_EQ(cards[1].rows[3].value, L"设置.搜索范围.仅本层");

  main->scopeList.clear();
  main->scopeEnabled = true;
  main->matchOptions.homophones = -1;
  const auto& again = Build(5);
  // An enabled scope with an empty list has the two fixed rows and a note that nothing has been
  // set.
  ASSERT_EQ(again[1].rows.size(), 3u);
  EXPECT_EQ(again[1].rows[2].label, L"设置.搜索范围.尚未设置");
  EXPECT_EQ(RowOf(1660)->value, L"通用词.禁用");
}

// Units step by 1024 and have one decimal from KB upwards, so 1536 is 1.5 KB. TB is the largest
// unit: 1024 to the fifth power stays 1024.0 TB.
TEST_F(Pages, ByteSizeAndEngineTexts) {
  const struct {
    int64_t bytes;
    const wchar_t* text;
  } sizes[] = {{0, L"0 B"}, {1023, L"1023 B"}, {1536, L"1.5 KB"}, {1048576, L"1.0 MB"},
               {1024LL * 1024 * 1024 * 1024 * 1024, L"1024.0 TB"}};
  for (const auto& c : sizes) EXPECT_EQ(ZemByteSizeText(c.bytes), c.text) << c.bytes;
  // Null and blank-only texts both become empty, which callers can treat as no data. Otherwise CR
  // LF becomes LF and blanks and line breaks at the end are cut.
  EXPECT_EQ(ZemEngineText(nullptr), L"");
  EXPECT_EQ(ZemEngineText("\r\n  \n"), L"");
  EXPECT_EQ(ZemEngineText("a\r\nb \n\n"), L"a\nb");
}

// The switch is on for states 1 and 2. States 2 and 3, where the setting and the running process
// differ, carry the warning. A number outside the known range, here 7, reads like -2 as unknown.
// The explanation puts the state on a second line.
TEST_F(Pages, MemoryPageLockStates) {
  const struct {
    int32_t state;
    bool on, warn;
    const wchar_t* text;
  } cases[] = {{2, true, true, L"设置.内存.状态已授予"},  {3, false, true, L"设置.内存.状态已移除"},
               {-2, false, false, L"设置.内存.状态未知"}, {1, true, false, L"设置.内存.状态已启用"},
               {-1, false, false, L"设置.内存.状态未配置"}, {7, false, false, L"设置.内存.状态未知"}};
  for (const auto& c : cases) {
    rights.state = c.state;
    Build(12);
    SCOPED_TRACE(c.state);
    const ZemSetRow* r = RowOf(392);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->on, c.on);
    EXPECT_EQ(r->warn, c.warn);
    EXPECT_EQ(r->explanation, std::wstring(L"设置.内存.内存页锁定.说明\n设置.内存.当前状态") + c.text);
  }
}

TEST_F(Pages, MemoryPageWithAndWithoutEngine) {
  // A very long report must reach the row uncut; it is plain ASCII, so bytes and wide characters
  // are equal in number.
  FakeEngine().memoryReport = std::string(100000, 'x');
  // Copied, because the page is built again below without the engine.
  auto cards = Build(12);
  ASSERT_EQ(cards.size(), 4u);
  ASSERT_EQ(cards[0].rows.size(), 3u);
  EXPECT_EQ(cards[0].rows[1].explanation, L"设置.内存.索引内存占用.值前缀1.5 KB");
  EXPECT_TRUE(cards[0].rows[2].stacked);
  EXPECT_EQ(cards[0].rows[2].explanation.size(), 100000u);
  // The untranslated key has no place for a number, so the count does not appear in it.
  EXPECT_EQ(cards[1].rows[0].explanation, L"设置.性能.待处理N");
  EXPECT_EQ(Ids(cards[2]), (std::vector<int32_t>{393, 395, 398}));
  EXPECT_EQ(cards[2].rows[0].secondaryId, 394);
  EXPECT_EQ(cards[2].rows[2].secondaryId, 397);
  EXPECT_FALSE(cards[2].rows[0].secondaryDanger);
  EXPECT_TRUE(cards[2].rows[0].on);
  EXPECT_FALSE(cards[2].rows[1].on);
  ASSERT_EQ(cards[3].rows.size(), 3u);
  // The line break between the two entries is kept as LF and the one at the end is gone.
  EXPECT_EQ(cards[3].rows[0].explanation, L"加载 12 ms\n保存 8 ms");
  // Only line breaks and blanks count as no data.
  EXPECT_EQ(cards[3].rows[2].explanation, L"设置.性能.暂无数据");
  EXPECT_EQ(cards[3].rows[1].secondaryId, 1601);

  // The record still has two switches on, but without a handle the page must not show them as on.
  // The report row goes away and the signature shrinks to a fixed value.
  FakeEngine().present = false;
  cards = Build(12);
  ASSERT_EQ(cards[0].rows.size(), 2u);
  EXPECT_EQ(cards[0].rows[1].explanation, L"设置.性能.引擎未就绪");
  for (const ZemSetRow& r : cards[2].rows) EXPECT_FALSE(r.on);
  EXPECT_EQ(ZemPerfSignature(), L"0");
}

// The page polls the engine by timer 10, and a tick asks for a new layout only when the numbers
// differ from those seen last. The first tick here does, the second with equal numbers does not,
// and the sync queue going from 0 to 9 does again.
TEST_F(Pages, PerfTimerRelaysOutOnlyWhenTheSignatureChanges) {
  Build(12);
  LRESULT result = 0;
  ZemSetHandleInput(window, WM_TIMER, 10, 0, &result);
  EXPECT_TRUE(ZemSettings().layoutDirty);
  // Clears the flag, so that the next tick alone decides what the following check sees.
  ZemSetLayout();
  ZemSetHandleInput(window, WM_TIMER, 10, 0, &result);
  EXPECT_FALSE(ZemSettings().layoutDirty);
  FakeEngine().syncQueue = 9;
  ZemSetHandleInput(window, WM_TIMER, 10, 0, &result);
  EXPECT_TRUE(ZemSettings().layoutDirty);
  ZemSetLayout();
  bool found = false;
  for (const ZemSetRow& r : ZemSettings().sections[1].rows) found = found || r.explanation == L"设置.性能.待处理N";
  EXPECT_TRUE(found);
}

// The fake reports 2 icons for each window asked. A window counts when it has a result and a
// search id of 0 or more, so -1 is left out and 0 brings the sum to 4.
TEST_F(Pages, PendingIconsAddUpOverWindowsWithASearch) {
  EXPECT_EQ(ZemPendingIconTotal(), 0);
  // A made-up pointer that the fake never reads through.
  main->result = reinterpret_cast<zem_result*>(0x10);
  main->shared->searchId = 4;
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
  other->result = reinterpret_cast<zem_result*>(0x20);
  other->shared->searchId = -1;
  EXPECT_EQ(ZemPendingIconTotal(), 2);
  other->shared->searchId = 0;
  EXPECT_EQ(ZemPendingIconTotal(), 4);
  // Takes the made-up pointers out again before teardown, where they could be taken for real
  // results.
  main->result = other->result = nullptr;
}

TEST_F(Pages, FakeRightsGrantAndRemove) {
  // A grant is not in effect at once, so the state becomes 2 and not 1; a removal from the running
  // state leaves 3.
  rights.state = -1;
  EXPECT_TRUE(ZemLockPagesGrant(true));
  EXPECT_EQ(ZemLockPagesState(), 2);
  rights.state = 1;
  EXPECT_TRUE(ZemLockPagesGrant(false));
  EXPECT_EQ(ZemLockPagesState(), 3);
  rights.grantSucceeds = false;
  EXPECT_FALSE(ZemLockPagesGrant(true));
}

// Asks the real system and not the fake. The answer depends on the machine and the account, so
// only the range of the state is checked.
TEST(PagesLsa, PolicyIsReadWithoutCrashing) {
  AccountRightsLsa lsa;
  // Starts as true, so that the last check proves InToken writes false when the right is not in
  // the token.
  bool enabled = true;
  const bool inToken = lsa.InToken(&enabled);
  const int32_t state = lsa.State();
  // What the platform answered, for the record.
  std::printf("lock-pages: in token %d enabled %d state %d\n", inToken, enabled, state);
  EXPECT_GE(state, -2);
  EXPECT_LE(state, 3);
  if (!inToken) EXPECT_FALSE(enabled);
}

// ---- Documents ----

TEST_F(Pages, EveryDocumentResourceParsesAndLaysOut) {
  for (int i = 0; i < kZemDocumentCount; ++i) {
    SCOPED_TRACE(ZemSetDocumentResourceId(i));
    ZemMdView* view = ZemSetDocument(i);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->blocks.empty());
    // The view needs its formats before it can measure, so this comes ahead of the layout.
    ZemMdViewEnsureResources(view, ZemSettings().renderTarget, 1);
    EXPECT_GT(ZemMdViewLayout(view, 600, 1), 0);
    for (const ZemMdLayoutItem& item : view->items) EXPECT_GT(item.height, 0);
  }
  // An index outside the table gives null instead of reading past it.
  EXPECT_EQ(ZemSetDocument(-1), nullptr);
  EXPECT_EQ(ZemSetDocument(7), nullptr);
  // A document is kept after the first request, so repeated calls give the same pointer. Other
  // tests rely on this when they compare a row's document.
  EXPECT_EQ(ZemSetDocument(3), ZemSetDocument(3));
}

bool WithoutUrlDocument(int id, std::string* bytes) {
  // Returning false stands for a resource that is not there; the last guide tab asks for this one.
  if (id == 206) return false;
  if (id == 207) {
    *bytes = "# \xE5\xBF\xAB\xFF\xFE broken \xC3";  // invalid UTF-8
    return true;
  }
  *bytes = "# 文档\n\n正文。";
  return true;
}

TEST_F(Pages, GuideTabsDocumentsAndTheMissingNote) {
  ZemSetDocumentSourceForTests(&WithoutUrlDocument);
  // A tab index out of range is clamped when the page is built: with six tabs 9 becomes 5, and the
  // -3 further down becomes 0.
  ZemSettings().tabIndex = 9;
  auto cards = Build(1);
  ASSERT_EQ(cards.size(), 1u);
  ASSERT_EQ(cards[0].rows.size(), 2u);
  EXPECT_EQ(cards[0].rows[0].id, 6300);
  EXPECT_EQ(cards[0].rows[0].tabTitles.size(), 6u);
  EXPECT_EQ(cards[0].rows[0].tabSelected, 5);
  const ZemSetRow& missing = cards[0].rows[1];
  EXPECT_EQ(missing.kind, kZemSetNote);
  EXPECT_EQ(missing.label, L"设置.关于.文档缺失");
  EXPECT_EQ(missing.explanation, L"设置.关于.文档缺失.说明");
  // The note puts the document's file name in place of {0}. The bare key has no such place, so a
  // text is needed to see the name.
  ZemLanguageTables()[0][L"设置.关于.文档缺失.说明"] = L"找不到 {0}";
  Build(1);
  EXPECT_EQ(RowOf(0)->explanation, L"找不到 URL协议简介.md");

  // Tab 0 (invalid bytes still parse into something) is unaffected.
  ZemSettings().tabIndex = -3;
  cards = Build(1);
  EXPECT_EQ(cards[0].rows[0].tabSelected, 0);
  EXPECT_EQ(cards[0].rows[1].kind, kZemSetDocument);
  // The first guide tab shows document 3; the guide does not start at the beginning of the
  // document table.
  EXPECT_EQ(cards[0].rows[1].document, ZemSetDocument(3));
  EXPECT_GT(cards[0].rows[1].height, 0);
}

TEST_F(Pages, NarrowWindowTurnsTheDocumentIntoTheNote) {
  ZemLanguageTables()[0][L"设置.关于.文档缺失.说明"] = L"找不到 {0}";
  // The sidebar and the fixed margins plus 39. So little room is left for the text that the page
  // shows the missing-document note instead, naming the file of the first tab.
  const float narrow = ZemSetSidebarWidth() + 24 + 28 + 36 + 39;
  ZemSetClientSizeForTests(true, narrow, kHeight);
  auto cards = Build(1);
  EXPECT_EQ(cards[0].rows[1].kind, kZemSetNote);
  EXPECT_EQ(cards[0].rows[1].explanation, L"找不到 快速上手.md");
  ZemSetClientSizeForTests(true, kWidth, kHeight);
  cards = Build(1);
  EXPECT_EQ(cards[0].rows[1].kind, kZemSetDocument);
  // Without a render target the row reserves 200 and flags the document.
  ZemSetReleaseDeviceResources();
  cards = Build(1);
  EXPECT_EQ(cards[0].rows[1].kind, kZemSetDocument);
  EXPECT_FLOAT_EQ(cards[0].rows[1].height, 200);
  EXPECT_TRUE(ZemSettings().documentNeedsLayout[3]);
}

TEST_F(Pages, AboutPageRowsEndWithTheNotices) {
  const auto& cards = Build(14);
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(Ids(cards[0]), (std::vector<int32_t>{0, 0, 0, 8, 4, 5}));
  EXPECT_EQ(cards[0].rows[0].explanation, L"设置.关于.搜索核心版本前缀1.4.2");
  const std::wstring env = cards[0].rows[2].explanation;
  // rfind with position 0 tests for a prefix. The parts are the system name, 64 bit, the rights
  // and the drawing mode, joined by middle dots; the rights are left to the comparison below.
  EXPECT_EQ(env.rfind(ZemOsNameText() + L" \u00b7 设置.关于.64位 \u00b7 ", 0), 0u);
  EXPECT_TRUE(env.ends_with(L" \u00b7 通用词.标准模式"));
  EXPECT_EQ(cards[3].title, L"设置分类.开源许可");
  ASSERT_EQ(cards[3].rows.size(), 1u);
  EXPECT_EQ(cards[3].rows[0].kind, kZemSetDocument);
  EXPECT_EQ(cards[3].rows[0].document, ZemSetDocument(1));

  // The running back end and the elevation decide the last two parts.
  ZemGdiPlusActive = true;
  const std::wstring gdiplus = ZemAboutEnvironmentText();
  ZemGdiPlusActive = false;
  // The expected text asks for the elevation itself, so the test passes both with and without
  // administrator rights.
  EXPECT_TRUE(gdiplus.ends_with(std::wstring(ZemIsElevated() ? L"设置.关于.管理员权限" : L"设置.关于.标准权限") +
                                L" \u00b7 通用词.兼容模式"));

  // An empty version text is replaced by the word for unknown after the same prefix.
  FakeEngine().version.clear();
  Build(14);
  EXPECT_EQ(RowOf(0)->explanation, L"设置.关于.搜索核心版本前缀设置.关于.未知");
}

// ---- Gallery pictures ----

class Gallery : public Pages {
 protected:
  // Writes a brush the way the recorded calls do, as # and the object's number.
  static std::string Brush(ZemBrush* b) { return "#" + std::to_string(ZemRecordingId(b->native)); }
  // Calls of the picture of tile i of the row.
  static std::vector<std::string> Paint(const ZemSetRow& row, int i, const ZemRect& picture) {
    // Throws away what building the page has recorded, so the list holds only this tile's calls.
    ZemRecordingReset();
    // No brush set is passed. Skin tiles need one and draw nothing here; the other kinds use the
    // window's brushes.
    ZemGalleryPaintPreview(row, i, picture, nullptr);
    return ZemRecordingTakeCalls();
  }
  static int Count(const std::vector<std::string>& calls, const std::string& prefix, const std::string& brush) {
    int n = 0;
    // The brush must be the last argument of the call. The closing bracket matters: without it #1
    // would also match #12.
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0 && c.find(brush + ")") != std::string::npos;
    return n;
  }
};

int64_t PinnedNow() { return 1'780'000'000'000; }

TEST_F(Gallery, TimeDisplayBadgesAndDates) {
  ZemSetClockForTests(&PinnedNow);
  // The badge texts need a place for the number; with bare keys the ages could not be told apart.
  ZemLanguageTables()[0][L"时间.N分钟"] = L"{0} 分钟前";
  ZemLanguageTables()[0][L"时间.N天"] = L"{0} 天前";
  ZemLanguageTables()[0][L"时间.N个月"] = L"{0} 个月前";
  ZemSetRow row;
  row.galleryKind = kZemGalleryTimeDisplay;
  row.galleryValues = {0, 1, 2};
  const ZemSettingsState& s = ZemSettings();
  auto calls = Paint(row, 0, {0, 0, 200, 118});
  std::vector<std::string> texts;
  for (const std::string& c : calls)
    if (c.rfind("DrawText(", 0) == 0) texts.push_back(c.substr(0, c.find("\",") + 1));
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("2 分钟前"), std::string::npos);
  EXPECT_NE(texts[1].find("3 天前"), std::string::npos);
  EXPECT_NE(texts[2].find("5 个月前"), std::string::npos);
  // The three ages have three strengths of the badge colour, the newest the full one.
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushBadge)), 1);
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushBadge55)), 1);
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushBadge25)), 1);

  // Option 1 shows plain dates without badges, for 3, 40 and 400 days before the pinned time.
  calls = Paint(row, 1, {0, 0, 200, 118});
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushBadge)), 0);
  texts.clear();
  for (const std::string& c : calls)
    if (c.rfind("DrawText(", 0) == 0) texts.push_back(c);
  ASSERT_EQ(texts.size(), 3u);
  const int64_t day = 86'400'000;
  // The expected text comes from the same date function, so the machine's date format does not
  // matter.
  EXPECT_NE(texts[0].find(ZemWideToUtf8(ZemFormatDate(PinnedNow() - 3 * day))), std::string::npos);
  EXPECT_NE(texts[1].find(ZemWideToUtf8(ZemFormatDate(PinnedNow() - 40 * day))), std::string::npos);
  EXPECT_NE(texts[2].find(ZemWideToUtf8(ZemFormatDate(PinnedNow() - 400 * day))), std::string::npos);
}

TEST_F(Gallery, ViewTileDrawsOnlyRowsThatFit) {
  ZemSetRow row;
  row.galleryKind = kZemGalleryViews;
  row.galleryValues = {0, 1, 2, 3, 4};
  const ZemSettingsState& s = ZemSettings();
  // Dense list: bar to 34, rows of 9 + 3 ending at 43 .. 91; bottom 101 - 10 holds all five, 100 - 10 four.
  auto calls = Paint(row, 0, {0, 0, 200, 101});
  // Five rows fit, ending at 43, 55, 67, 79 and 91. One of them is drawn with the dim brush, so
  // four are faint. One pixel less height drops the last row.
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushTextFaint)), 4);
  calls = Paint(row, 0, {0, 0, 200, 100});
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushTextFaint)), 3);
  // Bottom 70 - 10 = 60: rows at 34 and 46 fit (ending 43, 55), the third ends 67.
  calls = Paint(row, 0, {0, 0, 200, 70});
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushTextFaint)), 1);
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushTextDim)), 1);
  // A value outside the options draws medium icons (six tiles).
  row.galleryValues = {9};
  calls = Paint(row, 0, {0, 0, 200, 200});
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushPanel2)), 6 + 1);
}

TEST_F(Gallery, PositionTilesScreenAndCursor) {
  ZemSetRow row;
  row.galleryKind = kZemGalleryPositions;
  row.galleryValues = {1, 9};
  const ZemSettingsState& s = ZemSettings();
  // A flat tile: 16:9 fitted to the height (100 - 12 = 88 high, 156.44 wide).
  auto calls = Paint(row, 0, {0, 0, 400, 100});
  const std::string screen = "FillRoundRect(#";
  std::string first;
  // The first rounded rectangle is the screen itself, because everything else in the tile is
  // painted over it.
  for (const std::string& c : calls)
    if (c.rfind(screen, 0) == 0) {
      first = c;
      break;
    }
  EXPECT_NE(first.find("[121.78,6,278.22,94]"), std::string::npos) << first;
  // Value 1: the mark at the window's top-left corner (sx + W/2, sy + 0.44h).
  const std::string ring = "DrawEllipse(";
  std::vector<std::string> rings;
  for (const std::string& c : calls)
    if (c.rfind(ring, 0) == 0) rings.push_back(c);
  ASSERT_EQ(rings.size(), 1u);
  // 121.78 + 156.44 / 2 = 200 across and 6 + 0.44 x 88 = 44.72 down.
  EXPECT_NE(rings[0].find("(200,44.72)"), std::string::npos) << rings[0];
  // Value 9 (screen under the mouse, top-right): the mark at the screen's corner inset 3.
  calls = Paint(row, 1, {0, 0, 400, 100});
  rings.clear();
  for (const std::string& c : calls)
    if (c.rfind(ring, 0) == 0) rings.push_back(c);
  ASSERT_EQ(rings.size(), 1u);
  // The screen's right edge 278.22 less 3, and its top 6 plus 3.
  EXPECT_NE(rings[0].find("(275.22,9)"), std::string::npos) << rings[0];
  EXPECT_EQ(Count(calls, "FillEllipse(", Brush(s.brushAccent)), 1);
}

// Mode 0 draws no track at all. Mode 2 draws two, and their fills have different colours, one
// violet and one rose.
TEST_F(Gallery, DriveBarTracksFollowTheMode) {
  ZemSetRow row;
  row.galleryKind = kZemGalleryDriveBar;
  row.galleryValues = {0, 1, 2};
  const ZemSettingsState& s = ZemSettings();
  EXPECT_EQ(Count(Paint(row, 0, {0, 0, 200, 118}), "FillRoundRect(", Brush(s.brushDriveTrack)), 0);
  auto calls = Paint(row, 2, {0, 0, 200, 118});
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushDriveTrack)), 2);
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushViolet)), 1);
  EXPECT_EQ(Count(calls, "FillRoundRect(", Brush(s.brushRose)), 1);
}

TEST_F(Gallery, SkinTilesKeepTheirOwnColoursAcrossASkinSwitch) {
  ZemPalette sea, forest;
  ZemDefaultPalette(&sea);
  ZemDefaultPalette(&forest);
  ZemApplySkinText(":root{--accent:#ff0000;}", &sea);
  ZemApplySkinText(":root{--accent:#00ff00;}", &forest);
  const std::vector<ZemPalette> palettes = {sea, forest};
  ZemRecordingReset();
  const int64_t before = ZemSkinBrushSetsBuilt();
  ZemSkinBrushSetsEnsure(palettes);
  // A second request with equal palettes must find the sets of the first, so the build counter
  // rises by one only.
  ZemSkinBrushSetsEnsure(palettes);
  EXPECT_EQ(ZemSkinBrushSetsBuilt(), before + 1);
  auto calls = ZemRecordingTakeCalls();
  int reds = 0, greens = 0;
  for (const std::string& c : calls) {
    reds += c.find("CreateSolidBrush(") == 0 && c.find("rgba(1,0,0,1)") != std::string::npos;
    greens += c.find("CreateSolidBrush(") == 0 && c.find("rgba(0,1,0,1)") != std::string::npos;
  }
  // One brush for each accent colour shows that each palette got its own set and that no set was
  // made twice.
  EXPECT_EQ(reds, 1);
  EXPECT_EQ(greens, 1);
  ASSERT_NE(ZemSkinBrushSetAt(1), nullptr);
  EXPECT_EQ(ZemSkinBrushSetAt(2), nullptr);

  // Brush sets belong to a palette generation. Raising it makes the next request build them again,
  // even though the tiles' own palettes are the same.
  ++ZemPaletteGeneration;  // the window's skin switched
  ZemSkinBrushSetsEnsure(palettes);
  EXPECT_EQ(ZemSkinBrushSetsBuilt(), before + 2);
  ZemSetRow row;
  row.galleryKind = kZemGallerySkins;
  row.galleryValues = {0, 1};
  ZemRecordingReset();
  ZemGalleryPaintPreview(row, 1, {0, 0, 200, 150}, ZemSkinBrushSetAt(1));
  calls = ZemRecordingTakeCalls();
  // Looked up after the rebuild, because the brushes of the earlier sets may be gone.
  const std::string accent = "#" + std::to_string(ZemRecordingId(ZemSkinBrushSetAt(1)->accent->native));
  EXPECT_EQ(Count(calls, "FillRoundRect(", accent), 2);  // title mark and first icon
  EXPECT_TRUE(Paint(row, 0, {0, 0, 200, 150}).empty());  // no set: nothing
}

// Every link of the demonstration page is one the link parser takes as
// written: its action, and each of its keys giving its field a value (a
// misspelt action becomes "new" and an unknown key is dropped silently).
TEST(LinkDemoPage, EveryLinkParsesWithEachOfItsKeysTaken) {
  HMODULE module = GetModuleHandleW(nullptr);
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(900), MAKEINTRESOURCEW(10));
  ASSERT_NE(found, nullptr);
  // A resource has no terminating zero, so the string is made with the resource's size.
  const std::string page(static_cast<const char*>(LockResource(LoadResource(module, found))), SizeofResource(module, found));
  using Taken = bool (*)(const ZemUrlCommand&);
  // One check for each key, testing that its field has left the unset value: -1 for the numbers,
  // empty for the texts. A key added to the page needs an entry here.
  const std::map<std::string, Taken> keys = {
      {"q", [](const ZemUrlCommand& c) { return !c.query.empty(); }},
      {"view", [](const ZemUrlCommand& c) { return !c.view.empty(); }},
      {"mode", [](const ZemUrlCommand& c) { return c.mode >= 0; }},
      {"zoom", [](const ZemUrlCommand& c) { return c.zoom >= 0; }},
      {"preview", [](const ZemUrlCommand& c) { return c.preview == 1; }},
      {"win", [](const ZemUrlCommand& c) { return !c.windowName.empty(); }},
      {"settings", [](const ZemUrlCommand& c) { return !c.settingsPage.empty(); }},
  };
  const std::regex href("href=\"(tolvar://[^\"]*)\"");
  int links = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), href); it != std::sregex_iterator(); ++it, ++links) {
    std::string link = (*it)[1];
    // In the page's HTML the & between parameters is written as an entity, which has to be undone
    // before the parser sees the link.
    for (size_t at; (at = link.find("&amp;")) != std::string::npos;) link.replace(at, 5, "&");
    SCOPED_TRACE(link);
    ZemUrlCommand c;
    ASSERT_TRUE(ZemUrlParse(ZemUrlUtf8ToWide(link), c));
    EXPECT_TRUE(c.unreadParams.empty()) << ZemUrlWideToUtf8(c.unreadParams);
    const size_t query = link.find('?');
    // The scheme with its slashes is 9 characters long, so the action runs from there to the
    // question mark, or to the end when there is none.
    EXPECT_EQ(ZemUrlWideToUtf8(c.action), link.substr(9, query - 9));
    for (size_t at = query; at != std::string::npos; at = link.find('&', at + 1)) {
      const std::string key = link.substr(at + 1, link.find('=', at) - at - 1);
      const auto check = keys.find(key);
      // Has to be an ASSERT, because the next line reads through the iterator.
      ASSERT_NE(check, keys.end()) << "a key this test does not know: " << key;
      EXPECT_TRUE(check->second(c)) << key;
    }
    // The page shows each link's text under it.
    EXPECT_NE(page.find("<code>" + std::string((*it)[1]) + "</code>"), std::string::npos);
  }
  // Guards against a pattern that matches nothing, with which the loop would pass without checking
  // a single link.
  EXPECT_GE(links, 5);
}

}  // namespace
