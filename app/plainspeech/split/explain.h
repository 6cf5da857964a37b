// Why a clause was not understood: a short text to show and an error code
// (ZemNlError), found by rules and by reinterpreting prefixes of the clause.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/plainspeech/memo.h"

// The longest clause whose prefixes are reinterpreted to find the first part
// that is not understood.
constexpr size_t kZemExplainedPrefixLimit = 64;

std::wstring ZemDescribeClauseError(const std::wstring& clause, int32_t* code, const ZemSplitContext& context);
bool ZemMentionsDownloadTool(const std::wstring& text);
