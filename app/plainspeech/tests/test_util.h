// Helpers the plain-speech tests share (their files compile in batches, so a
// helper of one file would clash with another's copy).
#pragma once
#include <string>

#include "app/plainspeech/memo.h"
#include "app/plainspeech/text.h"
#include "app/plainspeech/time_calendar.h"
#include "app/base/program_utils.h"

inline std::wstring ZemUtf8ToWideForTest(const std::string& s) { return ZemUtf8ToWide(s); }

// A wide text as UTF-8, for failure messages.
inline std::string U8(const std::wstring& s) { return ZemWStringToUtf8(s); }

// A calendar time from its fields.
inline ZemDateTime D(int y, int m, int d, int h = 0, int mi = 0) { return ZemDateTime{y, m, d, h, mi}; }

// The start every SQL text of the plain-speech reader has.
inline const std::string P = kZemSqlPrefix;
