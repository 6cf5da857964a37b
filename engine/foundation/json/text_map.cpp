// Dumps of the keyed containers (see text_map.h).
#include "engine/foundation/json/text_map.h"

#include <string>

namespace rg_TolvarMoKuai_GaoSuHaXiBiao {

namespace {
// Key rendering is left to keyText, which appends to out, so one loop serves text and integer
// keys. Entries follow the map's own iteration order, which for the unordered table is
// unspecified.
template <typename M, typename KeyText>
void DumpEntries(zem::Text& out, const M& map, KeyText keyText) {
  // Assignment, not append: earlier content of out is dropped, and an empty map still yields this
  // line with 0.
  out = L"哈希表成员数: " + std::to_wstring(map.size()) + L"\r\n";
  for (const auto& e : map) {
    out += L"关键字: ";
    keyText(out, e.first);
    out += L"; 对应值: " + std::to_wstring(e.second) + L"\r\n";
  }
}
}  // namespace

void rg_WenBenDaoBianZhengShuHaXiBiao::Dump(zem::Text& out, intptr_t) const {
  DumpEntries(out, map_, [](zem::Text& o, const zem::Text& k) { o += k; });
}
void rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao::Dump(zem::Text& out, intptr_t) const {
  DumpEntries(out, map_, [](zem::Text& o, int64_t k) { o += std::to_wstring(k); });
}
void rg_ChangZhengShuDaoZhengShuHaXiBiao::Dump(zem::Text& out, intptr_t) const {
  DumpEntries(out, map_, [](zem::Text& o, int64_t k) { o += std::to_wstring(k); });
}

}  // namespace rg_TolvarMoKuai_GaoSuHaXiBiao
