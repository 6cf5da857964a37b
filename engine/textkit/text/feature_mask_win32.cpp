// The system conversion of one code page 936 character for the mask of
// GBK byte texts.
#include "engine/foundation/win32.h"
#include "engine/textkit/text/feature_mask.h"

namespace zem {

uint16_t Cp936PairToUnit(uint8_t lead, uint8_t trail) {
  const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t unit = 0;
  if (MultiByteToWideChar(936, 0, bytes, 2, &unit, 1) != 1) return 0xFFFD;
  return static_cast<uint16_t>(unit);
}

}  // namespace zem
