// The capsule menu: the dimension's switches, clearing its history, copying
// the compiled query, deleting the capsule, plug-in tag items, and for a
// plain sentence adding it to the favourites or reporting that it was not
// understood. The report goes to the feedback service through the web
// client (one upload at a time; its reply reaches the main window).
#include <algorithm>

#include "app/config/config_model.h"
#include "app/config/sentence_data.h"
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/ui/controls/notices.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"
#include "app/views/frame/capsules.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"

void ZemFrameShowMenu(const std::vector<ZemMenuItem>& items, ZemPoint at, float width);

namespace {

// Capsules of this dimension alone get the favourite and feedback items, ids 14006 and 14007.
constexpr int kOneSentenceDim = 13;

// What an open capsule menu acts on, kept between ZemCapsuleMenu and the command that follows; -1
// in both fields means no target.
struct MenuTarget {
  int dim = -1;
  int index = -1;
};
MenuTarget g_target;

// The hint travels in keyText, the field beside the label; an empty one shows nothing there.
ZemMenuItem Item(int id, const std::wstring& text, const std::wstring& hint = L"") {
  ZemMenuItem m;
  m.id = id;
  m.label = text;
  m.keyText = hint;
  return m;
}

// A JSON string with standard escaping (UTF-8).
std::string JsonString(const std::wstring& text) {
  const std::string utf8 = ZemWideToUtf8(text);
  std::string out = "\"";
  // The byte must be unsigned: a signed char would make UTF-8 bytes from 0x80 up negative, and the
  // test below 0x20 would then take them for control characters.
  for (unsigned char c : utf8) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

// Only queues a paint for the current window, without erasing the background.
void Repaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd) InvalidateRect(w->hwnd, nullptr, FALSE);
}

}  // namespace

// The confirming button comes first, and ZemCapsuleMenuCommand takes the answer 0 as consent, so
// the order of the two must not change.
std::string ZemFeedbackButtonsJson() {
  return "[{\"text\":" + JsonString(ZemTr(L"通用词.确定")) + ",\"style\":\"primary\"},{\"text\":" +
         JsonString(ZemTr(L"通用词.取消")) + "}]";
}

std::string ZemFeedbackBody(const std::wstring& sentence) {
  const ZemSearchWindow* w = ZemSearchWindow::Cur();
  std::wstring errorText;
  int errorCode = -1;
  // When no error is available both fields are reset, so the report carries an empty fragment and
  // type -1 whatever the call left in them.
  if (!ZemSentenceError(&errorText, &errorCode)) {
    errorText.clear();
    errorCode = -1;
  }
  // Built by hand to keep the members in a fixed order. Each key literal after the first brings
  // its own comma, and every text value goes through JsonString; the error type alone is written
  // as a bare number.
  std::string body = "{";
  body += "\"类型\":" + JsonString(L"一句话");
  body += ",\"软件版本\":" + JsonString(zem::frame_up::FileVersionText());
  body += ",\"一句话\":" + JsonString(sentence);
  body += ",\"胶囊链\":" + JsonString(ZemChainToText(L""));
  body += ",\"错误片段\":" + JsonString(errorText);
  body += ",\"错误类型\":" + std::to_string(errorCode);
  body += ",\"系统版本\":" + JsonString(zem::frame_up::OsNameText());
  body += ",\"界面语言\":" + JsonString(ZemLangCode(w ? w->language : -1));
  return body + "}";
}

// Returns an empty list when no capsule view exists at the index. The items depend on the
// dimension's flags, its history count and what the capsule holds.
std::vector<ZemMenuItem> ZemCapsuleMenuItems(int index) {
  std::vector<ZemMenuItem> items;
  ZemCapsuleView v;
  if (!ZemCapsuleViewAt(index, &v)) return items;
  const int dim = v.dim;
  const int count = ZemCapsuleHistoryCount(dim);
  bool history = false, cache = false;
  ZemDimMenuFlags(dim, &history, &cache);
  // The heading has id 0, which lies outside 14000..14007 and so is no command here.
  ZemMenuItem head = Item(0, v.display);
  head.header = true;
  items.push_back(head);
  if (history) {
    ZemMenuItem m = Item(14000, ZemTr(L"胶囊.允许搜索记录"),
                         count > 0 ? ZemFormat(ZemTr(L"胶囊.已记录N"), std::to_wstring(count)) : L"");
    // The second argument, 0 to 2 over the three switches, equals the item id minus 14000;
    // ZemCapsuleMenuCommand relies on that to find the setting to flip.
    m.marked = ZemDimSettingGet(dim, 0);
    items.push_back(m);
  }
  if (cache) {
    ZemMenuItem m = Item(14001, ZemTr(L"胶囊.允许缓存数据"));
    m.marked = ZemDimSettingGet(dim, 1);
    items.push_back(m);
  }
  if (v.hasPresets) {
    ZemMenuItem m = Item(14002, ZemTr(L"胶囊.默认展开待选项"));
    m.marked = ZemDimSettingGet(dim, 2);
    items.push_back(m);
  }
  // Tied to the count and not to the history flag, so stored entries can be cleared even where the
  // history switch is not offered.
  if (count > 0) items.push_back(Item(14003, ZemTr(L"胶囊.清空搜索记录")));
  if (!v.query.empty()) items.push_back(Item(14004, ZemTr(L"胶囊.复制查询语句")));
  items.push_back(Item(14005, ZemTr(L"通用词.删除")));
  if (dim == kOneSentenceDim && v.hasValue && !v.value.empty()) {
    items.push_back(Item(14006, ZemTr(L"胶囊.添加到收藏")));
    items.push_back(Item(14007, ZemTr(L"胶囊.反馈读不懂")));
  }
  zem::frame_up::CapsuleTagMenuItems(index, &items);
  return items;
}

