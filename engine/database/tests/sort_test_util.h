// Fixtures of the sorting and scanning tests: small tables built row by row,
// names of ids, and id arrays as vectors.
#pragma once
#include <string>
#include <vector>

#include "engine/database/tests/db_test_util.h"
#include "engine/foundation/memory/large_array.h"

namespace sorttest {

using namespace dbtest;
using zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int;

template <class Array>
std::vector<int32_t> ToVector(const Array& a) {
  return std::vector<int32_t>(a.data(), a.data() + a.count());
}

inline std::string NameOf(const rg_WenJianShuJuKu& db, FileId id) {
  const auto v = db.GetNameView(id);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

template <class Array>
std::vector<std::string> Names(const rg_WenJianShuJuKu& db, const Array& a) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < a.count(); ++i) out.push_back(a[i] < 0 ? "-" : NameOf(db, a[i]));
  return out;
}

inline void Fill(rg_DaYeShuZu_int& a, const std::vector<int32_t>& ids) {
  a.Assign(ids.data(), int32_t(ids.size()));
}

}  // namespace sorttest
