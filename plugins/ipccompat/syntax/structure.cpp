// The structure of a Dezavozare search text: tokens, the global switches,
// the boolean grammar (or-bar below blanks below "!" below groups and
// terms) and the assembly of the result with its limits.
//
// Long texts stay linear: a combined condition keeps its leading "(" as a
// count beside the text it appends to, and a hint list past 16 entries is
// only remembered as too long (it can never give a pre-filter again).
#include <algorithm>
#include <atomic>

#include "plugins/ipccompat/syntax/syntax.h"
#include "plugins/ipccompat/syntax/translate.h"
#include "plugins/ipccompat/common/common.h"

namespace ipccompat {
namespace {

std::atomic<SyntaxClockFn> g_clock{nullptr};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

struct Hints {
  HintList items;       // at most kMaxHints; empty when overflowed
  bool overflow = false;
  size_t longest = 0;   // characters of the longest entry
  bool Empty() const { return items.empty() && !overflow; }
  void Add(const std::wstring& h, bool unique) {
    if (overflow) return;
    if (unique)
      for (const std::wstring& have : items)
        if (have == h) return;
    if (h.size() > longest) longest = h.size();
    if (items.size() == kMaxHints) {
      items.clear();
      overflow = true;
      return;
    }
    items.push_back(h);
  }
};

struct ExprResult {
  size_t opens = 0;  // leading "(" not written into body
  std::string body;
  int32_t depth = 0;  // levels of AND, OR, NOT and groups the engine's parser descends
  Hints hints;
  bool Empty() const { return opens == 0 && body.empty(); }
  std::string Sql() const { return std::string(opens, '(') + body; }
};

struct QueryParser {
  const std::vector<QueryToken>& tokens;
  size_t pos = 0;
  TranslateContext& ctx;
  bool error = false;
  int32_t levels = 0;  // not operators and parentheses entered
  const QueryToken* Current() const { return pos < tokens.size() ? &tokens[pos] : nullptr; }
  void SkipBlanks() {
    while (pos < tokens.size() && tokens[pos].kind == kTokBlank) ++pos;
  }
};

void Combine(ExprResult& left, ExprResult&& right, const char* word) {
  if (left.Empty()) {
    left.opens = right.opens;
    left.body = std::move(right.body);
    left.depth = right.depth;
    return;
  }
  left.depth = std::max(left.depth, right.depth) + 1;
  ++left.opens;
  left.body += word;
  left.body += right.Sql();
  left.body += ')';
}

ExprResult ParseOrExpr(QueryParser& p);

ExprResult ParseUnaryExpr(QueryParser& p) {
  p.SkipBlanks();
  const QueryToken* t = p.Current();
  ExprResult r;
  if (!t) {
    p.error = true;
    return r;
  }
  if (t->kind == kTokNot || t->kind == kTokOpen) {
    if (p.levels >= kMaxNesting) {
      p.error = true;
      return r;
    }
    ++p.levels;
    ++p.pos;
    if (t->kind == kTokNot) {
      ++p.ctx.nestingDepth;
      ExprResult operand = ParseUnaryExpr(p);
      --p.ctx.nestingDepth;
      if (!operand.Empty()) {
        r.body = "NOT (" + operand.Sql() + ")";
        r.depth = operand.depth + 1;
      }
    } else {
      ExprResult inner = ParseOrExpr(p);
      const QueryToken* close = p.Current();
      if (close && close->kind == kTokClose)
        ++p.pos;
      else
        p.error = true;
      if (!inner.Empty()) {
        r.body = "(" + inner.Sql() + ")";
        r.depth = inner.depth + 1;
        r.hints = std::move(inner.hints);
      }
    }
    --p.levels;
    return r;
  }
  if (t->kind == kTokTerm) {
    ++p.pos;
    HintList fresh;
    r.body = TranslateSearchFunction(*t, p.ctx, &fresh);
    r.depth = r.body.find(" IN (SELECT ") != std::string::npos ? 3 : 1;
    if (!r.body.empty())
      for (const std::wstring& h : fresh) r.hints.Add(h, false);
    return r;
  }
  p.error = true;  // an or-bar or a close parenthesis where an operand starts
  return r;
}

ExprResult ParseAndExpr(QueryParser& p) {
  ExprResult left = ParseUnaryExpr(p);
  while (!p.error) {
    p.SkipBlanks();
    const QueryToken* t = p.Current();
    if (!t || (t->kind != kTokTerm && t->kind != kTokNot && t->kind != kTokOpen)) break;
    ExprResult right = ParseUnaryExpr(p);
    if (right.Empty()) continue;
    if (left.hints.Empty())
      left.hints = std::move(right.hints);
    else if (!right.hints.Empty() && right.hints.longest > left.hints.longest)
      left.hints = std::move(right.hints);
    Combine(left, std::move(right), " AND ");
    if (left.depth > kMaxConditionDepth) p.error = true;  // no use reading on
  }
  return left;
}

ExprResult ParseOrExpr(QueryParser& p) {
  ExprResult left = ParseAndExpr(p);
  while (!p.error) {
    const QueryToken* t = p.Current();
    if (!t || t->kind != kTokOr) break;
    ++p.pos;
    p.SkipBlanks();
    ExprResult right = ParseAndExpr(p);
    if (right.Empty()) continue;
    if (!left.hints.Empty() && !right.hints.Empty()) {
      if (right.hints.overflow) {
        left.hints.items.clear();
        left.hints.overflow = true;
      }
      for (const std::wstring& h : right.hints.items) left.hints.Add(h, true);
      if (right.hints.longest > left.hints.longest) left.hints.longest = right.hints.longest;
    } else {
      left.hints = Hints();
    }
    Combine(left, std::move(right), " OR ");
    if (left.depth > kMaxConditionDepth) p.error = true;
  }
  return left;
}

struct SwitchRow {
  const wchar_t* name;
  uint8_t TranslateContext::*option;
  bool negated;
};
const SwitchRow kSwitches[] = {
    {L"case", &TranslateContext::matchCase, false},       {L"nocase", &TranslateContext::matchCase, true},
    {L"matchpath", &TranslateContext::matchPath, false},  {L"nomatchpath", &TranslateContext::matchPath, true},
    {L"regex", &TranslateContext::regex, false},          {L"noregex", &TranslateContext::regex, true},
    {L"wholeword", &TranslateContext::wholeWord, false},  {L"nowholeword", &TranslateContext::wholeWord, true},
    {L"prefix", &TranslateContext::prefix, false},        {L"noprefix", &TranslateContext::prefix, true},
    {L"suffix", &TranslateContext::suffix, false},        {L"nosuffix", &TranslateContext::suffix, true},
    {L"diacritics", nullptr, false},                      {L"matchdiacritics", nullptr, false},
};

// Applies the token when it is a global switch.
bool ApplySwitch(const QueryToken& t, TranslateContext& ctx) {
  if (t.kind != kTokTerm || t.allQuoted || t.hasQuotes) return false;
  const size_t colon = t.text.find(L':');
  if (colon == std::wstring::npos || colon < 1) return false;
  const std::wstring name = t.text.substr(0, colon), value = t.text.substr(colon + 1);
  if (!value.empty() && value != L"1" && value != L"0") return false;
  for (const SwitchRow& row : kSwitches) {
    if (name != row.name) continue;
    if (!row.option) {
      AddNotice(ctx, t.text);
    } else {
      const bool on = value != L"0";
      ctx.*row.option = static_cast<uint8_t>(row.negated ? !on : on);
    }
    return true;
  }
  return false;
}

}  // namespace

void SetSyntaxClock(SyntaxClockFn clock) { g_clock.store(clock); }

std::vector<QueryToken> TokenizeDezavozareQuery(const std::wstring& text) {
  std::vector<QueryToken> tokens;
  const size_t n = text.size();
  size_t i = 0;
  auto simple = [&](uint32_t kind) {
    QueryToken t;
    t.kind = kind;
    t.allQuoted = 0;
    tokens.push_back(std::move(t));
  };
  while (i < n) {
    const wchar_t c = text[i];
    if (IsBlank(c)) {
      const size_t start = i;
      while (i < n && IsBlank(text[i])) ++i;
      if (start != 0) simple(kTokBlank);
      continue;
    }
    if (c == L'(' || c == L')' || c == L'|') {
      simple(c == L'(' ? kTokOpen : c == L')' ? kTokClose : kTokOr);
      ++i;
      continue;
    }
    if (c == L'!') {
      if (i + 1 < n && !IsBlank(text[i + 1]) && text[i + 1] != L')' && text[i + 1] != L'|') simple(kTokNot);
      ++i;
      continue;
    }
    QueryToken t;
    while (i < n) {
      const wchar_t d = text[i];
      if (d == L'"') {
        t.hasQuotes = 1;
        for (++i; i < n && text[i] != L'"'; ++i) {
          t.text.push_back(text[i]);
          t.quotedMask.push_back(1);
        }
        if (i < n) ++i;
        continue;
      }
      if (IsBlank(d) || d == L'(' || d == L')' || d == L'|') break;
      t.text.push_back(d);
      t.quotedMask.push_back(0);
      t.allQuoted = 0;
      ++i;
    }
    if (!t.text.empty() || t.hasQuotes) tokens.push_back(std::move(t));
  }
  return tokens;
}

TranslationResult TranslateDezavozareQuery(const std::wstring& whole, const TranslateOptions& options) {
  TranslationResult result;
  // A text ends at its first zero character, as the window records' texts do.
  const std::wstring text = whole.substr(0, whole.find(L'\0'));
  TranslateContext ctx;
  const uint32_t flags = options.searchFlags;
  ctx.matchCase = (flags & 0x1) != 0;
  ctx.wholeWord = (flags & 0x2) != 0;
  ctx.matchPath = (flags & 0x4) != 0;
  ctx.regex = (flags & 0x8) != 0;
  ctx.prefix = (flags & 0x20) != 0;
  ctx.suffix = (flags & 0x40) != 0;
  ctx.fields = options.fields;
  SyntaxClockFn clock = g_clock.load();
  ctx.nowTicks = clock ? clock() : UtcNowTicks();
  if (flags & (0x10 | 0x80 | 0x100)) AddNotice(ctx, L"1.5 文本归一化标志(引擎不支持)");

  std::vector<QueryToken> all = TokenizeDezavozareQuery(text);
  std::vector<QueryToken> tokens;
  tokens.reserve(all.size());
  for (QueryToken& t : all)
    if (!ApplySwitch(t, ctx)) tokens.push_back(std::move(t));
  size_t first = 0, last = tokens.size();
  while (first < last && tokens[first].kind == kTokBlank) ++first;
  while (last > first && tokens[last - 1].kind == kTokBlank) --last;
  tokens.erase(tokens.begin() + static_cast<ptrdiff_t>(last), tokens.end());
  tokens.erase(tokens.begin(), tokens.begin() + static_cast<ptrdiff_t>(first));
  for (const QueryToken& t : tokens)
    if (t.kind == kTokOr) ctx.queryHasNoOr = 0;

  std::string condition;
  Hints hints;
  if (!tokens.empty()) {
    QueryParser parser{tokens, 0, ctx};
    ExprResult expr = ParseOrExpr(parser);
    if (parser.error || parser.pos < tokens.size() || expr.depth > kMaxConditionDepth) return result;
    condition = expr.Sql();
    hints = std::move(expr.hints);
  }
  const std::string filter = FilterIndexToSql(options.filterIndex, ctx);
  if (!filter.empty()) condition = condition.empty() ? filter : "(" + condition + ") AND " + filter;
  if (condition.empty() && !tokens.empty() && !ctx.matchesAll && ctx.segments.empty()) return result;
  if (options.settings.excludeSystemHidden)
    condition = condition.empty() ? "Fattr !~ '[SH]'" : "(" + condition + ") AND Fattr !~ '[SH]'";
  result.sql = condition.empty() ? "SELECT * FROM alltable" : "SELECT * FROM alltable WHERE " + condition;
  result.sqlEmpty = condition.empty() ? 1 : 0;
  result.segments = ctx.segments;
  if (result.segments.empty() && !hints.overflow && !hints.items.empty()) {
    std::string pre = "(?i)(?:";
    bool fits = true;
    for (size_t i = 0; i < hints.items.size() && fits; ++i) {
      const std::string e = RegexEscape(ToUtf8(hints.items[i]));
      if (pre.size() + e.size() > kMaxPrefilterBytes) {
        fits = false;
        break;
      }
      if (i) pre += '|';
      pre += e;
    }
    if (fits) result.prefilter = pre + ")";
  }
  result.highlightTerms = ctx.highlightTerms;
  result.understood = 1;
  for (const std::wstring& notice : ctx.notices) {
    if (!result.skipped.empty()) result.skipped += "; ";
    result.skipped += ToUtf8(notice);
    if (result.skipped.size() > kMaxSkippedBytes) break;
  }
  return result;
}

}  // namespace ipccompat
