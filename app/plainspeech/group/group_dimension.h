// Which dimension a clause asks to group by: intent phrases (重复, 每个文件夹
// 多大), a dimension word with a grouping word (按类型分组), type lists
// (都有哪些扩展名), how-many-kinds and spread phrases, duplicate counts
// (出现3次以上), and a bare grouping word (分组).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "app/plainspeech/group/group_modifiers.h"
#include "app/plainspeech/memo.h"
#include "app/plainspeech/text.h"

struct ZemGroupIntentPhrase {
  const wchar_t* phrase;
  int32_t row;
};
extern const std::span<const ZemGroupIntentPhrase> kZemGroupIntentPhrases;
extern const ZemWordList kZemGroupingWords;
extern const ZemWordList kZemNameWords;
extern const ZemWordList kZemDimensionLeadWords;
extern const ZemWordList kZemBareGroupingWords;

bool ZemMatchGroupDimension(const std::wstring& clause, ZemGroupPhraseMatch& match);
bool ZemMatchBareGroupWord(const std::wstring& clause, const ZemSplitContext& context, ZemGroupPhraseMatch& match);
// Row of kZemGroupDims, or -1; `phrase` gets the matched intent phrase.
int32_t ZemMatchGroupIntentPhrase(const std::wstring& clause, std::wstring* phrase = nullptr);
std::wstring ZemStripLeadingFillers(const std::wstring& text);
bool ZemStartsAfterKindWords(const std::wstring& text, const std::wstring& phrase);
