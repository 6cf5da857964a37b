// Link execution: the target window, the steps of a link in their order
// behind the force gates and the confirmations, and the notice.
#include "app/links/url_apply.h"

#include <algorithm>

#include "app/config/config_model.h"
#include "app/links/links_routes.h"
#include "app/links/links_engine.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/controls/menu_item.h"

namespace {

// Carries out links: ZemUrlExecute cleans and parses the text, chooses a window by the link's
// action and hands both to ZemUrlApply, which works through the settings in a fixed order. New
// windows, dialogs, searches and saving go through the slots of g_host, so ZemSetUrlHost has to
// run before a link can have those effects. What fails or is ignored is gathered in one notice
// string passed down by pointer. A dialog can outlive its window, so the window is looked up again
// after each confirmation. Adding a mode to another window ends in a later menu command, which
// finds its data in g_pending and g_menuWindows.
ZemUrlHost g_host;

// The mode an add-mode link described, kept while the user picks a window from the menu. pending
// tells a waiting mode from old strings left behind, since the strings are not cleared after use.
struct PendingMode {
  bool pending = false;
  std::wstring name, description, type, templ, query;
};
// There is one slot: a second link that reaches the window menu replaces the mode still waiting
// from the first.
PendingMode g_pending;
// Row order of the open window menu: the command id minus 11000 is the index here. Handles are
// kept instead of records so that a window closed in the meantime is noticed when its handle is
// looked up.
std::vector<HWND> g_menuWindows;

constexpr wchar_t kCreateFailed[] = L"窗口创建失败 (16 顶/资源不足)";
constexpr wchar_t kNoWindow[] = L"没有可用窗口";
// Stands for a coordinate moveClamped is not given. It is INT32_MIN + 1, so it differs from
// INT32_MIN, which marks a position absent from the link.
constexpr int32_t kKeep = -2147483647;

// For messages that give way to earlier ones: with text already in the notice this one is dropped,
// where ZemNoticeAppend would add it behind.
void SetIfEmpty(std::wstring* notice, const std::wstring& text) {
  if (notice->empty()) *notice = text;
}

// Calls a host slot if it is installed and discards its result. Where a false answer or a returned
// text matters, the slot has to be tested and called directly, as setHotKey and applyChain are.
template <typename F, typename... A>
void Call(F f, A&&... a) {
  if (f) f(std::forward<A>(a)...);
}

void Save() { Call(g_host.saveConfig); }

// The link's text into the box; the notice names what the chain lacks of it.
// What the chain lacks of the link's text is part of its answer.
void Lacking(const std::wstring& lacking, std::wstring* notice) {
  if (!lacking.empty()) ZemNoticeAppend(notice, lacking);
}

// Without the slot neither the box nor the notice changes.
void InsertQuery(const std::wstring& query, std::wstring* notice) {
  if (g_host.setSearchTextFromOutside) Lacking(g_host.setSearchTextFromOutside(query), notice);
}

// A generated name: 36 upper-case hexadecimal characters and "-" at 8, 13, 18 and 23.
bool IsGuidName(const std::wstring& name) {
  // Lower-case letters fail the test below, so a name such as one with "a" to "f" in small letters
  // counts as chosen by the user and NameQuickWindow leaves it alone.
  if (name.size() != 36) return false;
  for (size_t i = 0; i < 36; ++i) {
    const wchar_t c = name[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != L'-') return false;
    } else if (!((c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'F'))) {
      return false;
    }
  }
  return true;
}

// Builds one JSON object of the button list given to ask. A null style leaves the style member
// out, and ZemJsonQuote supplies the quotes around the text.
std::string Button(const std::wstring& text, const char* style) {
  std::string out = "{\"text\":" + ZemJsonQuote(text);
  if (style) out += std::string(",\"style\":\"") + style + "\"";
  return out + "}";
}

// Answers the index of the pressed button, counted from 0 in the order of the list. With no ask
// slot it is -1, which the callers treat as cancelled, so nothing that needs consent happens
// without a dialog.
int Ask(ZemSearchWindow* w, const std::wstring& title, const std::wstring& body, const std::string& buttons) {
  return g_host.ask ? g_host.ask(w ? w->hwnd : nullptr, title, body, buttons) : -1;
}

// The confirming button comes first in the list, so answer 0 is the one consent; cancel is 1, and
// any other answer counts as cancel too. The caller must check its window again before using it,
// whatever the result.
bool Confirm(ZemSearchWindow* w, const wchar_t* titleKey, const std::wstring& body, const wchar_t* confirmKey,
             std::wstring* notice) {
  const std::string buttons =
      "[" + Button(ZemTr(confirmKey), "primary") + "," + Button(ZemTr(L"通用词.取消"), nullptr) + "]";
  if (Ask(w, ZemTr(titleKey), body, buttons) == 0) return true;
  SetIfEmpty(notice, ZemTr(L"URL协议.已取消"));
  return false;
}

std::wstring HotkeyText(int32_t modifiers, int32_t key) {
  return g_host.hotkeyText ? g_host.hotkeyText(modifiers, key) : std::wstring();
}

