// The required-text reading of a pattern: a walk of its top-level items that
// collects runs of plain characters; anything it does not know for sure
// ends the reading with no texts (a missing filter is slow, a wrong one
// loses matches).
#include "engine/foundation/threads/regex_literals.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#ifndef PCRE2_STATIC
#define PCRE2_STATIC
#endif
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace zem {

namespace {

constexpr uint32_t kKnownOptions = PCRE2_CASELESS | PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_MULTILINE |
                                   PCRE2_DOLLAR_ENDONLY | PCRE2_NO_AUTO_CAPTURE | PCRE2_NO_UTF_CHECK |
                                   PCRE2_MATCH_INVALID_UTF;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }
bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z'); }

class Reader {
 public:
  Reader(const char* p, size_t n, bool caseless) : p_(p), n_(n), caseless_(caseless) {}

  // False when the pattern is beyond the reading.
  bool Read() {
    size_t i = 0;
    while (i < n_) {
      const unsigned char c = uint8_t(p_[i]);
      switch (c) {
        case '|':
        case ')':
        case '{':
          return false;
        case '(':
        case '[': {
          const size_t end = c == '(' ? SkipGroup(i) : SkipClass(i);
          if (end == 0) return false;
          i = end;
          if (!OtherAtom(&i)) return false;
          continue;
        }
        case '.':
        case '^':
        case '$':
          ++i;
          if (!OtherAtom(&i)) return false;
          continue;
        case '?':
        case '*':
        case '+':
          return false;  // a repeat with nothing before it
        case '\\': {
          if (i + 1 >= n_) return false;
          const unsigned char d = uint8_t(p_[i + 1]);
          if (d >= 0x80) return false;
          if (!IsAlnum(d)) {
            i += 2;
            if (!Literal(&i, i - 1, 1)) return false;
            continue;
          }
          // Escapes that stand for one character of a class, or for a
          // position, and take no argument.
          if (!std::strchr("dDwWsShHvVRbBAzZGKXC", d)) return false;
          i += 2;
          if (!OtherAtom(&i)) return false;
          continue;
        }
        default:
          break;
      }
      if (c >= 0x80) {
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        if (len == 0 || i + len > n_) return false;
        for (size_t k = 1; k < len; ++k)
          if ((uint8_t(p_[i + k]) & 0xC0) != 0x80) return false;
        const size_t at = i;
        i += len;
        // Caseless, a non-ASCII character may match other bytes.
        if (caseless_ ? !OtherAtom(&i) : !Literal(&i, at, len)) return false;
        continue;
      }
      const size_t at = i++;
      // Caseless, k and s also match the Kelvin sign and the long s (and i
      // may meet the dotted capital I under some casing rules).
      const char lowered = Lower(char(c));
      if (caseless_ && (lowered == 'k' || lowered == 's' || lowered == 'i')) {
        if (!OtherAtom(&i)) return false;
        continue;
      }
      if (!Literal(&i, at, 1)) return false;
    }
    Flush();
    return true;
  }

  std::vector<std::string> runs;

 private:
  enum class Repeat { kNone, kMaybeNone, kOneOrMore, kUnknown };

  // The repeat after an item at *i, consumed with its lazy or possessive mark.
  Repeat TakeRepeat(size_t* i) const {
    if (*i >= n_) return Repeat::kNone;
    const char c = p_[*i];
    Repeat r;
    if (c == '?' || c == '*') r = Repeat::kMaybeNone;
    else if (c == '+') r = Repeat::kOneOrMore;
    else if (c == '{') return Repeat::kUnknown;
    else return Repeat::kNone;
    ++*i;
    if (*i < n_ && (p_[*i] == '?' || p_[*i] == '+')) ++*i;
    return r;
  }

  // An item that is no plain character: it ends the run.
  bool OtherAtom(size_t* i) {
    Flush();
    return TakeRepeat(i) != Repeat::kUnknown;
  }

  // The character of `len` bytes at `at` (*i is past it): joins the run
  // unless a repeat lets it be absent.
  bool Literal(size_t* i, size_t at, size_t len) {
    const Repeat r = TakeRepeat(i);
    if (r == Repeat::kUnknown) return false;
    if (r == Repeat::kMaybeNone) {
      Flush();
      return true;
    }
    for (size_t k = 0; k < len; ++k) run_ += caseless_ ? Lower(p_[at + k]) : p_[at + k];
    if (r == Repeat::kOneOrMore) Flush();  // what follows need not touch it
    return true;
  }

  void Flush() {
    if (!run_.empty()) runs.push_back(run_);
    run_.clear();
  }

  // Whether the escape at k can be stepped over as two bytes: quoting and
  // \c (which takes any next character, a bracket too) cannot.
  bool PlainEscapeAt(size_t k) const {
    if (k + 1 >= n_) return false;
    const char e = p_[k + 1];
    return e != 'Q' && e != 'E' && e != 'c';
  }

  // Past the ']' of the class at i, or 0.
  size_t SkipClass(size_t i) const {
    size_t k = i + 1;
    if (k < n_ && p_[k] == '^') ++k;
    if (k < n_ && p_[k] == ']') ++k;
    while (k < n_) {
      const char c = p_[k];
      if (c == '\\') {
        if (!PlainEscapeAt(k)) return 0;
        k += 2;
      } else if (c == '[') {
        return 0;  // POSIX classes and their look-alikes
      } else if (c == ']') {
        return k + 1;
      } else {
        ++k;
      }
    }
    return 0;
  }

  // Past the ')' of the group at i, or 0. Groups that set options, name
  // themselves, hold comments or verbs are not read.
  size_t SkipGroup(size_t i) const {
    int depth = 0;
    size_t k = i;
    while (k < n_) {
      const char c = p_[k];
      if (c == '\\') {
        if (!PlainEscapeAt(k)) return 0;
        k += 2;
      } else if (c == '[') {
        k = SkipClass(k);
        if (k == 0) return 0;
      } else if (c == '(') {
        if (k + 1 < n_ && p_[k + 1] == '*') return 0;
        if (k + 1 < n_ && p_[k + 1] == '?') {
          const char t = k + 2 < n_ ? p_[k + 2] : 0;
          const char u = k + 3 < n_ ? p_[k + 3] : 0;
          const bool plain = t == ':' || t == '=' || t == '!' || t == '>' || t == '|' ||
                             (t == '<' && (u == '=' || u == '!'));
          if (!plain) return 0;
        }
        ++depth;
        ++k;
      } else if (c == ')') {
        if (--depth == 0) return k + 1;
        ++k;
      } else {
        ++k;
      }
    }
    return 0;
  }

  const char* p_;
  size_t n_;
  bool caseless_;
  std::string run_;
};

}  // namespace

