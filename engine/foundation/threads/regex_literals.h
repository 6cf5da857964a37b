// Texts every match of a regular expression must hold, read off the plain
// top-level sequence of its pattern ("\.so\.[0-9]+$" needs ".so."), so a
// subject without them is turned away before PCRE2 is called. A pattern
// this reading is unsure of (alternation at the top, inline options, escapes
// with arguments, counted repeats, verbs, ...) gives no texts and no filter.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zem {

class RegexRequiredTexts {
 public:
  // Reads `pattern` (`length` bytes, negative: NUL-terminated) as
  // CompileRegex compiles it with `options` (PCRE2 option bits; UTF mode
  // when the pattern holds a non-ASCII byte). An option other than caseless,
  // UTF, UCP, dot-all, multi-line, dollar-end-only, no auto capture or the
  // UTF checks leaves the filter empty.
  void Build(const char* pattern, int32_t length, uint32_t options);
  void Clear() {
    texts_.clear();
    caseless_ = false;
  }

  bool Empty() const { return texts_.empty(); }
  // False only when the subject lacks one of the texts: then no match.
  bool MayMatch(const char* subject, size_t length) const;

  // The texts, longest first (at most kMaxTexts); ASCII-lowered when caseless.
  const std::vector<std::string>& Texts() const { return texts_; }

 private:
  static constexpr size_t kMaxTexts = 2;

  std::vector<std::string> texts_;
  bool caseless_ = false;
};

}  // namespace zem
