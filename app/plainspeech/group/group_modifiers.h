// Group modifiers as sentences say them (按总大小从大到小排, 只要前10组,
// 出现3次以上的): whole-clause readers, extractors that cut them out of a
// longer clause, and the attachment of their canonical texts to a group chip.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/text.h"

// What one clause says about grouping.
struct ZemGroupPhraseMatch {
  int32_t row = -1;             // row of kZemGroupDims
  std::wstring unit;            // date unit word of a date row
  std::wstring thresholdOp;     // ">=", ">", "<", "<=" or "="
  std::wstring thresholdCount;  // decimal digits
  std::wstring phrase;          // the phrase that named the grouping
  std::wstring topN;            // decimal digits of a group limit
  bool countsCopies = false;    // said with 份 and an explicit comparator
  int32_t orderKind = -1;       // order kind 0..4
  bool ascending = false;
};

struct ZemGroupComparatorWord {
  const wchar_t* word;
  const wchar_t* op;
};
extern const std::span<const ZemGroupComparatorWord> kZemGroupComparatorWords;
extern const ZemWordList kZemGroupOrderLeadWords;      // of ZemMatchGroupOrder
extern const ZemWordList kZemGroupExtractLeadWords;    // of the extractors
extern const ZemWordList kZemGroupSortWords;
extern const ZemWordList kZemGroupOrderEndWords;
extern const ZemWordList kZemGroupTopNLeadWords;
extern const ZemWordList kZemDuplicateQuestions;
extern const ZemWordList kZemSingleCopyPhrases;

// The whole clause is a group order.
bool ZemMatchGroupOrder(const std::wstring& clause, int32_t& kind, bool& ascending);
// Appends the order to the first group chip. A chip that already holds the
// same order answers true unchanged; one with a different order, or no group
// chip, answers false unchanged.
bool ZemApplyGroupOrder(ZemChipList& list, int32_t kind, bool ascending);
// The whole clause is a top-N phrase; the count in decimal digits.
bool ZemMatchGroupTopN(const std::wstring& clause, std::wstring& count);
// Attaches a threshold or top-N modifier to the first group chip; true when
// attached or already there, false on a conflict or without a group chip.
bool ZemApplyGroupModifier(ZemChipList& list, const std::wstring& modifier);
bool ZemExtractGroupOrder(std::wstring& clause, int32_t& kind, bool& ascending);
bool ZemExtractTrailingSortPhrase(std::wstring& clause, ZemChip& chip);
void ZemExtractGroupModifiers(std::wstring& clause, ZemGroupPhraseMatch& match);
std::wstring ZemWideFromCStr(const wchar_t* text);
// The canonical order text a chip carries: the kind's name, with 升序 or 降序
// only when the direction differs from the kind's default.
std::wstring ZemGroupOrderText(int32_t kind, bool ascending);
