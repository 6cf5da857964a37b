// The C library's wide-character tests. The program's runtime is msvcrt,
// whose answers for CJK and full-width characters differ from glibc's, so
// both tests sit in this one function.
#include <cwctype>

#include "app/plainspeech/clauses/clauses.h"

ZemWideClass ZemLibraryCharClass(wchar_t c) {
  ZemWideClass k;
  k.alpha = std::iswalpha(wint_t(c)) != 0;
  k.digit = std::iswdigit(wint_t(c)) != 0;
  return k;
}
