// The filter conditions of one search: the scope folders of the query's
// filter JSON, each resolved to its file id once, and the content text.
// Every row test asks IsInScope whether a file lies inside the scope; it
// only reads and runs on every worker at once.
//
// A scope whose folders all fail to resolve matches nothing (the user asked
// for some folders, not for every file); an absent or empty "搜索范围" means
// every file.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/json/json_document.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

class rg_SouSuoShuRuGuanLiQi;

struct ScopeEntry {
  zem::FileId id = -1;
  int32_t recursive = 1;
  bool operator==(const ScopeEntry& o) const { return id == o.id && recursive == o.recursive; }
};

class rg_SouSuoShaiXuanTiaoJian {
 public:
  // Built from the filter JSON the input manager holds (read under its
  // mutex). Without the engine lock on this thread the error box says so
  // and the filter is built anyway.
  static rg_SouSuoShaiXuanTiaoJian SetFromJson(const rg_SouSuoShuRuGuanLiQi& input,
                                               const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);
  // The same from a filter object (no lock test).
  static rg_SouSuoShaiXuanTiaoJian FromFilter(rg_TolvarMoKuai_json::rg_HaXiBiao7& filter,
                                              const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db);

  // 1 when fileId lies inside the scope, else 0. A parent chain that leaves
  // the table counts as outside and sets *fault (when given); the caller
  // reports it once, from its own thread.
  int32_t IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, zem::FileId fileId,
                    std::atomic<int32_t>* fault = nullptr) const;
  // Scope folders were asked for (resolved or not).
  bool HasScope() const { return requested != 0; }
  void Destruct();

  std::vector<ScopeEntry> entries;
  std::string contentText;  // "内容包含", UTF-8
  int32_t anyRecursive = 0;
  int32_t requested = 0;  // elements of "搜索范围"
};

// "递归子目录" read the engine's way: a missing key is 1.
int32_t ReadRecursiveFlag(rg_TolvarMoKuai_json::rg_HaXiBiao7& element);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
