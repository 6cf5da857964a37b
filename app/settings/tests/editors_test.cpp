// The maintenance pages and their editors on the recording back end: window
// profiles, the index page, the loaders of the tables, the rebuild dialog
// with fake drives and a recorded rebuild, the content-read rules, the
// category and alias tables through a fake job queue, and the favourites.
// Without language texts ZemTr answers the key.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/settings/commands/commands.h"
#include "app/settings/editors/editors.h"
#include "app/settings/hit/hit.h"
#include "app/settings/input/input.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/pages/pages.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/core/bridge/job_queue.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/ui/controls/notices.h"
#include "app/ui/render/recording/recording_ops.h"
#include "zemlok.h"

namespace {

// The window is made with this size and the client size override repeats it, so painted positions
// can be computed from it. The rebuild card, for example, is expected at (980 - 430) / 2 = 275
// from the left.
constexpr float kWidth = 980, kHeight = 740;

// The configuration layer's host: table jobs answered as scripted.
struct TableHost : ZemConfigHost {
  // Returned for every table job, whatever its kind. The tests use 0 by default and 1 to get the
  // notice that the save is queued.
  int answer = 0;
  // Kind and JSON of each submitted job, in order. An empty list after a save means that a check
  // stopped it before anything was submitted.
  std::vector<std::pair<int, std::string>> jobs;
  int SubmitTableJob(int kind, const std::string& json) override {
    jobs.emplace_back(kind, json);
    return answer;
  }
  void SettingsWindowWarning(const std::wstring& text) override { warnings.push_back(text); }
  // Kept apart from the notices in the window: a failed write of the table file arrives here, not
  // through LastNotice.
  std::vector<std::wstring> warnings;
};

// The job queue's engine: idle or busy, calls recorded.
struct JobEngine {
  // 0 is idle and 1 is busy. The hook reads it at each call, so a test can change it between two
  // runs of the queue.
  int state = 0;
  // When false, the call hook still records the job, but sets error 30 and returns false.
  bool succeed = true;
  std::vector<std::pair<int, std::wstring>> calls;
};
// The hooks capture nothing, so they reach the fake engine through this global. SetUp assigns a
// fresh one, which keeps the calls of one test out of the next.
JobEngine g_jobs;

// Base of the fixtures here. It swaps the engine, the table host, the job hooks and the program
// folder for fakes, lays pages out without showing them, and reads results from the settings state
// and the notices of the window.
class Editors : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    ZemResetConfigForTests();
    // This becomes profile 0, the first row that the profiles page is expected to show. It has to
    // follow the reset of the configuration, which would otherwise drop it.
    ZemProfileAdd(L"默认窗口");
    ZemSetRegisterPage(kFixturePage, nullptr);
    InstallFakePagesEngine();
    ZemSetConfigEngine(&configEngine);
    ZemSetConfigHost(&host);
    // The process id and the tick count make the name differ between runs, so two test processes
    // don't write into the same folder.
    dir = std::filesystem::temp_directory_path() /
          ("zem-settings-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64()));
    std::filesystem::create_directories(dir);
    // From here on configuration files are written below the temporary folder. The category table,
    // for example, ends up in Config\Filter.json there.
    ZemSetProgramDirForTests(dir.wstring());
    g_jobs = JobEngine();
    ZemClearEngineJobsForTests();
    ZemEngineJobHooks hooks;
    hooks.engineState = [] { return g_jobs.state; };
    hooks.call = [](const ZemEngineJob& job, int* error) {
      // Recorded before the result is decided, so failed calls count in the list as well.
      g_jobs.calls.emplace_back(job.kind, job.text);
      *error = g_jobs.succeed ? 0 : 30;
      return g_jobs.succeed;
    };
    hooks.excludedDirResult = &ZemExcludedDirNotice;
    hooks.tableSavedNotice = &ZemSettingsTableSavedNotice;
    // No timer runs. A queued job stays where it is until a test calls ZemRunQueuedEngineJobs
    // itself.
    hooks.timer = [](unsigned) {};
    ZemSetEngineJobHooks(hooks);
    MakeWindow(static_cast<int>(kWidth), static_cast<int>(kHeight));
    ZemSetClientSizeForTests(true, kWidth, kHeight);
    ZemSetCreateDeviceResources(window);
    FakeReset();
  }
  // Hooks and pointers are taken back before the base fixture ends, because the configuration
  // engine and the host are members of this object and must not be reachable after it is gone.
  void TearDown() override {
    ZemNoticesDropWindow(window);
    ZemSetEngineJobHooks(ZemEngineJobHooks());
    ZemClearEngineJobsForTests();
    ZemSetConfigHost(nullptr);
    ZemSetConfigEngine(nullptr);
    RemoveFakePagesEngine();
    ZemSetSystemDrivesForTests(nullptr);
    ZemSetRebuildForTests(nullptr);
    ZemSetRuleDialogForTests(nullptr);
    ZemSetProgramDirForTests(L"");
    std::error_code ec;
    // One test makes this file read-only, which can keep the folder from being removed, so the
    // rights are restored first. Most tests have no such file; the error code overload keeps that
    // from throwing.
    std::filesystem::permissions(dir / "Config" / "Filter.json", std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir, ec);
    SettingsTest::TearDown();
    ZemResetConfigForTests();
  }
  // Selects the page, marks the layout as outdated and lays it out again. The result is a
  // reference to the live cards, not a copy: a later Build changes what it shows, so a test that
  // needs the old rows must copy them.
  static const std::vector<ZemSetCard>& Build(int page) {
    ZemSettings().pageId = page;
    ZemSettings().layoutDirty = true;
    ZemSetLayout();
    return ZemSettings().sections;
  }
  // Searches the page laid out last and gives the first row with this id, or null. The pointer
  // leads into the live cards and must not be kept across a Build.
  static const ZemSetRow* RowOf(int32_t id) {
    for (const ZemSetCard& c : ZemSettings().sections)
      for (const ZemSetRow& r : c.rows)
        if (r.id == id) return &r;
    return nullptr;
  }
  // Copies the texts, oldest first. A window that has no notices object gives an empty list, so
  // this also works after the notices were dropped.
  std::vector<std::wstring> Notices() const {
    std::vector<std::wstring> texts;
    if (ZemWindowNotices* n = ZemNoticesOf(window))
      for (const ZemNotice& notice : n->notices) texts.push_back(notice.text);
    return texts;
  }
  // An empty text stands for no notice. A repeated text looks the same as an old one, so a test
  // that must tell them apart drops the notices first or compares their number.
  std::wstring LastNotice() const {
    const auto all = Notices();
    return all.empty() ? L"" : all.back();
  }
  // The cells are given flat, row after row: three to a row for categories and favourites, two for
  // aliases. Box row * 3 + column is therefore a category cell; the type of row 1 is box 4.
  static void Fill(std::vector<std::unique_ptr<ZemEditBox>>& boxes, const std::vector<std::wstring>& texts) {
    FillEditBoxes(boxes, texts);
  }
  FakeConfigEngine configEngine;
  TableHost host;
  std::filesystem::path dir;
};

// ---- Page 7 and page 8 ----

TEST_F(Editors, ProfilesPageNamesStatesAndButtons) {
  // Profile 0 comes from SetUp; these are 1 to 3. The empty name must show the text for unnamed
  // windows, the second gets an open window, and the third a hot key.
  ZemProfileAdd(L"");
  ZemProfileAdd(L"旧名");
  ZemProfileAdd(L"快捷");
  // 2 is the Windows modifier value for Ctrl, so with 'J' the row must read Ctrl + J.
  ZemProfileAt(3)->hotKeyModifiers = 2;
  ZemProfileAt(3)->hotKeyVirtualKey = 'J';
  // A window counts as open through its handle. Both search windows borrow the handle of the
  // fixture, and both are set back to null below so that neither still holds it when the fixture
  // ends.
  main->hwnd = window;
  // Opened on profile 2. The row must take its name from the open window, 新名, and not from the
  // stored profile, 旧名.
  ZemSearchWindow* open = ZemSearchWindow::Create(false, 2);
  open->name = L"新名";
  open->hwnd = window;
  const auto& cards = Build(7);
  ASSERT_EQ(cards.size(), 1u);
  const auto& rows = cards[0].rows;
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].id, 1440);
  EXPECT_EQ(rows[0].kind, kZemSetNote);
  EXPECT_TRUE(rows[0].disabled);
  // The main profile has no second button, while row 1 has one with id 1701 in the danger style.
  EXPECT_EQ(rows[0].secondaryId, 0);
  EXPECT_EQ(rows[0].label, L"默认窗口");
  // As ZemTr answers the key, the expected text is two keys run together: the open state followed
  // by the suffix for the main window.
  EXPECT_EQ(rows[0].explanation, L"设置.窗口管理.打开中设置.窗口管理.主窗后缀");
  EXPECT_EQ(rows[1].label, L"菜单.未命名窗口");
  EXPECT_EQ(rows[1].explanation, L"设置.窗口管理.未打开");
  EXPECT_EQ(rows[1].id, 1441);
  EXPECT_EQ(rows[1].secondaryId, 1701);
  EXPECT_TRUE(rows[1].secondaryDanger);
  EXPECT_EQ(rows[2].label, L"新名");
  EXPECT_EQ(rows[2].explanation, L"设置.窗口管理.打开中");
  EXPECT_EQ(rows[3].explanation, L"设置.窗口管理.未打开设置.窗口管理.快捷键前缀Ctrl + J");
  open->hwnd = main->hwnd = nullptr;

  // Four profiles and 201 more make 205. The page stops at 200 rows, so the last id is 1440 + 199
  // = 1639 and the row ids stay within a fixed range.
  for (int i = 0; i < 201; ++i) ZemProfileAdd(L"p");
  EXPECT_EQ(Build(7)[0].rows.size(), 200u);
  EXPECT_EQ(Build(7)[0].rows.back().id, 1440 + 199);
}

