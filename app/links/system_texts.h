// Facts of the program and the system: the About page's build time (from
// the file header) and system name (from RtlGetVersion), the process's
// elevation, the file version text and the program icons.
#pragma once
#include <cstdint>
#include <string>

struct HICON__;
typedef HICON__* HICON;

// "YYYY-MM-DD hh:mm:ss" of the program file's link time (local time), or
// the unknown text. ZEM_DEBUG_BUILD_TIME, when set, is answered instead.
std::wstring ZemBuildTimeText();
// "Windows 11 (Build 22631)" and the like, or the unknown text.
std::wstring ZemOsNameText();
// The name for a version triple (pure; the part ZemOsNameText formats).
std::wstring ZemOsNameFromVersion(uint32_t major, uint32_t minor, uint32_t build);
// The text of a header time stamp (seconds since 1970, UTC); the unknown text for 0.
std::wstring ZemBuildTimeFromStamp(uint32_t stamp);

bool ZemIsElevated();
// "%u.%u.%u.%u" of the fixed file version; empty when unreadable.
std::wstring ZemFileVersionText();
// The program icon (resource 32512) at the large and small icon sizes;
// the system's application icon when the resource is missing.
HICON ZemAppIconLarge();
HICON ZemAppIconSmall();
