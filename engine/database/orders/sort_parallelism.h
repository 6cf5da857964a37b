// The parallelism the sorts allow themselves (the re-sort and the path
// order both cap their passes with it).
#pragma once
#include <cstdint>

namespace rg_Zemlok_ShuJuKu {

// Half the logical processors (at least 1) unless set; 0 goes back to that
// default. For benchmarks.
void SetSortParallelism(int32_t threads);
int32_t SortParallelism();

}  // namespace rg_Zemlok_ShuJuKu