// The window a link works on, found again after each dialog: a link
// forwarded while the dialog waits may have closed it.
struct Watched {
  // The handle is copied up front because the record may be gone later. Alive compares the
  // record's address without reading through it, so it may be asked after the window was
  // destroyed.
  explicit Watched(ZemSearchWindow* w) : record(w), hwnd(w ? w->hwnd : nullptr) {}
  bool Alive() const { return hwnd && ZemSearchWindow::FromHwnd(hwnd) == record; }
  ZemSearchWindow* record;
  HWND hwnd;
};

// The previous current window back when it still lives.
struct CurScope {
  // Makes w current for host slots that take no window argument, such as setView or setHotKey.
  // Scopes nest: AddMode opens one inside that of ZemUrlApply, and each puts back what it found,
  // or null if that window has closed.
  explicit CurScope(ZemSearchWindow* w) : previous(ZemSearchWindow::Cur()) { ZemSearchWindow::SetCur(w); }
  ~CurScope() { ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(previous) ? previous : nullptr); }
  ZemSearchWindow* previous;
};

// Profile -1 asks for a window without naming a saved profile. A record without a window handle
// counts as a failure, so callers can use w->hwnd of a non-null result.
ZemSearchWindow* NewWindow(int profile) {
  ZemSearchWindow* w = g_host.newWindow ? g_host.newWindow(profile) : nullptr;
  return w && w->hwnd ? w : nullptr;
}

// The window and its profile take the name; modes private to the old name follow.
void NameWindow(ZemSearchWindow* w, const std::wstring& name) {
  // The old name is copied before it is overwritten, because the loop below finds the private
  // modes by it. Without that loop they would keep an owner no longer matching and vanish from
  // ZemFindModeForWindow for this window.
  const std::wstring old = w->name;
  w->name = name;
  if (ZemWindowProfile* p = ZemProfileAt(w->profileIndex)) p->windowName = name;
  for (ZemSearchMode& m : ZemSearchModes())
    if (m.privateFlag && m.owner == old) m.owner = name;
}

// Names a quick window 快速搜索; an older unmarked closed profile of that name becomes 快速搜索 (旧).
void NameQuickWindow(ZemSearchWindow* w) {
  const std::wstring quick = L"快速搜索";
  // A window the user has named, or one already renamed here, keeps its name, so calling this for
  // each quick-launch link is harmless.
  if (!IsGuidName(w->name)) return;
  for (int i = 0; i < ZemSearchWindow::Count(); ++i) {
    ZemSearchWindow* other = ZemSearchWindow::At(i);
    if (other && other != w && other->name == quick) return;
  }
  // Starts at 1 to leave the main window's profile out.
  for (int i = 1; i < ZemProfileCount(); ++i) {
    ZemWindowProfile* p = ZemProfileAt(i);
    if (!p || i == w->profileIndex || p->windowName != quick) continue;
    // A profile that is itself marked quick, or has its window open, has a claim to the name; the
    // new window then keeps its generated one.
    if (p->quickLaunch || ZemSearchWindow::FromProfile(i)) return;
    p->windowName = quick + L" (旧)";
    break;
  }
  NameWindow(w, quick);
  Save();
}

// The mode is added first, then its text set, then the mode applied by name. When adding fails the
// function stops there, so the search box is not touched.
void AddMode(ZemSearchWindow* w, const PendingMode& m, bool privateMode, std::wstring* notice) {
  Call(g_host.forceForeground, w->hwnd);
  CurScope scope(w);
  // A private mode is owned by window name, not by handle, which is why NameWindow has to carry
  // the owners along. A shared mode gets an empty owner.
  const bool added = g_host.addMode && g_host.addMode(m.name, m.description, m.type, m.templ, privateMode,
                                                      privateMode ? w->name : std::wstring());
  if (!added) {
    ZemNoticeAppend(notice, L"添加搜索模式失败 (名称/模板为空、类型非法、同名已存在或模式数已达上限)");
    return;
  }
  if (!m.query.empty()) Call(g_host.setSearchText, m.query);
  if (g_host.applySearchMode) g_host.applySearchMode(m.name);
  Call(g_host.repaint, w);
}

// Shows the live windows as rows and returns without a choice; the choice comes back as a command
// id to ZemUrlChooseWindowCommand.
void ChooseWindowMenu(ZemSearchWindow* w) {
  g_menuWindows.clear();
  std::vector<ZemMenuItem> items(1);
  items[0].label = ZemTr(L"URL协议.选窗口标题");
  items[0].header = true;
  // The limit of 64 rows matches the id range 11000 to 11063 that ZemUrlChooseWindowCommand
  // accepts. Change both together.
  for (int i = 0; i < ZemSearchWindow::Count() && g_menuWindows.size() < 64; ++i) {
    ZemSearchWindow* other = ZemSearchWindow::At(i);
    if (!other || !other->hwnd) continue;
    ZemMenuItem row;
    // Taken before the push below, so the size is this row's own index: the third window listed
    // gets 11002 and lies at g_menuWindows[2]. Windows skipped above use up no id.
    row.id = 11000 + static_cast<int32_t>(g_menuWindows.size());
    row.label = ZemWindowShortName(other->name);
    row.marked = other == w;
    // A transient window is listed but cannot be chosen; the command handler tests for it again.
    if (other->transient) {
      row.keyText = ZemTr(L"URL协议.临时窗标记");
      row.disabled = true;
    }
    g_menuWindows.push_back(other->hwnd);
    items.push_back(row);
  }
  RECT r{};
  GetWindowRect(w->hwnd, &r);
  // Scales the menu like the window. With dpiScale 1.5 and zoomTenths 10 the unit is 1.5, so for a
  // window from x 100 to 900 the menu starts at 500 - 180 = 320 with a minimum width of 390.
  const float unit = w->dpiScale * w->zoomTenths / 10.0f;
  Call(g_host.showMenu, w->hwnd,
       ZemPoint{(r.left + r.right) / 2.0f - 120 * unit, (r.top + r.bottom) / 2.0f}, items, 260 * unit);
}