TEST_F(Editors, IndexPageExcludedFolders) {
  FakeEngine().excludedJson = R"(["D:\\tmp","E:\\cache"])";
  // A copy, unlike the reference in the profiles test, and assigned anew after the second Build.
  auto cards = Build(8);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_TRUE(RowOf(3)->danger);
  EXPECT_EQ(RowOf(3)->value, L"重建.重建按钮");
  // Two fixed rows come before the list and the two folders follow, 2 + 2 = 4. A folder's id is
  // 400 plus its index in the engine's list, which the remove command relies on.
  ASSERT_EQ(cards[1].rows.size(), 4u);
  EXPECT_EQ(cards[1].rows[1].kind, kZemSetTextField);
  EXPECT_EQ(cards[1].rows[2].id, 400);
  EXPECT_EQ(cards[1].rows[2].label, L"D:\\tmp");
  EXPECT_EQ(cards[1].rows[3].id, 401);
  // With no engine there is no list, and a single placeholder row takes its place: 2 + 1 = 3 rows.
  FakeEngine().present = false;
  cards = Build(8);
  ASSERT_EQ(cards[1].rows.size(), 3u);
  EXPECT_EQ(cards[1].rows[2].label, L"设置.数据维护.尚未排除");
}

// ---- Loaders ----

TEST_F(Editors, TableLoadersRetryWhileTheEngineScans) {
  // A negative type and an empty extension list are both valid input for the loader; the type must
  // come through as the text -4.
  FakeEngine().filterJson = R"([{"名称":"文档","类型":3,"后缀":"DOC,TXT"},{"名称":"负","类型":-4,"后缀":""}])";
  FakeEngine().aliasJson = "not json";
  ZemSettingsReloadFlag(kZemReloadCategories) = true;
  ZemSettingsReloadFlag(kZemReloadAliases) = true;
  // A row from before the reload. It shows whether a failed read wipes the table: the count stays
  // 1 during the scan and becomes 0 after it.
  Fill(ZemAliasEditBoxes(), {L"C:\\old", L"旧"});
  FakeEngine().scanning = true;
  Build(10);
  // Categories were read; aliases gave none while scanning: kept, flag still set.
  EXPECT_FALSE(ZemSettingsReloadFlag(kZemReloadCategories));
  EXPECT_TRUE(ZemSettingsReloadFlag(kZemReloadAliases));
  EXPECT_EQ(ZemSetAliasCount(), 1);
  ASSERT_EQ(ZemSetCategoryCount(), 2);
  // Box 4 is row 1, column 1: 1 * 3 + 1.
  EXPECT_EQ(ZemCategoryEditBoxes()[4]->text, L"-4");
  EXPECT_EQ(RowOf(2001)->explanation, L"设置.文件分类.计数");
  EXPECT_EQ(RowOf(2003)->entryIndex, 1);
  EXPECT_EQ(RowOf(2003)->entryColumns, 3);
  // The alias answer is still unreadable, but outside a scan it is taken as an empty table: the
  // flag is cleared and the old row goes.
  FakeEngine().scanning = false;
  Build(10);
  EXPECT_FALSE(ZemSettingsReloadFlag(kZemReloadAliases));
  EXPECT_EQ(ZemSetAliasCount(), 0);
  EXPECT_EQ(RowOf(0) != nullptr, true);

  FakeEngine().aliasJson = R"({"D:\\工作":"工作","E:\\x":"x"})";
  ZemSettingsReloadFlag(kZemReloadAliases) = true;
  Build(10);
  // The two keys of the JSON object become two rows of two columns, path and alias; row id 2303
  // belongs to the second.
  ASSERT_EQ(ZemSetAliasCount(), 2);
  EXPECT_EQ(RowOf(2302)->entryColumns, 2);
  EXPECT_EQ(RowOf(2303)->entryIndex, 1);
}

TEST_F(Editors, ReadLimitsPageRows) {
  // One list empty and one filled, so both forms of a rule card are laid out on the same page. The
  // empty one explains itself with the hint for an empty table, the other with its usual
  // description.
  ZemReadRules().allow.clear();
  ZemReadRules().block = {{L"*.log", L"", 0}};
  const auto& cards = Build(9);
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_TRUE(cards[0].rows[0].stacked);
  EXPECT_EQ(cards[1].rows[0].id, 4102);
  EXPECT_EQ(cards[1].rows[0].value, ZemReadLimitText(ZemReadRules().readLimitMb));
  ASSERT_EQ(cards[2].rows.size(), 3u);
  EXPECT_EQ(cards[2].rows[0].explanation, L"设置.内容搜索限制.空表提示");
  EXPECT_EQ(cards[2].rows[1].kind, kZemSetRuleChips);
  // The chip row keeps a height of 48 even without chips.
  EXPECT_FLOAT_EQ(cards[2].rows[1].height, 48);
  EXPECT_EQ(cards[2].rows[2].id, 4100);
  EXPECT_EQ(cards[3].rows[0].explanation, L"设置.内容搜索限制.黑名单.说明");
  // chipList tells the two lists apart: 1 is the black list, the same number that ZemEditReadRule
  // takes.
  EXPECT_EQ(cards[3].rows[1].chipList, 1);
  EXPECT_EQ(cards[3].rows[2].id, 4101);
}

// ---- Rebuild dialog ----

struct Rebuild {
  bool fields[7];
  std::wstring drives;
};
// Every rebuild asked for, refused ones included. It outlives a test, so SetUp of the dialog
// fixture clears it.
std::vector<Rebuild> g_rebuilds;
bool g_refuseRebuild = false;
// Takes the place of the real rebuild. It copies the seven fields and the drive list, a JSON array
// of root paths, and answers true unless the test asked for a refusal.
bool RecordRebuild(const bool* fields, const std::wstring& drives) {
  Rebuild r{};
  std::copy(fields, fields + 7, r.fields);
  r.drives = drives;
  g_rebuilds.push_back(r);
  // A refusal says why in the status, as the program's rebuild does.
  if (g_refuseRebuild && ZemSearchWindow::Cur()) ZemSearchWindow::Cur()->statusText = L"refused 50";
  return !g_refuseRebuild;
}

// Adds a fake drive list and the recorded rebuild to the page fixture. Tests change
// ZemRebuildMemoryState, open the dialog and compare what is offered, what is ticked and what
// reaches RecordRebuild.
class RebuildDialog : public Editors {
 protected:
  void SetUp() override {
    Editors::SetUp();
    ZemSetSystemDrivesForTests(&FakeSystemDrives);
    ZemSetRebuildForTests(&RecordRebuild);
    g_rebuilds.clear();
    g_refuseRebuild = false;
  }
  // Joins the letters of the ticked drives in the order of the dialog, so a comparison with CEF
  // checks the order along with the ticks.
  static std::wstring Checked() {
    std::wstring out;
    for (const ZemRebuildDrive& d : ZemSettings().rebuildDialog.drives)
      if (d.checked) out += d.letter;
    return out;
  }
  // Painting also fills the hit regions of the dialog. Centre, and a click aimed with it, needs a
  // Paint after the dialog was opened.
  void Paint() {
    ZemRecordingReset();
    ZemRebuildDialogPaint(kWidth, kHeight);
  }
  // Hands the message straight to the input handler, without the message queue. Only the press
  // carries MK_LBUTTON, as Windows sends it: at the release the button is already up.
  LRESULT Mouse(UINT message, ZemPoint p) {
    LRESULT result = 0;
    ZemSetHandleInput(window, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                      MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y)), &result);
    return result;
  }
  // Gives the middle of a painted region, or {-1, -1} when no region has this id. That point lies
  // outside the client area.
  static ZemPoint Centre(int32_t id) {
    for (const ZemHitRegion& r : ZemSettings().rebuildDialog.regions)
      if (r.id == id) return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    return {-1, -1};
  }
};

