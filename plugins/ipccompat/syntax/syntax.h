// The Dezavozare search-syntax translator: one search text and its flags
// become native segments, one SQL statement over alltable and a pre-filter
// for the engine, with highlight terms and what was left out. Pure code: no
// state survives a call and nothing here touches the system but the clock.
#pragma once

#include <cstdint>
#include <string>

#include "plugins/ipccompat/query/translation.h"

namespace ipccompat {

// An untranslatable text gives understood = 0 (every other field empty); never throws.
TranslationResult TranslateDezavozareQuery(const std::wstring& text, const TranslateOptions& options);

// "Now" for the date arguments, as 100 ns ticks since 1601-01-01 UTC; the
// local date and times follow from it through the system's time zone. Null
// (the default) reads the system clock.
using SyntaxClockFn = int64_t (*)();
void SetSyntaxClock(SyntaxClockFn clock);

}  // namespace ipccompat