// False when the window went while the dialog was open.
bool AddModeDialog(const ZemUrlCommand& c, ZemSearchWindow* w, std::wstring* notice) {
  // An add-mode link without a type gets "wildcard", and the confirmation shows that filled-in
  // value.
  PendingMode m{false, c.addMode, c.addModeDesc, c.addModeType.empty() ? L"wildcard" : c.addModeType,
                c.addModeTemplate, c.query};
  const std::wstring body = ZemFormat(ZemTr(L"URL协议.添加模式确认.说明"), c.addMode, m.type,
                                      ZemModeScopeLabel(c.addModePrivate, w->name),
                                      c.addModeTemplate.empty() ? L"-" : c.addModeTemplate);
  // With one window open the button for other windows is left out and cancel moves from index 3 to
  // 2. Answer 2 therefore has two meanings, and the branch below tests several as well.
  const bool several = ZemSearchWindow::Count() > 1;
  std::string buttons = "[" + Button(ZemTr(L"菜单.仅本窗口"), "primary") + "," +
                        Button(ZemTr(L"模式对话框.全局共享"), "default") + ",";
  if (several) buttons += Button(ZemTr(L"URL协议.选其它窗口"), "default") + ",";
  buttons += Button(ZemTr(L"通用词.取消"), "default") + "]";
  const Watched watched(w);
  const int answer = Ask(w, ZemTr(L"URL协议.添加模式确认"), body, buttons);
  // Must come before w is used again; AddMode reads w->hwnd and w->name.
  if (!watched.Alive()) {
    ZemNoticeAppend(notice, ZemTr(L"URL协议.已取消"));
    return false;
  }
  if (answer == 0 || answer == 1) {
    AddMode(w, m, answer == 0, notice);
  } else if (answer == 2 && several) {
    // Filled before the menu opens, so the mode is already waiting when the command arrives.
    g_pending = m;
    g_pending.pending = true;
    ChooseWindowMenu(w);
  } else {
    ZemNoticeAppend(notice, ZemTr(L"URL协议.已取消"));
  }
  // Checked once more, since adding the mode or showing the menu runs host code that may close the
  // window.
  return watched.Alive();
}

// Folders count as existing as well as files.
bool Exists(const std::wstring& path) {
  if (g_host.pathExists) return g_host.pathExists(path);
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// True when the link asks for nothing ZemUrlApply would act on. A new link field must be tested
// here too, or a focus or search link carrying that field alone would just raise the window.
// unreadParams is included so that its notice is still shown.
bool NothingToApply(const ZemUrlCommand& c) {
  return c.query.empty() && c.chain.empty() && c.modeName.empty() && c.view.empty() && c.skin.empty() &&
         c.sortField.empty() && c.cfgJson.empty() && c.addMode.empty() && c.filters.empty() &&
         c.unreadParams.empty() && c.runPath.empty() && c.revealPath.empty() && c.propsPath.empty() &&
         c.settingsPage.empty() && c.delMode.empty() && c.scope.empty() && c.mode < 0 && c.zoom < 0 &&
         c.preview < 0 && c.pinyinFull < 0 && c.pinyinInitial < 0 && c.pinyinExact < 0 && c.wildStar < 0 &&
         c.wildQ < 0 && c.fullWidth < 0 && c.caseSensitive < 0 && c.emptyAll < 0 && c.homophone < 0 &&
         c.simpTrad < 0 && c.engAbbrev < 0 && !c.clearTags && c.hotkeyState == 0 && c.posX == INT32_MIN &&
         c.posY == INT32_MIN && c.width < 1 && c.height < 1;
}

// The comparison is exact, including case. An empty or unknown name yields the main window, so a
// non-null result does not prove that the name was found.
ZemSearchWindow* WindowByNameOrMain(const std::wstring& name) {
  for (int i = 0; i < ZemSearchWindow::Count(); ++i)
    if (ZemSearchWindow* w = ZemSearchWindow::At(i))
      if (!name.empty() && w->name == name) return w;
  return ZemSearchWindow::Main();
}

}  // namespace

// The table is copied, so slots changed in the caller's struct afterwards have no effect until it
// is installed again.
void ZemSetUrlHost(const ZemUrlHost& host) { g_host = host; }
const ZemUrlHost& ZemUrlHostInstalled() { return g_host; }

bool ZemIsWindowNameTaken(const std::wstring& name, const ZemSearchWindow* w) {
  if (name.empty()) return false;
  // Reserved even while no live window carries it.
  if (name == L"默认窗口") return true;
  // Names of closed profiles are not looked at here; ZemOpenWindowByName has searched those after
  // the main one before it asks.
  for (int i = 0; i < ZemSearchWindow::Count(); ++i) {
    const ZemSearchWindow* other = ZemSearchWindow::At(i);
    if (other && other != w && other->name == name) return true;
  }
  return false;
}

