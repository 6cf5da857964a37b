// The search parameters as an SQL run's host: the engine's type names and
// content rules, the parameters' scope and cancellation test.
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/search/engine.h"
#include "engine/search/query/search_params.h"
#include "engine/sql/run/sql_run_host.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun {

// Answers an SQL run's questions from the search parameters it points to, and without them falls
// back to not cancelled, no scope, every id in scope and the default type names.
class ParamsSqlHost : public rg_Zemlok_SQL::SqlRunHost {
 public:
  const rg_BingHangSouSuoCanShu* params = nullptr;
  // Mutable because the const ReadDamage hands out a writable pointer to it.
  mutable rg_Zemlok_SQL::SqlReadDamage damage;

  int IsCancelled() const override { return params && params->IsCancelled(); }
  std::string_view TypeName(uint8_t typeByte) const override {
    if (params && params->engine) {
      const std::string_view name = params->engine->fileTypeFilter.GetTypeNameView(typeByte);
      if (!name.empty()) return name;
    }
    return rg_Zemlok_SQL::SqlDefaultTypeName(typeByte);
  }
  const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu& ContentRules() const override {
    // There is no fallback here: params and its engine must be set before a run asks for the
    // rules.
    return params->engine->database.contentRules;
  }
  rg_Zemlok_SQL::SqlReadDamage* ReadDamage() const override { return &damage; }
  bool HasScope() const override { return params && params->HasScope(); }
  int IsInScope(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t id) const override {
    return params ? params->IsInScope(db, id) : 1;
  }
};

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun
