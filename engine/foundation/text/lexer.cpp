// The configurable lexer and the size-text parser (see lexer.h).
#include "engine/foundation/text/lexer.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

#include "engine/foundation/text/text_utils.h"

namespace zem {

int NumberKind(std::wstring_view t) {
  size_t i = 0;
  bool minus = false;
  if (i < t.size() && t[i] == L'-') {
    minus = true;
    ++i;
  }
  if (i >= t.size() || t[i] < L'0' || t[i] > L'9') return kTokenWord;
  int dots = 0;
  for (size_t k = i + 1; k < t.size(); ++k) {
    if (t[k] == L'.') {
      if (++dots > 1) return kTokenWord;
    } else if (t[k] < L'0' || t[k] > L'9') {
      return kTokenWord;
    }
  }
  if (dots) return kTokenDecimal;
  return t.size() < (minus ? 11u : 10u) ? kTokenInteger : kTokenLongInteger;
}

int64_t ParseSizeText(std::wstring_view text) {
  // One prepared lexer per thread: the operators never change.
  static zem::ThreadScratch<rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenJieXiQi> tLexer;
  rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenJieXiQi& lexer = tLexer.Get([] {
    auto* l = new rg_TolvarMoKuai_WenBenCaoZuo::rg_w_WenBenJieXiQi();
    for (const wchar_t* op : {L"T", L"TB", L"G", L"GB", L"M", L"MB", L"K", L"KB", L"BYTE", L"B"}) l->AddOperator(op);
    return l;
  });
  lexer.ClearTokens();
  if (!lexer.Tokenize(text)) return -1;
  int k = lexer.kinds[0];
  if (k != kTokenInteger && k != kTokenLongInteger && k != kTokenDecimal) return -1;
  std::wstring_view unit;
  if (lexer.tokens.size() == 2) unit = lexer.tokens[1];
  double number = std::wcstod(lexer.tokens[0].c_str(), nullptr);
  double factor;
  auto is = [&](const wchar_t* u) { return unit.size() == std::wcslen(u) && MatchAtNoCase(unit, 0, u); };
  if (unit.empty() || is(L"BYTE") || is(L"B")) factor = 1;
  else if (is(L"K") || is(L"KB")) factor = 1024.0;
  else if (is(L"M") || is(L"MB")) factor = 1024.0 * 1024;
  else if (is(L"G") || is(L"GB")) factor = 1024.0 * 1024 * 1024;
  else if (is(L"T") || is(L"TB")) factor = 1024.0 * 1024 * 1024 * 1024;
  else return -1;
  double v = std::trunc(number * factor);
  // Clamp instead of an undefined conversion of an out-of-range double.
  if (!(v > -9.2233720368547758e18)) return v != v ? 0 : INT64_MIN;
  if (v >= 9.2233720368547758e18) return INT64_MAX;
  return static_cast<int64_t>(v);
}

}  // namespace zem

namespace rg_TolvarMoKuai_WenBenCaoZuo {

using zem::Text;

rg_w_WenBenJieXiQi::rg_w_WenBenJieXiQi() : firstChars(65535, 0) { operators.reserve(100); }

void rg_w_WenBenJieXiQi::ClearMembers() {
  operators.clear();
  tokens.clear();
  kinds.clear();
  firstChars.assign(65535, 0);
}

void rg_w_WenBenJieXiQi::ClearTokens() {
  tokens.clear();
  kinds.clear();
}

int rg_w_WenBenJieXiQi::AddOperator(const Text& text) {
  if (text.empty() || text.find_first_of(L"\"'") != Text::npos) return 0;
  operators.push_back(text);
  wchar_t c = zem::AsciiLower(text[0]);
  if (static_cast<size_t>(c) < firstChars.size()) firstChars[c] = 1;
  return 1;
}

static bool IsBlankUnit(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r'; }

void rg_w_WenBenJieXiQi::Flush(Text& current) {
  size_t b = 0, e = current.size();
  while (b < e && IsBlankUnit(current[b])) ++b;
  while (e > b && IsBlankUnit(current[e - 1])) --e;
  if (b < e) {
    std::wstring_view t(current.data() + b, e - b);
    int kind = zem::NumberKind(t);
    if (kind == zem::kTokenWord) {
      if ((t.size() == 4 && zem::MatchAtNoCase(t, 0, L"true")) || (t.size() == 5 && zem::MatchAtNoCase(t, 0, L"false")) ||
          t == L"真" || t == L"假")
        kind = zem::kTokenBoolean;
    }
    tokens.emplace_back(t);
    kinds.push_back(kind);
  }
  current.clear();
}

int rg_w_WenBenJieXiQi::Tokenize(std::wstring_view src) {
  order_.resize(operators.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = i;
  std::stable_sort(order_.begin(), order_.end(),
                   [&](size_t a, size_t b) { return operators[a].size() > operators[b].size(); });
  Text current;
  size_t i = 0;
  while (i < src.size()) {
    wchar_t c = src[i];
    if (c == L'"' || c == L'\'') {
      Flush(current);
      Text str;
      size_t k = i + 1;
      bool closed = false;
      while (k < src.size()) {
        wchar_t d = src[k];
        if (d == c) {
          closed = true;
          ++k;
          break;
        }
        if (d == L'\\' && k + 1 < src.size()) {
          wchar_t n = src[k + 1];
          wchar_t mapped = 0;
          if (n == c) mapped = c;
          else if (n == L'\\') mapped = L'\\';
          else if (n == L'r') mapped = L'\r';
          else if (n == L'n') mapped = L'\n';
          else if (n == L't') mapped = L'\t';
          if (mapped) {
            str += mapped;
            k += 2;
            continue;
          }
        }
        str += d;
        ++k;
      }
      if (!closed) return 0;
      tokens.push_back(std::move(str));
      kinds.push_back(zem::kTokenString);
      i = k;
      continue;
    }
    wchar_t f = zem::AsciiLower(c);
    if (static_cast<size_t>(f) < firstChars.size() && firstChars[f]) {
      bool matched = false;
      for (size_t oi : order_) {
        const Text& op = operators[oi];
        if (zem::MatchAtNoCase(src, i, op)) {
          Flush(current);
          if (op == L"(" && !kinds.empty() && kinds.back() == zem::kTokenWord) kinds.back() = zem::kTokenFunctionName;
          tokens.push_back(op);
          kinds.push_back(zem::kTokenOperator);
          i += op.size();
          matched = true;
          break;
        }
      }
      if (matched) continue;
    }
    if (c == L' ' || c == L'\t') Flush(current);
    else current += c;
    ++i;
  }
  Flush(current);
  return tokens.empty() ? 0 : 1;
}

}  // namespace rg_TolvarMoKuai_WenBenCaoZuo
