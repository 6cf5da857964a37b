// Plain terms: a native wildcard or regular-expression segment where the
// text allows one, else an SQL condition on the name or the full path; the
// escapers every piece of outside text passes before it enters SQL; the
// path and parent conditions.
#include <cstring>

#include "plugins/ipccompat/syntax/translate.h"

namespace ipccompat {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

std::wstring TrimSlashes(std::wstring text) {
  while (!text.empty() && (text.back() == L'\\' || text.back() == L'/')) text.pop_back();
  return text;
}

}  // namespace

std::string LikeEscape(const std::string& text, bool wildcards) {
  std::string out;
  out.reserve(text.size() + 8);
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\'': out += "''"; break;
      case '%': out += "\\%"; break;
      case '_': out += "\\_"; break;
      case '*': out += wildcards ? '%' : '*'; break;
      case '?': out += wildcards ? '_' : '?'; break;
      default: out += c;
    }
  }
  return out;
}

std::string SqlQuote(const std::string& text) {
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    out += c;
    if (c == '\'') out += '\'';
  }
  return out;
}

std::string RegexEscape(const std::string& text) {
  static const char kMeta[] = ".^$*+?()[]{}|\\";
  std::string out;
  out.reserve(text.size() + 4);
  for (char c : text) {
    if (c && strchr(kMeta, c)) out += '\\';
    out += c;
  }
  return out;
}

std::string RegexCondition(const std::string& column, const std::string& regex, bool matchCase) {
  return column + (matchCase ? " ~ '" : " ~* '") + SqlQuote(regex) + "'";
}

std::string LikeCondition(const std::string& column, const std::string& pattern, bool matchCase) {
  return column + (matchCase ? " LIKE '" : " ILIKE '") + pattern + "'";
}

std::wstring SlashToBackslash(std::wstring text) {
  for (wchar_t& c : text)
    if (c == L'/') c = L'\\';
  return text;
}

void AddLongestLiteralHint(HintList* hints, const std::wstring& term) {
  if (!hints) return;
  std::wstring run = LongestLiteralRun(term);
  if (!run.empty()) hints->push_back(std::move(run));
}

namespace {

// The engine trims a stage's text of characters below 33 and U+3000 at both
// ends: a text that starts or ends with one is left to its SQL condition.
bool KeptWholeByAStage(const std::string& utf8) {
  const std::string ideographicSpace = "\xE3\x80\x80";
  if (utf8.empty()) return true;  // nothing to lose
  if (static_cast<unsigned char>(utf8.front()) < 33 ||
      static_cast<unsigned char>(utf8.back()) < 33)
    return false;
  return utf8.compare(0, 3, ideographicSpace) != 0 &&
         (utf8.size() < 3 || utf8.compare(utf8.size() - 3, 3, ideographicSpace) != 0);
}

}  // namespace

bool TryRegexStage(TranslateContext& ctx, const std::string& regex, bool isPath) {
  if (!ctx.queryHasNoOr || ctx.nestingDepth > 0 || ctx.segments.size() >= kMaxSegments) return false;
  if (!KeptWholeByAStage(regex)) return false;
  ctx.segments.push_back({"正则", (ctx.matchCase ? "(?-i)" : "") + regex, isPath ? "路径" : ""});
  return true;
}

bool TryWildcardStage(TranslateContext& ctx, const std::wstring& term, bool hasQuoted, bool isPath) {
  if (!ctx.queryHasNoOr || ctx.nestingDepth > 0 || hasQuoted || ctx.matchCase ||
      ctx.segments.size() >= kMaxSegments)
    return false;
  const std::string text = ToUtf8(term);
  if (!KeptWholeByAStage(text)) return false;
  ctx.segments.push_back({"通配符", text, isPath ? "路径" : ""});
  return true;
}

