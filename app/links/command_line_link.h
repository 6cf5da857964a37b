// The tolvar:// link of the start-up's command line. (Elevation, the
// version text and the program icons are the links' system facts,
// system_texts.h.)
#pragma once
#include <string>

// The tolvar:// link of a command line (ignoring case): up to the next quote
// when a quote precedes it, else up to the next quote, blank or tab. Empty
// when there is none.
std::wstring ZemCommandLineToLink(const std::wstring& commandLine);