ZemSearchWindow* ZemOpenWindowByName(const std::wstring& name, ZemSearchWindow* context, bool* existed) {
  bool unused = false;
  // Lets the code below write through existed without testing it each time.
  if (!existed) existed = &unused;
  *existed = false;
  if (name.empty()) return nullptr;
  for (int i = 0; i < ZemSearchWindow::Count(); ++i) {
    ZemSearchWindow* w = ZemSearchWindow::At(i);
    if (w && w->hwnd && w->name == name) {
      Call(g_host.forceForeground, w->hwnd);
      *existed = true;
      return w;
    }
  }
  for (int i = 1; i < ZemProfileCount(); ++i) {
    ZemWindowProfile* p = ZemProfileAt(i);
    if (!p || p->windowName != name) continue;
    NewWindow(i);
    // The window is looked up by its profile instead of taken from NewWindow, so a window the
    // profile already has is accepted too.
    ZemSearchWindow* w = ZemSearchWindow::FromProfile(i);
    if (!w || !w->hwnd) return nullptr;
    *existed = true;
    return w;
  }
  ZemSearchWindow* w = nullptr;
  if (context) {
    // The braces end the scope right after creation, so the earlier current window is back before
    // the new one is named.
    CurScope scope(context);
    w = NewWindow(-1);
  } else {
    w = NewWindow(-1);
  }
  if (!w) return nullptr;
  // If the name is taken, the window is still returned but keeps the name it was created with.
  // This happens for 默认窗口 when no window or later profile of that name was found.
  if (!ZemIsWindowNameTaken(name, w)) NameWindow(w, name);
  Save();
  return w;
}

void ZemNoticeAppend(std::wstring* notice, const std::wstring& text) {
  if (!notice->empty()) *notice += L" · ";
  *notice += text;
}

// A new window takes all settings of a link; an existing one takes those the link forces. With
// forceBits 0x3 and an existing window, mode (0x1) and view (0x2) pass while zoom (0x8) is held
// back. Steps in ZemUrlApply that do not call the gate run either way.
bool ZemUrlGate(const ZemUrlCommand& c, bool existed, uint32_t bit) {
  return !existed || c.forceAll || (c.forceBits & bit) != 0;
}

std::wstring ZemWindowShortName(const std::wstring& name) {
  // The length test comes first, which keeps name[8] in range. The hexadecimal digits are not
  // checked here, unlike in IsGuidName.
  if (name.size() == 36 && name[8] == L'-') return name.substr(0, 8) + L"\u2026";
  return name;
}

std::wstring ZemModeScopeLabel(bool privateMode, const std::wstring& owner) {
  if (privateMode) return ZemTr(L"菜单.仅本窗口") + L" · " + ZemWindowShortName(owner);
  return ZemTr(L"模式对话框.全局共享");
}

bool ZemFindModeForWindow(const std::wstring& name, const std::wstring& windowName, ZemSearchMode* out) {
  // Folds character by character, so the length stays the same.
  auto lower = [](std::wstring s) {
    for (wchar_t& c : s) c = static_cast<wchar_t>(towlower(c));
    return s;
  };
  const std::wstring wanted = lower(name);
  for (const ZemSearchMode& m : ZemSearchModes()) {
    if (lower(m.name) != wanted) continue;
    // Another window's private mode is passed over instead of ending the search, so a shared mode
    // of the same name further down the list is still found. The caller gets a copy, which stays
    // usable while a dialog is open.
    if (m.privateFlag && m.owner != windowName) continue;
    *out = m;
    return true;
  }
  return false;
}

// Chooses the window for links other than focus, search and close. existed comes back true for a
// live window or a reopened saved profile, which makes ZemUrlApply hold back settings the link
// does not force.
ZemSearchWindow* ZemUrlPickWindow(const ZemUrlCommand& c, std::wstring* notice, bool* existed) {
  *existed = false;
  if (g_host.scanning && g_host.scanning()) {
    *notice = L"扫描中禁止新建窗口";
    return nullptr;
  }
  ZemSearchWindow* w = nullptr;
  // Quick launch tries a live quick window, then a saved quick profile, then a new window. The new
  // one is marked in both record and profile and saved, so that later links find it by one of the
  // first two ways.
  if (c.quickLaunch == 1) {
    for (int i = 0; i < ZemSearchWindow::Count() && !w; ++i) {
      ZemSearchWindow* other = ZemSearchWindow::At(i);
      if (other && other->quickLaunch) w = other;
    }
    if (w) {
      Call(g_host.forceForeground, w->hwnd);
      *existed = true;
    }
    for (int i = 1; !w && i < ZemProfileCount(); ++i) {
      ZemWindowProfile* p = ZemProfileAt(i);
      if (!p || !p->quickLaunch) continue;
      NewWindow(i);
      if ((w = ZemSearchWindow::FromProfile(i))) *existed = true;
    }
    if (!w && (w = NewWindow(-1))) {
      w->quickLaunch = true;
      if (ZemWindowProfile* p = ZemProfileAt(w->profileIndex)) p->quickLaunch = true;
      Save();
    }
    if (w) NameQuickWindow(w);
  } else if (c.save != 1) {
    // Without save=1 the window is transient and windowName is not used. ZemUrlApply later refuses
    // to give such a window a hot key.
    if ((w = NewWindow(-1))) w->transient = true;
  } else if (!c.windowName.empty()) {
    w = ZemOpenWindowByName(c.windowName, nullptr, existed);
  } else {
    w = NewWindow(-1);
  }
  // Gathers the failures of the branches above, so they need no message of their own.
  if (!w || !w->hwnd) {
    *notice = kCreateFailed;
    return nullptr;
  }
  return w;
}

