// Compiling UTF-8 regular expressions with PCRE2's 8-bit library. A pattern
// holding any byte of 0x80 or above is compiled in UTF mode even when the
// caller did not ask for it. Needs the PCRE2 dependency (zem::pcre2_8).
#pragma once
#include <cstddef>
#include <cstdint>

// PCRE2's compiled-pattern type of the 8-bit library (pcre2_code_8).
struct pcre2_real_code_8;

namespace zem {

// Owns one compiled 8-bit pattern (or none); frees it with pcre2_code_free.
class RegexCodeHolder {
 public:
  RegexCodeHolder() = default;
  RegexCodeHolder(const RegexCodeHolder&) = delete;
  RegexCodeHolder& operator=(const RegexCodeHolder&) = delete;
  RegexCodeHolder(RegexCodeHolder&& other) noexcept : code_(other.code_) { other.code_ = nullptr; }
  RegexCodeHolder& operator=(RegexCodeHolder&& other) noexcept;
  ~RegexCodeHolder() { Reset(); }

  pcre2_real_code_8* get() const { return code_; }
  explicit operator bool() const { return code_ != nullptr; }
  // Frees the held pattern, if any, and takes `code` (may be null).
  void Reset(pcre2_real_code_8* code = nullptr);

 private:
  pcre2_real_code_8* code_ = nullptr;
};

// PCRE2_UTF, added when the pattern holds a byte of 0x80 or above.
constexpr uint32_t kRegexUtfOption = 0x00080000u;

// Compiles `pattern` (`length` bytes; a negative length means NUL-terminated)
// into `holder`, freeing what it held first, also when this compilation
// fails. Returns true when a compiled pattern was stored; otherwise
// `*errorCode` and `*errorOffset` tell why and where (Pcre2ErrorText).
bool CompileRegex(RegexCodeHolder& holder, const char* pattern, int32_t length, uint32_t options,
                  int32_t* errorCode, size_t* errorOffset);

// Whether CompileRegex would add PCRE2_UTF: a byte of 0x80 or above before
// the first NUL (and within `length` bytes when it is not negative).
bool RegexPatternNeedsUtf(const char* pattern, int32_t length);

}  // namespace zem
