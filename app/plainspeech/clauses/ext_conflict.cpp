// Two extension chips of one sentence are joined with AND: this tells when
// the sets of extensions they stand for have no member in common.
#include "app/plainspeech/clauses/clauses.h"
#include "app/base/program_utils.h"

bool ZemExtValueSet(const std::wstring& value, std::vector<std::wstring>& out) {
  const std::string sql = ZemExtSqlOf(value);
  if (sql.empty()) return false;
  if (sql.find("NOT IN") != std::string::npos || sql.find("!=") != std::string::npos) return false;
  const size_t before = out.size();
  size_t pos = 0;
  for (;;) {
    const size_t open = sql.find('\'', pos);
    if (open == std::string::npos) break;
    const size_t close = sql.find('\'', open + 1);
    if (close == std::string::npos) break;
    std::string member = sql.substr(open + 1, close - open - 1);
    for (char& c : member)
      if (c >= 'A' && c <= 'Z') c = char(c + 32);
    out.push_back(ZemUtf8ToWide(member));
    pos = close + 1;
  }
  return out.size() > before;
}

bool ZemExtChipsConflict(const std::wstring& a, const std::wstring& b) {
  std::vector<std::wstring> sa, sb;
  if (!ZemExtValueSet(a, sa) || !ZemExtValueSet(b, sb)) return false;
  for (const std::wstring& x : sa)
    for (const std::wstring& y : sb)
      if (x == y) return false;
  return true;
}
