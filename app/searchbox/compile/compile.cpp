// Capsule compilation: one engine query per capsule, by the dimension's
// editor kind, with the field states of the index and the plug-in answer
// cache. UI thread, current window.
#include "app/config/apply_settings.h"
#include "app/plainspeech/count_value.h"
#include "app/plainspeech/extension.h"
#include "app/plainspeech/rating.h"
#include "app/plainspeech/size_value.h"
#include "app/plainspeech/sort_value.h"
#include "app/plainspeech/time_value.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "zemlok.h"

namespace {

int32_t WindowMode() {
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) return s->searchMode;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  return w ? w->searchMode : 0;
}

bool FieldOff(const ZemDimInfo& info) {
  if (info.field.empty()) return false;
  if (const ZemSentenceSnapshot* s = ZemSentenceSnapshotInUse()) {
    auto it = s->fields.find(info.field);
    return it != s->fields.end() && !it->second;
  }
  zem_engine* engine = ZemEngine();
  return engine && zem_db_IsFieldEnabled(engine, info.field.c_str()) == 0;
}

// Editors whose query follows the match mode, and those that read the clock
// (time values; contains and statistics programs may hold a time chip).
bool FollowsMode(const ZemDimInfo& info) {
  return info.pluginId.empty() &&
         (info.editor == kZemEditorName || info.editor == kZemEditorContent || info.editor == kZemEditorPath);
}
bool ReadsClock(const ZemDimInfo& info) {
  return info.pluginId.empty() && (info.editor == kZemEditorTime || info.editor == kZemEditorContains ||
                                   info.editor == kZemEditorStatistics);
}
int64_t ClockMinute() { return ZemNowUnixMs() / 60000; }


// The plug-in dimension's query: the plug-in's answer, else a cached one.
void CompilePlugin(ZemCapsule* c, const ZemDimInfo& info) {
  std::wstring type, query;
  if (ZemPluginTagQuery(info, c->value, &type, &query)) {
    ZemCapsuleCacheAdd(c->dim, c->value, type, query);
  } else {
    type.clear();
    query.clear();
    ZemHistoryList* list = ZemDimCacheAllowed(c->dim) ? ZemDimHistory(c->dim) : nullptr;
    const ZemHistoryEntry* e = list ? ZemHistoryFind(*list, c->value) : nullptr;
    if (!e || e->query.empty()) return;
    type = e->type;
    query = e->query;
  }
  if (type == L"lua" || type == L"lua-exec") return;
  c->queryType = type == L"regex" ? 1 : type == L"sql" ? 2 : 0;
  c->query = query;
}

