// Clauses made only of urging, politeness and list words (赶快, 统计一下,
// 给我列表, 一览表): the driver drops them, and the group phrase recogniser
// cleans its rest with the same step.
#pragma once
#include <string>

#include "app/plainspeech/text.h"

extern const ZemWordList kZemUrgingWords;
extern const ZemWordList kZemListWords;
extern const wchar_t kZemTrailingParticles[];

bool ZemIsFillerOnlyClause(const std::wstring& clause);
// One pass of filler removal; true when it changed the text.
bool ZemStripFillerStep(std::wstring& text);
void ZemTrimTrailingParticles(std::wstring& text);
