// Phrase helpers: the words around a plain-speech value that carry no
// condition (requests, emphasis, the speaker's subject, politeness and
// question tails, location and hedge words) and the small words that do
// (comparators, range separators, kind words, quantifiers, negations,
// attribute words). Every strip function normalises first and after every
// removal, so blanks between stripped words vanish.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

// The vocabularies, in list order, for the tests and for later callers.
struct ZemComparatorPair {
  const wchar_t* phrase;
  const char* op;
};
extern const ZemWordList kZemEmphasisWords;
extern const ZemWordList kZemSubjectWords;
extern const ZemWordList kZemPersonNouns;
extern const ZemWordList kZemRequestPhrases;
extern const ZemWordList kZemLocationWords;
extern const ZemWordList kZemHedgeWords;
extern const ZemWordList kZemSentenceTails1;
extern const ZemWordList kZemSentenceTails2;
extern const std::span<const ZemComparatorPair> kZemLeadingComparators;
extern const std::span<const ZemComparatorPair> kZemTrailingComparators;
extern const ZemWordList kZemRangeSeparators;
extern const ZemWordList kZemKindQuantifiers;
extern const ZemWordList kZemMeasureWords;
extern const ZemWordList kZemEachWords;
extern const ZemWordList kZemNegationWords;
struct ZemAttributeWord {
  const wchar_t* word;
  wchar_t letter;
};
extern const std::span<const ZemAttributeWord> kZemAttributeWords;
extern const wchar_t kZemAttributeLetters[];

// Lead-in words the parsers pass to ZemStripHedgePrefix.
extern const ZemWordList kZemExtLeadIns;
extern const ZemWordList kZemRatingLeadIns;
extern const ZemWordList kZemTimeLeadIns;

std::wstring ZemStripEmphasisPrefix(const std::wstring& text);
size_t ZemSubjectPrefixLength(const wchar_t* chars, size_t count, size_t start);
std::wstring ZemStripRequestPrefix(const std::wstring& text);
size_t ZemLocationSuffixLength(const wchar_t* chars, size_t count, size_t pos, bool allowSingle,
                               bool excludeNei);
bool ZemStripLocationWords(std::wstring& text, bool atStart);
// A null list returns the normalised text.
std::wstring ZemStripHedgePrefix(const std::wstring& text, const ZemWordList* leadIns);
std::wstring ZemStripSentenceTail(const std::wstring& text);

// Operators are "<=", ">=", "<", ">", "!=", "="; null when none matched.
const char* ZemMatchLeadingComparator(const std::wstring& s, size_t pos, size_t* length);
const char* ZemMatchTrailingComparator(const std::wstring& s, size_t* length);
int64_t ZemFindRangeSeparator(const std::wstring& s, size_t* length);

// IsDir codes: 0 files, 1 folders, -1 both.
bool ZemMatchKindWordAt(const std::wstring& s, size_t pos, int* isDir, size_t* length);
bool ZemSkipKindConnector(const std::wstring& s, size_t* pos);
bool ZemParseKindWords(const std::wstring& s, int* isDir);
bool ZemParseKindWordsNonEmpty(const std::wstring& s, int* isDir);
bool ZemFindKindSuffix(const std::wstring& s, size_t* position, int* isDir);
// The kind-word suffixes of one text, for many searches on it: each
// position is parsed once, on the text itself (which must outlive this).
// Find gives the first position at or after `from` from which kind words run
// to the end, as ZemFindKindSuffix on the text from `from` would (the
// position counts from the text's start).
class ZemKindSuffixes {
 public:
  explicit ZemKindSuffixes(const std::wstring& text);
  bool Find(size_t from, size_t* position, int* isDir);

 private:
  static constexpr int8_t kUnknown = -2;
  // Bit 1 files, bit 2 folders; 0 the end without a kind word, -1 fails.
  int MaskFrom(size_t pos);
  const std::wstring& text_;
  std::vector<int8_t> masks_;  // per parse state and position
  size_t lastFrom_ = std::wstring::npos, lastFound_ = std::wstring::npos;
};
bool ZemMatchQuantifierPrefix(const std::wstring& s, size_t* offset);
bool ZemStartsWithNegation(const std::wstring& text);
bool ZemParseAttributeValue(const std::wstring& value, bool* excluded, wchar_t* letter,
                            std::wstring* rest);
