// CompileRegex over PCRE2's 8-bit library (linked statically).
#include "engine/foundation/threads/regex.h"

#ifndef PCRE2_STATIC
#define PCRE2_STATIC
#endif
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

static_assert(zem::kRegexUtfOption == PCRE2_UTF);

namespace zem {

RegexCodeHolder& RegexCodeHolder::operator=(RegexCodeHolder&& other) noexcept {
  if (this != &other) {
    Reset(other.code_);
    other.code_ = nullptr;
  }
  return *this;
}

void RegexCodeHolder::Reset(pcre2_real_code_8* code) {
  if (code_) pcre2_code_free(code_);
  code_ = code;
}

bool RegexPatternNeedsUtf(const char* pattern, int32_t length) {
  if (!pattern) return false;
  // Never read past an explicit length: the pattern need not be terminated.
  for (int64_t i = 0; length < 0 || i < length; ++i) {
    unsigned char byte = static_cast<unsigned char>(pattern[i]);
    if (byte == 0) return false;
    if (byte >= 0x80) return true;
  }
  return false;
}

bool CompileRegex(RegexCodeHolder& holder, const char* pattern, int32_t length, uint32_t options,
                  int32_t* errorCode, size_t* errorOffset) {
  holder.Reset();
  if (RegexPatternNeedsUtf(pattern, length)) options |= kRegexUtfOption;
  int code = 0;
  PCRE2_SIZE offset = 0;
  PCRE2_SIZE size = length < 0 ? PCRE2_ZERO_TERMINATED : static_cast<PCRE2_SIZE>(length);
  pcre2_code* compiled =
      pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), size, options, &code, &offset, nullptr);
  if (errorCode) *errorCode = code;  // PCRE2 reports 100 ("no error") on success
  if (errorOffset) *errorOffset = offset;
  holder.Reset(compiled);
  return compiled != nullptr;
}

}  // namespace zem