void RegexRequiredTexts::Build(const char* pattern, int32_t length, uint32_t options) {
  Clear();
  if (!pattern || (options & ~kKnownOptions) != 0) return;
  const size_t n = length < 0 ? std::strlen(pattern) : size_t(length);
  if (std::memchr(pattern, 0, n)) return;
  const bool caseless = (options & PCRE2_CASELESS) != 0;
  Reader reader(pattern, n, caseless);
  if (!reader.Read()) return;
  std::vector<std::string> runs = std::move(reader.runs);
  std::stable_sort(runs.begin(), runs.end(),
                   [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
  if (runs.size() > kMaxTexts) runs.resize(kMaxTexts);
  texts_ = std::move(runs);
  caseless_ = caseless;
}

bool RegexRequiredTexts::MayMatch(const char* subject, size_t length) const {
  const std::string_view s(subject, subject ? length : 0);
  for (const std::string& t : texts_) {
    if (t.size() > s.size()) return false;
    if (!caseless_) {
      if (s.find(t) == std::string_view::npos) return false;
      continue;
    }
    const char first = t[0];
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 32) : first;
    bool found = false;
    for (size_t i = 0; !found && i + t.size() <= s.size(); ++i) {
      if (s[i] != first && s[i] != firstUpper) continue;
      size_t k = 1;
      while (k < t.size() && Lower(s[i + k]) == t[k]) ++k;
      found = k == t.size();
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace zem
