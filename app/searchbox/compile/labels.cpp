// What a capsule shows: its label (title, options, colon), its display text
// (places and categories in their short forms, a regex in plain words when
// the splitter has a wording), whether it is red, and the status bar's text
// with its code (0 query, 1 hint, 2 error).
#include "app/config/apply_settings.h"
#include "app/plainspeech/time_value.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"

namespace {

// A snapshot in use wins over the current window, so text built while one is in force follows the
// mode recorded in it. With neither, the result is mode 0.
int32_t WindowMode() {
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) return s->searchMode;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->searchMode : 0;
}

// Decides which colon follows a title. A last character such as U+95F4 gets the full-width colon;
// Latin letters and Hangul syllables lie outside both ranges and get the ASCII one.
bool IsCjk(wchar_t c) { return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xF900 && c <= 0xFAFF); }

// The separator goes in front of a non-empty piece once something has been written, so empty
// pieces leave no stray mark: {"", "a", "", "b"} becomes "a、b".
std::wstring JoinShown(const std::vector<std::wstring>& pieces) {
  std::wstring out;
  for (const std::wstring& p : pieces) {
    if (!out.empty() && !p.empty()) out += L"\u3001";
    out += p;
  }
  return out;
}

const wchar_t* EditorErrorKey(int32_t editor) {
  switch (editor) {
    case kZemEditorTime: return L"状态栏.胶囊查询错误.时间";
    case kZemEditorSize: return L"状态栏.胶囊查询错误.大小";
    case kZemEditorCategory: return L"状态栏.胶囊查询错误.分类";
    case kZemEditorAttribute: return L"状态栏.胶囊查询错误.属性";
    case kZemEditorScore: return L"状态栏.胶囊查询错误.评分";
    case kZemEditorSort: return L"状态栏.胶囊查询错误.排序";
    case kZemEditorPath: return L"状态栏.胶囊查询错误.路径";
    case kZemEditorExtension: return L"状态栏.胶囊查询错误.扩展名";
    case kZemEditorSentence: return L"状态栏.胶囊查询错误.一句话";
    case kZemEditorSql: return L"状态栏.胶囊查询错误.SQL";
    case kZemEditorContains: return L"状态栏.胶囊查询错误.包含";
    case kZemEditorGroup: return L"状态栏.胶囊查询错误.分组";
    case kZemEditorDepth: return L"状态栏.胶囊查询错误.层数";
    case kZemEditorDirCounts: return L"状态栏.胶囊查询错误.目录计数";
    default: return L"状态栏.胶囊查询错误.通用";
  }
}

const wchar_t* SentenceErrorKey(int32_t code) {
  switch (code) {
    case 1: return L"状态栏.胶囊查询错误.一句话字段";
    case 2: return L"状态栏.胶囊查询错误.一句话无此维";
    case 3: return L"状态栏.胶囊查询错误.一句话无此维其它";
    case 4: return L"状态栏.胶囊查询错误.一句话时间还没到";
    case 5: return L"状态栏.胶囊查询错误.一句话路径不存在";
    case 6: return L"状态栏.胶囊查询错误.一句话未读完";
    default: return L"状态栏.胶囊查询错误.一句话";
  }
}

}  // namespace

// Empty for dimension 0 and for a dimension without a title; that check also keeps title.back()
// valid. The colon follows the title's own last character, even when options text stands between
// them.
std::wstring ZemCapsuleLabel(const ZemCapsule& c, bool withOptions) {
  if (c.dim == 0) return {};
  std::wstring title = ZemDimTitle(c.dim);
  if (title.empty()) return {};
  std::wstring label = title;
  if (withOptions) label += ZemCapsuleOptionsText(c, false);
  label += IsCjk(title.back()) ? L"\uFF1A" : L":";
  return label;
}

std::wstring ZemCapsuleDisplayText(const ZemCapsule& c, bool withOptions) {
  std::wstring label;
  return ZemCapsuleDisplayText(c, withOptions, &label);
}

// labelOut must not be null. It receives the exact start of the returned text, so a caller can
// split label from value by its length. For dimension 0 it stays empty and the key alone is
// returned.
std::wstring ZemCapsuleDisplayText(const ZemCapsule& c, bool withOptions, std::wstring* labelOut) {
  labelOut->clear();
  if (c.dim == 0) return c.key;
  std::wstring& label = *labelOut;
  label = ZemCapsuleLabel(c, withOptions);
  std::wstring shown = c.value;
  if (c.dim == kZemDimCategory && c.value.find(L'|') != std::wstring::npos) {
    shown = JoinShown(ZemSplitAlternatives(c.value));
  } else if (c.dim == kZemDimPath && c.matchMode < 0 && c.matchTarget <= 0) {
    // Paths are shortened when the capsule sets neither a match mode of its own nor a target. The
    // place label is looked up by the normalised path; a piece without one falls back to its
    // folder display name.
    std::vector<std::wstring> pieces;
    for (const std::wstring& piece : ZemSplitAlternatives(c.value)) {
      std::wstring place = piece.empty() ? std::wstring() : ZemCommonPlaceLabel(ZemNormalizeFolderPath(piece));
      pieces.push_back(!place.empty() ? place : ZemFolderDisplayName(piece));
    }
    shown = JoinShown(pieces);
  }
  // A negative matchMode means that the window's mode applies; 1 is regex. The wording is made
  // from c.value, not from the shortened text, and replaces it when there is one.
  if (c.matchMode == 1 || (c.matchMode < 0 && WindowMode() == 1)) {
    std::wstring plain;
    if (ZemRegexToPlainText(c.dim, c.value, &plain) && !plain.empty()) shown = plain;
  }
  return label + shown;
}

