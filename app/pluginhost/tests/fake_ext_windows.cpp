// Recording stand-ins for the settings and window extension functions'
// neighbours: every change is logged in FakeWindowCalls().
#include "app/pluginhost/tests/fake_ext.h"

#include "app/pluginhost/tests/plugin_fixture.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

// Plays the program's windows, settings and selection for the extension functions, backed by this
// one object and the window model behind Windows(). Tests set facts and answers through FakeExt()
// and FakeExtOf(), and calls that change something add a line to FakeWindowCalls(). Many of those
// lines carry the current window, which shows whether the caller switched to the right one first.
// Opening a window goes through FakeExtAddWindow(), which keeps the slots, the handles and the
// facts in step. The object is global, so what one test leaves in it is there for the next unless
// it is reset.
FakeExtProgram g_program;

// Finds the name by comparing addresses, without touching what they point to. A pointer that is
// not one of the first 32 fake windows reads "w?", and null reads "none".
std::string Name(ZemSearchWindow* w) {
  for (int i = 0; i < 32; ++i) {
    if (w == FakeWindow(i)) return "w" + std::to_string(i);
  }
  return w ? "w?" : "none";
}

void Log(const std::string& line) { FakeWindowCalls().push_back(line); }

// Indexed directly by ZemExtSettingKey in ZemExtWindowApply, so the 18 names must stay in the
// order of that enum, and a new key needs its name here.
const char* const kKeyNames[] = {"视图",   "页面缩放",     "皮肤",       "预览",       "预览宽度", "置顶",
                                 "失焦行为", "显示控制按钮", "显示筛选框", "显示状态栏", "显示侧栏", "侧栏宽度",
                                 "任务栏图标", "鼠标打开",   "默认选中",   "时间显示方式", "语言",   "搜索模式"};

}  // namespace

FakeExtProgram& FakeExt() { return g_program; }

// The map makes a default entry for a window it has not met, so asking is enough to create one;
// null gets an entry as well.
FakeExtWindow& FakeExtOf(ZemSearchWindow* window) { return g_program.windows[window]; }

// The slot count gives the number: with two slots the new window is FakeWindow(2) with handle 102.
// Number and slot agree as long as no slot was removed before.
void FakeExtAddWindow(int32_t profile) {
  FakeWindows& w = Windows();
  const int n = static_cast<int>(w.slots.size());
  w.slots.push_back(FakeWindow(n));
  w.byHwnd[reinterpret_cast<HWND>(static_cast<uintptr_t>(100 + n))] = FakeWindow(n);
  if (!w.main) w.main = FakeWindow(n);
  FakeExtWindow& f = FakeExtOf(FakeWindow(n));
  f.facts.profile = profile;
  // Read after the main window was filled in above, so the first window added gets main = true.
  f.facts.main = w.main == FakeWindow(n);
  // A profile outside the list gives an empty name instead of an index past the end.
  f.facts.name = profile >= 0 && profile < static_cast<int32_t>(g_program.profiles.size())
                     ? g_program.profiles[static_cast<size_t>(profile)]
                     : L"";
}

void ZemExtWindowFactsOf(ZemSearchWindow* window, ZemExtWindowFacts* out) { *out = FakeExtOf(window).facts; }

bool& FakeSkinChanging() {
  static bool changing = false;
  return changing;
}
bool ZemExtSkinChanging() { return FakeSkinChanging(); }

void ZemExtWindowApply(ZemSearchWindow* window, ZemExtSettingKey key, int32_t number, const std::wstring& text) {
  // Logged before the facts change. The number is printed for text settings too, and the text is
  // left off when empty.
  Log("set " + Name(window) + " cur=" + Name(ZemPluginWindowCur()) + " " + kKeyNames[key] + " " +
      std::to_string(number) + (text.empty() ? "" : " " + ZemWideToUtf8(text)));
  ZemExtWindowFacts& f = FakeExtOf(window).facts;
  switch (key) {
    case kZemExtView: f.view = number; break;
    case kZemExtZoom: f.zoomTenths = number; break;
    case kZemExtSkin: {
      // As the program's skin setter: the subscribers told while the flag is up.
      f.skin = text;
      // The skin is stored and the flag raised before the event goes out, so a plug-in that reacts
      // inside the call reads the new skin and gets true from ZemExtSkinChanging(). The flag must
      // drop again afterwards, or later calls would look nested.
      FakeSkinChanging() = true;
      HWND hwnd = ZemPluginWindowHwnd(window);
      // A window whose handle is no longer in byHwnd sends the event with token 0.
      ZemPluginSendEvent(ZEM_EVENT_SKIN_CHANGED, hwnd ? ZemWindowTokenOf(hwnd) : 0, 0);
      FakeSkinChanging() = false;
      break;
    }
    case kZemExtPreview: f.preview = number != 0; break;
    case kZemExtPreviewWidth: f.previewWidth = number; break;
    case kZemExtSidebarWidth: f.sidebarWidth = number; break;
    case kZemExtLanguage: f.language = number; break;
    case kZemExtSearchMode: f.searchMode = number; break;
    // The keys without a case here leave just their log line; the facts keep their old values.
    default: break;
  }
}

