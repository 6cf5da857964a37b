// A dimension's value list and a plug-in dimension's value rows.
#include <picojson.h>

#include "app/plainspeech/group/group_value.h"
#include "app/searchbox/box/box_routes.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/model/plugin_dims.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/suggest/suggest.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"

namespace {

// Gathers the unscored rows of one dimension, which the suggestion list later filters by the typed
// text. ZemCandidatesBuild starts from presets or plug-in rows, adds names from the value source,
// removes statistics and group values that don't compile, then adds history, sibling dimensions
// and an example. Row kinds steer the later steps: 0 is a header, 1 a value, 3 a dimension switch
// and 4 a note. Plug-in answers pass through this single slot, so a request for another dimension
// replaces the previous answer.
struct AnswerSlot {
  bool set = false;
  int32_t dim = 0;
  uint32_t tick = 0;
  std::vector<ZemValueRow> rows;
};
AnswerSlot g_slot;

// Counts the rows kept, separators included; skipped entries don't use up the limit.
constexpr size_t kMaxPluginRows = 64;
constexpr uint32_t kReuseMs = 500;

ZemValueRow ValueRow(const std::wstring& value) {
  ZemValueRow r;
  r.kind = 1;
  r.value = value;
  r.label = value;
  return r;
}

ZemValueRow Header(const std::wstring& label) {
  ZemValueRow r;
  r.kind = 0;
  r.label = label;
  return r;
}

// A missing member and one of another type both read as empty text, so one bad field doesn't
// reject the whole entry.
std::wstring StringMember(const picojson::object& o, const char* key) {
  auto it = o.find(key);
  if (it == o.end() || !it->second.is<std::string>()) return {};
  return ZemUtf8ToWide(it->second.get<std::string>());
}

// A reply of the wrong shape gives an empty list, the same result as a reply without candidates.
std::vector<ZemValueRow> ParseReply(const std::string& reply) {
  std::vector<ZemValueRow> rows;
  picojson::value v;
  const std::string err = picojson::parse(v, reply);
  if (!err.empty() || !v.is<picojson::object>()) return rows;
  const picojson::object& o = v.get<picojson::object>();
  auto it = o.find("可选输入");
  if (it == o.end() || !it->second.is<picojson::array>()) return rows;
  for (const picojson::value& e : it->second.get<picojson::array>()) {
    if (rows.size() >= kMaxPluginRows) break;
    if (!e.is<picojson::object>()) continue;
    const picojson::object& c = e.get<picojson::object>();
    ZemValueRow r;
    // Everything except the separator mark is a value, including an entry with no type at all.
    r.kind = StringMember(c, "类型") == L"分割线" ? 0 : 1;
    r.value = StringMember(c, "值");
    r.label = StringMember(c, "显示");
    r.hint = StringMember(c, "提示");
    // A value row needs text to insert; a separator may go without.
    if (r.kind == 1 && r.value.empty()) continue;
    rows.push_back(std::move(r));
  }
  return rows;
}

}  // namespace

void ZemPluginCandidatesForgetForTests() { g_slot = AnswerSlot(); }

// Declared rows win. The plug-in is asked only when it declared none and tagRequest is set.
std::vector<ZemValueRow> ZemPluginCandidatesParse(const ZemPluginDim& dim) {
  std::vector<ZemValueRow> rows;
  for (const ZemHostedTagRow& d : dim.tag.rows) {
    ZemValueRow r;
    r.kind = d.separator ? 0 : 1;
    r.value = d.value;
    r.label = d.display;
    r.hint = d.hint;
    rows.push_back(std::move(r));
  }
  if (!rows.empty() || !dim.tagRequest) return rows;
  const uint32_t now = ZemSuggestTicks();
  // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFF00 to 0x64 is 356 ms,
  // still under 500. At exactly 500 ms the plug-in is asked again.
  if (g_slot.set && g_slot.dim == dim.id && static_cast<uint32_t>(now - g_slot.tick) < kReuseMs) return g_slot.rows;
  picojson::object request;
  request["请求"] = picojson::value(std::string("候选"));
  request["标识"] = picojson::value(ZemWideToUtf8(dim.tag.id.c_str()));
  std::string reply;
  if (zem::box_up::PluginTagRequest(dim.pluginId, picojson::value(request).serialize(), &reply) && !reply.empty())
    rows = ParseReply(reply);
  // Failed and empty answers are stored as well, so a plug-in that doesn't reply isn't asked again
  // on every keystroke. The tick was taken before the request, so the time the request took counts
  // towards the 500 ms.
  g_slot.set = true;
  g_slot.dim = dim.id;
  g_slot.tick = now;
  g_slot.rows = rows;
  return rows;
}