TEST_F(RebuildDialog, FakeDrivesAreListedAndLabelled) {
  ZemRebuildDialogOpen();
  const auto& d = ZemSettings().rebuildDialog;
  ASSERT_TRUE(d.open);
  ASSERT_EQ(d.drives.size(), 3u);
  EXPECT_EQ(ZemRebuildDriveText(d.drives[0].letter, d.drives[0].label, d.drives[0].removable), L"C:\\ (系统)");
  EXPECT_EQ(ZemRebuildDriveText(d.drives[1].letter, d.drives[1].label, d.drives[1].removable), L"E:\\ (重建.U盘标记)");
  EXPECT_EQ(ZemRebuildDriveText(d.drives[2].letter, d.drives[2].label, d.drives[2].removable), L"F:\\ (备份)");
  // First use: every drive, and rating, size, modified time and alias.
  EXPECT_EQ(Checked(), L"CEF");
  // The index is the command id less 100: 0 is rating, 1 is size, 6 is alias.
  const bool fields[7] = {true, true, true, false, false, false, true};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(d.fields[i], fields[i]) << i;
  // The engine's list wins over the system's: only its drives, with the system's facts.
  FakeEngine().drivesJson = R"([{"盘符":"F","盘类型":2},{"盘符":"c","盘类型":3},{"盘符":"Z","盘类型":4}])";
  ZemRebuildDialogOpen();
  EXPECT_EQ(Checked(), L"CF");
}

TEST_F(RebuildDialog, StoredChoiceChecksChosenAndNewDrives) {
  // In order: E: was listed and left out, so it stays unticked; E: was not listed, so it counts as
  // new and is ticked beside C:; with no record of what was listed, the choice alone holds, in
  // either letter case; an empty choice ticks every drive.
  struct Case {
    const wchar_t* drives;
    const wchar_t* listed;
    const wchar_t* checked;
  } cases[] = {{L"C,F", L"C,E,F", L"CF"}, {L"C", L"C,F", L"CE"}, {L"c,f", L"", L"CF"}, {L"", L"C", L"CEF"}};
  for (const Case& c : cases) {
    // The memory is filled again for each case, and before the open, since opening is what reads
    // it.
    ZemRebuildMemory& m = ZemRebuildMemoryState();
    m.saved = true;
    m.drives = c.drives;
    m.listedOnce = c.listed;
    // Field 3 is off by default, so finding it on shows that the fields came from the memory.
    m.fields[3] = true;
    ZemRebuildDialogOpen();
    EXPECT_EQ(Checked(), c.checked) << c.drives << " / " << c.listed;
    EXPECT_TRUE(ZemSettings().rebuildDialog.fields[3]);
  }
}

// A build nobody asked for in the dialog (no index loaded at the start)
// takes the remembered choice as the dialog would open with it: the drives
// left out stay out, a drive new since then is in; with no choice, or none of
// its drives here, every drive (an empty list) and the default fields.
TEST_F(RebuildDialog, TheRememberedChoiceIsTheBuildsDrivesAndFields) {
  const bool defaults[7] = {true, true, true, false, false, false, true};
  // Differs from the defaults in fields 0 and 3, so a mix-up of the two sets shows in either
  // direction.
  const bool chosen[7] = {false, true, true, true, false, false, true};
  // In the third case E: is missing from the listed drives, so it joins C: and F:. In the last, Q:
  // is not present and the other three were left out, so the selection is empty, yet the fields
  // still come from the memory.
  struct Case {
    const char* what;
    bool saved;
    const wchar_t* drives;
    const wchar_t* listed;
    const wchar_t* selection;
    const bool* fields;
  } cases[] = {
      {"nothing remembered", false, L"C", L"C,E,F", L"", defaults},
      {"C: chosen of C:, E:, F:", true, L"C", L"C,E,F", L"[\"C:\\\\\"]", chosen},
      {"E: new since the choice", true, L"C,F", L"C,F", L"[\"C:\\\\\",\"E:\\\\\",\"F:\\\\\"]", chosen},
      {"the chosen drive is not here", true, L"Q", L"C,E,F,Q", L"", chosen},
  };
  for (const Case& c : cases) {
    ZemRebuildMemory& m = ZemRebuildMemoryState();
    m.saved = c.saved;
    m.drives = c.drives;
    m.listedOnce = c.listed;
    std::copy(chosen, chosen + 7, m.fields);
    bool fields[7] = {};
    // Starts with a leftover text. The cases that expect an empty selection thereby show that the
    // call clears it and does not merely leave it alone.
    std::wstring selection = L"old";
    ZemRememberedRebuild(fields, &selection);
    EXPECT_EQ(selection, c.selection) << c.what;
    for (int i = 0; i < 7; ++i) EXPECT_EQ(fields[i], c.fields[i]) << c.what << " field " << i;
  }
  // Working out the remembered choice must not start a rebuild.
  EXPECT_TRUE(g_rebuilds.empty());
}

// The system's answers through the real listing: C: a fixed NTFS disk, Y: a
// share; the volumes read are recorded.
std::wstring g_volumesRead;
// One bit per drive letter with A: as bit 0, as Windows reports logical drives: C: is bit 2 and Y:
// is bit 24.
uint32_t ShareMask() { return (1u << (L'C' - L'A')) | (1u << (L'Y' - L'A')); }
// Windows drive types: 4 is a network drive, 3 a fixed disk. The letter is read from the first
// character of the root path.
int ShareType(const wchar_t* root) { return root[0] == L'Y' ? 4 : 3; }
// Notes the letter before it answers, so a read of Y: would be seen even if its result were thrown
// away.
bool ShareVolume(const wchar_t* root, std::wstring* label, std::wstring* fileSystem) {
  g_volumesRead += root[0];
  *label = L"系统";
  *fileSystem = L"NTFS";
  return true;
}
std::vector<ZemSystemDrive> SharedSystemDrives() {
  // Replaces the three system calls and nothing else, so the rules inside ZemReadSystemDrives are
  // what the tests exercise.
  static constexpr ZemSystemDriveCalls kCalls = {&ShareMask, &ShareType, &ShareVolume};
  return ZemReadSystemDrives(kCalls);
}

// The engine reports every indexed drive as fixed; the system says Y: is a
// network drive. Y: is offered by its letter, its volume never read, and a
// build with the remembered choice keeps it.
TEST_F(RebuildDialog, AnIndexedShareIsOfferedUnreadAndStaysInTheRememberedBuild) {
  g_volumesRead.clear();
  ZemSetSystemDrivesForTests(&SharedSystemDrives);
  FakeEngine().drivesJson = R"([{"盘符":"C:","盘类型":3},{"盘符":"Y:","盘类型":3}])";
  ZemRebuildDialogOpen();
  const auto& d = ZemSettings().rebuildDialog;
  ASSERT_EQ(d.drives.size(), 2u);
  EXPECT_EQ(ZemRebuildDriveText(d.drives[0].letter, d.drives[0].label, d.drives[0].removable), L"C:\\ (系统)");
  EXPECT_EQ(ZemRebuildDriveText(d.drives[1].letter, d.drives[1].label, d.drives[1].removable), L"Y:\\");
  EXPECT_EQ(Checked(), L"CY");
  // Opening the dialog lists the drives once and reads the volume of C: once. Reading a share that
  // doesn't respond could hold up the dialog, so Y: must be missing here.
  EXPECT_EQ(g_volumesRead, L"C");
  const struct {
    const wchar_t* drives;
    const wchar_t* listed;
    const wchar_t* selection;
  } cases[] = {
      {L"C,Y", L"C,Y", L"[\"C:\\\\\",\"Y:\\\\\"]"},
      // A choice stored while the share was not offered: Y: is new since.
      {L"C", L"C", L"[\"C:\\\\\",\"Y:\\\\\"]"},
      {L"Y", L"C,Y", L"[\"Y:\\\\\"]"},
  };
  for (const auto& c : cases) {
    ZemRebuildMemory& m = ZemRebuildMemoryState();
    m.saved = true;
    m.drives = c.drives;
    m.listedOnce = c.listed;
    bool fields[7] = {};
    std::wstring selection;
    ZemRememberedRebuild(fields, &selection);
    EXPECT_EQ(selection, c.selection) << c.drives << " / " << c.listed;
  }
  // One read of C: from opening the dialog and one from each of the three calls of
  // ZemRememberedRebuild, which list the drives again. Y: is still absent.
  EXPECT_EQ(g_volumesRead, L"CCCC");
}

