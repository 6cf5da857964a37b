// One SQL condition of a compiled chip translated into what a contains or
// statistics program tests on each child: extension sets, category sets,
// per-child locals and Lua boolean expressions. Only the shapes that the
// search box's own compilers write are understood.
#include <cwctype>

#include "app/plainspeech/size_terms.h"
#include "app/plainspeech/text.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/lua_program.h"
#include "app/base/win32.h"

namespace {

bool StartsNoCase(const std::wstring& t, const wchar_t* p) {
  size_t n = wcslen(p);
  return t.size() >= n && ZemEqualsIgnoreCase(t.substr(0, n), p);
}

std::wstring LuaOp(const std::wstring& op) {
  if (op == L"=") return L"==";
  if (op == L"!=") return L"~=";
  return op;
}

// The first operator of the list that prefixes the text and leaves something.
bool TakeOperator(const std::wstring& text, std::initializer_list<const wchar_t*> ops, std::wstring* op,
                  std::wstring* rest) {
  // The list order decides the match, so callers put the longer operators first: with > ahead of
  // >=, the text >=5 would give > and leave =5.
  for (const wchar_t* o : ops) {
    size_t n = wcslen(o);
    if (text.size() > n && text.compare(0, n, o) == 0) {
      *op = o;
      *rest = ZemNormalizeText(text.substr(n));
      return true;
    }
  }
  return false;
}

std::wstring N(int32_t number) { return std::to_wstring(number); }

bool HasLocal(const ZemLuaChildGroup& g, const std::wstring& statement) {
  for (const std::wstring& l : g.locals)
    if (l == statement) return true;
  return false;
}

// Conditions of one group can share a child value: Size >= 10 and Size <= 20 in group 1 declare
// local sz1 once and add two conditions.
void AddLocal(ZemLuaChildGroup* g, const std::wstring& statement) {
  if (!HasLocal(*g, statement)) g->locals.push_back(statement);
}

struct AttrBit {
  wchar_t letter;
  int bit;
};
const AttrBit kAttrBits[] = {{L'R', 0x1},   {L'H', 0x2},    {L'S', 0x4},    {L'D', 0x10},  {L'A', 0x20},
                             {L'N', 0x80},  {L'T', 0x100},  {L'P', 0x200},  {L'L', 0x400}, {L'C', 0x800},
                             {L'O', 0x1000}, {L'I', 0x2000}, {L'E', 0x4000}};

// None of these can stand as a bare key in a Lua table constructor: {end = true} does not parse,
// {['end'] = true} does.
const wchar_t* const kLuaKeywords[] = {L"and",   L"break", L"do",     L"else", L"elseif", L"end",
                                       L"false", L"for",   L"function", L"goto", L"if",   L"in",
                                       L"local", L"nil",   L"not",    L"or",   L"repeat", L"return",
                                       L"then",  L"true",  L"until",  L"while"};

}  // namespace

std::wstring ZemLuaStringLiteral(const std::wstring& text) {
  std::wstring out = L"'";
  for (wchar_t c : text) {
    if (c == L'\'' || c == L'\\') out += L'\\';
    // Line breaks and NUL would end or corrupt the literal: written as escapes.
    if (c == L'\n') { out += L"\\n"; continue; }
    if (c == L'\r') { out += L"\\r"; continue; }
    // Three digits: a digit after a shorter escape would be read into it.
    if (c == 0) { out += L"\\000"; continue; }
    out += c;
  }
  return out + L"'";
}

std::wstring ZemLuaTableKey(const std::wstring& text) {
  // A leading digit also forces the bracketed form: mp3 stays mp3, 7z becomes ['7z'], and empty
  // text becomes [''].
  bool ident = !text.empty() && !iswdigit(text[0]);
  for (wchar_t c : text) ident = ident && (iswalnum(c) || c == L'_');
  for (const wchar_t* k : kLuaKeywords) ident = ident && text != k;
  return ident ? text : L"[" + ZemLuaStringLiteral(text) + L"]";
}

// Items in single quotes; a doubled quote inside an item is one quote (the
// literal rule every compiler here writes).
bool ZemSqlQuotedList(const std::wstring& text, std::vector<std::wstring>* items) {
  std::wstring t = ZemNormalizeText(text);
  if (t.size() > 1 && t.front() == L'(' && t.back() == L')') t = ZemNormalizeText(t.substr(1, t.size() - 2));
  size_t i = 0;
  while (i < t.size()) {
    while (i < t.size() && (t[i] == L' ' || t[i] == L',')) ++i;
    if (i >= t.size()) break;
    if (t[i] != L'\'') return false;
    std::wstring item;
    size_t k = i + 1;
    for (;;) {
      if (k >= t.size()) return false;
      if (t[k] == L'\'') {
        if (k + 1 < t.size() && t[k + 1] == L'\'') {
          item += L'\'';
          k += 2;
          continue;
        }
        break;
      }
      item += t[k++];
    }
    items->push_back(item);
    i = k + 1;
  }
  return !items->empty();
}