std::vector<ZemValueRow> ZemCandidatesBuild(int32_t dim) {
  ZemDimInfo info;
  if (!ZemDimInfoGet(dim, &info, true)) return {};
  // 1.
  std::vector<ZemValueRow> rows = std::move(info.presets);
  if (!info.pluginId.empty()) {
    // Replaces the presets even when the plug-in yields no rows; the presets stay only if the
    // dimension isn't found.
    if (const ZemPluginDim* p = ZemPluginDimById(dim)) rows = ZemPluginCandidatesParse(*p);
  }
  // 2.
  if (info.valueSource == 3) {
    ZemCommonPlaceRowsAppend(&rows);
  } else if (info.valueSource == 1 || info.valueSource == 2) {
    std::vector<std::wstring> names;
    if (info.valueSource == 1) ZemCategoryNames(&names);
    else ZemSortFieldNames(&names);
    for (const std::wstring& n : names) rows.push_back(ValueRow(n));
  }
  // 3.
  if (dim == kZemDimStatistics || dim == kZemDimGroup) {
    bool dropped = false;
    std::vector<ZemValueRow> kept;
    // Headers pass unchecked here. A value must compile to non-empty Lua for statistics, or to SQL
    // whose fields are all enabled for groups.
    for (ZemValueRow& r : rows) {
      if (r.kind == 1) {
        const bool ok = dim == kZemDimStatistics
                            ? !ZemContainsCapsuleLua(r.value, true).empty()
                            : !ZemGroupValueToSql(r.value).empty() && ZemGroupValueFieldsEnabled(r.value);
        if (!ok) {
          dropped = true;
          continue;
        }
      }
      kept.push_back(std::move(r));
    }
    rows.clear();
    // Headers are thinned out only if a value was dropped; otherwise the rows keep the exact
    // layout of their source.
    if (dropped) {
      for (size_t i = 0; i < kept.size(); ++i) {
        const bool header = kept[i].kind == 0 && !kept[i].label.empty();
        // Drops a labelled header that has lost its section: if header A is now followed directly
        // by header B, A goes. Separators without a label stay. Looking ahead works because rows
        // are moved out front to back.
        if (header && (i + 1 == kept.size() || kept[i + 1].kind == 0)) continue;
        rows.push_back(std::move(kept[i]));
      }
    } else {
      rows = std::move(kept);
    }
  }
  // 4.
  if (ZemDimSettingGet(dim, 0)) {
    if (ZemHistoryList* list = ZemDimHistory(dim)) {
      bool header = false;
      // Fixes the range for the duplicate check, so history is compared with the rows already
      // offered and not with the history rows being appended.
      const size_t before = rows.size();
      for (const ZemHistoryEntry& e : *list) {
        bool known = false;
        for (size_t i = 0; i < before && !known; ++i)
          known = rows[i].kind == 1 && ZemEqualsIgnoreCase(rows[i].value, e.value);
        if (known) continue;
        // Added with the first entry that survives, so a history of known values leaves no bare
        // header.
        if (!header) {
          rows.push_back(Header(ZemTr(L"搜索框.候选分组历史")));
          header = true;
        }
        ZemValueRow r = ValueRow(e.value);
        // Carries the remembered match mode, which accepting the row hands to ZemCapsuleSetValue
        // along with the value.
        r.arg = e.matchMode;
        r.fromHistory = true;
        if (e.matchMode == 0) r.hint = ZemTr(L"搜索模式.通配符");
        else if (e.matchMode == 1) r.hint = ZemTr(L"搜索模式.正则表达式");
        if (!e.query.empty()) r.hint = r.hint.empty() ? e.query : r.hint + L" \u00B7 " + e.query;
        rows.push_back(std::move(r));
      }
    }
  }
  // 5.
  std::vector<ZemValueRow> switches;
  for (int32_t s : info.siblings) {
    ZemDimInfo si;
    if (!ZemDimInfoGet(s, &si, false) || !ZemDimFieldEnabled(s)) continue;
    ZemValueRow r;
    r.kind = 3;
    r.dim = s;
    r.label = si.title;
    switches.push_back(std::move(r));
  }
  // A single enabled sibling offers no choice, so the section needs two. It is put in front of
  // everything gathered so far.
  if (switches.size() >= 2) {
    switches.insert(switches.begin(), Header(ZemTr(L"搜索框.候选分组字段")));
    rows.insert(rows.begin(), switches.begin(), switches.end());
  }
  // 6.
  const std::wstring example = ZemDimPlainExampleKey(dim);
  if (!example.empty()) {
    // Its own title: the group dimension's example key holds examples, not a title.
    rows.push_back(Header(ZemTr(L"搜索框.候选分组人话")));
    // Becomes a note in the dropdown, which can't be selected but is still filtered by the typed
    // text.
    ZemValueRow r;
    r.kind = 4;
    r.label = example;
    rows.push_back(std::move(r));
  }
  return rows;
}
