// The built-in palette and the skin style-sheet reader (no file system here).
#include "app/ui/skin/palette.h"

#include <cwctype>

#include "app/base/program_utils.h"

ZemPalette ZemCurrentPalette;
std::wstring ZemLoadedSkinName = L"default";
int64_t ZemPaletteGeneration = 0;

namespace {

// One default colour: `rgb` is packed as 0xRRGGBB, and `alpha` is kept apart as a fraction from 0
// to 1.
struct BuiltIn {
  const wchar_t* name;
  uint32_t rgb;
  float alpha;
};

// Rows must stay in ZemPaletteIndex order, because a row's position is its index in
// ZemPalette::colors. The names are what skin declarations are matched against.
constexpr BuiltIn kBuiltIn[kZemPaletteSize] = {
    {L"bg1", 0x15171e, 1},          {L"bg2", 0x0e1015, 1},        {L"panel", 0x1b1e27, 1},
    {L"panel-2", 0x20242f, 1},      {L"border", 0x272c38, 1},     {L"border-strong", 0x3a4152, 1},
    {L"text", 0xe9ecf3, 1},         {L"text-dim", 0x9aa2b3, 1},   {L"text-faint", 0x697082, 1},
    {L"snippet", 0x848c9d, 1},      {L"accent", 0x6e8bff, 1},     {L"accent2", 0x9d7bff, 1},
    {L"accent-soft", 0x6e8bff, 0.17f}, {L"row-hover", 0x262c3b, 1}, {L"hl", 0xff8a7a, 1},
    {L"hl-bg", 0xff8a7a, 0.13f},    {L"time-badge", 0x664242, 1}, {L"menu-bg", 0x1b1e27, 0.88f},
    {L"drive-track", 0xffffff, 0.06f}, {L"ok", 0x3ddc97, 1},      {L"err", 0xff6b5e, 1},
    {L"warn", 0xffc53d, 1},
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

std::wstring Trim(const std::wstring& s) {
  size_t a = 0, b = s.size();
  while (a < b && IsBlank(s[a])) ++a;
  while (b > a && IsBlank(s[b - 1])) --b;
  return s.substr(a, b - a);
}

bool EqualsNoCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::towlower(a[i]) != std::towlower(b[i])) return false;
  }
  // Both strings must end together, so a mere prefix such as "bg" does not match "bg1".
  return i == a.size() && b[i] == 0;
}

// The decimal number a part starts with (sign, digits, fraction); 0 when none.
double LeadingNumber(const std::wstring& s) {
  // Whatever follows the number is ignored, so "50%" gives 50 and "-3.5px" gives -3.5. A bare sign
  // or dot counts as no number.
  size_t i = 0;
  double sign = 1;
  if (i < s.size() && (s[i] == L'+' || s[i] == L'-')) sign = s[i++] == L'-' ? -1 : 1;
  double v = 0;
  bool any = false;
  while (i < s.size() && s[i] >= L'0' && s[i] <= L'9') v = v * 10 + (s[i++] - L'0'), any = true;
  if (i < s.size() && s[i] == L'.') {
    double scale = 0.1;
    for (++i; i < s.size() && s[i] >= L'0' && s[i] <= L'9'; ++i, scale /= 10) v += (s[i] - L'0') * scale, any = true;
  }
  return any ? sign * v : 0;
}

float Clamp(double v, double lo, double hi) { return static_cast<float>(v < lo ? lo : v > hi ? hi : v); }

bool ParseHex(const std::wstring& t, ZemColor* out) {
  const size_t n = t.size();
  // The length includes the leading '#', which the caller has already checked: 3, 4, 6 or 8 digits
  // remain.
  if (n != 4 && n != 5 && n != 7 && n != 9) return false;
  int d[8];
  for (size_t i = 1; i < n; ++i) {
    d[i - 1] = ZemHexDigitValue(t[i]);
    if (d[i - 1] < 0) return false;
  }
  ZemColor c{0, 0, 0, 1};
  if (n <= 5) {
    // Dividing one digit by 15 equals doubling it and dividing by 255: f gives 1, and 8 gives 0x88
    // / 255.
    c.r = d[0] / 15.0f, c.g = d[1] / 15.0f, c.b = d[2] / 15.0f;
    if (n == 5) c.a = d[3] / 15.0f;
  } else {
    c.r = (d[0] * 16 + d[1]) / 255.0f, c.g = (d[2] * 16 + d[3]) / 255.0f, c.b = (d[4] * 16 + d[5]) / 255.0f;
    if (n == 9) c.a = (d[6] * 16 + d[7]) / 255.0f;
  }
  *out = c;
  return true;
}

}  // namespace

ZemPalette::ZemPalette() {
  // ZemCurrentPalette therefore starts opaque black, not with the built-in colours; those come
  // from ZemDefaultPalette.
  for (ZemColor& c : colors) c = ZemColor{0, 0, 0, 1};
}

const wchar_t* ZemPaletteName(int index) {
  return index >= 0 && index < kZemPaletteSize ? kBuiltIn[index].name : L"";
}

void ZemDefaultPalette(ZemPalette* palette) {
  for (int i = 0; i < kZemPaletteSize; ++i) {
    const uint32_t v = kBuiltIn[i].rgb;
    // For example, 0x6e8bff splits into 110, 139 and 255, each divided by 255.
    palette->colors[i] = ZemColor{((v >> 16) & 0xff) / 255.0f, ((v >> 8) & 0xff) / 255.0f, (v & 0xff) / 255.0f,
                                  kBuiltIn[i].alpha};
  }
}

int ZemHexDigitValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

