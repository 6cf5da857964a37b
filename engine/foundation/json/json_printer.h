// The JSON text printer over the node storages (json_printer.cpp).
#pragma once
#include <cstdint>
#include <string_view>

#include "engine/foundation/json/json_node.h"
#include "engine/foundation/types.h"

namespace zem {
namespace JsonText {

// level -1: compact; 0 or more: pretty (4 blanks per level, CR LF).
void WriteObject(Text& out, const JsonMembers* members, int32_t level, int32_t noComma);
void WriteArray(Text& out, const JsonElements* elements, int32_t level, int32_t noComma);
void WriteScalar(Text& out, const JsonNode* node);
void QuoteText(Text& out, std::wstring_view text);

}  // namespace JsonText
}  // namespace zem