// Applies the link step by step, and the order carries meaning: mode, scope and match switches are
// set before the text that starts the search. An early return after a dialog means the window has
// gone, and the steps still open are dropped. A bad value skips its own step, with or without a
// notice.
void ZemUrlApply(const ZemUrlCommand& link, std::wstring* notice, ZemSearchWindow* w, bool existed) {
  if (!w || !w->hwnd) return;
  if (!link.unreadParams.empty())
    ZemNoticeAppend(notice, L"这条链接有参数没被读懂, 已整条忽略: " + link.unreadParams);
  // A link from outside does a bounded amount of work.
  ZemUrlCommand c = link;
  // A chain of 70 steps is cut to its first 64 in the copy; the caller's link stays as it was.
  if (c.chain.size() > kZemUrlMaxSteps) {
    c.chain.resize(kZemUrlMaxSteps);
    ZemNoticeAppend(notice, L"ms 只取前 64 段");
  }
  if (c.scope.size() > kZemUrlMaxSteps) {
    c.scope.resize(kZemUrlMaxSteps);
    ZemNoticeAppend(notice, L"scope 只取前 64 个目录");
  }
  if (c.filters.size() > kZemUrlMaxSteps) {
    c.filters.resize(kZemUrlMaxSteps);
    ZemNoticeAppend(notice, L"filter 只取前 64 个分类");
  }
  // Lasts for the whole function, early returns included, because many slots below take no window
  // argument.
  CurScope scope(w);
  const Watched watched(w);
  auto gate = [&](uint32_t bit) { return ZemUrlGate(c, existed, bit); };
  bool modeSet = false, scopeChanged = false;
  // 4. Mode.
  if (gate(0x1) && c.mode >= 0 && c.mode <= 4) {
    w->searchMode = c.mode;
    if (c.mode >= 3) w->contentSearch = false;
    Save();
    modeSet = true;
  }
  // 5-8. View, preview, zoom, skin.
  if (gate(0x2) && !c.view.empty()) {
    const int index = ZemViewIndex(c.view);
    // An unknown view name gives a negative index and is passed over without a notice.
    if (index >= 0) Call(g_host.setView, index);
  }
  // The host can only toggle the preview, so the wanted state is compared first; otherwise asking
  // for a preview that is already visible would hide it.
  if (gate(0x4) && (c.preview == 0 || c.preview == 1) && (c.preview == 1) != w->previewVisible)
    Call(g_host.previewToggle);
  // Zoom is in tenths: 5 to 20 means 0.5 to 2.0 times. Values outside are ignored, not clamped.
  if (gate(0x8) && c.zoom >= 5 && c.zoom <= 20 && c.zoom != w->zoomTenths) Call(g_host.setZoom, c.zoom);
  if (gate(0x10) && !c.skin.empty() && c.skin != w->skin) {
    const std::vector<std::wstring> skins = g_host.skins ? g_host.skins() : std::vector<std::wstring>();
    if (std::find(skins.begin(), skins.end(), c.skin) != skins.end()) Call(g_host.setSkin, w, c.skin);
    else SetIfEmpty(notice, L"皮肤名不存在: " + c.skin);
  }
  // 9. Position and size.
  const bool usePos = gate(0x20), useSize = gate(0x40);
  const bool posGiven = c.posX != INT32_MIN || c.posY != INT32_MIN;
  if ((usePos && posGiven) || (useSize && (c.width > 0 || c.height > 0))) {
    // A coordinate the link lacks or its gate refuses goes out as kKeep, a size as 0. A link with
    // just a width of 800 passes kKeep, kKeep, 800, 0.
    Call(g_host.moveClamped, w->hwnd, usePos && c.posX != INT32_MIN ? c.posX : kKeep,
         usePos && c.posY != INT32_MIN ? c.posY : kKeep, useSize && c.width > 0 ? c.width : 0,
         useSize && c.height > 0 ? c.height : 0);
  }
  // 10-11. Window settings, then the placement by 出现位置.
  if (gate(0x80) && !c.cfgJson.empty()) Call(g_host.applyWindowSettings, w, c.cfgJson);
  // A position in the link takes the place of the configured placement. Minimised and maximised
  // windows are left where they are.
  if (!posGiven && !IsIconic(w->hwnd) && !IsZoomed(w->hwnd)) Call(g_host.applyAppearPosition, w);
  // 12. Hot key.
  if (c.hotkeyState == 3) {
    ZemNoticeAppend(notice, L"hotkey 写法无法识别 (要 修饰键+主键, 如 alt+a / ctrl+alt+f12): " + c.hotkeyText);
  } else if ((c.hotkeyState == 1 || c.hotkeyState == 2) && w->transient) {
    ZemNoticeAppend(notice,
                    L"临时窗口不保存快捷键, 已忽略 hotkey=" + c.hotkeyText + L" (要持久请用 save=1&win=窗口名)");
  } else if (c.hotkeyState == 2 && gate(0x800)) {
    const bool yes = Confirm(w, L"URL协议.热键确认",
                             ZemFormat(ZemTr(L"URL协议.热键确认.清除说明"), ZemWindowShortName(w->name)),
                             L"通用词.删除", notice);
    if (!watched.Alive()) return;
    // Without a setHotKey slot a confirmed change counts as failed and is reported.
    if (yes && !(g_host.setHotKey && g_host.setHotKey(0, 0)))
      ZemNoticeAppend(notice, L"快捷键清除失败 (窗口或主窗不可用)");
  } else if (c.hotkeyState == 1 && gate(0x800)) {
    const std::wstring key = HotkeyText(c.hotkeyModifiers, c.hotkeyKey);
    const bool yes = Confirm(w, L"URL协议.热键确认",
                             ZemFormat(ZemTr(L"URL协议.热键确认.说明"), key, ZemWindowShortName(w->name)),
                             L"通用词.保存", notice);
    if (!watched.Alive()) return;
    if (yes && !(g_host.setHotKey && g_host.setHotKey(c.hotkeyModifiers, c.hotkeyKey)))
      ZemNoticeAppend(notice, L"快捷键注册失败 (已被其它程序占用): " + key);
  }
  // 13. Sort (descending unless order=asc).
  if (gate(0x200) && !c.sortField.empty()) Call(g_host.setSort, w, c.sortField, c.sortOrder == 1);
  // 14. Scope.
  if (gate(0x100) && !c.scope.empty()) {
    // The link's folders replace the window's list; they are not added to it.
    w->scopeList.clear();
    for (const ZemUrlScopeEntry& e : c.scope) w->scopeList.push_back(ZemScopeEntry{e.path, e.recursive});
    w->scopeEnabled = true;
    Call(g_host.applyScope, w);
    Save();
    scopeChanged = true;
  }
  // 15. Match switches.
  struct Switch {
    int32_t value;
    uint32_t bit;
    void (*set)(ZemMatchOptions&, int32_t);
  } switches[] = {
      {c.pinyinFull, 0x1000, [](ZemMatchOptions& o, int32_t v) { o.fullPinyin = v != 0; }},
      {c.pinyinInitial, 0x2000, [](ZemMatchOptions& o, int32_t v) { o.initials = v != 0; }},
      {c.pinyinExact, 0x4000, [](ZemMatchOptions& o, int32_t v) { o.completePinyin = v != 0; }},
      {c.wildStar, 0x8000, [](ZemMatchOptions& o, int32_t v) { o.asterisk = v != 0; }},
      {c.wildQ, 0x10000, [](ZemMatchOptions& o, int32_t v) { o.questionMark = v != 0; }},
      {c.fullWidth, 0x20000, [](ZemMatchOptions& o, int32_t v) { o.fullWidth = v != 0; }},
      {c.caseSensitive, 0x40000, [](ZemMatchOptions& o, int32_t v) { o.caseSensitive = v != 0; }},
      {c.emptyAll, 0x80000, [](ZemMatchOptions& o, int32_t v) { o.emptyShowsAll = v != 0; }},
      {c.homophone, 0x100000, [](ZemMatchOptions& o, int32_t v) { o.homophones = v; }},
      {c.simpTrad, 0x200000, [](ZemMatchOptions& o, int32_t v) { o.simplifiedTraditional = v != 0; }},
      {c.engAbbrev, 0x400000, [](ZemMatchOptions& o, int32_t v) { o.englishAbbreviations = v != 0; }},
  };
  bool matchSet = false;
  for (const Switch& s : switches) {
    // -1 means the link does not mention the switch, so 0 can mean off.
    if (s.value == -1 || !gate(s.bit)) continue;
    s.set(w->matchOptions, s.value);
    matchSet = true;
  }
  // Applied once after the loop, so several switches in one link cost a single update.
  if (matchSet) Call(g_host.applySearchSettings, w);
  // 16. Filter.
  if (gate(0x400) && !c.filters.empty() && !(g_host.applyFilter && g_host.applyFilter(c.filters)))
    SetIfEmpty(notice, L"筛选分类名未识别 (取自设置/下拉的分类表, 或传 \"全部\")");
  // 17. Delete a mode.
  if (!c.delMode.empty()) {
    ZemSearchMode m;
    // The host deletes by id, so a mode without one is answered as not found. The search is
    // limited to shared modes and those of this window, so a link cannot name another window's
    // private mode.
    if (ZemFindModeForWindow(c.delMode, w->name, &m) && !m.id.empty()) {
      const bool yes = Confirm(w, L"URL协议.删除模式确认",
                               ZemFormat(ZemTr(L"URL协议.删除模式确认.说明"), c.delMode, m.kind,
                                         ZemModeScopeLabel(m.privateFlag != 0, m.owner)),
                               L"通用词.删除", notice);
      if (!watched.Alive()) return;
      if (yes) Call(g_host.deleteMode, m.id);
    } else {
      SetIfEmpty(notice, L"搜索模式不存在 (本窗可见范围): " + c.delMode);
    }
  }
  // 18-20. Capsules and the search.
  if (c.clearTags) Call(g_host.capsulesClear);
  // One branch runs, in the order added mode, named mode, chain, plain text, bare search. A link
  // with both a mode name and a chain uses the name and ignores the chain.
  if (!c.addMode.empty()) {
    if (!AddModeDialog(c, w, notice)) return;
  } else if (!c.modeName.empty()) {
    ZemSearchMode m;
    if (ZemFindModeForWindow(c.modeName, w->name, &m)) {
      if (c.query.empty()) {
        if (g_host.applySearchMode) g_host.applySearchMode(m.name);
      } else if (g_host.applySearchModeToText) {
        Lacking(g_host.applySearchModeToText(m.name, c.query), notice);
      }
    } else if (!c.query.empty()) {
      Call(g_host.capsulesClear);
      InsertQuery(c.query, notice);
    }
  } else if (!c.chain.empty()) {
    if (g_host.applyChain)
      Lacking(g_host.applyChain(c.chain, c.query, c.mode >= 0 && c.mode <= 4 ? c.mode : w->searchMode), notice);
  } else if (!c.query.empty()) {
    Call(g_host.capsulesClear);
    InsertQuery(c.query, notice);
  } else if (modeSet || scopeChanged) {
    Call(g_host.startSearch);
  }
  // Clearing the capsules alone also needs a new search. The tests leave out links whose branch
  // above has handled the text, and c.mode < 0 keeps a mode change, which has already started one,
  // from searching twice.
  if (c.clearTags && c.query.empty() && c.chain.empty() && c.modeName.empty() && c.addMode.empty() &&
      c.delMode.empty() && c.mode < 0)
    Call(g_host.startSearch);
  // 21-23. File actions: reveal and properties of existing paths; run only after asking, never a program.
  if (!c.revealPath.empty()) {
    if (!Exists(c.revealPath)) ZemNoticeAppend(notice, L"定位失败, 路径不存在: " + c.revealPath);
    else if (!(g_host.explore && g_host.explore(c.revealPath)))
      ZemNoticeAppend(notice, L"定位失败 (取不到该路径的位置): " + c.revealPath);
  }
  if (!c.propsPath.empty()) {
    if (!Exists(c.propsPath)) ZemNoticeAppend(notice, L"看属性失败, 路径不存在: " + c.propsPath);
    else Call(g_host.properties, c.propsPath);
  }
  if (!c.runPath.empty()) {
    // Refused before the question is put, so the user cannot consent to opening such a file.
    if (ZemUrlRunRefused(c.runPath)) {
      SetIfEmpty(notice, L"已拒绝打开: 该文件属可执行/脚本类, URL 协议不运行任何程序");
    } else {
      const bool yes = Confirm(w, L"URL协议.打开确认", ZemFormat(ZemTr(L"URL协议.打开确认.说明"), c.runPath),
                               L"通用词.打开", notice);
      if (!watched.Alive()) return;
      if (yes) Call(g_host.openFile, c.runPath);
    }
  }
  // 24. The settings window.
  if (!c.settingsPage.empty()) {
    // "1" and "true" open the settings window without naming a page and lead to 通用. A missing slot
    // gives -1 and ends in the notice for an unknown name.
    const std::wstring name = c.settingsPage == L"1" || c.settingsPage == L"true" ? L"通用" : c.settingsPage;
    const int page = g_host.settingsPage ? g_host.settingsPage(name) : -1;
    if (page >= 0) Call(g_host.settingsOpen, page);
    else
      SetIfEmpty(notice, L"设置分类名未识别: " + name + L" (可用: " +
                             (g_host.settingsPageNames ? g_host.settingsPageNames() : std::wstring()) + L")");
  }
  Call(g_host.repaint, w);
}

