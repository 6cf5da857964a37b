// File-name part phrases and match targets. Part codes: 0 stem, 1 full
// name, 2 extension, 3 path; they become the chip targets 3, 2, 4 and 1.
// The operations themselves are declared with the interpreter's recognisers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/text.h"

struct ZemFileNamePartEntry {
  std::wstring phrase;
  int32_t part;  // 0 stem, 1 full name, 2 extension, 3 path
  int32_t role;  // 0 a modifier that is removed, 1 names the part, 2 a bare extension word
};

extern const ZemWordList kZemExtPartWords;
extern const ZemWordList kZemPartIgnoreWords;
extern const ZemWordList kZemPartIgnoreTails;
extern const ZemWordList kZemPartOnlyWords;
extern const ZemWordList kZemPartPieceWords;
extern const ZemWordList kZemPartConsiderWords;
extern const ZemWordList kZemStemWords;
extern const ZemWordList kZemFullNameWords;
extern const ZemWordList kZemWithExtPhrases;
extern const ZemWordList kZemNameNouns;
extern const ZemWordList kZemPathPartWords;
extern const ZemWordList kZemPartTails;

// Sorted longest first (equal lengths in generation order), adjacent twins
// removed; built once.
const std::vector<ZemFileNamePartEntry>& ZemFileNamePartPhrases();
size_t ZemFileNamePartPhraseCount();
size_t ZemFileNamePartGeneratedCount();
// The first entry (index) whose phrase begins at the offset, or -1: through
// the first-unit buckets, and by the plain scan the buckets must agree with.
int32_t ZemFindFileNamePartAt(const std::wstring& text, size_t offset, bool strict);
int32_t ZemFindFileNamePartAtPlain(const std::wstring& text, size_t offset, bool strict);
