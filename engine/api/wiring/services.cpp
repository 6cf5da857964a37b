// The engine's composition (see services.h). One place names every real
// part the engine runs with.
#include "engine/api/wiring/services.h"

#include <memory>

#include "engine/api/wiring/drive_services.h"
#include "engine/api/wiring/sql_adapter.h"
#include "engine/lua/lua_host.h"
#include "engine/results/cached_matcher.h"
#include "engine/results/result_object.h"
#include "engine/search/engine.h"
#include "engine/search/query/executor.h"

namespace rg_Zemlok_WenJianSouSuo {

using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchExecutor;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::SearchServices;

void InstallEngineServices(rg_WenJianSouSuoLei& engine) {
  SearchServices services;
  services.newLua = [] { return rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu::NewLuaSearch(); };
  services.sql = &EngineSqlRunner();
  rg_Zemlok_SouSuoJieGuo1::SetResyncServices(services);  // live results re-test changed files with them
  engine.SetSearchRunner(std::make_unique<SearchExecutor>(std::move(services)));
  engine.SetChangeTracker(MakeSyncChangeTracker(engine));
  engine.SetDriveIndexer(MakeVolumeDriveIndexer());
  engine.SetResultFactory([] { return new rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo(); });
}

}  // namespace rg_Zemlok_WenJianSouSuo
