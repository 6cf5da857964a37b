// Facts of the process and the program file the start-up needs: elevation,
// the version resource, the program icons and the tolvar:// link of a
// command line.
#pragma once
#include <string>

struct HICON__;
typedef HICON__* HICON;

bool ZemIsElevated();
// "%u.%u.%u.%u" of the fixed file version; empty when unreadable.
std::wstring ZemFileVersionText();
// The program icon (resource 32512) at the large and small icon sizes;
// the system's application icon when the resource is missing.
HICON ZemAppIconLarge();
HICON ZemAppIconSmall();
// The tolvar:// link of a command line (ignoring case): up to the next quote
// when a quote precedes it, else up to the next quote, blank or tab. Empty
// when there is none.
std::wstring ZemCommandLineToLink(const std::wstring& commandLine);
