// The engine's composition: installs into an engine object the parts built
// in the folders above the engine object (the search executor with its SQL
// engine and Lua host, change tracking, the drive walkers, the result
// objects), so the engine object's folder never includes them. zem_Create
// calls it once, before StartSearchThread; tests that want the real parts
// call it on their own engine.
#pragma once

namespace rg_Zemlok_WenJianSouSuo {

class rg_WenJianSouSuoLei;

// Installs every part: the search executor, the SQL runner and Lua searches
// it hands its stages to, change tracking, the drive indexer and the result
// object factory.
void InstallEngineServices(rg_WenJianSouSuoLei& engine);

}  // namespace rg_Zemlok_WenJianSouSuo
