// The group phrase recogniser: a clause that asks for a grouping becomes one
// group chip (dim 17, a group value), a sort chip when the clause also says
// how to sort, and the chips of whatever else the clause says.
#pragma once
#include <cstdint>
#include <string>

#include "app/plainspeech/group/group_modifiers.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/split/chips.h"
#include "app/plainspeech/split/recognisers.h"  // ZemRecognizeGroupPhrase
#include "app/plainspeech/text.h"

extern const ZemWordList kZemGroupNoiseWords;
extern const ZemWordList kZemResidueTails;
extern const ZemWordList kZemResidueFillerTexts;

std::wstring ZemGroupChipValue(const ZemGroupPhraseMatch& match);
// The rest of a group clause to chips (possibly none); mode 2 drops the noise
// words first, mode 0 does not.
bool ZemGroupResidueChips(const std::wstring& rest, bool protectFolderWords, const ZemSplitContext& context,
                          ZemChipList& chips, int32_t mode);
bool ZemIsProbedPathClause(const std::wstring& clause, const ZemSplitContext& context);