bool ZemExtSkinListed(const std::wstring& name) {
  for (const std::wstring& s : g_program.skins) {
    if (s == name) return true;
  }
  return false;
}

std::wstring ZemExtDoubleCtrlTarget() { return g_program.doubleCtrl; }
void ZemExtSetDoubleCtrlTarget(const std::wstring& name) {
  g_program.doubleCtrl = name;
  Log("double-ctrl " + ZemWideToUtf8(name));
}
bool ZemExtDrawsWithGdiPlus() { return g_program.gdiplus; }
void ZemExtSetDrawsWithGdiPlus(bool gdiplus) {
  g_program.gdiplus = gdiplus;
  Log(gdiplus ? "engine gdiplus" : "engine d2d");
}
// The first profile of that name wins, and -1 means there is none.
int32_t ZemExtProfileNamed(const std::wstring& name) {
  for (size_t i = 0; i < g_program.profiles.size(); ++i) {
    if (g_program.profiles[i] == name) return static_cast<int32_t>(i);
  }
  return -1;
}
// The sentence and the thread it was read on.
std::string ZemExtSentenceJson(const std::wstring& sentence) {
  return "{\"句子\":\"" + ZemWideToUtf8(sentence) + "\",\"线程\":" + std::to_string(GetCurrentThreadId()) + "}";
}

bool ZemExtIndexBuilding() { return g_program.building; }
// Walks the slots in order, so the lowest slot wins when two windows show the same profile.
ZemSearchWindow* ZemExtWindowOfProfile(int32_t profile) {
  for (ZemSearchWindow* w : Windows().slots) {
    if (FakeExtOf(w).facts.profile == profile) return w;
  }
  return nullptr;
}
void ZemExtNewWindow(int32_t profile) {
  Log("new " + std::to_string(profile) + " cur=" + Name(ZemPluginWindowCur()));
  // At the limit the request is logged and then dropped without a result, so a caller learns of it
  // by comparing the slot count.
  if (static_cast<int32_t>(Windows().slots.size()) >= g_program.windowLimit) return;
  // A negative profile asks for a fresh one: with just the default profile in the list, -1 appends
  // an unnamed entry and becomes index 1.
  if (profile < 0) {
    g_program.profiles.push_back(L"");
    profile = static_cast<int32_t>(g_program.profiles.size()) - 1;
  }
  FakeExtAddWindow(profile);
}
ZemSearchWindow* ZemExtOpenWindowByName(const std::wstring& name) {
  Log("open-by-name " + ZemWideToUtf8(name) + " cur=" + Name(ZemPluginWindowCur()));
  for (ZemSearchWindow* w : Windows().slots) {
    if (FakeExtOf(w).facts.name == name) return w;
  }
  const int32_t profile = ZemExtProfileNamed(name);
  const size_t before = Windows().slots.size();
  // A window already open under the name was returned above. Index 0 is treated like a name not
  // found, so it opens a fresh profile as well.
  ZemExtNewWindow(profile > 0 ? profile : -1);
  // An unchanged slot count means the window limit stopped the opening; back() would then be some
  // older window.
  if (Windows().slots.size() == before) return nullptr;
  ZemSearchWindow* made = Windows().slots.back();
  // A fresh profile has an empty name, so the window takes the one asked for. The profile list
  // itself keeps the empty entry.
  if (FakeExtOf(made).facts.name.empty()) FakeExtOf(made).facts.name = name;
  return made;
}

