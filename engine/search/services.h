// The engine's composition: installs into an engine object the parts built
// in folders that themselves depend on the engine library (the search
// executor and its SQL engine, change tracking, the drive walkers, the
// result objects), so zem_search never links them. zem_Create calls it
// once, before StartSearchThread; tests that want the real parts call it on
// their own engine.
#pragma once

namespace rg_Zemlok_WenJianSouSuo {

class rg_WenJianSouSuoLei;

// Installs every service this build has; a part still missing keeps the
// engine's stand-in (which refuses its searches with a message).
void InstallEngineServices(rg_WenJianSouSuoLei& engine);

}  // namespace rg_Zemlok_WenJianSouSuo