// After a load that failed the engine has no drive entry: it lists the
// system's drives, Y: as a network drive. The build that follows takes the
// share when the last rebuild chose it, and leaves it out when that rebuild
// left it out; a share no rebuild chose is not offered.
TEST_F(RebuildDialog, AShareTheLastRebuildChoseIsInTheBuildAfterAFailedLoad) {
  g_volumesRead.clear();
  ZemSetSystemDrivesForTests(&SharedSystemDrives);
  // Unlike in the test before, the engine itself gives Y: type 4. That alone no longer gets the
  // share offered; the remembered choice now decides.
  FakeEngine().drivesJson = R"([{"盘符":"C:","盘类型":3},{"盘符":"Y:","盘类型":4}])";
  const struct {
    bool saved;
    const wchar_t* drives;
    const wchar_t* listed;
    const wchar_t* offered;
    const wchar_t* selection;
  } cases[] = {
      {true, L"C,Y", L"C,Y", L"CY", L"[\"C:\\\\\",\"Y:\\\\\"]"},
      {true, L"Y", L"C,Y", L"CY", L"[\"Y:\\\\\"]"},
      {true, L"C", L"C,Y", L"C", L"[\"C:\\\\\"]"},
      {false, L"", L"", L"C", L""},
  };
  // The first two cases chose Y:, so it is offered; in the second C: was listed and left out, so
  // only Y: is built. In the third Y: was listed but not chosen and disappears from the dialog.
  // With nothing remembered, C: alone is offered and the empty selection stands for every drive.
  for (const auto& c : cases) {
    ZemRebuildMemory& m = ZemRebuildMemoryState();
    m.saved = c.saved;
    m.drives = c.drives;
    m.listedOnce = c.listed;
    ZemRebuildDialogOpen();
    std::wstring offered;
    for (const ZemRebuildDrive& r : ZemSettings().rebuildDialog.drives) offered += r.letter;
    EXPECT_EQ(offered, c.offered) << c.drives << " / " << c.listed;
    bool fields[7] = {};
    std::wstring selection;
    ZemRememberedRebuild(fields, &selection);
    EXPECT_EQ(selection, c.selection) << c.drives << " / " << c.listed;
  }
  // Holds for the cases that offer Y: too: it is shown by its letter, without a look at its
  // volume.
  EXPECT_EQ(g_volumesRead.find(L'Y'), std::wstring::npos);
}

// C: a fixed NTFS disk, R: a RAM disk (type 6) whose file system the case
// names, through the real listing; the volumes read are recorded.
const wchar_t* g_ramFileSystem = L"NTFS";
// C: is bit 2 and R: is bit 17.
uint32_t RamMask() { return (1u << (L'C' - L'A')) | (1u << (L'R' - L'A')); }
int RamType(const wchar_t* root) { return root[0] == L'R' ? 6 : 3; }
// Gives R: the file system of the running case, while C: stays NTFS. The letter is recorded first,
// as for the share.
bool RamVolume(const wchar_t* root, std::wstring* label, std::wstring* fileSystem) {
  g_volumesRead += root[0];
  *label = root[0] == L'R' ? L"内存" : L"系统";
  *fileSystem = root[0] == L'R' ? g_ramFileSystem : L"NTFS";
  return true;
}
std::vector<ZemSystemDrive> RamSystemDrives() {
  static constexpr ZemSystemDriveCalls kCalls = {&RamMask, &RamType, &RamVolume};
  return ZemReadSystemDrives(kCalls);
}

// A RAM disk is offered and kept as a fixed drive: read, offered by its
// label when NTFS, in the remembered build, whether the engine lists it as
// indexed (as fixed), as the system's type 6 after a failed load, or lists
// nothing (the system's drives stand in).
TEST_F(RebuildDialog, ARamDiskIsOfferedAndKeptAsAFixedDrive) {
  ZemSetSystemDrivesForTests(&RamSystemDrives);
  // The engine's view of R: varies from fixed, to type 6, to no list at all, and the outcome must
  // be the same. Where only C: was listed before, R: counts as new and is ticked. The FAT32 case
  // is the exception: R: is neither offered nor built, though the memory names it.
  const struct {
    const char* what;
    const char* engine;
    const wchar_t* fileSystem;
    const wchar_t* drives;
    const wchar_t* listed;
    const wchar_t* offered;
    const wchar_t* selection;
  } cases[] = {
      {"indexed R:", R"([{"盘符":"C:","盘类型":3},{"盘符":"R:","盘类型":3}])", L"NTFS", L"C,R", L"C,R", L"CR",
       L"[\"C:\\\\\",\"R:\\\\\"]"},
      {"indexed R: alone chosen", R"([{"盘符":"C:","盘类型":3},{"盘符":"R:","盘类型":3}])", L"NTFS", L"R", L"C,R",
       L"CR", L"[\"R:\\\\\"]"},
      {"after a failed load", R"([{"盘符":"C:","盘类型":3},{"盘符":"R:","盘类型":6}])", L"NTFS", L"C,R", L"C,R",
       L"CR", L"[\"C:\\\\\",\"R:\\\\\"]"},
      {"R: new since the choice", R"([{"盘符":"C:","盘类型":3},{"盘符":"R:","盘类型":6}])", L"NTFS", L"C", L"C",
       L"CR", L"[\"C:\\\\\",\"R:\\\\\"]"},
      {"no engine list", "[]", L"NTFS", L"C,R", L"C,R", L"CR", L"[\"C:\\\\\",\"R:\\\\\"]"},
      {"a FAT32 RAM disk", R"([{"盘符":"C:","盘类型":3},{"盘符":"R:","盘类型":6}])", L"FAT32", L"C,R", L"C,R",
       L"C", L"[\"C:\\\\\"]"},
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that the comparison below sees the reads of a single open.
    g_volumesRead.clear();
    g_ramFileSystem = c.fileSystem;
    FakeEngine().drivesJson = c.engine;
    ZemRebuildMemory& m = ZemRebuildMemoryState();
    m.saved = true;
    m.drives = c.drives;
    m.listedOnce = c.listed;
    ZemRebuildDialogOpen();
    const auto& d = ZemSettings().rebuildDialog;
    std::wstring offered;
    for (const ZemRebuildDrive& r : d.drives) offered += r.letter;
    EXPECT_EQ(offered, c.offered) << c.what;
    // In the FAT32 case only C: is left, and there is no second drive to look at.
    if (d.drives.size() == 2)
      EXPECT_EQ(ZemRebuildDriveText(d.drives[1].letter, d.drives[1].label, d.drives[1].removable), L"R:\\ (内存)")
          << c.what;
    // Checked before ZemRememberedRebuild, which lists the drives again and would add to the text.
    // R: is read even in the FAT32 case, as its file system is known only after the read.
    EXPECT_EQ(g_volumesRead, L"CR") << c.what;
    bool fields[7] = {};
    std::wstring selection;
    ZemRememberedRebuild(fields, &selection);
    EXPECT_EQ(selection, c.selection) << c.what;
  }
}

TEST_F(RebuildDialog, StartStoresTheChoiceAndRebuilds) {
  ZemRebuildDialogOpen();
  // A live reference: every later check sees the dialog as the last command left it.
  auto& d = ZemSettings().rebuildDialog;
  for (ZemRebuildDrive& r : d.drives) r.checked = false;
  // With drives listed but none ticked, Start gives a hint, keeps the dialog open, and neither
  // stores a choice nor asks for a rebuild.
  ZemRebuildDialogStart(window);
  EXPECT_EQ(d.hint, L"重建.请勾选驱动器");
  EXPECT_TRUE(d.open);
  EXPECT_FALSE(ZemRebuildMemoryState().saved);
  EXPECT_TRUE(g_rebuilds.empty());
  // Ids from 200 on toggle the drive at that index, so 200, 201 and 202 are C:, E: and F:. A
  // toggle also clears the hint of the failed Start.
  ZemRebuildDialogAct(200);  // C
  EXPECT_TRUE(d.hint.empty());
  ZemRebuildDialogAct(202);  // F
  ZemRebuildDialogAct(100);  // rating off
  ZemRebuildDialogAct(299);  // beyond the drives: nothing
  ZemRebuildDialogStart(window);
  EXPECT_FALSE(d.open);
  const ZemRebuildMemory& m = ZemRebuildMemoryState();
  EXPECT_TRUE(m.saved);
  EXPECT_EQ(m.drives, L"C,F");
  // All three offered drives are stored, not just the ticked ones. This is what lets the next open
  // see E: as left out rather than as new.
  EXPECT_EQ(m.listedOnce, L"C,E,F");
  EXPECT_FALSE(m.fields[0]);
  ASSERT_EQ(g_rebuilds.size(), 1u);
  // The drives go out as a JSON array of root paths, hence the doubled backslash inside the text.
  EXPECT_EQ(g_rebuilds[0].drives, L"[\"C:\\\\\",\"F:\\\\\"]");
  EXPECT_FALSE(g_rebuilds[0].fields[0]);
  EXPECT_TRUE(g_rebuilds[0].fields[6]);
}

