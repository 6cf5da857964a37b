// settings.get and settings.set (one window's settings), settings.global.get
// and settings.global.set (the double-Ctrl target and the drawing back end),
// and nl.sentence. Every member of a change is checked before any is applied.
#include "app/pluginhost/ext_functions.h"

#include <cmath>

#include "app/config/settings_files.h"
#include "app/pluginhost/ext_common.h"
#include "app/pluginhost/ext_neighbours.h"

namespace {

const char* const kViews[5] = {"dense", "list", "details", "medium", "large"};
const char* const kLanguages[6] = {"zh", "zh-TW", "en", "ko", "th", "ms"};
const char* const kModes[5] = {"wildcard", "regex", "sql", "lua", "lua-exec"};

enum Kind { kBool, kRange, kAny, kView, kMode, kSkin, kLanguage };

struct Settable {
  const wchar_t* key;
  ZemExtSettingKey id;
  Kind kind;
  int32_t min, max;
};

const Settable kSettable[] = {
    {L"视图", kZemExtView, kView, 0, 0},
    {L"页面缩放", kZemExtZoom, kRange, 50, 200},
    {L"皮肤", kZemExtSkin, kSkin, 0, 0},
    {L"预览", kZemExtPreview, kBool, 0, 0},
    {L"预览宽度", kZemExtPreviewWidth, kAny, 0, 0},
    {L"置顶", kZemExtTopmost, kBool, 0, 0},
    {L"失焦行为", kZemExtLoseFocus, kRange, 0, 1},
    {L"显示控制按钮", kZemExtControlButtons, kBool, 0, 0},
    {L"显示筛选框", kZemExtFilterBox, kBool, 0, 0},
    {L"显示状态栏", kZemExtStatusBar, kBool, 0, 0},
    {L"显示侧栏", kZemExtSidebar, kBool, 0, 0},
    {L"侧栏宽度", kZemExtSidebarWidth, kRange, 140, 400},
    {L"任务栏图标", kZemExtTaskbarIcon, kBool, 0, 0},
    {L"鼠标打开", kZemExtMouseOpen, kRange, 0, 1},
    {L"默认选中", kZemExtDefaultSelect, kRange, 0, 1},
    {L"时间显示方式", kZemExtTimeDisplay, kRange, 0, 2},
    {L"语言", kZemExtLanguage, kLanguage, 0, 0},
    {L"搜索模式", kZemExtSearchMode, kMode, 0, 0},
};

// A JSON number within the signed 32-bit range, truncated toward zero.
bool Int32Of(const ZemJsonScalar& m, int32_t* out) {
  if (m.kind != ZemJsonScalar::kNumber || std::isnan(m.number) || m.number < -2147483648.0 ||
      m.number > 2147483647.0)
    return false;
  *out = static_cast<int32_t>(std::trunc(m.number));
  return true;
}

int32_t IndexIn(const char* const* names, int32_t count, const std::string& word) {
  for (int32_t i = 0; i < count; ++i) {
    if (word == names[i]) return i;
  }
  return -1;
}

struct Change {
  ZemExtSettingKey id;
  int32_t number = 0;
  std::wstring text;
};

// -1 or -5 for a member that cannot be applied; 0 with the change filled.
int32_t Check(const ZemJsonScalar& m, Change* out) {
  const Settable* s = nullptr;
  for (const Settable& row : kSettable) {
    if (m.key == row.key) s = &row;
  }
  if (!s) return -1;
  out->id = s->id;
  const std::string word = m.kind == ZemJsonScalar::kString ? ZemWideToUtf8(m.text) : std::string();
  switch (s->kind) {
    case kBool:
      if (m.kind != ZemJsonScalar::kBool) return -1;
      out->number = m.boolean ? 1 : 0;
      return 0;
    case kRange:
      if (!Int32Of(m, &out->number) || out->number < s->min || out->number > s->max) return -1;
      if (s->id == kZemExtZoom) out->number /= 10;
      return 0;
    case kAny:
      if (!Int32Of(m, &out->number)) return -1;
      out->number = out->number < 280 ? 280 : out->number > 32767 ? 32767 : out->number;
      return 0;
    case kView:
      if (m.kind != ZemJsonScalar::kString) return -1;
      out->number = IndexIn(kViews, 5, word);
      return out->number < 0 ? -1 : 0;
    case kMode:
      if (m.kind != ZemJsonScalar::kString) return -1;
      out->number = ZemExtModeIndex(word);
      return out->number < 0 ? -1 : 0;
    case kSkin:
      if (m.kind != ZemJsonScalar::kString || m.text.empty()) return -1;
      out->text = m.text;
      return ZemExtSkinListed(m.text) ? 0 : -5;
    case kLanguage:
      if (m.kind != ZemJsonScalar::kString) return -1;
      out->number = word == "auto" ? -1 : IndexIn(kLanguages, 6, word);
      return word != "auto" && out->number < 0 ? -5 : 0;
  }
  return -1;
}

}  // namespace

int32_t ZemExtModeIndex(const std::string& word) {
  return IndexIn(kModes, 5, word);
}

std::string ZemExtModeName(int32_t index) {
  return kModes[index >= 0 && index < 5 ? index : 0];
}

std::string ZemExtViewName(int32_t index) { return kViews[index >= 0 && index < 5 ? index : 1]; }

std::string ZemExtLanguageCode(int32_t index) { return index >= 0 && index < 6 ? kLanguages[index] : "auto"; }

