// The search side's LuaSearch interface over rg_LuaSouSuoCanShu, and the
// Lua stage order it asks for.
#include "engine/lua/lua_host.h"
#include "engine/lua/lua_stage_order.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::LuaPrepareArgs;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::LuaSearch;

// Forwards the search's calls to one rg_LuaSouSuoCanShu and remembers the result given to Prepare.
// OrderStageByLuaColumn depends on that pointer, so without an earlier Prepare it returns 0 and
// leaves the ids alone.
class LuaSearchHost : public LuaSearch {
 public:
  explicit LuaSearchHost(LuaResultResolver resolver) { params_.resolver = std::move(resolver); }

  int32_t Prepare(const LuaPrepareArgs& a, rg_HaXiBiao7* error) override {
    result_ = a.result;
    // The cancel source is not among the arguments of params_.Prepare, so it has to be in place
    // before that call.
    params_.cancel = a.cancel;
    return params_.Prepare(a.engine, a.database, a.script, a.mode, a.workerCount, a.ids, a.idCount, a.result,
                           a.fingerprint, error, a.raise, a.budgetMs);
  }
  bool Active() const override { return params_.Prepared() != 0; }
  void BindFile(int32_t worker, FileId id, const uint8_t* row, int32_t position) override {
    params_.BindFile(worker, id, row, position);
  }
  int32_t CallFilter(int32_t worker) override { return params_.CallFilter(worker); }
  int32_t RunExec(IdList& ids) override { return params_.RunExec(ids); }
  void SetTotal(int32_t total) override { params_.SetTotal(total); }
  void ReleaseVms() override { params_.ReleaseVms(); }
  std::string FirstError() override { return params_.FirstError(); }
  int32_t OrderStageByLuaColumn(IdList& ids, const std::string& column, bool ascending) override {
    LuaResultLink* link = params_.Link();
    if (!link || !result_) return 0;
    // Context 0 is used here only to reach the database; without a context or a database the stage
    // is not ordered.
    rg_LuaVMShangXiaWen* c = params_.Context(0);
    rg_WenJianShuJuKu* db = c ? c->database : nullptr;
    if (!db) return 0;
    // The full qualification is needed: inside the class the plain name finds this member, which
    // hides the free function of the same name.
    const bool ordered =
        rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu::OrderStageByLuaColumn(*result_, *link, *db, ids, column, ascending ? 1 : 0);
    return ordered ? 1 : 0;
  }

 private:
  rg_LuaSouSuoCanShu params_;
  EngineResult* result_ = nullptr;
};

}  // namespace

std::unique_ptr<LuaSearch> NewLuaSearch(LuaResultResolver resolver) {
  return std::make_unique<LuaSearchHost>(std::move(resolver));
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