// A rebuild the engine refuses (scanning, busy, its last rebuild not ended)
// leaves the remembered choice as it was: the builds after a failed load
// follow the last choice that was built. The dialog stays open with the
// user's ticks and fields and says why; a Start the engine then accepts
// closes it and remembers them.
TEST_F(RebuildDialog, ARefusedRebuildLeavesTheRememberedChoice) {
  // Refers to the live memory, so the checks below see any change Start makes to it.
  ZemRebuildMemory& m = ZemRebuildMemoryState();
  m.saved = true;
  m.drives = L"C,F";
  m.listedOnce = L"C,E,F";
  const bool before[7] = {true, true, true, false, false, false, true};
  std::copy(before, before + 7, m.fields);
  ZemRebuildDialogOpen();
  // C: and F: are ticked from the memory; switching C: off leaves F: alone.
  ZemRebuildDialogAct(200);  // C off
  ZemRebuildDialogAct(101);  // size off
  g_refuseRebuild = true;
  ZemRebuildDialogStart(window);
  // The refused call is recorded as well; the refusal shows in the memory and in the dialog, not
  // in this count.
  ASSERT_EQ(g_rebuilds.size(), 1u);
  EXPECT_EQ(g_rebuilds[0].drives, L"[\"F:\\\\\"]");
  const ZemRebuildDialog& d = ZemSettings().rebuildDialog;
  EXPECT_TRUE(d.open);
  EXPECT_EQ(Checked(), L"F");
  EXPECT_FALSE(d.fields[1]);
  // The dialog takes the reason from the status text of the current search window, which
  // RecordRebuild sets when it refuses.
  EXPECT_EQ(d.hint, L"refused 50");
  EXPECT_EQ(m.drives, L"C,F");
  EXPECT_EQ(m.listedOnce, L"C,E,F");
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m.fields[i], before[i]) << i;
  bool fields[7] = {};
  std::wstring selection;
  ZemRememberedRebuild(fields, &selection);
  // A build started outside the dialog still gets C: and F:, not the F: that was refused.
  EXPECT_EQ(selection, L"[\"C:\\\\\",\"F:\\\\\"]");
  g_refuseRebuild = false;
  // Nothing is ticked again in between: the dialog kept the choice, and the same one is now
  // accepted and stored.
  ZemRebuildDialogStart(window);
  ASSERT_EQ(g_rebuilds.size(), 2u);
  EXPECT_EQ(g_rebuilds[1].drives, L"[\"F:\\\\\"]");
  EXPECT_FALSE(g_rebuilds[1].fields[1]);
  EXPECT_FALSE(d.open);
  EXPECT_TRUE(d.hint.empty());
  EXPECT_EQ(m.drives, L"F");
  EXPECT_FALSE(m.fields[1]);
}

TEST_F(RebuildDialog, NoDriveListedStartsNothing) {
  // The system has one drive, a fixed FAT32 disk, and the listing drops it. The hint must then say
  // that no disk was found, which differs from the hint for no ticks.
  ZemSetSystemDrivesForTests([] { return std::vector<ZemSystemDrive>{{L'D', 3, true, L"", L"FAT32"}}; });
  ZemRebuildDialogOpen();
  auto& d = ZemSettings().rebuildDialog;
  EXPECT_TRUE(d.drives.empty());
  ZemRebuildDialogStart(window);
  EXPECT_EQ(d.hint, L"重建.未检测到磁盘");
  EXPECT_TRUE(d.open);
  EXPECT_FALSE(ZemRebuildMemoryState().saved);
  EXPECT_TRUE(g_rebuilds.empty());
}

TEST_F(RebuildDialog, CardGeometryAndRegions) {
  // Drives stand two to a row, so three need two rows and give 114. One row gives 87, and an empty
  // list keeps the height of one row.
  EXPECT_FLOAT_EQ(ZemRebuildDriveBoxHeight(3), 114);
  EXPECT_FLOAT_EQ(ZemRebuildDriveBoxHeight(0), 87);
  EXPECT_FLOAT_EQ(ZemRebuildDriveBoxHeight(1), 87);
  ZemRebuildDialogOpen();
  // Added after the open, since the fake system has three drives. Painting works from the drives
  // in the dialog state, so the fourth gets a region as well.
  ZemSettings().rebuildDialog.drives.push_back({L'H', L"", true, true});
  Paint();
  const auto& d = ZemSettings().rebuildDialog;
  // Four drives: D = 67 + 40 + 7 = 114, card 302 + 114.
  EXPECT_FLOAT_EQ(d.card.bottom - d.card.top, 416);
  EXPECT_FLOAT_EQ(d.card.left, (kWidth - 430) / 2);
  // The last field sits alone in the left column of the fourth row.
  const ZemHitRegion* last = nullptr;
  for (const ZemHitRegion& r : d.regions)
    if (r.id == 106) last = &r;
  ASSERT_NE(last, nullptr);
  // Fields stand two to a row, so index 6 falls in row 3, column 0. The region starts at 275 + 32
  // - 4 = 303, and 110 + 84 - 2 = 192 below the top of the card.
  EXPECT_FLOAT_EQ(last->left, d.card.left + 32 - 4);
  EXPECT_FLOAT_EQ(last->top, d.card.top + 110 + 3 * 28 - 2);
  // Seven fields, four drives and two more regions make 13.
  EXPECT_EQ(d.regions.size(), 7u + 4u + 2u);
  EXPECT_FLOAT_EQ(d.regions.back().radius, 9);
}

TEST_F(RebuildDialog, PressAndReleaseMustMeetOnOneRegion) {
  ZemRebuildDialogOpen();
  Paint();
  auto& d = ZemSettings().rebuildDialog;
  const bool before0 = d.fields[0], before1 = d.fields[1];
  // The press lands on field 0 and the release on field 1: neither may change. Field 1 toggles
  // further down, when both meet on it.
  Mouse(WM_LBUTTONDOWN, Centre(100));
  Mouse(WM_LBUTTONUP, Centre(101));
  EXPECT_EQ(d.fields[0], before0);
  EXPECT_EQ(d.fields[1], before1);
  Mouse(WM_LBUTTONDOWN, Centre(101));
  Mouse(WM_LBUTTONUP, Centre(101));
  EXPECT_NE(d.fields[1], before1);
  EXPECT_TRUE(d.open);
  // This point lies outside the card, whose left edge is at 275. The press alone closes the
  // dialog, without waiting for a release.
  Mouse(WM_LBUTTONDOWN, {3, 3});
  EXPECT_FALSE(d.open);
}

// ---- Content-read rules ----

ZemFileReadRule g_entered;
// Stands in for the rule dialog. It overwrites the rule with the one the test prepared in
// g_entered and answers as if the user had confirmed.
bool EnterRule(HWND, const std::wstring&, ZemFileReadRule* rule, bool) {
  *rule = g_entered;
  return true;
}

// Starts every test with one rule in each list, so index 0 exists in both and an added rule
// becomes index 1.
class Rules : public Editors {
 protected:
  void SetUp() override {
    Editors::SetUp();
    ZemSetRuleDialogForTests(&EnterRule);
    ZemReadRules() = ZemFileReadRuleSet{};
    ZemReadRules().allow = {{L"*.txt", L"", 0}};
    ZemReadRules().block = {{L"*.log", L"", 0}};
  }
};

TEST_F(Rules, AddEditDuplicatesAndTheBlackListLimit) {
  g_entered = {L"*.TXT", L"", 0};
  // The arguments are the list, 0 for the white list and 1 for the black list, and the index,
  // where -1 adds a rule. *.TXT equals the existing *.txt, as letter case doesn't count.
  ZemEditReadRule(window, 0, -1);
  EXPECT_EQ(LastNotice(), L"错误.读取条目重复");
  EXPECT_EQ(ZemReadRules().allow.size(), 1u);
  // The same pattern is accepted here, because duplicates are looked for within one list only.
  ZemEditReadRule(window, 1, -1);
  ASSERT_EQ(ZemReadRules().block.size(), 2u);
  EXPECT_EQ(LastNotice(), L"提示.读取限制已保存");
  // Editing into a duplicate is taken.
  g_entered = {L"*.log", L"", 0};
  // Rule 1 becomes equal to rule 0 of the same list. The check that stops an added duplicate
  // doesn't apply to an edit.
  ZemEditReadRule(window, 1, 1);
  EXPECT_EQ(ZemReadRules().block[1].wildcard, L"*.log");
  // A black-list rule never keeps a limit.
  g_entered = {L"*.tmp", L"", 30};
  ZemEditReadRule(window, 1, -1);
  EXPECT_EQ(ZemReadRules().block.back().sizeLimitMb, 0);
  g_entered = {L"*.md", L"", 30};
  ZemEditReadRule(window, 0, -1);
  EXPECT_EQ(ZemReadRules().allow.back().sizeLimitMb, 30);
  // An index no longer in the list does nothing.
  const int calls = configEngine.rulesCalls;
  // There is no rule 9. The unchanged call count shows that no rule set was pushed to the engine
  // either.
  ZemEditReadRule(window, 0, 9);
  EXPECT_EQ(configEngine.rulesCalls, calls);
}

TEST_F(Rules, AListHoldsAtMost512Rules) {
  // A text with a placeholder is supplied, so that the number put into the notice can be checked.
  ZemLanguageTables()[0][L"错误.读取条目过多"] = L"最多 {0} 条";
  // SetUp left one rule and the loop adds 511, which fills the list to exactly 512.
  for (int i = 1; i < 512; ++i) ZemReadRules().allow.push_back({L"*.x" + std::to_wstring(i), L"", 0});
  g_entered = {L"*.new", L"", 0};
  ZemEditReadRule(window, 0, -1);
  EXPECT_EQ(LastNotice(), L"最多 512 条");
  EXPECT_EQ(ZemReadRules().allow.size(), 512u);
  // The limit holds for each list by itself: the black list still takes its second rule.
  ZemEditReadRule(window, 1, -1);
  EXPECT_EQ(ZemReadRules().block.size(), 2u);
}

