// The palette of 22 named colours every painter reads, its built-in values,
// and skins: small CSS files whose first ":root" block overrides colours with
// "--<name>: <colour>;" declarations. Skin files are the user's; reading them
// never fails loudly: whatever cannot be read keeps its built-in colour.
// UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

constexpr int kZemPaletteSize = 22;
enum ZemPaletteIndex : int {
  kZemBg1, kZemBg2, kZemPanel, kZemPanel2, kZemBorder, kZemBorderStrong, kZemText, kZemTextDim,
  kZemTextFaint, kZemSnippet, kZemAccent, kZemAccent2, kZemAccentSoft, kZemRowHover, kZemHl, kZemHlBg,
  kZemTimeBadge, kZemMenuBg, kZemDriveTrack, kZemOk, kZemErr, kZemWarn,
};

struct ZemPalette {
  ZemPalette();  // every colour opaque black
  ZemColor colors[kZemPaletteSize];
  ZemColor& operator[](int i) { return colors[i]; }
  const ZemColor& operator[](int i) const { return colors[i]; }
};

// "bg1", "bg2", ... in index order (the CSS names without "--").
const wchar_t* ZemPaletteName(int index);
void ZemDefaultPalette(ZemPalette* palette);

// The palette every painter reads, the skin it came from ("default" at
// first) and a counter that grows whenever the palette changes.
extern ZemPalette ZemCurrentPalette;
extern std::wstring ZemLoadedSkinName;
extern int64_t ZemPaletteGeneration;

// <program folder>\skin\skin-<name>.css, else <program folder>\skin-<name>.css;
// empty when neither is a file.
std::wstring ZemFindSkinFile(const std::wstring& name);
// Built-in colours, then the skin's. True when the file was read and has a ":root" block.
bool ZemLoadSkin(const std::wstring& name, ZemPalette* palette);
// The same over CSS text already read (UTF-8, BOM allowed).
bool ZemApplySkinText(const std::string& utf8, ZemPalette* palette);
// Every comment becomes one blank; an unclosed one removes the rest.
std::wstring ZemStripCssComments(const std::wstring& text);
// #rgb #rgba #rrggbb #rrggbbaa rgb(...) rgba(...); `out` is written only on success.
bool ZemParseCssColor(const std::wstring& text, ZemColor* out);
int ZemHexDigitValue(wchar_t c);
// Skin names in both folders, skin folder first, file-system order, no duplicates.
std::vector<std::wstring> ZemListSkins();
// Names of skin-*.css entries of one folder, in the order given (for tests and ZemListSkins).
void ZemAddSkinNames(const std::vector<std::wstring>& fileNames, std::vector<std::wstring>* names);

// Recolours the current window's brushes after the palette changed, and repaints it.
void ZemRebuildBrushes();

// Dark title bar when bg1 of the current palette has luminance below 0.5.
bool ZemPaletteIsDark(const ZemPalette& palette);
void ZemApplyDwmDarkMode(HWND hwnd);
// Test hook: replaces DwmSetWindowAttribute.
void ZemSetDwmAttributeHookForTests(long (*hook)(HWND hwnd, unsigned attribute, const void* value,
                                                 unsigned size));
