// The contains (@包含:) and statistics (@统计:) capsules: a value parsed into
// terms, each term's inner condition turned into chips, each chip compiled
// like a capsule and its SQL translated into child conditions; the groups
// then become one Lua filter program that counts a folder's children.
#include "app/plainspeech/contains.h"
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/sentence/contains_chips.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/lua_program.h"

namespace {

// An op outside 1 to 5 ignores the count and asks for at least one child. Statistics terms are
// accepted only with op 0, so a folder with no counted child fails that group.
std::wstring CountCondition(int32_t n, int32_t op, int64_t count) {
  std::wstring v = L"cnt" + std::to_wstring(n), c = std::to_wstring(count);
  switch (op) {
    case 1: return v + L" >= " + c;
    case 2: return v + L" > " + c;
    case 3: return v + L" == " + c;
    case 4: return v + L" < " + c;
    case 5: return v + L" <= " + c;
    default: return v + L" >= 1";
  }
}

const wchar_t* MatchTargetWord(int32_t target) {
  switch (target) {
    case 1: return L"path";
    case 2: return L"fullname";
    case 3: return L"name";
    case 4: return L"ext";
    default: return nullptr;
  }
}

// One chip into the group's conditions; false fails the whole value.
bool ChipIntoGroup(ZemChip chip, ZemLuaChildGroup* g, int32_t number) {
  // A sort, a nested contains or statistics, or a grouping gives nothing that can be tested on a
  // single child.
  if (chip.dim == kZemDimSort || chip.dim == kZemDimContains || chip.dim == kZemDimStatistics ||
      chip.dim == kZemDimGroup)
    return false;
  // A time field that is switched off is replaced by the first enabled one of modified, created
  // and accessed: a creation-time chip is tested on ModTime when that is on. The range test relies
  // on the time dimensions being numbered in a row.
  if (chip.dim >= kZemDimCreateTime && chip.dim <= kZemDimAccessTime && !ZemDimFieldEnabled(chip.dim)) {
    int32_t moved = 0;
    for (int32_t d : {kZemDimModTime, kZemDimCreateTime, kZemDimAccessTime})
      if (!moved && d != chip.dim && ZemDimFieldEnabled(d)) moved = d;
    if (!moved) return false;
    chip.dim = moved;
  }
  // This name mode skips the SQL route: the value goes to db.match as a literal, with a target
  // word only when MatchTargetWord has one.
  if (chip.dim == kZemDimName && chip.mode == 1) {
    std::wstring cond = L"db.match(c, " + ZemLuaStringLiteral(chip.value);
    if (const wchar_t* w = MatchTargetWord(chip.target)) cond += L", " + ZemLuaStringLiteral(w);
    g->conditions.push_back(cond + L")");
    return true;
  }
  ZemCapsule scratch;
  scratch.matchMode = chip.mode;
  scratch.matchTarget = chip.target;
  ZemCapsuleCompile(&scratch, chip.dim, chip.value);
  if (scratch.queryType != 2 || scratch.query.empty()) return false;
  std::wstring condition = ZemStripSelectPrefix(scratch.query);
  if (condition.empty()) return false;
  size_t from = 0;
  for (;;) {
    // The pieces between ANDs are translated one by one: Size >= 10 AND Size <= 20 adds two
    // conditions to the same group. Pieces already added stay in g when a later one fails; the
    // caller then gives up all its groups.
    size_t at = condition.find(L" AND ", from);
    std::wstring piece = condition.substr(from, at == std::wstring::npos ? std::wstring::npos : at - from);
    if (!ZemCapsuleLuaConditions(piece, g, number)) return false;
    if (at == std::wstring::npos) break;
    from = at + 5;
  }
  return true;
}

// Needs at least one group. Lines above the returned function run once, when the program loads;
// the function runs for a folder and walks its children a single time for all groups. Name
// suffixes are the index plus one and must equal the number given to ZemCapsuleLuaConditions, or
// the tests would name locals that were not declared.
std::wstring Program(const std::vector<ZemLuaChildGroup>& groups) {
  std::wstring p;
  auto line = [&](const std::wstring& l) { p += l + L"\n"; };
  auto n = [](size_t i) { return std::to_wstring(i + 1); };
  for (size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].column.empty())
      line(L"local k" + n(i) + L" = output.GetKeyIndex(" + ZemLuaStringLiteral(groups[i].column) + L")");
  for (size_t i = 0; i < groups.size(); ++i) {
    const ZemLuaChildGroup& g = groups[i];
    for (int k = 0; k < 2; ++k) {
      const std::vector<std::wstring>& list = k == 0 ? g.include : g.exclude;
      if (list.empty()) continue;
      line(std::wstring(k == 0 ? L"local pos" : L"local neg") + n(i) + L" = {");
      for (const std::wstring& e : list) line(L"    " + ZemLuaTableKey(e) + L" = true,");
      line(L"}");
    }
    for (const std::wstring& d : g.declarations) line(d);
  }
  line(L"");
  line(L"return function(f)");
  line(L"    if not f.isdir() then return false end");
  std::wstring names, zeros;
  bool anyExt = false;
  for (size_t i = 0; i < groups.size(); ++i) {
    names += (i ? L", cnt" : L"cnt") + n(i);
    zeros += i ? L", 0" : L"0";
    anyExt = anyExt || !groups[i].include.empty() || !groups[i].exclude.empty();
  }
  line(L"    local " + names + L" = " + zeros);
  for (size_t i = 0; i < groups.size(); ++i)
    if (groups[i].statKind == 1) line(L"    local sz" + n(i) + L" = 0");
  line(L"    for _, c in ipairs(f.children()) do");
  if (anyExt) line(L"        local e = db.ext(c, 1)");
  for (size_t i = 0; i < groups.size(); ++i) {
    const ZemLuaChildGroup& g = groups[i];
    for (const std::wstring& l : g.locals) line(L"        " + l);
    std::wstring test = g.wantsFolders ? L"db.isdir(c)" : L"not db.isdir(c)";
    // e can be nil. An include list then rejects the child through the e test, while an exclude
    // list lets it pass, because reading a Lua table at nil gives nil.
    if (!g.include.empty()) test += L" and e and pos" + n(i) + L"[e]";
    if (!g.exclude.empty()) test += L" and not neg" + n(i) + L"[e]";
    for (const std::wstring& c : g.conditions) test += L" and (" + c + L")";
    std::wstring update = L"cnt" + n(i) + L" = cnt" + n(i) + L" + 1";
    if (g.statKind == 1) update += L"; sz" + n(i) + L" = sz" + n(i) + L" + (db.size(c) or 0)";
    line(L"        if " + test + L" then " + update + L" end");
  }
  line(L"    end");
  // The values are written before the return, so a folder that fails the final test still has its
  // column set.
  for (size_t i = 0; i < groups.size(); ++i)
    if (!groups[i].column.empty())
      line(L"    output.SetValue(k" + n(i) + L", f.id(), " + (groups[i].statKind == 1 ? L"sz" : L"cnt") + n(i) + L")");
  std::wstring result;
  // Neighbouring groups with the same orGroup are joined by and, the resulting chains by or:
  // orGroup 0, 0, 1 gives ((cnt1 >= 1) and (cnt2 >= 1)) or ((cnt3 >= 1)) when op is 0.
  for (size_t i = 0; i < groups.size();) {
    size_t j = i;
    std::wstring chain;
    while (j < groups.size() && groups[j].orGroup == groups[i].orGroup) {
      if (j > i) chain += L" and ";
      chain += L"(" + CountCondition(static_cast<int32_t>(j + 1), groups[j].op, groups[j].count) + L")";
      ++j;
    }
    if (!result.empty()) result += L" or ";
    result += L"(" + chain + L")";
    i = j;
  }
  line(L"    return " + result);
  p += L"end";
  return p;
}

}  // namespace