std::wstring ZemStripCssComments(const std::wstring& text) {
  std::wstring out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == L'/' && i + 1 < text.size() && text[i + 1] == L'*') {
      const size_t end = text.find(L"*/", i + 2);
      // The blank keeps the text on both sides of a comment from joining into one word.
      out += L' ';
      if (end == std::wstring::npos) break;
      i = end + 2;
    } else {
      out += text[i++];
    }
  }
  return out;
}

bool ZemParseCssColor(const std::wstring& text, ZemColor* out) {
  if (!text.empty() && text[0] == L'#') return ParseHex(text, out);
  // The prefix is matched in lower case only, and "rgba" passes as well. The number of parts, not
  // the function's name, decides whether there is an alpha.
  if (text.size() <= 2 || text.compare(0, 3, L"rgb") != 0) return false;
  const size_t open = text.find(L'('), close = text.rfind(L')');
  if (open == std::wstring::npos || close == std::wstring::npos || close < open) return false;
  const std::wstring inner = text.substr(open + 1, close - open - 1);
  double values[4];
  bool percent[4];
  int count = 0;
  // Parts are separated by commas alone; empty ones are skipped and those after the fourth are not
  // read. Moving start past the final comma position ends the loop.
  for (size_t start = 0; start <= inner.size() && count < 4;) {
    size_t comma = inner.find(L',', start);
    if (comma == std::wstring::npos) comma = inner.size();
    const std::wstring part = Trim(inner.substr(start, comma - start));
    start = comma + 1;
    if (part.empty()) continue;
    percent[count] = part.back() == L'%';
    // Percentages are scaled to the 0 to 255 channel range, so 50% becomes 127.5.
    values[count] = LeadingNumber(part) * (percent[count] ? 255.0 / 100.0 : 1.0);
    ++count;
  }
  if (count < 3) return false;
  ZemColor c{Clamp(values[0], 0, 255) / 255.0f, Clamp(values[1], 0, 255) / 255.0f,
             Clamp(values[2], 0, 255) / 255.0f, 1.0f};
  // Undoes that scaling for alpha: 50% arrives as 127.5 and becomes 0.5, while a plain 0.5 is used
  // as it is.
  if (count == 4) c.a = Clamp(percent[3] ? values[3] / 255.0 : values[3], 0, 1);
  *out = c;
  return true;
}

// Overlays colours on whatever the palette already holds, so the caller fills in defaults first.
// The result tells only whether a complete ":root" block was found, not whether any colour in it
// was usable.
bool ZemApplySkinText(const std::string& utf8In, ZemPalette* palette) {
  std::string utf8 = utf8In;
  if (utf8.size() > 2 && static_cast<unsigned char>(utf8[0]) == 0xEF &&
      static_cast<unsigned char>(utf8[1]) == 0xBB && static_cast<unsigned char>(utf8[2]) == 0xBF) {
    utf8.erase(0, 3);
  }
  // Comments go first, so a brace, semicolon or ":root" inside one cannot mislead the searches
  // below.
  const std::wstring text = ZemStripCssComments(ZemUtf8ToWide(utf8));
  const size_t root = text.find(L":root");
  if (root == std::wstring::npos) return false;
  const size_t open = text.find(L'{', root);
  if (open == std::wstring::npos) return false;
  const size_t close = text.find(L'}', open);
  if (close == std::wstring::npos) return false;
  for (size_t pos = open + 1; pos < close;) {
    const size_t dash = text.find(L"--", pos);
    if (dash == std::wstring::npos || dash >= close) break;
    const size_t colon = text.find(L':', dash), semi = text.find(L';', dash);
    // A declaration needs its colon, then its semicolon, before the closing brace. Otherwise
    // reading stops and the colours set so far stay.
    if (colon == std::wstring::npos || semi == std::wstring::npos || semi < colon || semi >= close) break;
    const std::wstring name = Trim(text.substr(dash + 2, colon - dash - 2));
    const std::wstring value = Trim(text.substr(colon + 1, semi - colon - 1));
    ZemColor c;
    // An unreadable value or unknown name is passed over, leaving that colour alone. When a name
    // is declared twice, the later readable value wins.
    if (!value.empty() && ZemParseCssColor(value, &c)) {
      for (int i = 0; i < kZemPaletteSize; ++i) {
        if (EqualsNoCase(name, kBuiltIn[i].name)) {
          palette->colors[i] = c;
          break;
        }
      }
    }
    pos = semi + 1;
  }
  return true;
}

void ZemAddSkinNames(const std::vector<std::wstring>& fileNames, std::vector<std::wstring>* names) {
  for (const std::wstring& f : fileNames) {
    // "skin-" and ".css" take 9 characters together, so this demands a name of at least one
    // character and keeps the substr calls in range.
    if (f.size() <= 9) continue;
    auto lower = [](std::wstring s) {
      for (wchar_t& c : s) c = static_cast<wchar_t>(std::towlower(c));
      return s;
    };
    if (lower(f.substr(0, 5)) != L"skin-" || lower(f.substr(f.size() - 4)) != L".css") continue;
    // "skin-Dark.css" has 13 characters, giving the 4 characters "Dark". The name keeps its case;
    // only the prefix and extension are compared without it.
    const std::wstring name = f.substr(5, f.size() - 9);
    bool seen = false;
    // Names already in the list count too, so calls for several folders can share one list, and
    // the first occurrence keeps its place. This comparison is case-sensitive.
    for (const std::wstring& n : *names) seen = seen || n == name;
    if (!seen) names->push_back(name);
  }
}

bool ZemPaletteIsDark(const ZemPalette& palette) {
  const ZemColor& c = palette[kZemBg1];
  // Luminance weights applied directly to the stored channels, ignoring alpha. The built-in bg1,
  // 0x15171e, comes to about 0.09 and counts as dark.
  return 0.2126 * c.r + 0.7152 * c.g + 0.0722 * c.b < 0.5;
}
