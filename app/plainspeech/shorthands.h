// Shorthands the plain-speech files share (they compile in batches, where a
// file's own copy would meet another file's).
#pragma once
#include <cstdint>
#include <cwchar>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/plainspeech/numerals.h"
#include "app/plainspeech/phrases.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/text.h"

inline std::wstring N(const std::wstring& s) { return ZemNormalizeText(s); }
inline bool Has(std::wstring_view set, wchar_t c) { return set.find(c) != std::wstring_view::npos; }
inline bool In(const wchar_t* set, wchar_t c) { return c != 0 && std::wcschr(set, c) != nullptr; }

// Whether s is a kind phrase (files, folders, both); dir, when given, gets its code.
inline bool IsKindWords(const std::wstring& s, int* dir = nullptr) {
  int d = 0;
  if (s.empty() || !ZemParseKindWords(s, &d)) return false;
  if (dir) *dir = d;
  return true;
}

// Whether a chip of one of the dimensions is in the list.
inline bool HasDim(const ZemChipList& list, std::initializer_list<int32_t> dims) {
  for (const ZemChip& c : list)
    for (int32_t d : dims)
      if (c.dim == d) return true;
  return false;
}

// A digit or a Chinese numeral character.
inline bool IsNumeral(wchar_t c) {
  return (c >= L'0' && c <= L'9') || ZemDigitValue(c) >= 0 || ZemNumeralUnitValue(c) > 0 || c == L'廿' ||
         c == L'卅';
}
