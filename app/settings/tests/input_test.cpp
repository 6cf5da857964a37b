// The settings window's input and commands: a press and a release make one
// click only on the same control of the same row, the wheel, Escape, the
// hot-key recorder and its texts, the menus carried out by the menu that was
// opened, renaming, the creation keyword and the small setting texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/user_data.h"
#include "app/settings/commands/commands.h"
#include "app/settings/input/input.h"
#include "app/settings/layout/layout.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/tests/pages_fakes.h"
#include "app/settings/tests/settings_fixture.h"
#include "app/base/localisation.h"
#include "app/links/system_texts.h"
#include "app/base/program_utils.h"
#include "app/ui/render/render_ops.h"
#include "app/shell/tests/fake_neighbours.h"
#include "app/base/win32.h"
#include "app/core/tray_hotkeys.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"
#include "app/ui/dialogs/dialogs.h"

namespace {

// Tests here send Win32 messages or command ids straight to the settings code and then read the
// results back from the configuration, the notices and a log of faked calls. Input registers a
// small page of known rows, lays it out at a fixed client size and replaces keyboard state and
// menus with scripted sources. Recorder, Rename and Commands derive from it and add a real main
// window, extra profiles or scripted confirmation answers. Most cases in a table build on the
// state left by the case before, so their order matters.
constexpr int kInputPage = 40;
constexpr float kWidth = 980, kHeight = 740;

// Two switches with real commands, a note with a secondary button, two
// time-display galleries and, for scrolling, many plain notes.
void InputPage() {
  // The rows of this first card must stay in step with InputRow, which the tests use as an index
  // into section 0. A row inserted here needs an enumerator at the same place.
  ZemSetAddCard(0, L"输入");
  ZemSetRowInit sidebar;
  sidebar.id = 376, sidebar.kind = kZemSetSwitch, sidebar.label = L"显示侧栏", sidebar.on = true;
  ZemSetAddRow(sidebar);
  ZemSetRowInit hover;
  hover.id = 313, hover.kind = kZemSetSwitch, hover.label = L"悬停高亮", hover.on = true;
  ZemSetAddRow(hover);
  ZemSetRowInit note;
  // The note carries two ids: 339 for the row itself and 337 for its button. The note test tells
  // them apart by the settings they would flip, showStatusBar and showControlButtons.
  note.id = 339, note.kind = kZemSetNote, note.label = L"状态栏", note.secondaryId = 337, note.secondaryText = L"按钮";
  ZemSetAddRow(note);
  ZemSetAddGalleryRow(3700, L"时间", L"", kZemGalleryTimeDisplay, -1);
  // Both galleries get the same base id, 3700, so an id alone can't tell a tile of one from a tile
  // of the other. The cross-gallery case of the click test depends on this.
  ZemSetAddGalleryRow(3700, L"驱动器", L"", kZemGalleryDriveBar, -1);
  ZemSetAddCard(0, L"更多");
  // Thirty extra rows make the content taller than the window by more than two wheel notches,
  // which the scroll test asserts before it starts.
  for (int i = 0; i < 30; ++i) {
    ZemSetRowInit n;
    n.kind = kZemSetNote;
    n.label = L"说明 " + std::to_wstring(i);
    ZemSetAddRow(n);
  }
}

// The values are positions in the first card, counted from 0 in the order InputPage adds its rows.
enum InputRow { kSidebarSwitch, kHoverSwitch, kNoteWithButton, kTimeGallery, kDriveGallery };

// A bit set read by the hot-key recorder: 1 is Alt, 2 Ctrl, 4 Shift and 8 Win, so 6 means Ctrl +
// Shift. It is separate from g_keys, which holds the Ctrl and Shift flags that mouse clicks look
// at.
int g_modifiers = 0;
int HeldModifiers() { return g_modifiers; }
ZemKeyModifiers g_keys;
ZemKeyModifiers KeyModifiers() { return g_keys; }

struct ShownMenu {
  std::vector<ZemMenuItem> items;
  float width = 0;
};
std::vector<ShownMenu> g_menus;
// Stands in for showing a menu: it stores the items and returns at once without choosing. A test
// makes the choice later by sending kZemWmMenuCommand with an item id, so the settings code
// regards the menu as open in between.
int RecordMenu(HWND, ZemPoint, const std::vector<ZemMenuItem>& items, float width) {
  g_menus.push_back({items, width});
  return 1;
}

class Input : public SettingsTest {
 protected:
  // The page is registered, sized and painted before any test asks for a row's position, because
  // the On... helpers read geometry from the laid-out rows.
  void SetUp() override {
    SettingsTest::SetUp();
    ZemResetConfigForTests();
    // This becomes profile 0, the main window's profile. Its name turns up in the recorder's
    // notices and in the double-Ctrl menu, and profiles added by derived fixtures start at index
    // 1.
    ZemProfileAdd(L"默认窗口");
    ZemSetRegisterPage(kInputPage, &InputPage);
    MakeWindow(static_cast<int>(kWidth), static_cast<int>(kHeight));
    ZemSetClientSizeForTests(true, kWidth, kHeight);
    ZemSettings().pageId = kInputPage;
    ZemSetPaint(window);
    ZemSetHeldModifiersSourceForTests(&HeldModifiers);
    ZemSetKeyModifierSourceForTests(&KeyModifiers);
    ZemSetMenuShowForTests(&RecordMenu);
    g_modifiers = 0;
    g_keys = {};
    g_menus.clear();
    // Comes last so that calls logged during setup don't count towards Saves() or Count().
    FakeReset();
  }
  // The sources are process-wide, so each is put back to its default here; a later test would
  // otherwise still read this fixture's globals. The key-name source is reset too, although SetUp
  // doesn't set it.
  void TearDown() override {
    ZemSetHeldModifiersSourceForTests(nullptr);
    ZemSetKeyModifierSourceForTests(nullptr);
    ZemSetMenuShowForTests(nullptr);
    ZemSetKeyNameSourceForTests(nullptr);
    ZemNoticesDropWindow(window);
    ZemSetRegisterPage(kInputPage, nullptr);
    // Only a test that bound a real window, as Recorder does, has one to destroy. The handle is
    // cleared before the base teardown so that nothing there sees a destroyed window.
    if (main->hwnd && IsWindow(main->hwnd)) DestroyWindow(main->hwnd);
    main->hwnd = nullptr;
    SettingsTest::TearDown();
    ZemResetConfigForTests();
  }
  // Uses at() for both lookups, so a page without the expected rows throws and fails the test
  // instead of reading past the end.
  static const ZemSetRow& Row(InputRow r) { return ZemSettings().sections.at(0).rows.at(r); }
  // The middle of a row's control, in client coordinates.
  static ZemPoint OnControl(InputRow r) {
    const ZemSetRow& row = Row(r);
    // The control is right-aligned inside two margins. With unscaled lengths its right edge is 980
    // - 28 - 18 = 934, so a control 40 wide has its middle at x = 914. Row positions are in
    // content coordinates, hence the subtraction of scrollY below.
    const float right = kWidth - ZemSetScale(28) - ZemSetScale(18);
    return {right - row.controlWidth / 2, row.y + row.height / 2 - ZemSettings().scrollY};
  }
  static ZemPoint OnSecondary(InputRow r) {
    const ZemSetRow& row = Row(r);
    // The secondary button sits to the left of the control with a gap of 10, so its right edge is
    // the control's right edge less the control width and the gap.
    const float right = kWidth - ZemSetScale(28) - ZemSetScale(18) - row.controlWidth - ZemSetScale(10);
    return {right - row.secondaryWidth / 2, row.y + row.height / 2 - ZemSettings().scrollY};
  }
  static ZemPoint OnLabel(InputRow r) {
    const ZemSetRow& row = Row(r);
    // A point near the left edge of the content, on the row but away from the control at its right
    // end.
    return {ZemSetContentLeft() + ZemSetScale(30), row.y + row.height / 2 - ZemSettings().scrollY};
  }
  static ZemPoint OnTile(InputRow r, int tile) {
    const ZemSetRow& row = Row(r);
    const ZemRect& t = row.galleryRects.at(static_cast<size_t>(tile));
    // Tile rectangles are relative to the top of their row, so row.y is added for the vertical
    // position but nothing for the horizontal one.
    return {(t.left + t.right) / 2, row.y + (t.top + t.bottom) / 2 - ZemSettings().scrollY};
  }
  // Calls the window procedure directly rather than through the message queue, so the message has
  // been handled when this returns and the test can check the result on the next line.
  LRESULT Send(UINT message, WPARAM wParam, LPARAM lParam) { return ZemSetWndProc(window, message, wParam, lParam); }
  // Fractions are cut off, as mouse messages carry whole pixels. The coordinates are relative to
  // the client area, which is right for button messages but not for the wheel.
  static LPARAM At(ZemPoint p) { return MAKELPARAM(static_cast<int>(p.x), static_cast<int>(p.y)); }
  void Click(ZemPoint press, ZemPoint release) {
    Send(WM_LBUTTONDOWN, MK_LBUTTON, At(press));
    Send(WM_LBUTTONUP, 0, At(release));
  }
  // Counts the logged save calls since the last FakeReset, so a test that wants the saves of one
  // step resets the log just before it.
  int Saves() const { return static_cast<int>(std::count(FakeCalls().begin(), FakeCalls().end(), "ZemSaveConfig")); }
  std::vector<std::wstring> Notices() {
    std::vector<std::wstring> texts;
    for (const ZemNotice& n : ZemNoticesOf(window)->notices) texts.push_back(n.text);
    return texts;
  }
  // Gives an empty string when no notice has been shown, so a comparison fails normally instead of
  // reading the back of an empty vector.
  std::wstring LastNotice() {
    const auto all = Notices();
    return all.empty() ? L"" : all.back();
  }
};

TEST_F(Input, APressAndAReleaseRunACommandOnlyOnTheSameControlOfTheSameRow) {
  struct Case {
    const char* name;
    ZemPoint press, release;
    bool sidebar, hover;
    int timeDisplay;
  };
  // Each case starts from showSidebar and hoverHighlight on, time display 0.
  const Case cases[] = {
      {"switch clicked", OnControl(kSidebarSwitch), OnControl(kSidebarSwitch), false, true, 0},
      {"released on the next row's switch", OnControl(kSidebarSwitch), OnControl(kHoverSwitch), true, true, 0},
      {"released on the switch's label", OnControl(kHoverSwitch), OnLabel(kHoverSwitch), true, true, 0},
      {"tile 2 clicked", OnTile(kTimeGallery, 2), OnTile(kTimeGallery, 2), true, true,
       Row(kTimeGallery).galleryValues.at(2)},
      {"tile 1 of one gallery, released on tile 1 of another", OnTile(kTimeGallery, 1), OnTile(kDriveGallery, 1),
       true, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    main->showSidebar = main->hoverHighlight = true;
    main->timeDisplay = 0;
    // Starts at 1 and must still be 1 after every case: a release on the drive gallery must not
    // change that setting when the press was on the time gallery.
    main->driveProgressBar = 1;
    Click(c.press, c.release);
    EXPECT_EQ(main->showSidebar, c.sidebar);
    EXPECT_EQ(main->hoverHighlight, c.hover);
    EXPECT_EQ(main->timeDisplay, c.timeDisplay);
    EXPECT_EQ(main->driveProgressBar, 1);
    // A command can change what the page shows, and a release on an invalidated layout runs
    // nothing. Laying out again gives the next case valid rows to press.
    ZemSetLayout();
  }
}

TEST_F(Input, ANoteRunsItsSecondaryButtonOnlyFromTheButtonAndNeverItsOwnId) {
  main->showControlButtons = main->showStatusBar = true;
  Click(OnSecondary(kNoteWithButton), OnLabel(kNoteWithButton));
  EXPECT_TRUE(main->showControlButtons);
  EXPECT_TRUE(main->showStatusBar);
  // Even a full click on the note's own text must leave showStatusBar alone, because a note with a
  // secondary button reacts through that button only.
  Click(OnLabel(kNoteWithButton), OnLabel(kNoteWithButton));
  EXPECT_TRUE(main->showStatusBar) << "a note with a button never runs its own id";
  Click(OnSecondary(kNoteWithButton), OnSecondary(kNoteWithButton));
  EXPECT_FALSE(main->showControlButtons);
  EXPECT_TRUE(main->showStatusBar);
}

TEST_F(Input, AReleaseAfterTheLayoutWasInvalidatedRunsNothing) {
  main->showSidebar = true;
  Send(WM_LBUTTONDOWN, MK_LBUTTON, At(OnControl(kSidebarSwitch)));
  // Imitates a change that arrives between press and release. The rows may have moved by then, so
  // the remembered press can no longer be matched to a control.
  ZemSettings().layoutDirty = true;
  Send(WM_LBUTTONUP, 0, At(OnControl(kSidebarSwitch)));
  EXPECT_TRUE(main->showSidebar);
  EXPECT_EQ(Saves(), 0);
  // The next press and release on a fresh layout run once, and save once.
  ZemSetLayout();
  Click(OnControl(kSidebarSwitch), OnControl(kSidebarSwitch));
  EXPECT_FALSE(main->showSidebar);
  EXPECT_EQ(Saves(), 1);
  // A release without a press runs nothing.
  Send(WM_LBUTTONUP, 0, At(OnControl(kSidebarSwitch)));
  EXPECT_FALSE(main->showSidebar);
}

TEST_F(Input, APlainClickClearsTheChipSelectionAndCtrlOrShiftKeepIt) {
  ZemSettingsState& s = ZemSettings();
  // A switch's label runs no command, as the click test shows, so these clicks affect the
  // selection and nothing else.
  const ZemPoint somewhere = OnLabel(kHoverSwitch);
  struct Case {
    bool ctrl, shift;
    size_t kept;
  };
  for (const Case c : {Case{false, false, 0}, Case{true, false, 2}, Case{false, true, 2}}) {
    s.selectedRules = {{0, 1}, {0, 2}};
    s.selectionAnchor = {0, 1};
    g_keys = {c.ctrl, c.shift};
    Click(somewhere, somewhere);
    EXPECT_EQ(s.selectedRules.size(), c.kept) << c.ctrl << c.shift;
    // The anchor goes together with the selection: it is unset when the two chips are cleared and
    // still set when Ctrl or Shift keeps them.
    EXPECT_EQ(s.selectionAnchor.Set(), c.kept > 0);
  }
}

TEST_F(Input, AWheelNotchScrolls102AndStaysInsideTheContent) {
  ZemSettingsState& s = ZemSettings();
  // Guarantees room for two full notches of 102 each, so the first scroll isn't cut short by the
  // end of the content.
  ASSERT_GT(s.contentHeight, kHeight + 204);
  // WM_MOUSEWHEEL carries screen coordinates, unlike the button messages, so the client point has
  // to be converted first.
  POINT screen{500, 300};
  ClientToScreen(window, &screen);
  const LPARAM at = MAKELPARAM(screen.x, screen.y);
  // The wheel delta is the signed high word of wParam. The cast keeps the bits of -120, which the
  // receiver reads back as one notch towards the user, scrolling the content down.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at);
  EXPECT_FLOAT_EQ(s.scrollY, 102);
  // Two notches up would move 204 from a position of 102, to -102; the result is held at 0.
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), at);
  EXPECT_FLOAT_EQ(s.scrollY, 0) << "never below 0";
  // Forty notches ask for 4080, and the position must stop at the content height less the window
  // height.
  for (int i = 0; i < 40; ++i) Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), at);
  EXPECT_FLOAT_EQ(s.scrollY, s.contentHeight - kHeight) << "never past the content";
  // Left of the sidebar's edge the sidebar scrolls; its rows fit, so nothing moves.
  POINT side{20, 300};
  ClientToScreen(window, &side);
  Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(side.x, side.y));
  EXPECT_FLOAT_EQ(s.sidebarScrollY, 0);
}