TEST_F(Rules, TheGlobalLimitIsAppliedOrRefused) {
  // The choice is entry 9, which stands for 512 MB. When the engine refuses, the limit stays at 2
  // and the engine's last error picks the text: 35 says busy, 30 says invalid.
  const struct {
    bool accept;
    int error;
    const wchar_t* notice;
    int limit;
  } cases[] = {{true, 0, L"提示.读取限制已保存", 512}, {false, 35, L"错误.数据库正忙", 2}, {false, 30, L"错误.读取限制无效", 2}};
  for (const auto& c : cases) {
    // Set back for each case, as the accepted one leaves 512 behind.
    ZemReadRules().readLimitMb = 2;
    configEngine.acceptRules = c.accept;
    FakeEngine().lastError = c.error;
    ZemReadLimitChoose(9);
    EXPECT_EQ(LastNotice(), c.notice);
    EXPECT_EQ(ZemReadRules().readLimitMb, c.limit);
  }
  // Without any engine the push fails and nothing changes.
  ZemSetConfigEngine(nullptr);
  ZemReadLimitChoose(3);
  EXPECT_EQ(ZemReadRules().readLimitMb, 2);
}

TEST_F(Rules, SelectionTooltipAndDeleteMark) {
  ZemSettingsState& s = ZemSettings();
  // The toggle selects chip 5 and makes it the anchor. The range to chip 2 keeps 5 in front,
  // appends 2, 3 and 4, and moves the anchor to 2.
  ZemRuleChipToggleSelect(0, 5);
  ZemRuleChipRangeSelect(0, 2);
  EXPECT_EQ(s.selectedRules, (std::vector<ZemChipRef>{{0, 5}, {0, 2}, {0, 3}, {0, 4}}));
  EXPECT_EQ(s.selectionAnchor, (ZemChipRef{0, 2}));
  // The anchor is in list 0 and the target in list 1. No range runs across lists, so one chip is
  // added, which makes five.
  ZemRuleChipRangeSelect(1, 3);
  EXPECT_EQ(s.selectedRules.size(), 5u);
  EXPECT_EQ(s.selectedRules.back(), (ZemChipRef{1, 3}));
  // Toggling a selected chip takes it out again, and the anchor stays where it was.
  ZemRuleChipToggleSelect(0, 3);
  EXPECT_EQ(s.selectedRules.size(), 4u);
  EXPECT_EQ(s.selectionAnchor, (ZemChipRef{1, 3}));

  ZemLanguageTables()[0][L"设置.内容搜索限制.本条上限"] = L"上限 {0} MB";
  const ZemFileReadRule rule{L"D:\\notes\\*", L"", 20};
  // A pattern with a folder in it is described as matching the full path. The size limit is
  // mentioned for list 0 only, since the black list has none.
  EXPECT_EQ(ZemRuleChipTooltip(rule, 0),
            L"设置.内容搜索限制.自定义条目 · 设置.内容搜索限制.按完整路径 · 上限 20 MB");
  EXPECT_EQ(ZemRuleChipTooltip(rule, 1), L"设置.内容搜索限制.自定义条目 · 设置.内容搜索限制.按完整路径");
  // The mark is a square of 20, 6 in from the right edge: 180 - 6 = 174 and 174 - 20 = 154. It is
  // centred in height: the middle is 54, so it runs from 44 to 64.
  const ZemRect mark = ZemRuleChipDeleteRect({100, 40, 180, 68});
  EXPECT_FLOAT_EQ(mark.left, 154);
  EXPECT_FLOAT_EQ(mark.top, 44);
  EXPECT_FLOAT_EQ(mark.right, 174);
  EXPECT_FLOAT_EQ(mark.bottom, 64);
}

// ---- Category and alias tables, excluded folders ----

TEST_F(Editors, CategorySaveChecksRowsInOrder) {
  ZemLanguageTables()[0][L"错误.分类类型重复"] = L"类型 {0} 重复";
  // Type 255 may occur twice, any other type such as 7 may not. 300, a letter and an empty cell
  // all fail as out of range. In the last case both name and type are bad, and the name is
  // reported because it is checked first.
  const struct {
    std::vector<std::wstring> cells;
    const wchar_t* notice;  // null: saved
  } cases[] = {
      {{L"其他", L"255", L"x", L"未知", L"255", L""}, nullptr},
      {{L"甲", L"7", L"", L"乙", L"7", L""}, L"类型 7 重复"},
      {{L"甲", L"300", L""}, L"错误.分类类型范围"},
      {{L"甲", L"a", L""}, L"错误.分类类型范围"},
      {{L"甲", L"", L""}, L"错误.分类类型范围"},
      {{L"  \t", L"a", L""}, L"错误.分类名称为空"},
  };
  for (const auto& c : cases) {
    Fill(ZemCategoryEditBoxes(), c.cells);
    host.jobs.clear();
    // Without this a notice left by the case before could satisfy the comparison.
    ZemNoticesDropWindow(window);
    ZemSaveCategoryTable();
    if (c.notice) {
      EXPECT_EQ(LastNotice(), c.notice);
      EXPECT_TRUE(host.jobs.empty());
    } else {
      EXPECT_EQ(host.jobs.size(), 1u);
    }
  }
  // The save tidies the cells: the name is trimmed, and the extensions are split at the full-width
  // semicolon, the blank and the comma, then put in upper case as TXT,MD,LOG. The row of type 255
  // loses its extensions.
  Fill(ZemCategoryEditBoxes(), {L" 文本 ", L"3", L"txt；md ,log", L"其他", L"255", L"exe"});
  host.jobs.clear();
  ZemSaveCategoryTable();
  ASSERT_EQ(host.jobs.size(), 1u);
  std::vector<ZemTypeGroup> saved;
  ASSERT_TRUE(ZemParseTypeGroups(host.jobs[0].second.c_str(), &saved));
  ASSERT_EQ(saved.size(), 2u);
  EXPECT_EQ(saved[0].name, L"文本");
  EXPECT_EQ(saved[0].extensions, L"TXT,MD,LOG");
  EXPECT_EQ(saved[1].extensions, L"");
  std::string file;
  ASSERT_TRUE(ZemReadTextFile(ZemConfigDir(L"Filter.json"), &file));
  // The file and the job must carry the same text, so that a restart loads the table the engine
  // was given.
  EXPECT_EQ(file, host.jobs[0].second);
}

TEST_F(Editors, SavesWhileScanningOrBusyAndTheOutcomes) {
  Fill(ZemCategoryEditBoxes(), {L"文档", L"3", L"doc"});
  // During a scan the save is refused before a job is submitted, and adding a row is refused as
  // well: the count stays 1.
  FakeEngine().scanning = true;
  ZemSaveCategoryTable();
  EXPECT_EQ(LastNotice(), L"错误.数据库正忙");
  EXPECT_TRUE(host.jobs.empty());
  ZemSetCommand(nullptr, 2001);
  EXPECT_EQ(ZemSetCategoryCount(), 1);
  FakeEngine().scanning = false;
  host.answer = 1;
  ZemSaveCategoryTable();
  EXPECT_EQ(LastNotice(), L"提示.已排队待空闲");
  const struct {
    bool alias;
    int code;
    const wchar_t* notice;
  } outcomes[] = {{false, 0, L"提示.分类已保存"}, {true, 0, L"提示.别名已保存"}, {false, 30, L"错误.表格配置无效"},
                  {false, 35, L"错误.数据库正忙"}, {true, -1, L"错误.表格保存失败"}};
  for (const auto& o : outcomes) {
    // Both flags start cleared, so a set flag must come from this outcome. Only code 0 asks for a
    // reload, and only of the table that was saved.
    ZemSettingsReloadFlag(kZemReloadCategories) = ZemSettingsReloadFlag(kZemReloadAliases) = false;
    ZemSettingsTableSavedNotice(o.alias, o.code);
    EXPECT_EQ(LastNotice(), o.notice);
    EXPECT_EQ(ZemSettingsReloadFlag(o.alias ? kZemReloadAliases : kZemReloadCategories), o.code == 0);
  }
  // After the window closed the outcome is dropped.
  const size_t before = Notices().size();
  // A null handle stands for a closed window. It is restored before counting, and the number must
  // not have grown.
  ZemSettings().hwnd = nullptr;
  ZemSettingsTableSavedNotice(false, 0);
  ZemSettings().hwnd = window;
  EXPECT_EQ(Notices().size(), before);
}

TEST_F(Editors, FilterFileReadOnlyChangesNeitherFileNorEngine) {
  Fill(ZemCategoryEditBoxes(), {L"文档", L"3", L"doc"});
  // The first save creates the file, which can then be made read-only.
  ZemSaveCategoryTable();
  ASSERT_EQ(host.jobs.size(), 1u);
  const auto file = dir / "Config" / "Filter.json";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                         std::filesystem::perms::others_read);
  Fill(ZemCategoryEditBoxes(), {L"图片", L"4", L"png"});
  ZemSaveCategoryTable();
  // Still one job: the file is written before the job is submitted, so a failed write leaves the
  // engine with the old table, in step with the file.
  EXPECT_EQ(host.jobs.size(), 1u);
  ASSERT_FALSE(host.warnings.empty());
  EXPECT_EQ(host.warnings.back(), L"错误.表格保存失败");
}

