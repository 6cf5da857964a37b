// Bridges between the engine's UTF-16 Text and UTF-8 std::string, used where
// text leaves the engine (C interface, SQL, Lua, path lookups).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/types.h"

namespace zem {

// out = UTF-8 form of text (Utf16ToUtf8); empty text gives an empty string.
void AssignUtf8(std::string& out, const Text& text);
// out = decimal form of value ("-" for negatives, no grouping).
void Int64ToString(std::string& out, int64_t value);
// The non-empty pieces of text between backslashes, in order.
std::vector<std::string> SplitUtf8Path(const std::string& text);

}  // namespace zem
