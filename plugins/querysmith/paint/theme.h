// The page's colours: seven from the host's theme JSON, four derived.
#pragma once
#include <cstdint>
#include <string>

namespace querysmith {

struct BuilderTheme {
  // 0x00RRGGBB.
  uint32_t bg1 = 0xF6F7FB, bg2 = 0xEAEDF5, panel = 0xFFFFFF, text = 0x1D2230, dim = 0x646B7A, accent = 0x4A63E7,
           line = 0xE4E7F0;
  uint32_t danger = 0xE0442E;
  uint32_t controlFill = 0, mutedText = 0, dashedBorder = 0, hotItemFill = 0;
};

// Replaces each colour whose key holds "#RRGGBB" in the reply; a cut, foreign
// or malformed reply keeps the colours it does not name well. Always
// recomputes the derived colours.
void ApplyThemeJson(const std::string& reply, BuilderTheme* theme);
void DeriveThemeColours(BuilderTheme* theme);

}  // namespace querysmith