// A number with a unit, such as >=10MB, is refused at the digit check and leaves digits untouched;
// the Size branch of ZemCapsuleLuaConditions then parses it itself.
bool ZemSqlOperatorValue(const std::wstring& text, std::wstring* op, std::wstring* digits) {
  std::wstring rest;
  if (!TakeOperator(ZemNormalizeText(text), {L">=", L"<=", L"!=", L">", L"<", L"="}, op, &rest)) return false;
  if (rest.empty()) return false;
  for (wchar_t c : rest)
    if (!iswdigit(c) && c != L'-') return false;
  *digits = rest;
  return true;
}

// Reads a local year and month with optional day and time, and gives milliseconds since 1970 in
// UTC. 2024-05 means 1 May at 00:00, and an hour may stand without minutes. *ms is written only on
// success.
bool ZemSqlTimeLiteralMs(const std::wstring& text, int64_t* ms) {
  size_t i = 0;
  auto number = [&](int* v) {
    size_t s = i;
    int64_t x = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9' && i - s < 9) x = x * 10 + (text[i++] - L'0');
    if (i == s) return false;
    *v = static_cast<int>(x);
    return true;
  };
  int y = 0, mo = 0, d = 1, h = 0, mi = 0, se = 0;
  if (!number(&y) || i >= text.size() || text[i] != L'-') return false;
  ++i;
  if (!number(&mo)) return false;
  if (i < text.size() && text[i] == L'-') {
    ++i;
    if (!number(&d)) return false;
  }
  // A blank or T counts as a separator only before a digit. Otherwise the position goes back and
  // the tail check decides, which lets a trailing blank pass and refuses a trailing T.
  size_t save = i;
  if (i < text.size() && (text[i] == L' ' || text[i] == L'T')) ++i;
  if (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
    number(&h);
    if (i < text.size() && text[i] == L':') {
      ++i;
      if (!number(&mi)) return false;
      if (i < text.size() && text[i] == L':') {
        ++i;
        if (!number(&se)) return false;
      }
    }
  } else {
    i = save;
  }
  for (; i < text.size(); ++i)
    if (text[i] != L' ' && text[i] != L'.' && text[i] != L'\t') return false;
  // 1601 is the first year a FILETIME can hold. Days are checked only against 31 here; 31 February
  // is refused by the conversion calls below.
  if (y < 1601 || y > 9999 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return false;
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(y);
  local.wMonth = static_cast<WORD>(mo);
  local.wDay = static_cast<WORD>(d);
  local.wHour = static_cast<WORD>(h);
  local.wMinute = static_cast<WORD>(mi);
  // SYSTEMTIME seconds end at 59, so a 60 goes in as 59 and the missing second is added back to
  // the milliseconds, making 23:59:60 the next midnight.
  local.wSecond = static_cast<WORD>(se > 59 ? 59 : se);
  SYSTEMTIME utc;
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &local, &utc)) return false;
  FILETIME ft;
  if (!SystemTimeToFileTime(&utc, &ft)) return false;
  int64_t ticks = (static_cast<int64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // FILETIME counts 100-nanosecond ticks from 1601; the constant is the tick count at the start of
  // 1970, and 10000 ticks make a millisecond. One day past that start is 864000000000 ticks, or
  // 86400000 ms.
  int64_t unixMs = (ticks - 116444736000000000LL) / 10000 + (se > 59 ? 1000 : 0);
  if (unixMs < 0) return false;
  *ms = unixMs;
  return true;
}

