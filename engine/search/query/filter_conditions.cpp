// Filter conditions: scope folders resolved once, the scope test of every row.
#include "engine/search/query/filter_conditions.h"

#include "engine/database/database_owner.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/json/json_node.h"
#include "engine/foundation/message_box.h"
#include "engine/search/query/input_manager.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

int32_t ReadRecursiveFlag(rg_HaXiBiao7& element) {
  zem::JsonNode* node = element.GetNode(L"递归子目录");
  return node ? zem::JsonNode::ToBool(node, 1) : 1;
}

rg_SouSuoShaiXuanTiaoJian rg_SouSuoShaiXuanTiaoJian::SetFromJson(const rg_SouSuoShuRuGuanLiQi& input,
                                                                  const rg_WenJianShuJuKu& db) {
  ZEM_FUNCTION_TAG(L"{5A0F3C19-2B7E-4C61-8D4A-6E9B1F0C2D37}");
  const rg_Zemlok_ShuJuKu::DatabaseOwner* owner = db.Owner();
  if (owner && owner->ReadDepth() <= 0 && owner->WriteDepth() <= 0)
    zem::ShowErrorOfferUpdate(L"当前线程未拥有读锁.", L"{5A0F3C19-2B7E-4C61-8D4A-6E9B1F0C2D37}");
  rg_HaXiBiao7 filter;
  input.CopyFilter(filter);
  return FromFilter(filter, db);
}

rg_SouSuoShaiXuanTiaoJian rg_SouSuoShaiXuanTiaoJian::FromFilter(rg_HaXiBiao7& filter, const rg_WenJianShuJuKu& db) {
  rg_SouSuoShaiXuanTiaoJian out;
  if (filter.Count() == 0) return out;
  struct Pair {
    std::string path;
    int32_t recursive;
  };
  std::vector<Pair> pairs;
  if (filter.HasMember(L"搜索范围")) {
    rg_ShuZuLei3 scope = filter.GetArray(L"搜索范围");
    const int32_t n = scope.Count();
    for (int32_t i = 0; i < n; ++i) {
      Pair p{std::string(), 1};
      if (scope.GetKind(i) == zem::kJsonObject) {
        rg_HaXiBiao7 element = scope.GetObject(i);
        p.path = zem::Utf16ToUtf8(element.GetText(L"路径"));
        p.recursive = ReadRecursiveFlag(element);
      }
      pairs.push_back(std::move(p));
    }
  }
  out.contentText = zem::Utf16ToUtf8(filter.GetText(L"内容包含"));
  out.requested = int32_t(pairs.size());
  for (const Pair& p : pairs) {
    const FileId id = p.path.empty() ? -1 : db.FindIdByPath(p.path.c_str(), int32_t(p.path.size()));
    if (id < 0) continue;
    const ScopeEntry e{id, p.recursive ? 1 : 0};
    bool seen = false;
    for (const ScopeEntry& x : out.entries) seen = seen || x == e;
    if (seen) continue;
    out.entries.push_back(e);
    if (e.recursive) out.anyRecursive = 1;
  }
  return out;
}

int32_t rg_SouSuoShaiXuanTiaoJian::IsInScope(const rg_WenJianShuJuKu& db, FileId fileId,
                                             std::atomic<int32_t>* fault) const {
  if (requested == 0) return 1;
  if (entries.empty()) return 0;  // folders were asked for and none exists
  const int32_t rows = db.RowCount();
  if (fileId < 0 || fileId >= rows || !db.GetLiveRow(fileId)) return 0;
  FileId c = fileId;
  for (int step = 0; step < rg_Zemlok_ShuJuKu::kMaxTreeDepth; ++step) {
    if (c < 0 || c >= rows) {
      if (fault) fault->store(1, std::memory_order_relaxed);
      return 0;
    }
    if (!db.GetLiveRow(c)) return 0;
    const FileId p = db.GetParent(c);
    for (const ScopeEntry& e : entries)
      if ((c == fileId || e.recursive) && p == e.id) return 1;
    if (!anyRecursive || p == -1) return 0;
    c = p;
  }
  return 0;
}

void rg_SouSuoShaiXuanTiaoJian::Destruct() {
  entries.clear();
  contentText.clear();
  anyRecursive = 0;
  requested = 0;
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