// The members settings.get and window.state share, from 窗口名称 on.
std::string ZemExtSettingsMembers(const ZemExtWindowFacts& f, bool all) {
  auto num = [](int32_t n) { return std::to_string(n); };
  std::string out = std::string(all ? "\"窗口名称\":" : "\"名称\":") + ZemExtQuote(f.name);
  out += std::string(",\"主窗\":") + ZemExtBool(f.main) + ",\"档案槽\":" + num(f.profile) + ",\"视图\":\"" +
         ZemExtViewName(f.view) + "\",\"页面缩放\":" + num(f.zoomTenths * 10) + ",\"皮肤\":" + ZemExtQuote(f.skin) +
         ",\"预览\":" + ZemExtBool(f.preview) + ",\"预览宽度\":" + num(f.previewWidth);
  if (!all) {
    return out + ",\"显示侧栏\":" + ZemExtBool(f.sidebar) + ",\"侧栏宽度\":" + num(f.sidebarWidth) + ",\"置顶\":" +
           ZemExtBool(f.topmost) + ",\"搜索模式\":\"" + ZemExtModeName(f.searchMode) + "\"";
  }
  return out + ",\"置顶\":" + ZemExtBool(f.topmost) + ",\"失焦行为\":" + num(f.loseFocus) + ",\"显示控制按钮\":" +
         ZemExtBool(f.controlButtons) + ",\"显示筛选框\":" + ZemExtBool(f.filterBox) + ",\"显示状态栏\":" +
         ZemExtBool(f.statusBar) + ",\"显示侧栏\":" + ZemExtBool(f.sidebar) + ",\"侧栏宽度\":" + num(f.sidebarWidth) +
         ",\"任务栏图标\":" + ZemExtBool(f.taskbarIcon) + ",\"鼠标打开\":" + num(f.mouseOpen) + ",\"默认选中\":" +
         num(f.defaultSelect) + ",\"时间显示方式\":" + num(f.timeDisplay) + ",\"语言\":\"" +
         ZemExtLanguageCode(f.language) + "\",\"搜索模式\":\"" + ZemExtModeName(f.searchMode) + "\"";
}

ZemSearchWindow* ZemExtFactsOfToken(ZemPluginHandle* h, uint64_t token, int32_t* code, ZemExtWindowFacts* f) {
  ZemSearchWindow* w = ZemPluginCheckWindow(h, token, code);
  if (!w) return nullptr;
  ZemExtCurrent current(w);
  ZemExtWindowFactsOf(w, f);
  return w;
}

int32_t ZemExtSettingsGet(ZemPluginHandle* h, uint64_t token, char* buf, int32_t len) {
  int32_t code = 0;
  ZemExtWindowFacts f;
  if (!ZemExtFactsOfToken(h, token, &code, &f)) return code;
  return ZemCopyOut(buf, len, "{" + ZemExtSettingsMembers(f, true) + "}");
}

int32_t ZemExtSettingsSet(ZemPluginHandle* h, uint64_t token, const char* json) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::vector<ZemJsonScalar> members;
  if (!ZemJsonStringPairs(json, &members) || members.empty()) return -1;
  ZemSearchWindow* w = ZemWindowFromToken(token);
  if (!w) return -5;
  ZemExtWindowFacts f;
  ZemExtWindowFactsOf(w, &f);
  std::vector<Change> changes(members.size());
  bool skinChange = false;
  for (size_t i = 0; i < members.size(); ++i) {
    if (int32_t c = Check(members[i], &changes[i])) return c;
    if (changes[i].id == kZemExtSkin && changes[i].text != f.skin) skinChange = true;
  }
  // A plug-in answering the skin event with another skin change.
  if (skinChange && ZemExtSkinChanging()) return -4;
  ZemExtCurrent current(w);
  for (const Change& c : changes) {
    if (c.id == kZemExtSkin && c.text == f.skin) continue;
    if (c.id == kZemExtPreview && (c.number != 0) == f.preview) continue;
    ZemExtWindowApply(w, c.id, c.number, c.text);
  }
  return 0;
}

int32_t ZemExtSettingsGlobalGet(ZemPluginHandle* h, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  return ZemCopyOut(buf, len,
                    "{\"双击Ctrl目标\":" + ZemExtQuote(ZemExtDoubleCtrlTarget()) + ",\"绘制引擎\":\"" +
                        (ZemExtDrawsWithGdiPlus() ? "gdiplus" : "d2d") + "\"}");
}

int32_t ZemExtSettingsGlobalSet(ZemPluginHandle* h, const char* json) {
  if (int32_t c = ZemPluginCheck(h, 0)) return c;
  std::vector<ZemJsonScalar> members;
  if (!ZemJsonStringPairs(json, &members) || members.empty()) return -1;
  for (const ZemJsonScalar& m : members) {
    if (m.kind != ZemJsonScalar::kString) return -1;
    if (m.key == L"双击Ctrl目标") {
      if (!m.text.empty() && m.text != L"默认窗口" && ZemExtProfileNamed(m.text) < 0) return -5;
    } else if (m.key == L"绘制引擎") {
      if (m.text != L"d2d" && m.text != L"gdiplus") return -1;
    } else {
      return -1;
    }
  }
  for (const ZemJsonScalar& m : members) {
    if (m.key == L"双击Ctrl目标")
      ZemExtSetDoubleCtrlTarget(m.text);
    else
      ZemExtSetDrawsWithGdiPlus(m.text == L"gdiplus");
  }
  return 0;
}

int32_t ZemExtNlSentence(ZemPluginHandle* h, const char* sentence, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  if (!sentence) return -1;
  return ZemCopyOut(buf, len, ZemExtSentenceJson(ZemUtf8ToWide(sentence)));
}