TEST_F(Editors, AliasSaveChecks) {
  ZemLanguageTables()[0][L"错误.别名路径重复"] = L"重复 {0}";
  // Paths that differ only in letter case are two entries. Blanks around a path are cut off before
  // comparing, so the second case is a duplicate. A path of blanks alone counts as empty.
  const struct {
    std::vector<std::wstring> cells;
    const wchar_t* notice;
  } cases[] = {{{L"C:\\A", L"a", L"c:\\a", L""}, nullptr},
               {{L"C:\\A", L"a", L" C:\\A ", L"b"}, L"重复 C:\\A"},
               {{L"C:\\A", L"a", L"  ", L"b"}, L"错误.别名路径为空"}};
  for (const auto& c : cases) {
    Fill(ZemAliasEditBoxes(), c.cells);
    host.jobs.clear();
    ZemSaveAliasTable();
    if (c.notice) {
      EXPECT_EQ(LastNotice(), c.notice);
      EXPECT_TRUE(host.jobs.empty());
    } else {
      ASSERT_EQ(host.jobs.size(), 1u);
      std::vector<ZemAliasEntry> saved;
      ASSERT_TRUE(ZemParseAliases(host.jobs[0].second.c_str(), &saved));
      EXPECT_EQ(saved.size(), 2u);
    }
  }
  // 1024 rows of 32,000-character paths sharing one alias save whole.
  std::vector<std::wstring> cells;
  for (int i = 0; i < 1024; ++i) {
    // The index at the end makes each path different, while the alias, with a line break in it, is
    // the same in every row.
    cells.push_back(std::wstring(32000, L'p') + std::to_wstring(i));
    cells.push_back(L"a\nb");
  }
  Fill(ZemAliasEditBoxes(), cells);
  host.jobs.clear();
  ZemSaveAliasTable();
  ASSERT_EQ(host.jobs.size(), 1u);
  std::vector<ZemAliasEntry> saved;
  ASSERT_TRUE(ZemParseAliases(host.jobs[0].second.c_str(), &saved));
  EXPECT_EQ(saved.size(), 1024u);
  // 1024 rows is the limit, so the command to add one changes nothing.
  ZemSetCommand(nullptr, 3401);
  EXPECT_EQ(ZemSetAliasCount(), 1024);
}

// The saved table is the one the engine takes and answers: each path mapped
// to its alias, rows without an alias each reaching it.
TEST_F(Editors, TheSavedAliasTableIsTheEnginesWayRound) {
  // A real engine instead of the fake: the saved text is checked by the code that has to read it.
  zem_engine* engine = zem_Create();
  ASSERT_NE(engine, nullptr);
  const struct {
    std::vector<std::wstring> cells;
    const char* engineAnswers;
  } cases[] = {
      {{L"C:\\work", L"工作"}, R"({"C:\\work":"工作"})"},
      {{L"C:\\a", L"", L"D:\\b", L""}, R"({"C:\\a":"","D:\\b":""})"},
      {{L"C:\\a", L"同", L"D:\\b", L"同"}, R"({"C:\\a":"同","D:\\b":"同"})"},
  };
  for (const auto& c : cases) {
    Fill(ZemAliasEditBoxes(), c.cells);
    host.jobs.clear();
    ZemSaveAliasTable();
    ASSERT_EQ(host.jobs.size(), 1u);
    ASSERT_EQ(host.jobs[0].first, 5);
    ASSERT_NE(zem_alias_SetAliasJSON(engine, host.jobs[0].second.c_str(), 1, 1), 0) << host.jobs[0].second;
    picojson::value got, want;
    // Both texts are parsed and compared as values, so key order and spacing don't matter.
    ASSERT_EQ(picojson::parse(got, zem_alias_GetAliasJSON(engine)), "");
    ASSERT_EQ(picojson::parse(want, c.engineAnswers), "");
    EXPECT_EQ(got, want) << zem_alias_GetAliasJSON(engine);
  }
  zem_Destroy(engine);
}

TEST_F(Editors, RowLimitsAndTheFirstFreeType) {
  Fill(ZemCategoryEditBoxes(), {L"a", L"1", L"", L"b", L"2", L"", L"c", L"4", L""});
  ZemSetCommand(nullptr, 2001);
  ASSERT_EQ(ZemSetCategoryCount(), 4);
  // Types 1, 2 and 4 are taken, so the new row gets 3, the first gap. It is row 3, which makes box
  // 9 its name and box 10 its type; the name box gets the focus.
  EXPECT_EQ(ZemCategoryEditBoxes()[10]->text, L"3");
  EXPECT_TRUE(ZemCategoryEditBoxes()[9]->focused);
  std::vector<std::wstring> cells;
  // 768 cells are 256 full rows, the limit for categories, so the command adds nothing. Favourites
  // stop in the same way at 200 rows.
  for (int i = 0; i < 256 * 3; ++i) cells.push_back(L"x");
  Fill(ZemCategoryEditBoxes(), cells);
  ZemSetCommand(nullptr, 2001);
  EXPECT_EQ(ZemSetCategoryCount(), 256);
  cells.assign(200 * 3, L"x");
  Fill(ZemFavoriteEditBoxes(), cells);
  ZemSetCommand(nullptr, 6501);
  EXPECT_EQ(ZemSetFavoriteCount(), 200);
}

TEST_F(Editors, ExcludedFoldersGoThroughTheJobQueue) {
  // Blanks and quotation marks around a pasted path are removed before the job is made. Job kind 2
  // excludes a folder, kind 3 takes it off the list again.
  ZemAddExcludedDir(L"  \"C:\\data\"  ");
  ASSERT_EQ(g_jobs.calls.size(), 1u);
  EXPECT_EQ(g_jobs.calls[0], (std::pair<int, std::wstring>{2, L"C:\\data"}));
  EXPECT_EQ(LastNotice(), L"重建.排除目录提示已排除");
  ZemSettings().excludeEdit.SetText(L"D:\\x", false);
  // With the engine busy, the job goes to the queue and the user is told so. The edit box is
  // emptied all the same, since the path is already taken over.
  g_jobs.state = 1;  // busy
  ZemAddExcludedDir(ZemSettings().excludeEdit.text);
  EXPECT_EQ(LastNotice(), L"提示.已排队待空闲");
  EXPECT_TRUE(ZemSettings().excludeEdit.text.empty());
  EXPECT_EQ(ZemEngineJobQueue().size(), 1u);
  // Nothing is left once blanks and the quotation mark are cut off, so no job is queued and the
  // count stays 1.
  ZemAddExcludedDir(L" \" ");
  EXPECT_EQ(ZemEngineJobQueue().size(), 1u);
  // Idle again: the queued job runs and reports.
  g_jobs.state = 0;
  ZemRunQueuedEngineJobs();
  ASSERT_EQ(g_jobs.calls.size(), 2u);
  EXPECT_EQ(g_jobs.calls[1].second, L"D:\\x");
  EXPECT_EQ(LastNotice(), L"重建.排除目录提示已排除");
  // Removing folder 1 of the engine's list.
  FakeEngine().excludedJson = R"(["D:\\tmp","E:\\cache"])";
  // 401 less 400 is index 1 of the list the engine reports now, hence E:\cache.
  ZemSetCommand(nullptr, 401);
  EXPECT_EQ(g_jobs.calls.back(), (std::pair<int, std::wstring>{3, L"E:\\cache"}));
  g_jobs.succeed = false;
  ZemSetCommand(nullptr, 400);
  EXPECT_EQ(LastNotice(), L"错误.删除失败");
  ZemSetCommand(nullptr, 405);  // not in the list
  // Two exclusions, one removal and one failed removal make four. Command 405 points past the end
  // of the list and adds none.
  EXPECT_EQ(g_jobs.calls.size(), 4u);
}

// The folder picker feeds the search scope (309) and the excluded folders (310).
TEST_F(Editors, PickedFoldersGoToTheScopeOrTheExcludedFolders) {
  // An empty path is how the fake picker reports a cancel; neither command may then change
  // anything.
  FakePickedFolder().clear();  // the picker cancelled
  ZemSetCommand(nullptr, 309);
  ZemSetCommand(nullptr, 310);
  EXPECT_TRUE(main->scopeList.empty());
  EXPECT_TRUE(g_jobs.calls.empty());
  FakePickedFolder() = L"D:\\Work";
  ZemSetCommand(nullptr, 309);
  ASSERT_EQ(main->scopeList.size(), 1u);
  EXPECT_EQ(main->scopeList[0].path, L"D:\\Work");
  EXPECT_TRUE(main->scopeEnabled);
  // The same folder in other letter case is recognised as already present, and the scope keeps one
  // entry.
  FakePickedFolder() = L"d:\\work";
  ZemSetCommand(nullptr, 309);
  EXPECT_EQ(LastNotice(), L"提示.目录已在范围中");
  // One folder is there already and 49 more bring the scope to its limit of 50.
  for (int i = 1; i < 50; ++i) main->scopeList.push_back({L"E:\\" + std::to_wstring(i), true});
  FakePickedFolder() = L"F:\\new";
  ZemSetCommand(nullptr, 309);
  EXPECT_EQ(LastNotice(), L"提示.搜索范围已满");
  EXPECT_EQ(main->scopeList.size(), 50u);
  // The full scope has no bearing on the excluded folders: the same pick goes through here.
  ZemSetCommand(nullptr, 310);
  ASSERT_EQ(g_jobs.calls.size(), 1u);
  EXPECT_EQ(g_jobs.calls[0], (std::pair<int, std::wstring>{2, L"F:\\new"}));
  FakePickedFolder().clear();
}