std::string TranslateTerm(const std::wstring& term, const QuoteMask& quotedMask, TranslateContext& ctx,
                          HintList* hints) {
  auto quoted = [&](size_t i) { return i < quotedMask.size() && quotedMask[i]; };
  bool hasWildcard = false, hasQuoted = false;
  for (size_t i = 0; i < term.size(); ++i) {
    if (quoted(i)) {
      hasQuoted = true;
      continue;
    }
    const wchar_t c = term[i];
    if (c == L'*' || c == L'?') hasWildcard = true;
    if (!ctx.regex && (c == L'[' || c == L']')) {
      AddNotice(ctx, L"字符类[abc](LIKE 不支持, 请用 regex:)");
      return std::string();
    }
  }
  bool isPath = ctx.matchPath != 0;
  if (!isPath && !ctx.regex)
    isPath = term.find_first_of(L"\\/") != std::wstring::npos ||
             (term.size() >= 2 && term[1] == L':' && IsAsciiLetter(term[0]));
  const std::string column = isPath ? "Path" : "FName";
  const std::wstring q = isPath ? SlashToBackslash(term) : term;
  const std::string u = ToUtf8(q);

  if (!isPath) {
    size_t start = 0;
    for (size_t i = 0; i <= term.size(); ++i) {
      if (i < term.size() && term[i] != L'*' && term[i] != L'?') continue;
      if (i > start && ctx.highlightTerms.size() < kMaxHighlightTerms)
        ctx.highlightTerms.push_back(term.substr(start, i - start));
      start = i + 1;
    }
  }

  if (ctx.wholeWord && !ctx.regex) {
    if (q.find_first_of(L"*?") != std::wstring::npos || u.find_first_of("\\'") != std::string::npos) {
      AddNotice(ctx, L"wholeword:" + term);
      return std::string();
    }
    std::string c = RegexCondition(column, "(^|[^A-Za-z0-9_])" + RegexEscape(u) + "([^A-Za-z0-9_]|$)",
                                   ctx.matchCase);
    if (!isPath) AddLongestLiteralHint(hints, q);
    return c;
  }

  if (!ctx.regex) {
    std::string pattern;
    for (size_t i = 0; i < q.size();) {
      size_t j = i;
      while (j < q.size() && quoted(j) == quoted(i)) ++j;
      pattern += LikeEscape(ToUtf8(q.substr(i, j - i)), !quoted(i));
      i = j;
    }
    if (ctx.prefix) pattern += '%';
    if (ctx.suffix) pattern = "%" + pattern;
    if (!ctx.prefix && !ctx.suffix && !hasWildcard) pattern = "%" + pattern + "%";
    if (pattern == "%") {
      if (ctx.nestingDepth == 0 && ctx.queryHasNoOr) {
        ctx.matchesAll = 1;
        return std::string();
      }
      return LikeCondition(column, "%", ctx.matchCase);
    }
    if (!ctx.prefix && !ctx.suffix && TryWildcardStage(ctx, q, hasQuoted, isPath)) return std::string();
    if (!isPath) AddLongestLiteralHint(hints, q);
    return LikeCondition(column, pattern, ctx.matchCase);
  }

  if (TryRegexStage(ctx, u, isPath)) return std::string();
  return RegexCondition(column, u, ctx.matchCase);
}

std::string TranslatePathFunction(const std::wstring& argument, TranslateContext& ctx) {
  const std::wstring trimmed = TrimSlashes(argument);
  if (trimmed.empty()) return std::string();
  const std::string text = ToUtf8(SlashToBackslash(trimmed));
  const std::string pattern = HasWildcard(trimmed) ? "%" + LikeEscape(text, true) + "%"
                                                   : LikeEscape(text, false) + "\\\\%";
  return LikeCondition("Path", pattern, ctx.matchCase);
}

std::string TranslateParentFunction(const std::wstring& argument, TranslateContext& ctx) {
  const std::wstring trimmed = SlashToBackslash(TrimSlashes(argument));
  if (trimmed.empty()) return std::string();
  const std::string text = LikeEscape(ToUtf8(trimmed), false);
  if (trimmed.size() == 2 && trimmed[1] == L':') return LikeCondition("RootDir", text, ctx.matchCase) + " AND Depth = 1";
  return LikeCondition("ParentPath", text, ctx.matchCase);
}

}  // namespace ipccompat
