#pragma once
#include <string>

#include "app/shell/program_utils.h"

inline std::wstring ZemUtf8ToWideForTest(const std::string& s) { return ZemUtf8ToWide(s); }