std::wstring ZemStatCapsuleColumn(const std::wstring& value) {
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(value, terms) || terms.empty()) return {};
  return ZemStatColumnLabel(terms[0].subject, terms[0].statKind);
}

// The column is offered only when the query contains its label, so a query that does not mention
// the column is not sorted by it. Both outputs may be null, and both are left alone on false.
bool ZemCapsuleStatSortColumn(const ZemCapsule& c, std::wstring* column, int32_t* order) {
  if (c.dim != kZemDimStatistics || c.statSort < 0 || c.queryType != 3 || c.query.empty()) return false;
  std::wstring label = ZemStatCapsuleColumn(c.value);
  if (label.empty() || c.query.find(label) == std::wstring::npos) return false;
  if (column) *column = label;
  if (order) *order = c.statSort;
  return true;
}

// Empty text means no program. One term or chip that cannot be translated gives up the whole
// value, since dropping its condition would count children the value does not ask for.
std::wstring ZemContainsCapsuleLua(const std::wstring& value, bool statistics) {
  if (ZemIsBareVagueCount(value)) return {};
  std::vector<ZemContainsTerm> terms;
  if (!ZemParseContainsValue(value, terms) || terms.empty()) return {};
  std::vector<std::wstring> categories;
  ZemCategoryNames(&categories);
  std::vector<ZemLuaChildGroup> groups;
  for (const ZemContainsTerm& term : terms) {
    if (statistics ? term.op != 0 : (term.asksCount || term.statKind > 0)) return {};
    // An each term narrows the group before it: its chips add tests to the same counter, and its
    // own op, count and orGroup are not read. The first term opens a group even when it is marked
    // each.
    if (!(term.each && !groups.empty())) {
      ZemLuaChildGroup g;
      g.op = term.op;
      g.count = term.count;
      g.orGroup = term.orGroup;
      if (statistics) {
        g.statKind = term.statKind < 0 ? 0 : term.statKind;
        if (g.statKind == 1 && !ZemDimFieldEnabled(kZemDimSize)) return {};
        g.column = ZemStatColumnLabel(term.subject, g.statKind);
        if (g.column.empty()) return {};
      }
      groups.push_back(std::move(g));
    }
    ZemChipList chips;
    if (!ZemContainsInnerToChips(term, &chips, 0, categories) || chips.empty()) return {};
    int32_t number = static_cast<int32_t>(groups.size());
    for (const ZemChip& chip : chips)
      if (!ChipIntoGroup(chip, &groups.back(), number)) return {};
  }
  return Program(groups);
}