// Used for focus and search links, which work on a window that is already open. It comes to the
// front first, even if the link changes nothing.
void ZemUrlApplyToWindow(const ZemUrlCommand& c, std::wstring* notice, ZemSearchWindow* w) {
  if (!w || !w->hwnd) {
    *notice = kNoWindow;
    return;
  }
  Call(g_host.forceForeground, w->hwnd);
  // Returning here also leaves out the placement step and the repaint, so a bare focus link does
  // not move the window.
  if (NothingToApply(c)) return;
  // existed is passed as false, which opens the gates: these links need no force.
  ZemUrlApply(c, notice, w, false);
}

bool ZemUrlChooseWindowCommand(int id) {
  // Ids outside the menu's range are left to other handlers. Inside it the answer is true even
  // when nothing was added, since the command is used up.
  if (id < 11000 || id > 11063) return false;
  if (g_pending.pending) {
    // Cleared before any work, so a repeated command cannot add the mode twice. The copy below
    // keeps AddMode independent of g_pending should another link refill it.
    g_pending.pending = false;
    const PendingMode m = g_pending;
    const size_t index = static_cast<size_t>(id - 11000);
    // An id past the rows actually listed gives null instead of reading beyond the vector.
    ZemSearchWindow* target = index < g_menuWindows.size() ? ZemSearchWindow::FromHwnd(g_menuWindows[index]) : nullptr;
    if (target && ZemSearchWindow::IsAlive(target) && target->hwnd && !target->transient) {
      std::wstring notice;
      // Picking a window means the mode becomes private to it; the owner is the name the window
      // has now, not the one shown in the menu.
      AddMode(target, m, true, &notice);
      // The notice of the link itself belongs to an earlier call, so a failure here is shown
      // directly in the main window.
      if (!notice.empty())
        if (ZemSearchWindow* main = ZemSearchWindow::Main())
          if (main->hwnd) Call(g_host.showNotice, main->hwnd, notice);
    }
  }
  g_menuWindows.clear();
  return true;
}