void ZemExtWindowCommand(ZemSearchWindow* window, int32_t command) {
  Log("command " + Name(window) + " " + std::to_string(command) + " cur=" + Name(ZemPluginWindowCur()));
}
void ZemExtMoveWindow(HWND hwnd, int32_t x, int32_t y, int32_t w, int32_t h) {
  Log("move " + std::to_string(reinterpret_cast<uintptr_t>(hwnd)) + " " + std::to_string(x) + "," +
      std::to_string(y) + " " + std::to_string(w) + "x" + std::to_string(h));
}
// Handles 100 and up are the fake windows'; a closed one is taken out of byHwnd.
bool ZemExtIsWindow(HWND hwnd) { return Windows().byHwnd.count(hwnd) != 0; }

bool ZemExtSelect(const ZemExtSelection& request, ZemExtSelectionReply* reply) {
  // Stored before the result check, so a test can look at the request even when the answer is
  // false.
  g_program.lastSelection = request;
  if (!FakeExtOf(ZemPluginWindowCur()).hasResult) return false;
  *reply = g_program.reply;
  // Adds the misses the caller already counted: 1 in the scripted reply and 2 in the request give
  // 3.
  reply->misses += request.misses;
  return true;
}
int32_t ZemExtFileIdOfPath(const std::wstring& path) {
  auto it = g_program.pathIds.find(path);
  return it == g_program.pathIds.end() ? -1 : it->second;
}
int32_t ZemExtRowFileId(int32_t row) {
  auto it = g_program.rowFiles.find(row);
  return it == g_program.rowFiles.end() ? -1 : it->second;
}
// Made from the number alone, with no lookup: id 4 gives C:\d\f4.txt whether or not pathIds holds
// it.
std::wstring ZemExtFileFullPath(int32_t fileId) { return L"C:\\d\\f" + std::to_wstring(fileId) + L".txt"; }
std::wstring ZemExtFileName(int32_t fileId) { return L"f" + std::to_wstring(fileId) + L".txt"; }
int32_t ZemExtSelectedCount() { return g_program.selected; }
void ZemExtPutSelectionOnClipboard(bool cut) { Log(std::string(cut ? "cut " : "copy ") + Name(ZemPluginWindowCur())); }
void ZemExtClearCapsules() { Log("clear " + Name(ZemPluginWindowCur())); }
void ZemExtSetBoxText(const std::wstring& text, bool run) {
  Log(std::string(run ? "run " : "text ") + Name(ZemPluginWindowCur()) + " " + ZemWideToUtf8(text));
}
bool ZemExtWindowSnippet(ZemSearchWindow* window, int32_t fileId, ZemExtSnippet* out) {
  const auto& snippets = FakeExtOf(window).snippets;
  auto it = snippets.find(fileId);
  // Without a snippet *out stays as the caller left it.
  if (it == snippets.end()) return false;
  *out = it->second;
  return true;
}

// Gives the page's own number, not its place in the list: the second default page has number 3.
bool ZemExtSettingsPage(const std::wstring& name, int32_t* page) {
  for (const auto& [n, number] : g_program.pages) {
    if (n == name) {
      *page = number;
      return true;
    }
  }
  return false;
}
std::vector<std::wstring> ZemExtSettingsPageNames() {
  std::vector<std::wstring> names;
  for (const auto& p : g_program.pages) names.push_back(p.first);
  return names;
}
void ZemExtSettingsOpen(int32_t page) {
  Log("settings " + std::to_string(page) + " cur=" + Name(ZemPluginWindowCur()));
  // The handle is made on the first opening and kept until the close; 900 lies clear of the window
  // handles, which start at 100.
  if (!g_program.settings) g_program.settings = reinterpret_cast<HWND>(static_cast<uintptr_t>(900));
  // A negative page opens the window on the page it last showed, since closing does not reset
  // settingsPage.
  if (page >= 0) g_program.settingsPage = page;
}
HWND ZemExtSettingsHwnd() { return g_program.settings; }
int32_t ZemExtSettingsCurrentPage() { return g_program.settingsPage; }
void ZemExtSettingsClose() {
  Log("settings close");
  g_program.settings = nullptr;
}
// Records the request and leaves the market handle alone; a test that needs an open manager sets
// FakeExt().market itself.
void ZemExtMarketOpen(const std::wstring& pluginId) { Log("market " + ZemWideToUtf8(pluginId)); }
void ZemExtMarketClose() {
  Log("market close");
  g_program.market = nullptr;
}
HWND ZemExtMarketHwnd() { return g_program.market; }
std::wstring ZemExtMarketDetailId() { return g_program.marketDetail; }
void ZemExtMarketRefresh() { Log("market refresh"); }
