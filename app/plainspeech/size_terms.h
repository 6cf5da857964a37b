// Size terms and byte ranges: compaction of a size text, the unit table,
// the number reader, single size terms (大于1.5G, 3个G以上, 两千字节) and the
// forms that stand for a range of bytes (超大, 几十MB, 30多MB, 两三百MB, 半G).
// Byte counts never pass 9 x 10^18; ranges are [lower, upper) with -1 for
// an open end.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "app/plainspeech/text.h"

constexpr int64_t kZemMaxBytes = 9000000000000000000LL;

struct ZemSizeTerm {
  int64_t bytes = 0;
  const char* op = ">=";
  bool explicitOp = false;
};
struct ZemByteRange {
  int64_t lower = -1;
  int64_t upper = -1;
};

struct ZemSizeUnit {
  const wchar_t* word;
  double factor;
};
extern const std::span<const ZemSizeUnit> kZemSizeUnits;
extern const ZemWordList kZemApproxWords;
struct ZemVagueCount {
  const wchar_t* word;
  int64_t low, high;
};
extern const std::span<const ZemVagueCount> kZemVagueCountWords;
struct ZemQualitativeSize {
  int64_t lower, upper;
  ZemWordList words;
};
extern const std::span<const ZemQualitativeSize> kZemSizeQualitativeWords;

// Full-width ASCII folded, dashes to '-', U+301C to '~', capitals lowered,
// blanks and U+3000 dropped: the mapping size and count values share.
std::wstring ZemCompactMapping(const std::wstring& text);
std::wstring ZemCompactSizeText(const std::wstring& text);
double ZemSizeUnitFactor(const std::wstring& text);
bool ZemPetaNeedsDigits(const std::wstring& unit, const std::wstring& number);
bool ZemReadSizeNumber(const std::wstring& text, size_t* pos, double* value);
bool ZemStripApproxWords(std::wstring& text);
bool ZemParseSizeTerm(const std::wstring& text, ZemSizeTerm* term);
bool ZemParseBoundTerm(const std::wstring& text, ZemSizeTerm* term);
bool ZemClampBytes(double value, int64_t* bytes);
bool ZemParseSizeBytes(const std::wstring& text, int64_t* bytes);
bool ZemIsSizePhrase(const std::wstring& clause);
bool ZemSizeQualitativeRange(const std::wstring& text, ZemByteRange* range);
bool ZemSizeVagueRange(const std::wstring& text, ZemByteRange* range);
bool ZemSizeOverRange(const std::wstring& text, ZemByteRange* range);
bool ZemSizeTwoDigitRange(const std::wstring& text, ZemByteRange* range);
bool ZemSizeHalfRange(const std::wstring& text, ZemByteRange* range);
// op is null when the side gave a range bound.
bool ZemParseRangeSide(const std::wstring& text, bool upper, ZemSizeTerm* term);