// Apart from sentence capsules, which go by the window's notice, red means that a value is present
// but gave no query. A capsule with a query is therefore not red even when fieldOff is set.
// Unknown dimensions, sentence editors and name editors without a plug-in stay plain.
bool ZemCapsuleIsRed(const ZemCapsule& c) {
  if (c.dim == kZemDimSentence) {
    ZemSearchWindow* w = ZemSentenceSnapshotInUse() ? nullptr : ZemSearchWindow::Cur();
    return !c.value.empty() && w && !w->chain.sentenceNotice.empty();
  }
  if (c.dim == 0 || c.value.empty() || !c.query.empty()) return false;
  if (c.fieldOff) return true;
  ZemDimInfo info;
  if (!ZemDimInfoGet(c.dim, &info, false)) return false;
  if (info.editor == kZemEditorSentence) return false;
  return info.editor != kZemEditorName || !info.pluginId.empty();
}

std::wstring ZemStripSelectPrefix(const std::wstring& sql) {
  static const std::wstring kWhere = L"SELECT * FROM alltable WHERE ", kAll = L"SELECT * FROM alltable ";
  // The longer prefix is tried first because the shorter one matches the same text: "SELECT * FROM
  // alltable WHERE Size > 1" must give "Size > 1", not "WHERE Size > 1". Case is ignored, spacing
  // is not.
  if (sql.size() >= kWhere.size() && ZemEqualsIgnoreCase(sql.substr(0, kWhere.size()), kWhere))
    return sql.substr(kWhere.size());
  if (sql.size() >= kAll.size() && ZemEqualsIgnoreCase(sql.substr(0, kAll.size()), kAll))
    return sql.substr(kAll.size());
  return sql;
}

// The first reason that fits wins: field switched off, plug-in, time still in the future, then the
// editor's own message. The general message remains when the dimension's info cannot be had.
std::wstring ZemCapsuleErrorText(const ZemCapsule& c) {
  if (c.fieldOff) return ZemFormat(ZemTr(L"搜索框.维度字段未开启"), ZemDimTitle(c.dim));
  ZemDimInfo info;
  const wchar_t* key = L"状态栏.胶囊查询错误.通用";
  if (ZemDimInfoGet(c.dim, &info, false)) {
    if (!info.pluginId.empty()) {
      key = L"状态栏.胶囊查询错误.插件";
    } else {
      key = EditorErrorKey(info.editor);
      if (info.editor == kZemEditorTime && ZemTimeValueIsFuture(info.column.c_str(), c.value))
        key = L"状态栏.胶囊查询错误.时间还没到";
    }
  }
  return ZemFormat(ZemTr(key), c.value);
}

int32_t ZemCapsuleStatusText(const ZemCapsule& c, std::wstring* out) {
  if (!out) return 1;
  out->clear();
  // Ends the query cases: empty text turns into the empty-value hint with code 1, other text is
  // shown with code 0.
  auto shown = [&](const std::wstring& text) {
    if (text.empty()) {
      *out = ZemTr(L"状态栏.胶囊查询空值");
      return 1;
    }
    *out = text;
    return 0;
  };
  if (!c.compiled) {
    ZemSearchMode mode;
    // The index is tested against modeIds before it is used, so a tag with no modes or a stale
    // index ends as an error instead of an out-of-range read.
    if (c.modeIds.empty() || c.modeIndex < 0 || c.modeIndex >= static_cast<int32_t>(c.modeIds.size()) ||
        !ZemResolveSearchMode(c.modeIds[static_cast<size_t>(c.modeIndex)], &mode)) {
      *out = ZemTr(L"状态栏.胶囊查询来源失效");
      return 2;
    }
    if (mode.templ.empty()) {
      *out = ZemTr(L"状态栏.胶囊查询无模板");
      return 2;
    }
    return shown(ZemStripSelectPrefix(mode.templ));
  }
  if (c.dim == 0) return shown(ZemStripSelectPrefix(c.query.empty() ? c.key : c.query));
  if (c.dim == kZemDimSentence) {
    ZemSearchWindow* w = ZemSearchWindow::Cur();
    if (c.value.empty()) {
      *out = ZemTr(L"状态栏.一句话待输入");
      return 1;
    }
    // A sentence without a notice is still waiting, which is a hint; a notice makes it an error.
    if (!w || w->chain.sentenceNotice.empty()) {
      *out = ZemTr(L"状态栏.一句话待生成");
      return 1;
    }
    *out = ZemFormat(ZemTr(SentenceErrorKey(w->chain.sentenceNoticeCode)), w->chain.sentenceNotice);
    return 2;
  }
  // An unfilled capsule is a hint, not an error; this test must precede the one for a missing
  // query.
  if (c.value.empty()) return shown(L"");
  if (!c.query.empty()) {
    if (c.dim == kZemDimContains || c.dim == kZemDimStatistics) return shown(c.value);
    return shown(ZemStripSelectPrefix(c.query));
  }
  *out = ZemCapsuleErrorText(c);
  return 2;
}
