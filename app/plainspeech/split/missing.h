// Detectors for clauses that ask about something the index does not hold:
// a category that is not one of the user's, or a column the index has not
// got (resolution, duration, author, a password ...). Pure text functions.
#pragma once
#include <span>
#include <string>
#include <vector>

#include "app/plainspeech/text.h"

struct ZemMediaColumnPair {
  const wchar_t* word;
  const wchar_t* column;
};
extern const ZemWordList kZemMissingColumnWords;
extern const std::span<const ZemMediaColumnPair> kZemMediaColumnPairs;

// The clause names a category value that is not a list of known categories.
bool ZemDetectMissingDimension(const std::wstring& clause, const std::vector<std::wstring>* categories);
// The text is a list of known category names; `out` gets them joined by "|",
// each negated one (or all, with `negateAll`) preceded by "!".
bool ZemMatchCategoryList(const std::wstring& text, const std::vector<std::wstring>* categories,
                          std::wstring& out, bool negateAll);

// The column word at [position, position + length) is only part of another
// phrase (带有关键词, 作者们 ...) and must not be reported.
bool ZemIsIncidentalColumnWordAt(const std::wstring& text, size_t position, size_t length);
// The action-verb test of the words before a column word (cleaned name text
// read as an action-time phrase); ZemActionTimeChip unless one is installed.
using ZemActionPhraseTest = bool (*)(const std::wstring& before);
ZemActionPhraseTest ZemSetActionPhraseTest(ZemActionPhraseTest test);

// The clause asks for something no column holds; `groupChip`: a group chip
// is present, so the missing-column words are not looked for.
bool ZemDetectMissingColumn(const std::wstring& clause, bool groupChip);
// The media or document property the clause asks about (时长, 分辨率 ...).
bool ZemMentionsMediaColumn(const std::wstring& clause, std::wstring& column);
// A missing-column word of the clause that is not part of another phrase.
bool ZemMentionsMissingColumn(const std::wstring& clause, std::wstring* column);