// Adds one condition to the group and returns false for a shape it does not know, which fails the
// whole capsule through ChipIntoGroup. number is the group's place counted from 1; as a suffix on
// the Lua names it keeps sz1 of one group apart from sz2 of the next.
bool ZemCapsuleLuaConditions(const std::wstring& condition, ZemLuaChildGroup* g, int32_t number) {
  std::wstring t = ZemNormalizeText(condition);
  while (t.size() >= 2 && t.front() == L'(' && t.back() == L')') t = ZemNormalizeText(t.substr(1, t.size() - 2));
  if (t.empty()) return false;
  std::wstring n = N(number);
  if (StartsNoCase(t, L"Ext IN ") && t.size() > 7) return ZemSqlQuotedList(t.substr(7), &g->include);
  if (StartsNoCase(t, L"Ext NOT IN ") && t.size() > 11) return ZemSqlQuotedList(t.substr(11), &g->exclude);
  if (StartsNoCase(t, L"Ext !=") && t.size() > 6) return ZemSqlQuotedList(t.substr(6), &g->exclude);
  if (StartsNoCase(t, L"Ext =") && t.size() >= 6) return ZemSqlQuotedList(t.substr(5), &g->include);
  if (StartsNoCase(t, L"IsDir") && t.size() >= 6) {
    std::wstring op, digits;
    if (!ZemSqlOperatorValue(t.substr(5), &op, &digits) || op != L"=") return false;
    // Only = 1 asks for folders; without an IsDir condition the group counts children that are not
    // folders.
    g->wantsFolders = digits == L"1";
    return true;
  }
  if (StartsNoCase(t, L"FileType") && t.size() > 8) {
    // Ten characters cover FileType, a blank and =. With != the = is left in front, so
    // ZemSqlQuotedList refuses the text and a negation is not taken for a match.
    std::wstring rest = StartsNoCase(t, L"FileType IN ") && t.size() >= 13 ? t.substr(12) : t.substr(10);
    std::vector<std::wstring> names;
    if (!ZemSqlQuotedList(rest, &names)) return false;
    AddLocal(g, L"local ty" + n + L" = db.filetype(c)");
    if (names.size() == 1) {
      g->conditions.push_back(L"ty" + n + L" == " + ZemLuaStringLiteral(names[0]));
    } else {
      // Several names become a set built once, outside the per-folder function: A and B in group 1
      // give tySet1 = {A = true, B = true, }, and Lua accepts the trailing comma.
      std::wstring decl = L"local tySet" + n + L" = {";
      for (const std::wstring& name : names) decl += ZemLuaTableKey(name) + L" = true, ";
      g->declarations.push_back(decl + L"}");
      g->conditions.push_back(L"ty" + n + L" and tySet" + n + L"[ty" + n + L"]");
    }
    return true;
  }
  bool size = StartsNoCase(t, L"Size "), score = StartsNoCase(t, L"Score ");
  if (size || score) {
    std::wstring rest = t.substr(size ? 5 : 6), op, digits;
    if (!ZemSqlOperatorValue(rest, &op, &digits)) {
      if (score) return false;
      std::wstring remainder;
      // Only a size may carry a unit. != is absent from this list, so Size != 10MB fails while
      // Size != 10 has already passed above.
      if (!TakeOperator(ZemNormalizeText(rest), {L">=", L"<=", L"=", L">", L"<"}, &op, &remainder)) return false;
      int64_t bytes = 0;
      if (remainder.empty() || !ZemParseSizeBytes(remainder, &bytes)) return false;
      digits = std::to_wstring(bytes);
    }
    // In a group that adds up sizes the per-child size is cszN, apart from the total szN.
    std::wstring v = (size ? (g->statKind == 1 ? L"csz" : L"sz") : L"rt") + n;
    AddLocal(g, L"local " + v + (size ? L" = db.size(c)" : L" = db.rating(c)"));
    // Lua raises an error when nil is compared with a number, so the leading test makes a child
    // without a value fail the condition instead.
    g->conditions.push_back(v + L" and " + v + L" " + LuaOp(op) + L" " + digits);
    return true;
  }
  static const wchar_t* const kTimes[][2] = {{L"CreateTime", L"ctime"}, {L"ModTime", L"mtime"}, {L"AccessTime", L"atime"}};
  for (const auto& tm : kTimes) {
    size_t len = wcslen(tm[0]);
    if (!StartsNoCase(t, tm[0]) || t.size() < len + 5) continue;
    std::wstring op, rest;
    if (!TakeOperator(ZemNormalizeText(t.substr(len)), {L">=", L"<=", L"!=", L"=", L">", L"<"}, &op, &rest))
      return false;
    if (rest.size() < 3 || rest.front() != L'\'' || rest.back() != L'\'') return false;
    int64_t ms = 0;
    if (!ZemSqlTimeLiteralMs(rest.substr(1, rest.size() - 2), &ms)) return false;
    std::wstring v = std::wstring(L"tm") + tm[1] + n;
    AddLocal(g, L"local " + v + L" = db." + tm[1] + L"(c)");
    g->conditions.push_back(v + L" and " + v + L" " + LuaOp(op) + L" " + std::to_wstring(ms));
    return true;
  }
  bool negative = StartsNoCase(t, L"FAttr !~") && t.size() > 8;
  if (negative || (StartsNoCase(t, L"FAttr ~") && t.size() > 7)) {
    std::wstring rest = ZemNormalizeText(t.substr(negative ? 8 : 7));
    if (rest.size() != 3 || rest[0] != L'\'' || rest[2] != L'\'') return false;
    wchar_t letter = static_cast<wchar_t>(towupper(rest[1]));
    int bit = 0;
    for (const AttrBit& a : kAttrBits)
      if (a.letter == letter) bit = a.bit;
    if (!bit) return false;
    AddLocal(g, L"local at" + n + L" = db.attr(c)");
    // In Lua & binds tighter than ~=, so no inner parentheses are needed: 'H' in group 2 gives at2
    // and at2 & 2 ~= 0. The negated form wraps all of it, so a child whose attributes are nil
    // passes there.
    std::wstring k = L"at" + n + L" and at" + n + L" & " + std::to_wstring(bit) + L" ~= 0";
    g->conditions.push_back(negative ? L"not (" + k + L")" : k);
    return true;
  }
  return false;
}
