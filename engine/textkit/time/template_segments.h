// Private template parser of the time kit: splits "{name}" templates into
// literal and placeholder segments with the engine's template rules (escapes
// with a backslash, "{{" inside a placeholder gives a literal "{", names
// trimmed, an unclosed placeholder stays text). A narrow copy for the date
// and timing texts, so the time kit does not wait on the text kit.
#pragma once
#include <vector>

#include "engine/foundation/types.h"

namespace zem::time_internal {

struct TemplateSegment {
  Text text;
  bool placeholder = false;
};

std::vector<TemplateSegment> ParseTemplate(const Text& templateText, wchar_t open, wchar_t close);

}  // namespace zem::time_internal
