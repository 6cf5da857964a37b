// Two texts of the About page and the version text: the program's build
// time from its file header, and the system's name from RtlGetVersion.
#pragma once
#include <cstdint>
#include <string>

// "YYYY-MM-DD hh:mm:ss" of the program file's link time (local time), or
// the unknown text. ZEM_DEBUG_BUILD_TIME, when set, is answered instead.
std::wstring ZemBuildTimeText();
// "Windows 11 (Build 22631)" and the like, or the unknown text.
std::wstring ZemOsNameText();
// The name for a version triple (pure; the part ZemOsNameText formats).
std::wstring ZemOsNameFromVersion(uint32_t major, uint32_t minor, uint32_t build);
// The text of a header time stamp (seconds since 1970, UTC); the unknown text for 0.
std::wstring ZemBuildTimeFromStamp(uint32_t stamp);