// ---- Favourites ----

TEST_F(Editors, FavouriteChecksAndTheSave) {
  ZemLanguageTables()[0][L"错误.收藏未知占位符"] = L"未知 [{0}]";
  ZemLanguageTables()[0][L"错误.收藏内容重复"] = L"重复 {0}";
  // An empty pair of braces is an unknown placeholder, while an opening brace without its partner
  // is plain text. {路径} is known, so the notice names 大小. Equal contents are duplicates even when
  // the target words differ, and contents of blanks and line breaks count as empty.
  const struct {
    std::vector<std::wstring> cells;
    const wchar_t* notice;
  } cases[] = {
      {{L"扩展", L"文件 ", L"同类 {扩展名}"}, L"收藏.已保存"},
      {{L"x", L"folder", L"abc"}, L"错误.收藏目标词"},
      {{L"x", L"", L"找 {}"}, L"未知 []"},
      {{L"x", L"", L"找 {abc"}, L"收藏.已保存"},
      {{L"x", L"", L"找 {路径} {大小}"}, L"未知 [大小]"},
      {{L"a", L"", L"同一句", L"b", L"文件夹", L"同一句"}, L"重复 同一句"},
      {{L"a", L"", L" \n "}, L"错误.收藏内容为空"},
  };
  for (const auto& c : cases) {
    Fill(ZemFavoriteEditBoxes(), c.cells);
    const auto before = ZemFavorites();
    // Cleared first, so that a set flag can come only from this save.
    ZemSettingsReloadFlag(kZemReloadFavorites) = false;
    ZemSaveFavoriteTable();
    EXPECT_EQ(LastNotice(), c.notice) << ZemWideToUtf8(c.cells[2]);
    const bool saved = std::wstring(c.notice) == L"收藏.已保存";
    EXPECT_EQ(ZemSettingsReloadFlag(kZemReloadFavorites), saved);
    if (!saved) {
      ASSERT_EQ(ZemFavorites().size(), before.size());
    } else {
      ASSERT_EQ(ZemFavorites().size(), 1u);
      // The target word is stored without the blank typed after it.
      EXPECT_EQ(ZemFavorites()[0].target, c.cells[1] == L"文件 " ? L"文件" : L"");
    }
  }
}

}  // namespace

namespace {

// Runs against the drives of the machine instead of a fake, so it needs at least one that the
// listing accepts. Only general bounds are checked: a letter from A to Z and a label of at most 64
// characters.
TEST(EditorsSystemDrives, TheRealSourceRunsOnce) {
  const std::vector<ZemSystemDrive> drives = ZemSystemDrivesWin32();
  // What the platform answered, for the record.
  for (const ZemSystemDrive& d : drives)
    std::printf("drive %c: type %d volume %d fs \"%s\" label \"%s\"\n", static_cast<char>(d.letter), d.type,
                d.volumeRead, ZemWideToUtf8(d.fileSystem).c_str(), ZemWideToUtf8(d.label).c_str());
  ASSERT_FALSE(drives.empty());
  for (const ZemSystemDrive& d : drives) {
    EXPECT_GE(d.letter, L'A');
    EXPECT_LE(d.letter, L'Z');
    EXPECT_LE(d.label.size(), 64u);
  }
}

}  // namespace

namespace {

std::vector<std::vector<ZemMenuItem>> g_shownMenus;
// Copies the entries instead of showing a menu. The choice is made separately, by a call of
// ZemSetMenuChoice with the id of an entry.
int RecordMenu(HWND, ZemPoint, const std::vector<ZemMenuItem>& items, float) {
  g_shownMenus.push_back(items);
  return 1;
}

// Adds recorded menus and fake account rights, for commands that open a menu or change a right of
// the account.
class PageCommands : public Editors {
 protected:
  void SetUp() override {
    Editors::SetUp();
    g_shownMenus.clear();
    ZemSetMenuShowForTests(&RecordMenu);
    ZemSetAccountRightsForTests(&rights);
  }
  // The pointer to the rights member is withdrawn before this object goes, and the base fixture is
  // taken down last, in the reverse order of SetUp.
  void TearDown() override {
    ZemSetMenuShowForTests(nullptr);
    ZemSetAccountRightsForTests(nullptr);
    Editors::TearDown();
  }
  AccountRightsFake rights;
};

TEST_F(PageCommands, TheReadLimitMenuMarksTheLimitAndAChoiceIsApplied) {
  ZemReadRules().readLimitMb = 2;
  Build(9);
  ZemSetCommand(RowOf(4102), 0);
  ASSERT_EQ(g_shownMenus.size(), 1u);
  const auto& items = g_shownMenus[0];
  ASSERT_EQ(items.size(), 11u);
  EXPECT_EQ(items[0].id, 3960);
  EXPECT_EQ(items[0].label, L"设置.内容搜索限制.不限制");
  // Entry 2 carries the mark for the current limit of 2 MB.
  EXPECT_TRUE(items[2].marked);
  // 3969 less the first id, 3960, is entry 9, which sets 512 MB. This choice uses up the open
  // menu, so the one after it is ignored.
  ZemSetMenuChoice(3969);
  EXPECT_EQ(ZemReadRules().readLimitMb, 512);
  EXPECT_EQ(LastNotice(), L"提示.读取限制已保存");
  // A choice of a menu that is no longer open does nothing.
  ZemSetMenuChoice(3960);
  EXPECT_EQ(ZemReadRules().readLimitMb, 512);
}

TEST_F(PageCommands, MemoryLockTimingAndLanguageCommands) {
  // From -1 the command adds the right and from 1 it removes it. A failed attempt leaves the state
  // as it was and says so. A null notice means that the text is not compared.
  const struct {
    int32_t before, after;
    bool succeeds;
    const wchar_t* notice;
  } cases[] = {{-1, 2, true, L"设置.内存.当前状态设置.内存.状态已授予"},
               {1, 3, true, L"设置.内存.当前状态设置.内存.状态已移除"},
               {3, 0, true, nullptr},
               {-2, -2, false, L"设置.内存.操作失败"}};
  for (const auto& c : cases) {
    rights.state = c.before;
    rights.grantSucceeds = c.succeeds;
    ZemSetCommand(nullptr, 392);
    EXPECT_EQ(rights.state, c.after) << c.before;
    if (c.notice) EXPECT_EQ(LastNotice(), c.notice);
  }
  // State 3 (removed, token still holds it) adds the right again.
  EXPECT_EQ(rights.grants, 2);
  EXPECT_EQ(rights.removals, 1);

  // This command fills the sync text and leaves perfDbText empty; the command after it empties the
  // sync text again.
  ZemSetCommand(nullptr, 394);
  EXPECT_TRUE(FakeEngine().perfDbText.empty());
  EXPECT_FALSE(FakeEngine().perfSyncText.empty());
  ZemSetCommand(nullptr, 397);
  EXPECT_TRUE(FakeEngine().perfSyncText.empty());

  Build(3);
  ZemSetCommand(RowOf(322), 0);
  ASSERT_EQ(g_shownMenus.size(), 1u);
  ASSERT_EQ(g_shownMenus[0].size(), 7u);
  EXPECT_TRUE(g_shownMenus[0][0].marked);
  // The first of the seven languages is marked before the choice; id 921 then sets language 1.
  ZemSetMenuChoice(921);
  EXPECT_EQ(main->language, 1);
}

}  // namespace

namespace {

TEST_F(Editors, AJobOfABusyEngineWaitsAndItsOutcomeAfterTheWindowClosedIsDropped) {
  g_jobs.state = 1;  // busy, and stays busy
  ZemAddExcludedDir(L"D:\\\\x");
  // Running the queue again and again while the engine is busy must neither call the engine nor
  // lose the job.
  for (int i = 0; i < 5; ++i) ZemRunQueuedEngineJobs();
  EXPECT_EQ(ZemEngineJobQueue().size(), 1u);
  EXPECT_TRUE(g_jobs.calls.empty());
  // Counted after queuing, because queuing shows a notice of its own.
  const size_t notices = Notices().size();
  // The settings window goes; the engine becomes idle later.
  ZemSettings().hwnd = nullptr;
  g_jobs.state = 0;
  // The job itself still runs with the window gone, since the user had asked for it; only the
  // notice about its outcome is dropped.
  ZemRunQueuedEngineJobs();
  ZemSettings().hwnd = window;
  ASSERT_EQ(g_jobs.calls.size(), 1u);
  EXPECT_TRUE(ZemEngineJobQueue().empty());
  EXPECT_EQ(Notices().size(), notices);
}

}  // namespace
