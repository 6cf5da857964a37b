// A read-only view of an id list, as the scans and the candidate narrowing
// take their input.
#pragma once
#include <cstdint>

#include "engine/foundation/memory/large_array.h"

namespace rg_Zemlok_SQL {

using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

// A read-only view of an id list: a large-page list or the database's
// default order (which may hold -1 holes).
struct SqlIdView {
  SqlIdView() = default;
  SqlIdView(const rg_DaYeShuZu_int& list) : data(list.data()), count(list.count()) {}
  SqlIdView(const int32_t* ids, int32_t n) : data(ids), count(n) {}
  const int32_t* data = nullptr;
  int32_t count = 0;
};

}  // namespace rg_Zemlok_SQL
