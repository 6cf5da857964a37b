// The sentence splitter's chip: one proposed capsule {dim, value, mode,
// target, statSort}, the chip list with its duplicate-free append, and the
// three clause wording rewriters (edge words, edge negations, filler tails).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ZemChip {
  int32_t dim = 0;       // ZEM_DIMS id; 0 until a recogniser fills it
  std::wstring value;
  int32_t mode = -1;     // -1 window's mode, 0 wildcard, 1 regular expression
  int32_t target = -1;   // -1 unset, 0 auto, 1 path, 2 full name, 3 stem, 4 extension
  int32_t statSort = -2; // statistics chips: -2 unset, -1 none, 0 more first, 1 fewer first
  bool operator==(const ZemChip&) const = default;
};
using ZemChipList = std::vector<ZemChip>;

void ZemChipAddUnique(ZemChipList& list, const ZemChip& chip);
// Sort (10), SQL (14) and group (17) chips after all others, stable.
void ZemMoveTailChipsLast(ZemChipList& list);

extern const std::span<const wchar_t* const> kZemRequestTails;
extern const wchar_t kZemChipFillerChars[];
std::wstring ZemNormalizeEdgeWords(const std::wstring& text);
std::wstring ZemMoveEdgeNegation(const std::wstring& text);
std::wstring ZemStripFillerParticles(const std::wstring& text);
