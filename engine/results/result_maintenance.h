// What a live result keeps for its maintenance on file changes: the cached
// matcher of a wildcard, regex or SQL query and the stage cache of a
// multi-stage query. Created at the first change a result follows; used on
// the thread that applies file changes (under the engine write lock).
#pragma once
#include "engine/results/cached_matcher.h"
#include "engine/results/stage_cache.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

struct ResyncState {
  CachedMatcher matcher;
  StageCache stages;
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