// Well-formed UTF-8 (no overlong forms, no surrogates, nothing past U+10FFFF).
bool IsUtf8(const std::string& s) {
  size_t i = 0, n = s.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (!len || i + len > n || (len == 2 && c < 0xC2)) return false;
    uint32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (size_t k = 1; k < len; ++k) {
      unsigned char d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

int32_t ZemCapsuleEffectiveMode(const ZemCapsule& c) {
  if (c.matchMode >= 0) return c.matchMode;
  return WindowMode() == 1 ? 1 : 0;
}

void ZemCapsuleCompile(ZemCapsule* c, int32_t dim, const std::wstring& value) {
  if (!c) return;
  ZemCapsule fresh;
  fresh.matchMode = c->matchMode;
  fresh.matchTarget = c->matchTarget;
  fresh.statSort = c->statSort;
  *c = std::move(fresh);
  int32_t mode = ZemCapsuleEffectiveMode(*c);
  c->dim = dim;
  c->value = value;
  c->key = L"dim:" + std::to_wstring(dim) + L":" + value;
  c->compiled = true;
  c->queryType = mode;
  ZemDimInfo info;
  bool exists = ZemDimInfoGet(dim, &info, false);
  if (exists && FieldOff(info)) {
    c->fieldOff = true;
    return;
  }
  if (value.empty() || !exists) return;
  if (FollowsMode(info)) c->compiledMode = mode;
  if (ReadsClock(info)) c->compiledMinute = ClockMinute();
  if (!info.pluginId.empty()) {
    CompilePlugin(c, info);
    return;
  }
  const char* column = info.column.c_str();
  std::string sql;
  switch (info.editor) {
    case kZemEditorName: c->query = value; return;
    case kZemEditorContent: {
      ZemSearchWindow* w = ZemSentenceSnapshotInUse() ? nullptr : ZemSearchWindow::Cur();
      c->queryType = 2;
      c->query = ZemUtf8ToWide(ZemBuildContentSql(value, mode, w && w->matchOptions.caseSensitive));
      return;
    }
    case kZemEditorTime: c->queryType = 2; c->query = ZemCapsuleValueListSql(ZemTimeValueToSql, column, value); return;
    case kZemEditorSize: c->queryType = 2; c->query = ZemCapsuleValueListSql(ZemSizeValueToSql, column, value); return;
    case kZemEditorScore: c->queryType = 2; c->query = ZemCapsuleValueListSql(ZemScoreValueToSql, column, value); return;
    case kZemEditorCategory: c->queryType = 2; c->query = ZemUtf8ToWide(ZemTypeCapsuleSql(column, value)); return;
    case kZemEditorAttribute: c->queryType = 2; c->query = ZemUtf8ToWide(ZemAttrCapsuleSql(column, value)); return;
    case kZemEditorSort: {
      c->queryType = 2;
      std::vector<std::wstring> fields;
      ZemSortFieldNames(&fields);
      std::wstring field;
      bool ascending = false;
      if (!fields.empty() && ZemParseSortValue(fields, value, &field, &ascending) && !field.empty()) {
        c->query = ZemSortCapsuleSql(field, ascending);
        c->sortAsc = ascending ? 1 : 0;
      }
      return;
    }
    case kZemEditorPath: {
      std::wstring text;
      if (c->matchMode >= 0 || c->matchTarget >= 0) {
        c->query = value;
      } else if (ZemPathCapsuleText(value, &text)) {
        c->queryType = 0;
        c->query = text;
      }
      return;
    }
    case kZemEditorExtension:
      c->queryType = 2;
      c->query = ZemUtf8ToWide(ZemExtValueToSql(sql, column, value, true));
      return;
    case kZemEditorSentence: return;
    case kZemEditorSql: c->queryType = 2; c->query = ZemSqlCapsuleText(value); return;
    case kZemEditorContains: c->queryType = 3; c->query = ZemContainsCapsuleLua(value, false); return;
    case kZemEditorStatistics: c->queryType = 3; c->query = ZemContainsCapsuleLua(value, true); return;
    case kZemEditorGroup:
      c->queryType = 2;
      if (!ZemGroupValueFieldsEnabled(value)) {
        c->fieldOff = true;
        return;
      }
      c->query = ZemSqlCapsuleText(ZemUtf8ToWide(ZemGroupValueToSql(value)));
      return;
    case kZemEditorDepth: c->queryType = 2; c->query = ZemUtf8ToWide(ZemDepthValueToSql(sql, value)); return;
    case kZemEditorDirCounts: c->queryType = 2; c->query = ZemUtf8ToWide(ZemDirCountValueToSql(sql, value)); return;
    default: return;
  }
}

void ZemCapsulesRefresh() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  const int64_t minute = ClockMinute();
  for (ZemCapsule& c : w->chain.capsules) {
    if (c.dim == 0 || !c.compiled) continue;
    ZemDimInfo info;
    bool off = ZemDimInfoGet(c.dim, &info, false) && FieldOff(info);
    const bool modeMoved = c.matchMode < 0 && c.compiledMode >= 0 && c.compiledMode != ZemCapsuleEffectiveMode(c);
    const bool clockMoved = c.compiledMinute >= 0 && c.compiledMinute != minute;
    if (off != c.fieldOff || modeMoved || clockMoved) {
      std::wstring value = c.value;
      ZemCapsuleCompile(&c, c.dim, value);
    }
  }
}

bool ZemPluginTagQuery(const ZemDimInfo& info, const std::wstring& value, std::wstring* type, std::wstring* query) {
  if (type) type->clear();
  if (query) query->clear();
  if (!info.tagRequest || info.pluginId.empty()) return false;
  picojson::object o;
  o["请求"] = picojson::value("取值");
  o["标识"] = picojson::value(ZemWideToUtf8(info.tagId));
  o["值"] = picojson::value(ZemWideToUtf8(value));
  std::string reply;
  if (!zem::box_up::PluginTagRequest(info.pluginId, picojson::value(o).serialize(), &reply) || reply.empty()) return false;
  // A reply that is not UTF-8 or whose query holds NUL is not an answer.
  if (reply.size() > 65536 || !IsUtf8(reply)) return false;
  std::string error;
  picojson::value v = ZemParseJson(reply, &error);
  if (!error.empty() || !v.is<picojson::object>()) return false;
  const picojson::object& r = v.get<picojson::object>();
  // A member that is missing, not a string or holds NUL reads as empty.
  auto text = [&](const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->second.is<std::string>()) return std::wstring();
    const std::string& u = it->second.get<std::string>();
    return u.find('\0') == std::string::npos ? ZemUtf8ToWide(u) : std::wstring();
  };
  std::wstring t = text("类型"), q = text("查询");
  if (type) *type = t;
  if (query) *query = q;
  return !q.empty();
}
