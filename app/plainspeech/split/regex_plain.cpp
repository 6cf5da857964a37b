/*
 * Turns name patterns written as regular expressions back into short Chinese phrases. The main
 * function tries exact lookups first, in the trigger dictionary and the name shape rules, then
 * digit runs, episodes and literals, and last the composed forms: negations, alternations and
 * character classes. Negations and alternations call it again on their inner patterns and accept
 * only results marked plain, which keeps composed phrases from nesting. The two lookup maps are
 * built from the shape rules on first use and shared by later calls. A pattern that fits no form
 * is refused instead of being described in part.
 */
#include "app/plainspeech/split/regex_plain.h"

#include <mutex>

#include "app/config/sentence_data.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/split/recognisers.h"

namespace {

// In both lists the forms with 是 or 为 stand before the bare word, so a search in list order takes
// the longest one.
constexpr const wchar_t* kStartWords[] = {L"开头是", L"开头为", L"开头", L"开始是", L"开始为", L"开始",
                                          L"打头是", L"打头为", L"打头", L"起始是", L"起始为", L"起始"};
constexpr const wchar_t* kEndWords[] = {L"结尾是", L"结尾为", L"结尾", L"结束是", L"结束为", L"结束",
                                        L"收尾是", L"收尾为", L"收尾", L"末尾是", L"末尾为", L"末尾"};
constexpr wchar_t kSpecials[] = L"\\.^$|?*+()[]{}";

// One way a character class can be anchored or repeated. `lead` opens the phrase and `joiner`
// stands between the class names: 或 where one character has to fit, 和 where the class speaks of
// the whole name.
struct ClassFrame {
  const wchar_t* prefix;
  const wchar_t* suffix;
  const wchar_t* lead;
  const wchar_t* joiner;
};
// The position in this table is the `kind` that ZemDescribeClassPattern returns and
// ZemRegexToPlainText uses as an index, so both depend on the order.
constexpr ClassFrame kClassFrames[] = {{L"[", L"]", L"", L"或"},
                                       {L"^[", L"]", L"开头是", L"或"},
                                       {L"[", L"]$", L"结尾是", L"或"},
                                       {L"^[", L"]+$", L"全是", L"和"},
                                       {L"^[^", L"]*$", L"不含", L"和"}};

bool Special(wchar_t c) { return std::wstring_view(kSpecials).find(c) != std::wstring_view::npos; }

// pattern = prefix + body + suffix, with a non-empty body.
bool Frame(const std::wstring& p, const std::wstring& prefix, const std::wstring& suffix, std::wstring& body) {
  // Requires at least one character of body and also keeps the suffix position below from wrapping
  // around on a short pattern.
  if (p.size() <= prefix.size() + suffix.size()) return false;
  if (p.compare(0, prefix.size(), prefix) != 0 || p.compare(p.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  body = p.substr(prefix.size(), p.size() - prefix.size() - suffix.size());
  return true;
}

// Reads a decimal number of at most 9999 and moves `i` past the digits read, even on failure.
// Stopping after five digits keeps the value well inside an int; a sixth digit fails the last
// test.
bool ReadSmall(const std::wstring& s, size_t& i, int& value) {
  const size_t start = i;
  value = 0;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9' && i - start < 5) value = value * 10 + (s[i++] - L'0');
  return i > start && value <= 9999 && !(i < s.size() && s[i] >= L'0' && s[i] <= L'9');
}

}  // namespace

const ZemWordList kZemEdgeStartWords = kStartWords;
const ZemWordList kZemEdgeEndWords = kEndWords;

bool ZemStartsWithEdgePhrase(const std::wstring& text) {
  return ZemFirstPrefix(kStartWords, text, false, true) >= 0 || ZemFirstPrefix(kEndWords, text, false, true) >= 0;
}

// Gives the text that can stand between the brackets of a larger class: [0-9] gives 0-9, and a
// single ordinary character gives itself.
bool ZemPatternClassBody(const std::wstring& pattern, std::wstring& body) {
  if (pattern == L"\\p{sc:Han}") {
    body = pattern;
    return true;
  }
  if (pattern == L"\\-") {
    body = pattern;
    return true;
  }
  if (pattern.size() == 1 && !Special(pattern[0])) {
    body = pattern;
    return true;
  }
  if (pattern.size() > 2 && pattern.front() == L'[' && pattern.back() == L']') {
    const std::wstring inner = pattern.substr(1, pattern.size() - 2);
    // A leading ^ would negate the class and cannot be merged with other members. Inner brackets
    // mean more than one class, as in [a][b], whose ends alone look like a single one.
    if (inner.empty() || inner[0] == L'^' || inner.find_first_of(L"[]{") != std::wstring::npos) return false;
    body = inner;
    return true;
  }
  return false;
}

// Maps each rule pattern to the phrase that describes it best. When rules share a pattern, the
// shortest key wins; at equal length a key that does not begin with an edge phrase replaces one
// that does, and otherwise the first stays.
const std::map<std::wstring, std::wstring>& ZemShapeRuleTexts() {
  static const std::map<std::wstring, std::wstring> map = [] {
    std::map<std::wstring, std::wstring> m;
    for (const ZemNameShapeRule& r : ZemNameShapeRules()) {
      auto it = m.find(r.pattern);
      if (it == m.end()) {
        m.emplace(r.pattern, r.key);
        continue;
      }
      const std::wstring& old = it->second;
      if (r.key.size() < old.size() ||
          (r.key.size() == old.size() && !ZemStartsWithEdgePhrase(r.key) && ZemStartsWithEdgePhrase(old)))
        it->second = r.key;
    }
    return m;
  }();
  return map;
}

// Keyed by class body instead of whole pattern, so that a class combined from several rules can be
// taken apart again. The shortest key wins and the first one stays on a tie. No body is empty or
// starts with ^.
const std::map<std::wstring, std::wstring>& ZemShapeClassNames() {
  static const std::map<std::wstring, std::wstring> map = [] {
    std::map<std::wstring, std::wstring> m;
    for (const ZemNameShapeRule& r : ZemNameShapeRules()) {
      std::wstring body;
      if (!ZemPatternClassBody(r.pattern, body)) continue;
      auto it = m.find(body);
      if (it == m.end()) m.emplace(body, r.key);
      else if (r.key.size() < it->second.size()) it->second = r.key;
    }
    return m;
  }();
  return map;
}

// Succeeds only if the pattern matches one fixed text: a\.b gives a.b. A bare special character, a
// trailing backslash or an escape such as \d, whose letter is not special, fails and leaves `text`
// alone.
bool ZemUnescapeRegexLiteral(const std::wstring& pattern, std::wstring& text) {
  if (pattern.empty()) return false;
  std::wstring out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    if (c == L'\\') {
      if (i + 1 >= pattern.size() || !Special(pattern[i + 1])) return false;
      out += pattern[++i];
    } else if (Special(c)) {
      return false;
    } else {
      out += c;
    }
  }
  text = out;
  return true;
}

// Kind 1 denies that the body occurs anywhere, and kind 2 denies it at the start of the name.
bool ZemUnwrapNegatedRegex(const std::wstring& pattern, int32_t kind, std::wstring& inner) {
  std::wstring body;
  if (kind == 1 && Frame(pattern, L"^(?!(?:.*(?:", L")))", body)) {
    inner = body;
    return true;
  }
  if (kind == 2 && Frame(pattern, L"^(?!(?:", L"))", body)) {
    // The lookahead sits at the start of the name, so the anchor is put back to let the inner
    // pattern match the anchored forms.
    inner = L"^" + body;
    return true;
  }
  return false;
}

// Splits at each | outside parentheses and requires every part to be one whole (?:...) group.
// (?:a|b)|(?:c) gives a|b and c. `alternatives` is written only on success.
bool ZemSplitAlternation(const std::wstring& pattern, std::vector<std::wstring>& alternatives) {
  std::vector<std::wstring> parts;
  std::wstring cur;
  int depth = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    const wchar_t c = pattern[i];
    // An escaped character is copied together with its backslash, so \| and \( neither split nor
    // count as nesting.
    if (c == L'\\' && i + 1 < pattern.size()) {
      cur += c;
      cur += pattern[++i];
      continue;
    }
    if (c == L'(') ++depth;
    if (c == L')' && --depth < 0) return false;
    if (c == L'|' && depth == 0) {
      parts.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  if (depth != 0) return false;
  parts.push_back(cur);
  if (parts.size() < 2) return false;
  std::vector<std::wstring> out;
  for (const std::wstring& p : parts) {
    if (p.size() < 5 || p.compare(0, 3, L"(?:") != 0 || p.back() != L')') return false;
    // The group opened at the start must close at the last character.
    int d = 0;
    for (size_t i = 0; i < p.size(); ++i) {
      if (p[i] == L'\\') {
        ++i;
        continue;
      }
      if (p[i] == L'(') ++d;
      // Refuses (?:a)(?:b), which begins and ends like one group although its first group closes
      // early; cutting the ends off would leave broken text.
      if (p[i] == L')' && --d == 0 && i + 1 != p.size()) return false;
    }
    out.push_back(p.substr(3, p.size() - 4));
  }
  alternatives = out;
  return true;
}

// Takes the class body apart into known bodies and returns their names in order, with the frame's
// index as `kind`. The whole body must be covered, or the frame is given up.
bool ZemDescribeClassPattern(const std::wstring& pattern, std::vector<std::wstring>& names, int32_t& kind) {
  const auto& classes = ZemShapeClassNames();
  for (int32_t k = 0; k < int32_t(std::size(kClassFrames)); ++k) {
    std::wstring body;
    if (!Frame(pattern, kClassFrames[k].prefix, kClassFrames[k].suffix, body)) continue;
    if (body.find_first_of(L"[]") != std::wstring::npos) continue;
    std::vector<std::wstring> found;
    size_t i = 0;
    while (i < body.size()) {
      const std::wstring* best = nullptr;
      const std::wstring* name = nullptr;
      // The longest known body at this position wins, so one that is merely the beginning of
      // another does not cut it short. Choices are not revisited.
      for (const auto& [key, value] : classes)
        if (key.size() <= body.size() - i && body.compare(i, key.size(), key) == 0 && (!best || key.size() > best->size())) {
          best = &key;
          name = &value;
        }
      if (!best) break;
      found.push_back(*name);
      i += best->size();
    }
    if (i != body.size() || found.empty()) continue;
    names = found;
    kind = k;
    return true;
  }
  return false;
}

bool ZemDescribeEpisodePattern(const std::wstring& pattern, std::wstring& text) {
  return ZemEpisodeRegexToText(pattern, text);
}

// Reads a bounded count of digits, either as the whole text (first frame) or as a run with no
// digit next to it (second frame). {8} gives 8位数字, {3,} gives 至少3位数字, {1,5} gives 最多5位数字 and {2,4}
// gives 2到4位数字.
bool ZemDescribeDigitRunPattern(const std::wstring& pattern, std::wstring& text) {
  static const wchar_t* const kPrefixes[] = {L"^[0-9]{", L"(?:^|[^0-9])[0-9]{"};
  static const wchar_t* const kSuffixes[] = {L"}$", L"}(?![0-9])"};
  for (int f = 0; f < 2; ++f) {
    std::wstring body;
    if (!Frame(pattern, kPrefixes[f], kSuffixes[f], body)) continue;
    size_t i = 0;
    // An `m` of -1 after a comma means there is no upper limit, which is why it is tested before
    // the case of `n` being 1.
    int n = 0, m = -1;
    if (!ReadSmall(body, i, n) || n < 1) continue;
    bool comma = false;
    if (i < body.size() && body[i] == L',') {
      comma = true;
      ++i;
      if (i < body.size() && !ReadSmall(body, i, m)) continue;
    }
    if (i != body.size() || (m >= 0 && m < n)) continue;
    std::wstring t;
    if (!comma) t = std::to_wstring(n) + L"位数字";
    else if (m < 0) t = L"至少" + std::to_wstring(n) + L"位数字";
    else if (n == 1) t = L"最多" + std::to_wstring(m) + L"位数字";
    else t = std::to_wstring(n) + L"到" + std::to_wstring(m) + L"位数字";
    // The leading 有 marks a run inside a longer name; a negation later replaces it with 不含.
    if (f == 1 && !ZemStartsWith(t, L"至少")) t = L"有" + t;
    text = t;
    return true;
  }
  return false;
}

// `plain` tells a caller whether the phrase can be negated or joined with others; it is set only
// on success, while `out` is cleared first. `depth` counts the nested calls.
bool ZemRegexToPlainText(int32_t dim, const std::wstring& pattern, std::wstring* out,
                         const std::vector<ZemTriggerEntry>* dictionary, int32_t depth, bool* plain) {
  if (out) out->clear();
  if (pattern.empty()) return false;
  auto give = [&](const std::wstring& text, bool isPlain) {
    if (out) *out = text;
    if (plain) *plain = isPlain;
    return true;
  };
  // The dictionary is asked before `dim` is checked, so other dimensions can still get an entry's
  // name, but nothing else.
  if (dictionary)
    for (const ZemTriggerEntry& e : *dictionary)
      if (e.dimension == dim && e.regex == pattern) return give(e.name, true);
  if (dim != 1 && dim != 2) return false;
  const auto& shapes = ZemShapeRuleTexts();
  if (auto it = shapes.find(pattern); it != shapes.end()) return give(it->second, true);
  std::wstring text;
  if (ZemDescribeDigitRunPattern(pattern, text) || ZemDescribeEpisodePattern(pattern, text)) return give(text, true);
  // Bounds the recursion: deeper levels still get the lookups, digit runs and episodes above.
  if (depth > 2) return false;
  // Literals come before the edge forms, so a\$ is read as the text a$ and its last character is
  // not taken for an anchor.
  if (ZemUnescapeRegexLiteral(pattern, text)) return give(text, true);
  if (pattern.size() > 1 && pattern[0] == L'^' && ZemUnescapeRegexLiteral(pattern.substr(1), text))
    return give(L"开头是" + text, false);
  if (pattern.size() > 1 && pattern.back() == L'$' && ZemUnescapeRegexLiteral(pattern.substr(0, pattern.size() - 1), text))
    return give(L"结尾是" + text, false);
  for (int32_t kind = 1; kind <= 2; ++kind) {
    std::wstring inner, rendered;
    bool innerPlain = false;
    if (!ZemUnwrapNegatedRegex(pattern, kind, inner)) continue;
    if (!ZemRegexToPlainText(dim, inner, &rendered, dictionary, depth + 1, &innerPlain) || !innerPlain) continue;
    // A denied 有4位数字 becomes 不含4位数字, while a denied 8位数字 becomes 非8位数字.
    return give(ZemStartsWith(rendered, L"有") ? L"不含" + rendered.substr(1) : L"非" + rendered, false);
  }
  std::vector<std::wstring> alternatives;
  if (ZemSplitAlternation(pattern, alternatives)) {
    std::wstring joined;
    for (size_t i = 0; i < alternatives.size(); ++i) {
      std::wstring rendered;
      bool p = false;
      // One alternative that cannot be described refuses the whole pattern, since a phrase without
      // it would promise fewer matches than the pattern has.
      if (!ZemRegexToPlainText(dim, alternatives[i], &rendered, dictionary, depth + 1, &p) || !p) return false;
      joined += (i ? L"或" : L"") + rendered;
    }
    return give(joined, false);
  }
  std::vector<std::wstring> names;
  int32_t kind = 0;
  if (ZemDescribeClassPattern(pattern, names, kind)) {
    std::wstring joined = kClassFrames[kind].lead;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? kClassFrames[kind].joiner : L"") + names[i];
    return give(joined, false);
  }
  return false;
}

// Starts at depth 0 with the shared trigger dictionary. An empty phrase, which a dictionary entry
// with an empty name could give, counts as failure.
bool ZemRegexToPlainText(int32_t dim, const std::wstring& regex, std::wstring* out) {
  bool plain = false;
  std::wstring text;
  if (!ZemRegexToPlainText(dim, regex, &text, &ZemTriggerDictionary(), 0, &plain) || text.empty()) {
    if (out) out->clear();
    return false;
  }
  if (out) *out = text;
  return true;
}