// Takes client coordinates. Returning false means no menu was opened, so the caller may handle the
// click in another way.
bool ZemCapsuleMenu(int x, int y) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const int n = ZemCapsuleCount();
  if (!w || n == 0) return false;
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  const int editing = ZemEditingCapsule();
  // A click inside the open capsule editor is left alone, although the editor may lie within the
  // strip.
  if (editing >= 0 && editing < n && ZemRectHas(ZemCapsuleEditorArea(), fx, fy)) return false;
  if (!ZemRectHas(ZemCapsuleStripArea(), fx, fy)) return false;
  int index = -1;
  for (int i = 0; i < n && index < 0; ++i) {
    ZemCapsuleView v;
    // The walk stops at the first capsule without a layout, as its rectangle and those after it
    // are not used for hits.
    if (!ZemCapsuleViewAt(i, &v) || !v.laidOut) break;
    if (ZemRectHas(v.rect, fx, fy)) index = i;
  }
  ZemCapsuleView v;
  if (index < 0 || !ZemCapsuleViewAt(index, &v)) return false;
  // Stored before the menu is shown, because the command gets nothing but an id and reads its
  // target from here.
  g_target = MenuTarget{v.dim, index};
  const std::vector<ZemMenuItem> items = ZemCapsuleMenuItems(index);
  // Hit testing used client coordinates, while the menu is placed in screen coordinates.
  POINT pt{x, y};
  if (w->hwnd) ClientToScreen(w->hwnd, &pt);
  ZemFrameShowMenu(items, ZemPoint{static_cast<float>(pt.x), static_cast<float>(pt.y)},
                   ZemMenuWidthFor(items, ZemU(180), ZemU(420)));
  return true;
}

// Ids outside the range are refused before the target is touched, so another menu's command does
// not consume it.
bool ZemCapsuleMenuCommand(int id) {
  if (id < 14000 || id > 14007) return false;
  const MenuTarget t = g_target;
  // The target serves one command; a second one without a new menu finds -1 and changes nothing.
  g_target = MenuTarget{};
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemCapsuleView v;
  // The view is fetched again because the chain may have become shorter while the menu was open.
  // The switches and the history clearing need just the dimension, so they work without a valid
  // capsule.
  const bool valid = t.index >= 0 && t.index < ZemCapsuleCount() && ZemCapsuleViewAt(t.index, &v);
  switch (id) {
    case 14000: case 14001: case 14002: {
      if (t.dim < 0) break;
      // For example, 14001 gives setting 1, the cache switch, which is then flipped between 0 and
      // 1 and saved.
      const int which = id - 14000;
      ZemDimSettingSet(t.dim, which, ZemDimSettingGet(t.dim, which) ? 0 : 1);
      ZemSaveConfig();
      // Of the three switches this one affects the suggestions on display, so they are rebuilt for
      // the current text.
      if (id == 14002) ZemSuggestRefresh(ZemSearchText());
      break;
    }
    case 14003:
      if (t.dim >= 0) ZemCapsuleHistoryClear(t.dim);
      break;
    case 14004:
      if (valid && !v.query.empty()) {
        ZemClipboardSetText(v.query);
        if (w && w->hwnd) ZemShowNotice(w->hwnd, ZemTr(L"状态栏.已复制"), 1, ZemScale(1));
      }
      break;
    case 14005:
      // First and last index are the same, so exactly one capsule is removed.
      if (valid) ZemCapsulesDeleteRange(t.index, t.index, true);
      return true;
    case 14006:
      if (valid && !v.value.empty()) {
        // The dialog starts with the sentence filled in; its answer is handled by
        // ZemCapsuleFavoriteAnswer under this request number.
        ZemShowInputDialog(w ? w->hwnd : nullptr, ZemTr(L"收藏.添加标题"), ZemTr(L"收藏.添加说明"), v.value,
                           kZemFavoriteInputRequest, ZemTr(L"收藏.添加占位"));
        return true;
      }
      break;
    case 14007: {
      if (!valid || v.value.empty()) break;
      const std::wstring message = ZemFormat(ZemTr(L"反馈.确认说明"), zem::frame_up::FileVersionText(), v.value);
      // Any answer but the first button ends here, before the report is built or sent.
      if (ZemShowAskDialog(w ? w->hwnd : nullptr, ZemTr(L"反馈.确认标题"), message, ZemFeedbackButtonsJson()) != 0)
        return true;
      zem::frame_up::FeedbackStart(w ? w->hwnd : nullptr, ZemFeedbackBody(v.value));
      return true;
    }
  }
  Repaint();
  return true;
}

void ZemCapsuleFavoriteAnswer(const std::wstring& text) {
  if (text.empty()) return;
  const wchar_t* const kTrim = L" \t\r\n";
  const size_t first = text.find_first_not_of(kTrim);
  ZemFavorite f;
  // For two blanks, "ab", a blank and a line end, first is 2 and the last kept position 3, so 3 -
  // 2 + 1 = 2 characters remain. A text of blanks alone leaves the content empty.
  if (first != std::wstring::npos) f.content = text.substr(first, text.find_last_not_of(kTrim) - first + 1);
  const std::vector<ZemFavorite>& all = ZemFavorites();
  const bool known = std::any_of(all.begin(), all.end(), [&](const ZemFavorite& e) { return e.content == f.content; });
  // The order matters: the favourite is added only once the content is known to be non-empty and
  // new, compared exactly after trimming.
  const bool added = !f.content.empty() && !known && ZemAddFavorite(f);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (w && w->hwnd)
    ZemShowNotice(w->hwnd, ZemTr(added ? L"收藏.已添加" : L"收藏.已在收藏中"), added ? 1 : 0, ZemScale(1));
}
