// Theme colours from the host's theme JSON (a plain text scan: the reply may
// be cut at the buffer's end) and the colours derived from them.
#include "plugins/querysmith/paint/theme.h"

namespace querysmith {

namespace {

// Searches the reply for seven quoted keys, turns each well-formed value into a number and blends
// four more colours from the result. ApplyThemeJson drives this and blends last, because the
// blends read the colours just replaced. A key without a usable value keeps what the struct
// already holds, so colours of an earlier call persist.
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Writes the result only after all six digits pass, so a failed parse leaves the caller's colour
// whole.
bool ParseColour(const std::string& v, uint32_t* out) {
  if (v.size() != 7 || v[0] != '#') return false;
  uint32_t c = 0;
  for (size_t i = 1; i < 7; ++i) {
    const int d = Hex(v[i]);
    if (d < 0) return false;
    c = c * 16 + static_cast<uint32_t>(d);
  }
  *out = c;
  return true;
}

uint32_t Mix(uint32_t a, float wa, uint32_t b, float wb) {
  uint32_t out = 0;
  for (int shift : {16, 8, 0}) {
    const float ca = static_cast<float>((a >> shift) & 0xFF), cb = static_cast<float>((b >> shift) & 0xFF);
    // Adding 0.5 rounds to nearest: bg1 red 0xF6 at 0.7 with panel 0xFF at 0.3 gives 248.7, stored
    // as 0xF9.
    const uint32_t c = static_cast<uint32_t>(wa * ca + wb * cb + 0.5f);
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

}  // namespace

void DeriveThemeColours(BuilderTheme* t) {
  t->controlFill = Mix(t->bg1, 0.7f, t->panel, 0.3f);
  t->mutedText = Mix(t->dim, 0.58f, t->bg1, 0.42f);
  t->dashedBorder = Mix(t->line, 0.8f, t->text, 0.2f);
  t->hotItemFill = Mix(t->panel, 0.9f, t->accent, 0.1f);
}

void ApplyThemeJson(const std::string& reply, BuilderTheme* t) {
  struct Key {
    const char* name;
    uint32_t* colour;
  } keys[] = {{"bg1", &t->bg1},   {"bg2", &t->bg2},       {"panel", &t->panel}, {"text", &t->text},
              {"dim", &t->dim},   {"accent", &t->accent}, {"line", &t->line}};
  for (const Key& k : keys) {
    const std::string pattern = std::string("\"") + k.name + "\":\"";
    const size_t at = reply.find(pattern);
    if (at == std::string::npos) continue;
    const size_t start = at + pattern.size();
    const size_t end = reply.find('"', start);
    // With no closing quote the rest of the reply is tried: "#4A6" fails on length, a complete
    // "#4A63E7" still counts.
    ParseColour(reply.substr(start, end == std::string::npos ? std::string::npos : end - start), k.colour);
  }
  DeriveThemeColours(t);
}

}  // namespace querysmith