// ---- Entry points ----

std::wstring ZemUrlClean(const std::wstring& text) {
  // Strips quotes and blanks around the link, and line ends at its tail: a quoted abc followed by
  // a space and CR LF becomes abc. The extra test of the character is needed because wcschr also
  // finds the terminating zero, which would otherwise let NUL characters be trimmed.
  size_t a = 0, b = text.size();
  while (a < b && wcschr(L"\"' \t", text[a]) && text[a]) ++a;
  while (b > a && wcschr(L"\"' \t\r\n", text[b - 1]) && text[b - 1]) --b;
  return text.substr(a, b - a);
}

bool ZemUrlExecute(const std::wstring& text, std::wstring* notice) {
  std::wstring local;
  if (!notice) notice = &local;
  // Returns before the notice is cleared, so the caller's text stays as it was.
  if (text.empty()) return false;
  notice->clear();
  ZemUrlCommand c;
  if (!ZemUrlParse(ZemUrlClean(text), c)) {
    *notice = L"URL 格式非法";
    return false;
  }
  if (!c.unknownForce.empty())
    ZemNoticeAppend(notice, L"force 含未知项 (已忽略): " + c.unknownForce +
                                L" (可用: mode/view/preview/zoom/skin/pos/size/cfg/scope/sort/order/filter/cat/hotkey/"
                                L"pinyinfull/pinyininitial/pinyinexact/wildstar/wildq/fullwidth/casesensitive/"
                                L"emptyall/homophone/simptrad/engabbrev/all)");
  // True is returned from here on, even if no window was found or a step failed; the notice
  // carries the outcome. False means the link was empty or could not be parsed.
  if (c.action == L"focus") {
    ZemUrlApplyToWindow(c, notice, ZemSearchWindow::Main());
  } else if (c.action == L"search") {
    ZemUrlApplyToWindow(c, notice, WindowByNameOrMain(c.windowName));
  } else if (c.action == L"close") {
    ZemSearchWindow* target = nullptr;
    if (!c.windowName.empty()) {
      // An unknown name falls back to the main window.
      target = WindowByNameOrMain(c.windowName);
    } else {
      // Counts down, so without a name the transient window with the highest index is closed
      // first, and the main window if there is none.
      for (int i = ZemSearchWindow::Count() - 1; i >= 0 && !target; --i) {
        ZemSearchWindow* other = ZemSearchWindow::At(i);
        if (other && other->transient) target = other;
      }
      if (!target) target = ZemSearchWindow::Main();
    }
    if (target && target->hwnd) Call(g_host.dismiss, target->hwnd);
    else *notice = kNoWindow;
  } else {
    bool existed = false;
    if (ZemSearchWindow* w = ZemUrlPickWindow(c, notice, &existed)) ZemUrlApply(c, notice, w, existed);
  }
  return true;
}

