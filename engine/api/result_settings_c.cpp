// A result's match options as JSON, and the highlight pieces of a name, a
// folder and an alias for the result's latest query.
#include <string>

#include "engine/api/result_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/json/json_node.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;
using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;

namespace {

constexpr char kEmptyObject[] = "{}";
constexpr char kEmptyArray[] = "[]";

// The nine bool members and their MatchFlags bits.
struct FlagMember {
  const wchar_t* name;
  int32_t bit;
};
constexpr FlagMember kFlagMembers[] = {
    {L"支持问号", 0x1},   {L"支持星号", 0x2},     {L"区分大小写", 0x4},
    {L"匹配全角", 0x8},   {L"简繁互搜", 0x10},    {L"支持首拼", 0x20},
    {L"支持全拼", 0x40},  {L"拼音完整匹配", 0x80}, {L"英文混合缩写", 0x100},
};

std::wstring OneUnit(uint16_t unit) { return std::wstring(1, wchar_t(unit)); }

void AppendPieces(rg_ShuZuLei3& array, const zem::TextArray& pieces) {
  for (const zem::Text& p : pieces) array.AppendText(p);
}

zem::Text ViewText(const rg_Zemlok_ShuJuKu::NameView& v) {
  return v.empty() ? zem::Text() : zem::Utf8ToUtf16(std::string_view(v.bytes, size_t(v.length)));
}

}  // namespace

ZEM_API const char* ZEM_CALL zem_result_GetSearchSettings(zem_result* result) {
  return WithResult<const char*>(result, kEmptyObject, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    ZEM_FUNCTION_TAG(L"zem_result_GetSearchSettings");
    if (ZemFailIfBusy(e)) return kEmptyObject;
    ReadScope scope(e);
    if (!scope.ok()) return kEmptyObject;
    const auto& s = r.settings;
    const int32_t flags = rg_Zemlok_WenJianSouSuo_ShuJuJieGou::SearchSettingsToMatchFlags(s);
    rg_HaXiBiao7 out;
    for (const FlagMember& m : kFlagMembers) out.SetBool(m.name, (flags & m.bit) ? 1 : 0);
    out.SetInt(L"同音别字容错", s.homophoneMode.load());
    out.SetText(L"且", OneUnit(s.andSeparator.load()));
    out.SetText(L"或", OneUnit(s.orSeparator.load()));
    out.SetBool(L"删搜索词首尾空", s.trimSearchWord.load() != 0);
    out.SetBool(L"搜索词为空时显示所有文件", s.showAllWhenEmpty.load() != 0);
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(out.ToText(0));
  });
}

ZEM_API int ZEM_CALL zem_result_SetSearchSettings(zem_result* result, const char* json) {
  return WithResult(result, 0, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> int {
    ZEM_FUNCTION_TAG(L"zem_result_SetSearchSettings");
    rg_HaXiBiao7 in;
    if (!json || !in.Parse(zem::Utf8ToUtf16(json), 1, nullptr)) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (ZemFailIfBusy(e)) return 0;
    auto& s = r.settings;
    int32_t flags = 0, homophone = 0, trim = 0, showAll = 0;
    uint16_t andSep = 0, orSep = 0;
    {
      ReadScope scope(e);
      if (!scope.ok()) {
        e.SetLastError(kErrorDatabaseBusy);
        return 0;
      }
      flags = rg_Zemlok_WenJianSouSuo_ShuJuJieGou::SearchSettingsToMatchFlags(s);
      for (const FlagMember& m : kFlagMembers) {
        const zem::JsonNode* node = in.GetNode(m.name);
        if (!node) continue;
        if (zem::JsonNode::ToBool(node, 0)) flags |= m.bit;
        else flags &= ~m.bit;
      }
      const zem::JsonNode* h = in.GetNode(L"同音别字容错");
      homophone = h ? zem::JsonNode::ToInt(h, 0) : 0;
      auto separator = [&](const wchar_t* name, uint16_t current) {
        const zem::JsonNode* n = in.GetNode(name);
        if (!n) return current;
        zem::Text t;
        zem::JsonNode::ToText(t, n);
        return t.empty() ? current : uint16_t(t[0]);
      };
      andSep = separator(L"且", s.andSeparator.load());
      orSep = separator(L"或", s.orSeparator.load());
      const zem::JsonNode* t = in.GetNode(L"删搜索词首尾空");
      trim = t ? (zem::JsonNode::ToBool(t, 0) ? 1 : 0) : s.trimSearchWord.load();
      const zem::JsonNode* a = in.GetNode(L"搜索词为空时显示所有文件");
      showAll = a ? (zem::JsonNode::ToBool(a, 0) ? 1 : 0) : s.showAllWhenEmpty.load();
    }
    s.matchFlags.exchange(flags & ~rg_Zemlok_WenJianSouSuo_ShuJuJieGou::kMatchHomophone);
    s.homophoneMode.exchange(homophone);
    s.andSeparator.exchange(andSep);
    s.orSeparator.exchange(orSep);
    s.trimSearchWord.exchange(trim);
    s.showAllWhenEmpty.exchange(showAll);
    return 1;
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetMatchKeywords(zem_result* result, const char* text) {
  return WithResult<const char*>(result, kEmptyText, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    ZEM_FUNCTION_TAG(L"zem_result_GetMatchKeywords");
    if (ZemFailIfBusy(e)) return kEmptyText;
    ReadScope scope(e);
    if (!scope.ok()) return kEmptyText;
    rg_ShuZuLei3 out;
    if (r.effective.load() != 0 && text) AppendPieces(out, r.input.GetMatchKeywords(zem::Utf8ToUtf16(text)));
    if (out.Count() == 0) return kEmptyArray;
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(out.ToText(0));
  });
}

ZEM_API const char* ZEM_CALL zem_result_GetMatchKeywordsEx(zem_result* result, int id) {
  return WithResult<const char*>(result, kEmptyObject, [&](rg_WenJianSouSuoJieGuo& r, Engine& e) -> const char* {
    ZEM_FUNCTION_TAG(L"zem_result_GetMatchKeywordsEx");
    if (ZemFailIfBusy(e)) return kEmptyObject;
    ReadScope scope(e);
    if (!scope.ok() || !e.database.IsIdValid(id)) return kEmptyObject;
    rg_HaXiBiao7 out;
    rg_ShuZuLei3 names = out.SetArray(L"文件名");
    rg_ShuZuLei3 folder = out.SetArray(L"文件夹");
    rg_ShuZuLei3 alias = out.SetArray(L"别名");
    AppendPieces(names, r.input.GetMatchKeywords(e.database.GetNameText(id)));
    const zem::Text keyword = r.input.GetKeyword();
    if (keyword.find_first_of(L"\\/") != zem::Text::npos)
      AppendPieces(folder, r.input.GetMatchKeywords(ViewText(e.database.GetParentPathToBuffer(id, 0))));
    const zem::Text aliasText = ViewText(e.database.GetAliasView(id));
    if (!aliasText.empty()) AppendPieces(alias, r.input.GetMatchKeywords(aliasText));
    return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(out.ToText(0));
  });
}
