// Path lookups of the benchmark: FindIdByPath on one thread over paths drawn
// from the corpus (every k-th row, all children of the folders with the most
// children, and misses: each sampled path with a name that is not there).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "bench/corpus/corpus_input.h"
#include "engine/database/database.h"

namespace zem::bench {

struct LookupSample {
  std::vector<std::string> paths;
  std::vector<int32_t> expected;  // planned row, -1 for a miss
  int32_t bigFolderChildren = 0;  // children of the largest folder sampled
};

// About `count` lookups, a quarter of them misses, a quarter children of
// the largest folders.
LookupSample SampleLookups(const CorpusPlan& plan, int32_t count);
// Runs every lookup once; returns the number that found the expected row
// (paths.size() when all agree).
int64_t RunLookups(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, const LookupSample& sample);

}  // namespace zem::bench
