// Regular-expression helpers that need no PCRE2 library: the engine's Chinese
// messages of PCRE2 error codes and cutting one capture group out of a UTF-16
// subject after a match. CompileRegex is in regex.h.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/foundation/types.h"

namespace zem {

// Message of a PCRE2 error code: compile errors are 100 + n (100 gives
// "无错误"), match errors negative; 0..99 and codes beyond the tables give an
// empty text.
Text Pcre2ErrorText(int32_t code);

// Code units of the subject from offset-vector entry 2n up to (not including)
// entry 2n + 1 (PCRE2's 16-bit offset vector). An unset group gives an empty
// text; offsets outside the subject are clamped to it. `group` must be below
// the offset vector's pair count.
Text RegexGroupText(const size_t* offsets, const wchar_t* subject, size_t subjectLength, int32_t group);
Text RegexGroupText(const size_t* offsets, const Text& subject, int32_t group);

}  // namespace zem