bool ZemUrlRunFromPlugin(const std::wstring& text, ZemSearchWindow* w, std::wstring* notice) {
  std::wstring local;
  if (!notice) notice = &local;
  notice->clear();
  if (text.empty()) {
    *notice = L"命令为空";
    return false;
  }
  if (!w || !w->hwnd) {
    *notice = kNoWindow;
    return false;
  }
  ZemUrlCommand c;
  if (!ZemUrlParse(ZemUrlClean(text), c)) {
    *notice = L"URL 格式非法";
    return false;
  }
  if (!c.unknownForce.empty()) ZemNoticeAppend(notice, L"force 含未知项 (已忽略): " + c.unknownForce);
  // These steps, like run below, open a confirmation in ZemUrlApply. Refusing them before anything
  // is applied means a plug-in's link raises no such dialog and is not carried out in part. A new
  // step that asks the user belongs in these tests too.
  if (c.hotkeyState != 0 || !c.addMode.empty() || !c.delMode.empty()) {
    *notice = L"插件调用不支持 hotkey/addmode/delmode (改用户持久配置需用户确认, 请走 URL 协议或设置页)";
    return false;
  }
  if (!c.runPath.empty() || c.action == L"run") {
    *notice = L"插件调用不支持 run (要打开文件请走 open_item 或自己 ShellExecute)";
    return false;
  }
  // The plug-ins' input interception is not asked about the text this link sets.
  zem::links_up::LinkDepthRaise();
  // existed is true, so a plug-in changes gated settings of the user's window only where its link
  // forces them. The depth raised above must be lowered again after this call, so no return may
  // come between the two.
  ZemUrlApply(c, notice, w, true);
  zem::links_up::LinkDepthLower();
  return true;
}