TEST_F(Input, APressOnTheSidebarShowsThatPageAndTheGroupHeaderFolds) {
  ZemSidebarRow rows[16];
  const int n = ZemSetSidebarRows(rows, 16);
  ASSERT_GT(n, 3);
  auto click = [&](int position) {
    // Aims 17 below the top of the row, at x = 40. The positions come from the rows read at the
    // start, so this relies on the sidebar staying unfolded until the header is clicked.
    const ZemPoint p{ZemSetScale(40), rows[position].top + ZemSetScale(17)};
    Click(p, p);
  };
  click(0);
  EXPECT_EQ(ZemSettings().pageId, 0);
  // Stays -1 if no visible row is a group header, and the assertion below then stops the test
  // before -1 is used as an index.
  int header = -1;
  for (int i = 0; i < n; ++i)
    if (ZemSettingsCategories()[rows[i].category].groupHeader) header = i;
  ASSERT_GE(header, 0);
  click(header);
  EXPECT_FALSE(ZemSettings().windowGroupExpanded);
  EXPECT_LT(ZemSetSidebarRows(rows, 16), n);
}

TEST_F(Input, EscapeClosesTheDialogFirstUnfocusesABoxOrClosesTheWindow) {
  ZemSettingsState& s = ZemSettings();
  // Three Escapes go to the same window, and each one undoes only the topmost state: first the
  // dialog, then the focus of the edit box, and the window itself when neither is left.
  s.rebuildDialog.open = true;
  Send(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(s.rebuildDialog.open);
  EXPECT_TRUE(IsWindow(window));
  ZemEditBox::Attach(&s.excludeEdit, window, [] {});
  ZemEditBox::SetFocused(&s.excludeEdit, window, true);
  Send(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(s.excludeEdit.focused);
  EXPECT_TRUE(IsWindow(window));
  Send(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(IsWindow(window));
}

// Adds a real, never shown main window, because a system hot key has to be registered for a window
// handle.
class Recorder : public Input {
 protected:
  void SetUp() override {
    Input::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"ZemSettingsTestMain";
    // The result is ignored on purpose of reuse: from the second test on, the class already
    // exists, registration fails and CreateWindowExW uses the class registered earlier.
    RegisterClassW(&wc);
    HWND hwnd = CreateWindowExW(0, L"ZemSettingsTestMain", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    ZemSearchWindow::BindHwnd(hwnd);  // the main window record is the one waiting for its window
    ASSERT_EQ(ZemMainHwnd(), hwnd);
    // Notice texts are fixed here so the tests can compare whole sentences. The opening bracket
    // and the profile name come before this text, and the key name follows it.
    ZemLanguageTables()[0][L"提示.模式快捷键已更新"] = L"」的快捷键已改为 ";
    ZemLanguageTables()[0][L"提示.模式快捷键已清除"] = L"」的快捷键已清除";
    ZemLanguageTables()[0][L"提示.快捷键需修饰键"] = L"需修饰键";
    ZemLanguageTables()[0][L"提示.快捷键被占用"] = L"被占用";
  }
  void TearDown() override {
    // Releases the main window's hot key, id 1, while its window still exists; Input::TearDown
    // destroys the window afterwards.
    if (main->hwnd) UnregisterHotKey(main->hwnd, 1);
    Input::TearDown();
  }
  // Sets the held modifiers before sending the key, since the recorder asks the replaced source
  // for them while it handles the message.
  void Key(int vk, int modifiers) {
    g_modifiers = modifiers;
    Send(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
  }
};

TEST_F(Recorder, RecordsAKeyWithModifiersRefusesOneWithoutAndClearsOnDelete) {
  ZemSettingsState& s = ZemSettings();
  s.recordingHotkey = true;
  Key(VK_CONTROL, 2);
  EXPECT_TRUE(s.recordingHotkey) << "a modifier alone only shows itself";
  EXPECT_EQ(ZemHotkeyRecordingText(), L"Ctrl + …");
  // A key without modifiers is refused with a notice, but recording goes on, so the user can
  // simply try again.
  Key('K', 0);
  EXPECT_TRUE(s.recordingHotkey);
  EXPECT_EQ(LastNotice(), L"需修饰键");
  FakeReset();
  // 6 is 2 + 4, Ctrl + Shift, which the notice below spells out.
  Key('K', 6);
  EXPECT_FALSE(s.recordingHotkey);
  EXPECT_EQ(Saves(), 1) << "the new key is saved";
  EXPECT_EQ(main->hotKeyModifiers, 6);
  EXPECT_EQ(main->hotKeyVirtualKey, 'K');
  EXPECT_EQ(LastNotice(), L"「默认窗口」的快捷键已改为 Ctrl + Shift + K");
  // Escape ends recording and changes nothing.
  s.recordingHotkey = true;
  // Remembers the count instead of expecting zero, because the earlier steps have already left
  // notices behind.
  const size_t notices = Notices().size();
  Key(VK_ESCAPE, 0);
  EXPECT_FALSE(s.recordingHotkey);
  EXPECT_EQ(main->hotKeyVirtualKey, 'K');
  EXPECT_EQ(Notices().size(), notices);
  EXPECT_TRUE(IsWindow(window)) << "Escape while recording does not close the window";
  // Delete clears the key and saves.
  s.recordingHotkey = true;
  FakeReset();
  // Delete is accepted without a modifier, unlike K above, because it clears the key instead of
  // becoming one.
  Key(VK_DELETE, 0);
  EXPECT_FALSE(s.recordingHotkey);
  EXPECT_EQ(main->hotKeyModifiers, 0);
  EXPECT_EQ(main->hotKeyVirtualKey, 0);
  EXPECT_FALSE(main->hotKeyRegistered);
  EXPECT_EQ(Saves(), 1);
  EXPECT_EQ(LastNotice(), L"「默认窗口」的快捷键已清除");
}

TEST_F(Recorder, AnOccupiedCombinationKeepsTheOldKey) {
  ASSERT_TRUE(ZemSetHotKey(main, 2, 'J'));
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"ZemSettingsTestOther";
  RegisterClassW(&wc);
  HWND other = CreateWindowExW(0, L"ZemSettingsTestOther", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
  // Takes Ctrl + Alt + Q for another window, so the main window's attempt to register it must
  // fail. The assertion also fails if some other program on the machine already holds that
  // combination.
  ASSERT_TRUE(RegisterHotKey(other, 77, MOD_CONTROL | MOD_ALT, 'Q'));
  ZemSettings().recordingHotkey = true;
  // 3 is Alt (1) plus Ctrl (2), the combination just taken.
  Key('Q', 3);
  UnregisterHotKey(other, 77);
  DestroyWindow(other);
  EXPECT_EQ(LastNotice(), L"被占用");
  EXPECT_EQ(main->hotKeyModifiers, 2);
  EXPECT_EQ(main->hotKeyVirtualKey, 'J');
  // An occupied combination ends the recording, whereas a key without modifiers leaves it running.
  EXPECT_FALSE(ZemSettings().recordingHotkey);
}

// Replaces the keyboard layout's key names, so that the expected texts don't depend on the
// machine's language or layout.
std::wstring NoName(int) { return L""; }
std::wstring LayoutName(int vk) { return vk == VK_SPACE ? L"Space" : L""; }

// Modifiers are named in the fixed order Ctrl, Alt, Shift, Win, which isn't the order of their
// bits. Letters, digits and F-keys (116 is F5, 123 is F12) need no layout name; other keys ask the
// name source, and an empty answer gives "?".
TEST(HotkeyText, NamesModifiersInOrderAndTheKey) {
  struct Case {
    int modifiers, key;
    std::wstring (*names)(int);
    const wchar_t* text;
  };
  const Case cases[] = {
      {6, 'K', nullptr, L"Ctrl + Shift + K"},
      {0, 116, nullptr, L"F5"},
      {15, '7', nullptr, L"Ctrl + Alt + Shift + Win + 7"},
      {8, 123, nullptr, L"Win + F12"},
      {2, VK_SPACE, &LayoutName, L"Ctrl + Space"},
      {1, 0xE8, &NoName, L"Alt + ?"},
  };
  for (const Case& c : cases) {
    ZemSetKeyNameSourceForTests(c.names);
    EXPECT_EQ(ZemHotkeyText(c.modifiers, c.key), c.text);
  }
  ZemSetKeyNameSourceForTests(nullptr);
  // The layout's own name of a key with a scan code is not "?".
  EXPECT_NE(ZemHotkeyText(0, VK_SPACE), L"?");
}

TEST_F(Input, AMenuChoiceIsCarriedOutByTheMenuThatWasOpened) {
  // Command 341 opens the zoom menu, and 341 is also the id of its first item. The id alone is
  // therefore ambiguous, and a choice has to go to the menu that is open rather than back through
  // the commands.
  ZemSetCommand(nullptr, 341);
  ASSERT_EQ(g_menus.size(), 1u);
  ASSERT_EQ(g_menus[0].items.size(), 16u);
  EXPECT_EQ(g_menus[0].items.front().label, L"50%");
  // The 16 items run from 50% to 200% in steps of ten, with ids 341 to 356, so item i stands for 5
  // + i tenths. Item 5 is 10 tenths, the current zoom, and id 356 gives 20.
  EXPECT_TRUE(g_menus[0].items[5].marked) << "zoom 10 is checked";
  Send(kZemWmMenuCommand, 341, 0);
  EXPECT_EQ(main->zoomTenths, 5);
  ZemSetCommand(nullptr, 341);
  Send(kZemWmMenuCommand, 356, 0);
  EXPECT_EQ(main->zoomTenths, 20);
  // A choice that no open menu offered does nothing, nor does a second one.
  main->focusLossBehaviour = 0;
  Send(kZemWmMenuCommand, 332, 0);
  EXPECT_EQ(main->focusLossBehaviour, 0);
  ZemSetCommand(nullptr, 331);
  Send(kZemWmMenuCommand, 356, 0);
  EXPECT_EQ(main->zoomTenths, 20) << "356 is not an item of the lose-focus menu";
  ZemSetCommand(nullptr, 331);
  Send(kZemWmMenuCommand, 332, 0);
  EXPECT_EQ(main->focusLossBehaviour, 1);
  Send(kZemWmMenuCommand, 331, 0);
  EXPECT_EQ(main->focusLossBehaviour, 1) << "the menu closed with its choice";
}

TEST_F(Input, TheDrawEngineMenuTellsOnlyAChange) {
  ZemLanguageTables()[0][L"提示.切换兼容模式"] = L"兼容";
  ZemLanguageTables()[0][L"提示.切换标准模式"] = L"标准";
  ZemConfigSetDrawingEngine(0);
  struct Case {
    int choice;
    int engine;
    size_t notices;
  };
  // The engine carries over from case to case, and the notice counts are running totals. Choosing
  // 901 while engine 0 is active adds none, the first 902 adds one, the repeated 902 none, and
  // going back adds the second.
  for (const Case c : {Case{901, 0, 0}, Case{902, 1, 1}, Case{902, 1, 1}, Case{901, 0, 2}}) {
    ZemSetCommand(nullptr, 321);
    Send(kZemWmMenuCommand, static_cast<WPARAM>(c.choice), 0);
    EXPECT_EQ(ZemConfigDrawingEngine(), c.engine);
    EXPECT_EQ(Notices().size(), c.notices);
  }
  EXPECT_EQ(Notices(), (std::vector<std::wstring>{L"兼容", L"标准"}));
}

TEST_F(Input, TheCreationKeywordIsTrimmedLimitedAndACancelChangesNothing) {
  ZemLanguageTables()[0][L"提示.关键词已保存"] = L"已保存";
  ZemLanguageTables()[0][L"提示.关键词已清空"] = L"已清空";
  ZemLanguageTables()[0][L"错误.关键词过长"] = L"过长";
  struct Case {
    std::wstring answer;
    bool cancelled;
    std::wstring keyword, notice;
  };
  // Each case starts from the keyword the one before left. Exactly 200 characters are accepted and
  // 201 are refused, not shortened, so the earlier 200 remain. A cancel keeps both the keyword and
  // the last notice, while an answer of only white space counts as empty and clears the keyword.
  const Case cases[] = {
      {L"  报告 \t", false, L"报告", L"已保存"},
      {std::wstring(200, L'字'), false, std::wstring(200, L'字'), L"已保存"},
      {std::wstring(201, L'字'), false, std::wstring(200, L'字'), L"过长"},
      {L"", true, std::wstring(200, L'字'), L"过长"},
      {L" \t\r\n", false, L"", L"已清空"},
  };
  for (const Case& c : cases) {
    // A null pointer means the dialog was cancelled, which differs from an empty answer. A real
    // answer is allocated with new[] and not freed here, so ownership passes along with the
    // message.
    wchar_t* text = nullptr;
    if (!c.cancelled) {
      text = new wchar_t[c.answer.size() + 1];
      std::copy(c.answer.begin(), c.answer.end(), text);
      text[c.answer.size()] = 0;
    }
    // wParam says which question is being answered: 2 is the creation keyword here, and 1 is the
    // renaming of a profile in the tests below.
    Send(WM_USER + 108, 2, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(main->createKeyword, c.keyword);
    EXPECT_EQ(LastNotice(), c.notice);
  }
}

class Rename : public Input {
 protected:
  void SetUp() override {
    Input::SetUp();
    // Each error text is set to its own key, so the last notice names exactly which check refused
    // the name.
    for (const wchar_t* key : {L"错误.窗口名称为空", L"错误.保留名称", L"错误.名称过长", L"错误.名称重复"})
      ZemLanguageTables()[0][key] = key;
    ZemLanguageTables()[0][L"状态栏.已重命名前缀"] = L"已重命名「";
    ZemProfileAdd(L"工作");
    ZemProfileAdd(L"Notes");
    // The window is open on profile 1 and bears its name. Together with the private mode below,
    // which refers to its owner by name, it makes three places that a rename has to keep equal.
    open = ZemSearchWindow::Create(false, 1);
    open->name = L"工作";
    ZemSearchMode mode;
    mode.id = L"m1";
    mode.privateFlag = 1;
    mode.owner = L"工作";
    ZemSearchModes().push_back(mode);
  }
  ZemSearchWindow* open = nullptr;
};

TEST_F(Rename, ChecksRunInOrderAndTheNameReachesTheProfileTheWindowAndItsModes) {
  struct Case {
    std::wstring entered;
    const wchar_t* notice;
    std::wstring name;  // the name afterwards
  };
  // The profile's own name isn't a duplicate of itself. The reserved name is also the name of
  // profile 0, so its notice shows that the reserved check runs before the duplicate check. 40
  // characters pass and 41 don't, "notes" beside "Notes" shows that case counts, and surrounding
  // spaces are removed.
  const Case cases[] = {
      {L"工作", L"已重命名「工作」", L"工作"},
      {L"   ", L"错误.窗口名称为空", L"工作"},
      {L"默认窗口", L"错误.保留名称", L"工作"},
      {std::wstring(41, L'a'), L"错误.名称过长", L"工作"},
      {L"Notes", L"错误.名称重复", L"工作"},
      {L"notes", L"已重命名「notes」", L"notes"},
      {std::wstring(40, L'b'), nullptr, std::wstring(40, L'b')},
      {L"  x  ", L"已重命名「x」", L"x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.entered.begin(), c.entered.end()));
    ZemRenameProfileCommit(1, c.entered);
    // A null notice means the text isn't compared for that case; the names below still are.
    if (c.notice) {
      EXPECT_EQ(LastNotice(), c.notice);
    }
    EXPECT_EQ(ZemProfileAt(1)->windowName, c.name);
    EXPECT_EQ(open->name, c.name);
    EXPECT_EQ(ZemSearchModes().back().owner, c.name);
  }
  // An open window's name is taken.
  ZemSearchWindow* other = ZemSearchWindow::Create(false, 2);
  other->name = L"旁边";
  EXPECT_FALSE(ZemRenameProfileCommit(1, L"旁边"));
  EXPECT_EQ(LastNotice(), L"错误.名称重复");
  // No profile 0 and no missing profile.
  EXPECT_FALSE(ZemRenameProfileCommit(0, L"主"));
  EXPECT_FALSE(ZemRenameProfileCommit(9, L"主"));
}

TEST_F(Rename, ACancelledDialogRenamesNothingAndShowsNothing) {
  ZemSettings().hwnd = window;
  ZemSetCommand(nullptr, 1441);  // opens the dialog for profile 1
  // The null text reports a cancel for the rename question, and the dialog window itself is closed
  // separately on the next line.
  Send(WM_USER + 108, 1, 0);
  ZemInputDialogClose(false);
  EXPECT_TRUE(Notices().empty());
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"工作");
}

TEST(SettingTexts, ExtensionsTypeNumbersAndSortPresets) {
  // Full-width and ordinary commas and semicolons, spaces, tabs and line breaks all separate
  // extensions. Empty pieces are dropped, and the rest are put in upper case and joined with plain
  // commas, so a text of separators alone gives an empty string.
  EXPECT_EQ(ZemSetNormalizeExtensions(L"txt；md ,log"), L"TXT,MD,LOG");
  EXPECT_EQ(ZemSetNormalizeExtensions(L",， ;\r\n"), L"");
  EXPECT_EQ(ZemSetNormalizeExtensions(L"Jpg，png\tgif"), L"JPG,PNG,GIF");
  // This test has no fixture, so it resets windows and configuration itself, here and again at the
  // end for the tests that follow.
  ZemResetWindowsForTests();
  ZemResetConfigForTests();
  EXPECT_EQ(ZemSortPresetIndex(), 0) << "no current window";
  ZemProfileAdd(L"默认窗口");
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  EXPECT_EQ(ZemSortPresetIndex(), 0) << "empty sort field";
  ZemProfileAt(0)->sortField = L"修改时间";
  ZemProfileAt(0)->sortAscending = true;
  EXPECT_EQ(ZemSortPresetIndex(), 4);
  // A valid field that belongs to no preset gives -1, which is different from the 0 returned for
  // an empty field or no window.
  ZemProfileAt(0)->sortField = L"路径";
  EXPECT_EQ(ZemSortPresetIndex(), -1);
  ZemResetWindowsForTests();
  ZemResetConfigForTests();
}

}  // namespace

namespace {

struct Asked {
  std::wstring title, message;
  std::string buttons;
};
std::vector<Asked> g_asked;
// The index of the button the scripted dialog reports. 0 is the first button, delete; 1 is cancel,
// and -1 is tested as an answer that picks neither.
int g_answer = 0;
int ScriptedAsk(HWND, const std::wstring& title, const std::wstring& message, const std::string& buttons) {
  g_asked.push_back({title, message, buttons});
  return g_answer;
}

class Commands : public Input {
 protected:
  void SetUp() override {
    Input::SetUp();
    g_asked.clear();
    g_answer = 0;
    ZemSetAskForTests(&ScriptedAsk);
    // The engine takes every rule set, so that chip deletions are applied.
    ZemSetConfigEngine(&configEngine);
    // Each text becomes its own key in angle brackets, so an assembled message shows which parts
    // were used and in what order.
    for (const wchar_t* key :
         {L"设置.窗口管理.删除确认前缀", L"设置.窗口管理.删除确认后缀", L"设置.窗口管理.删除确认.正在打开",
          L"设置.窗口管理.删除确认.双击Ctrl目标", L"设置.窗口管理.删除确认.专属模式前缀",
          L"设置.窗口管理.删除确认.专属模式后缀", L"通用词.删除", L"通用词.取消", L"通用词.禁用"})
      ZemLanguageTables()[0][key] = std::wstring(L"<") + key + L">";
    ZemLanguageTables()[0][L"设置.内容搜索限制.删除已选"] = L"删除 {0} 项";
    ZemLanguageTables()[0][L"设置.内容搜索限制.批量删除确认"] = L"删除这 {0} 项？";
  }
  void TearDown() override {
    ZemSetAskForTests(nullptr);
    // The engine is a member of this fixture and is destroyed with it, so the settings must let go
    // of its address first.
    ZemSetConfigEngine(nullptr);
    ZemGlobals().doubleCtrlTarget.clear();
    Commands::Input::TearDown();
  }
  int Count(const std::string& call) const {
    return static_cast<int>(std::count(FakeCalls().begin(), FakeCalls().end(), call));
  }
  FakeConfigEngine configEngine;
};

TEST_F(Commands, TheDoubleCtrlMenuListsNamedProfilesAndAChoiceFollowsTheName) {
  ZemProfileAdd(L"A");
  ZemProfileAdd(L"");
  ZemProfileAdd(L"B");
  ASSERT_NE(ZemSettings().hwnd, nullptr);
  ASSERT_NE(ZemSettingsTargetWindow(), nullptr);
  ZemSetCommand(nullptr, 311);
  ASSERT_EQ(g_menus.size(), 1u) << ZemSetOpenMenu();
  std::vector<int> ids;
  for (const ZemMenuItem& item : g_menus[0].items) ids.push_back(item.id);
  // Id 1 is the off item and profile i has id i + 2. Profile 2 has no name and is left out, so id
  // 4 is skipped and B, profile 3, keeps id 5 although it is the fourth item.
  EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(g_menus[0].items[0].label, L"<通用词.禁用>");
  EXPECT_EQ(g_menus[0].items[2].label, L"A");
  EXPECT_EQ(g_menus[0].items[3].label, L"B");
  EXPECT_TRUE(g_menus[0].items[0].marked) << "off while the target is empty";
  Send(kZemWmMenuCommand, 5, 0);
  EXPECT_EQ(ZemGlobals().doubleCtrlTarget, L"B");
  EXPECT_EQ(Count("ZemDoubleCtrlHookStart"), 1);
  EXPECT_EQ(Saves(), 1);
  // Profile 1 loses its name while the menu is open: its item empties the target.
  ZemSetCommand(nullptr, 311);
  EXPECT_TRUE(g_menus[1].items[3].marked);
  // The choice is resolved when it arrives, not when the menu was built: id 3 leads to profile 1,
  // whose name is now empty, and that empty name becomes the target.
  ZemProfileAt(1)->windowName.clear();
  Send(kZemWmMenuCommand, 3, 0);
  EXPECT_EQ(ZemGlobals().doubleCtrlTarget, L"");
  EXPECT_EQ(Count("ZemDoubleCtrlHookStart"), 2);
  // Items 1 and 2 of this menu are not the preview and autostart commands.
  ZemSetCommand(nullptr, 311);
  Send(kZemWmMenuCommand, 2, 0);
  EXPECT_EQ(ZemGlobals().doubleCtrlTarget, L"默认窗口");
  EXPECT_EQ(Count("ZemPreviewToggle"), 0);
}

TEST_F(Commands, DeletingAProfileAsksWithWhatItTakesAndOnlyTheDeleteButtonDeletes) {
  ZemProfileAdd(L"甲");
  ZemProfileAdd(L"乙");
  ZemSearchWindow* open = ZemSearchWindow::Create(false, 2);
  open->name = L"乙";
  ZemGlobals().doubleCtrlTarget = L"乙";
  // Three private modes belong to the profile, so the question must give the number 3 and the
  // deletion must remove them as well.
  for (int i = 0; i < 3; ++i) {
    ZemSearchMode m;
    m.id = L"m" + std::to_wstring(i);
    m.privateFlag = 1;
    m.owner = L"乙";
    ZemSearchModes().push_back(m);
  }
  // Neither cancel nor -1 may delete the profile or touch the double-Ctrl target. Both rounds
  // still ask, which the count of two questions below confirms.
  for (int answer : {1, -1}) {
    g_answer = answer;
    ZemSetCommand(nullptr, 1702);
    EXPECT_EQ(ZemProfileCount(), 3) << answer;
    EXPECT_EQ(ZemGlobals().doubleCtrlTarget, L"乙");
  }
  ASSERT_EQ(g_asked.size(), 2u);
  EXPECT_EQ(g_asked[0].title, ZemTr(L"设置.窗口管理.删除按钮"));
  // The question is built from optional parts: the name between prefix and suffix, then that the
  // window is open, that it is the double-Ctrl target, and how many private modes go with it. This
  // profile was set up to need all of them.
  EXPECT_EQ(g_asked[0].message,
            L"<设置.窗口管理.删除确认前缀>乙<设置.窗口管理.删除确认后缀><设置.窗口管理.删除确认.正在打开>"
            L"<设置.窗口管理.删除确认.双击Ctrl目标><设置.窗口管理.删除确认.专属模式前缀>3"
            L"<设置.窗口管理.删除确认.专属模式后缀>");
  EXPECT_EQ(g_asked[0].buttons,
            "[{\"text\":\"<通用词.删除>\",\"style\":\"danger\"},{\"text\":\"<通用词.取消>\"}]");
  FakeReset();
  g_answer = 0;
  ZemSetCommand(nullptr, 1702);
  EXPECT_EQ(ZemProfileCount(), 2);
  EXPECT_EQ(ZemProfileAt(1)->windowName, L"甲");
  // Deleting the target profile empties the target and starts the hook code once more, so it no
  // longer follows a name that is gone.
  EXPECT_EQ(ZemGlobals().doubleCtrlTarget, L"");
  EXPECT_EQ(Count("ZemDoubleCtrlHookStart"), 1);
  EXPECT_TRUE(ZemSearchModes().empty());
  EXPECT_GE(Saves(), 1);
  // 1700 (the main window), 1440, and 315 on the main window do nothing.
  g_asked.clear();
  ZemSetCommand(nullptr, 1700);
  ZemSetCommand(nullptr, 1440);
  ZemSetCommand(nullptr, 315);
  EXPECT_TRUE(g_asked.empty());
  EXPECT_EQ(ZemProfileCount(), 2);
  EXPECT_EQ(ZemInputDialogWindow(), nullptr);
}

TEST_F(Commands, Ids1600To1602RenameOnTheProfilesPageAndCopyOnThePerformancePage) {
  // With profile 0 this makes 163 profiles. Rename commands are 1440 plus the index, so profiles
  // 160 to 162 reach ids 1600 to 1602, which another page uses for copying. 1601 is 1440 + 161.
  for (int i = 1; i < 163; ++i) ZemProfileAdd((L"窗" + std::to_wstring(i)).c_str());
  ZemLanguageTables()[0][L"状态栏.已重命名前缀"] = L"「";
  auto answer = [&](const wchar_t* name) {
    const std::wstring text(name);
    wchar_t* copy = new wchar_t[text.size() + 1];
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = 0;
    Send(WM_USER + 108, 1, reinterpret_cast<LPARAM>(copy));
  };
  ZemSettings().pageId = 12;
  ZemSetCommand(nullptr, 1601);
  // On page 12 the command didn't start a rename, so an answer that arrives anyway has no profile
  // to go to and the name stays.
  answer(L"不该改名");
  EXPECT_EQ(ZemProfileAt(161)->windowName, L"窗161");
  ZemSettings().pageId = 7;
  ZemSetCommand(nullptr, 1601);
  answer(L"新名");
  EXPECT_EQ(ZemProfileAt(161)->windowName, L"新名");
  ZemInputDialogClose(false);
}

TEST_F(Commands, ANewCategoryTakesTheSmallestFreeTypeAndTheTablesKeepTheirLimits) {
  auto& boxes = ZemCategoryEditBoxes();
  auto row = [&](const wchar_t* type) {
    // A category row is three consecutive boxes: name, type and extensions. Row r therefore starts
    // at box 3 * r, and its type is box 3 * r + 1.
    for (const wchar_t* text : {L"名", type, L"TXT"}) {
      boxes.push_back(std::make_unique<ZemEditBox>());
      boxes.back()->SetText(text, false);
    }
  };
  // Types are read with spaces trimmed, and text that isn't a number is ignored. 1, 2, 3 and 5 are
  // in use, so the new row gets 4. Six rows fill boxes 0 to 17, which puts the new name in box 18
  // and the new type in box 19.
  for (const wchar_t* t : {L"1", L"2", L" 3 ", L"5", L"255", L"abc"}) row(t);
  ZemSetCommand(nullptr, 2001);
  ASSERT_EQ(boxes.size(), 21u);
  EXPECT_EQ(boxes[19]->text, L"4");
  EXPECT_TRUE(boxes[18]->focused) << "the new row's name cell";
  boxes.clear();
  // With 1 to 254 in use no type is left to suggest, so the row is still added but its type stays
  // empty.
  for (int t = 1; t <= 254; ++t) row(std::to_wstring(t).c_str());
  ZemSetCommand(nullptr, 2001);
  EXPECT_EQ(boxes.size(), 255u * 3);
  EXPECT_EQ(boxes[255 * 3 - 2]->text, L"") << "every type taken";
  row(L"");
  ZemSetCommand(nullptr, 2001);
  EXPECT_EQ(boxes.size(), 256u * 3) << "the 257th row is not added";
  // Delete commands are 2002 plus the row index, so this removes row 255, the last of 256. Row 300
  // in the next command doesn't exist, and nothing changes.
  ZemSetCommand(nullptr, 2002 + 255);
  EXPECT_EQ(boxes.size(), 255u * 3);
  ZemSetCommand(nullptr, 2002 + 300);
  EXPECT_EQ(boxes.size(), 255u * 3);
  // Aliases and favourites are inserted at the top.
  ZemAliasEditBoxes().clear();
  ZemAliasEditBoxes().push_back(std::make_unique<ZemEditBox>());
  ZemAliasEditBoxes().back()->SetText(L"C:\\A", false);
  ZemAliasEditBoxes().push_back(std::make_unique<ZemEditBox>());
  ZemSetCommand(nullptr, 3401);
  // An alias row has two boxes. The new row takes boxes 0 and 1, which moves the old first box to
  // index 2.
  ASSERT_EQ(ZemAliasEditBoxes().size(), 4u);
  EXPECT_EQ(ZemAliasEditBoxes()[2]->text, L"C:\\A");
  EXPECT_TRUE(ZemAliasEditBoxes()[0]->focused);
  // Five more attempts than the limit: favourites stop at 200 rows of three boxes each.
  for (int i = 0; i < 205; ++i) ZemSetCommand(nullptr, 6501);
  EXPECT_EQ(ZemFavoriteEditBoxes().size(), 200u * 3);
}

TEST_F(Commands, TheChipMenuDeletesTheChipOrTheSelectionItBelongsTo) {
  ZemSettingsState& s = ZemSettings();
  auto& rules = ZemReadRules();
  rules.allow = {{L"a", L"", 0}, {L"b", L"", 0}, {L"c", L"", 0}, {L"d", L"", 0}, {L"e", L"", 0}};
  // An unselected chip while three are selected: deleted alone, without asking.
  s.selectedRules = {{0, 0}, {0, 1}, {0, 2}};
  // The context chip is the one the menu was opened on, given as list and index. {0, 4} is "e" in
  // the allow list and isn't selected, so it alone is deleted.
  s.contextRow = {0, 4};
  ZemDeleteSelectedChips();
  EXPECT_TRUE(g_asked.empty());
  ASSERT_EQ(rules.allow.size(), 4u);
  EXPECT_EQ(rules.allow.back().wildcard, L"d");
  // The selection holds indexes, which could point at other chips once one has been removed, so it
  // is dropped after the deletion.
  EXPECT_TRUE(s.selectedRules.empty());
  // One of the selection: asked with the count; 0 deletes all three.
  s.selectedRules = {{0, 0}, {0, 1}, {0, 2}};
  s.contextRow = {0, 1};
  g_answer = 1;
  ZemDeleteSelectedChips();
  ASSERT_EQ(g_asked.size(), 1u);
  EXPECT_EQ(g_asked[0].message, L"删除这 3 项？");
  EXPECT_EQ(rules.allow.size(), 4u) << "only the delete button deletes";
  // Selection and context chip are set up again after the refused deletion, so this step doesn't
  // rely on what a cancel leaves behind.
  s.selectedRules = {{0, 0}, {0, 1}, {0, 2}};
  s.contextRow = {0, 1};
  g_answer = 0;
  ZemDeleteSelectedChips();
  ASSERT_EQ(rules.allow.size(), 1u);
  EXPECT_EQ(rules.allow[0].wildcard, L"d");
  // Without a context chip nothing happens.
  ZemDeleteSelectedChips();
  EXPECT_EQ(rules.allow.size(), 1u);
}

}  // namespace

namespace {

TEST_F(Commands, TheAboutTextIsBuiltInItsOrderAndCommand8CopiesIt) {
  const char* keys[] = {"设置.关于.版本信息模板", "设置.关于.换行软件版本", "设置.关于.换行编译时间",
                        "设置.关于.换行运行环境", "设置.关于.后缀64位", "设置.关于.换行权限管理员",
                        "设置.关于.换行权限标准", "设置.关于.换行模式兼容", "设置.关于.换行模式标准"};
  for (const char* key : keys) {
    const std::wstring k = ZemUtf8ToWide(key);
    // Each text becomes the last part of its key in square brackets, which makes every piece of
    // the assembled text easy to find.
    ZemLanguageTables()[0][k] = L"[" + k.substr(k.rfind(L'.') + 1) + L"]";
  }
  const std::wstring text = ZemAboutVersionText();
  const wchar_t* order[] = {L"[版本信息模板]", L"[换行软件版本]", L"[换行编译时间]", L"[换行运行环境]Windows 10 (19045)",
                            L"[后缀64位]"};
  size_t at = 0;
  for (const wchar_t* part : order) {
    // Each search starts where the previous piece was found, so a piece that appears only earlier
    // in the text fails the test. This checks the order, not merely the presence.
    const size_t next = text.find(part, at);
    ASSERT_NE(next, std::wstring::npos) << part;
    at = next;
  }
  // The expected piece depends on how the test process itself runs, so the test passes both with
  // and without administrator rights.
  EXPECT_NE(text.find(ZemIsElevated() ? L"[换行权限管理员]" : L"[换行权限标准]"), std::wstring::npos);
  EXPECT_NE(text.find(ZemGdiPlusActive ? L"[换行模式兼容]" : L"[换行模式标准]"), std::wstring::npos);
  EXPECT_EQ(text.find(L"[换行模式兼容][换行模式标准]"), std::wstring::npos);
  ZemLanguageTables()[0][L"设置.关于.版本已复制"] = L"已复制";
  ZemSetCommand(nullptr, 8);
  EXPECT_EQ(LastNotice(), L"已复制");
}

}  // namespace
