// Palette, skin style sheets, skin files and the dark title bar.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/skin/palette.h"

namespace {

// The tolerance of 1e-4 absorbs float rounding but is far below 1/255, about 0.0039, so a channel
// that is off by one step still fails.
void ExpectColor(const ZemColor& c, float r, float g, float b, float a, const std::string& what) {
  EXPECT_NEAR(c.r, r, 1e-4) << what;
  EXPECT_NEAR(c.g, g, 1e-4) << what;
  EXPECT_NEAR(c.b, b, 1e-4) << what;
  EXPECT_NEAR(c.a, a, 1e-4) << what;
}

// Starts from the built-in colours on each call, so no case sees what an earlier one changed, and
// entries the text doesn't set can be compared with the defaults. Pass found to learn whether the
// text was accepted.
ZemPalette Apply(const std::string& css, bool* found = nullptr) {
  ZemPalette p;
  ZemDefaultPalette(&p);
  const bool ok = ZemApplySkinText(css, &p);
  if (found) *found = ok;
  return p;
}

TEST(Palette, BuiltInColoursAndConstruction) {
  // A palette that is just constructed is opaque black; the built-in colours come from
  // ZemDefaultPalette.
  ZemPalette black;
  ExpectColor(black[kZemWarn], 0, 0, 0, 1, "constructed");
  ZemPalette p;
  ZemDefaultPalette(&p);
  ExpectColor(p[kZemBg1], 21 / 255.f, 23 / 255.f, 30 / 255.f, 1, "bg1");
  ExpectColor(p[kZemAccentSoft], 0x6e / 255.f, 0x8b / 255.f, 1, 0.17f, "accent-soft");
  ExpectColor(p[kZemDriveTrack], 1, 1, 1, 0.06f, "drive-track");
  EXPECT_STREQ(ZemPaletteName(kZemPanel2), L"panel-2");
  EXPECT_STREQ(ZemPaletteName(kZemWarn), L"warn");
}

// A style sheet and the colour one palette entry must have after it is applied. For a declaration
// that is refused, that is the built-in colour.
struct SkinCase {
  const char* css;
  int index;
  float r, g, b, a;
};

TEST(Palette, SkinDeclarations) {
  ZemPalette builtIn;
  ZemDefaultPalette(&builtIn);
  const ZemColor accent = builtIn[kZemAccent];
  // Short hex digits are doubled, so the 8 in #0f08 is 0x88, and 136 / 255 = 8 / 15. In rgb(300,
  // -5, 10%) the parts are clamped to 255 and 0, and 10% becomes 0.1. Empty parts are dropped, so
  // rgb(1,,2,3) reads as 1, 2, 3, while spaces alone don't separate parts. A declaration without
  // its semicolon is ignored, the last of two for the same name wins, and a second :root block is
  // not read.
  const SkinCase cases[] = {
      {":root { --bg1: #FFF; }", kZemBg1, 1, 1, 1, 1},
      {":root { --BG1: #fff; }", kZemBg1, 1, 1, 1, 1},
      {":root { --bg1: #ffff; }", kZemBg1, 1, 1, 1, 1},
      {":root { --bg1: #0f08; }", kZemBg1, 0, 1, 0, 8 / 15.f},
      {":root { --hl: #ff000080; }", kZemHl, 1, 0, 0, 128 / 255.f},
      {":root { --hl: rgba(255, 0, 0, 50%); }", kZemHl, 1, 0, 0, 0.5f},
      {":root { --hl: rgba(255, 0, 0, 0.25); }", kZemHl, 1, 0, 0, 0.25f},
      {":root { --accent: rgb(300, -5, 10%); }", kZemAccent, 1, 0, 0.1f, 1},
      {":root { --accent: rgb(1 2 3); }", kZemAccent, accent.r, accent.g, accent.b, accent.a},
      {":root { --accent: #12345; }", kZemAccent, accent.r, accent.g, accent.b, accent.a},
      {":root { --accent: #12345g; }", kZemAccent, accent.r, accent.g, accent.b, accent.a},
      {":root { --accent: rgb(1,,2,3); }", kZemAccent, 1 / 255.f, 2 / 255.f, 3 / 255.f, 1},
      {":root { --text: /* x */ #fff; }", kZemText, 1, 1, 1, 1},
      {":root { --text: #fff; --text: #000; }", kZemText, 0, 0, 0, 1},
      {":root { --warn: #fff }", kZemWarn, 1, 0xc5 / 255.f, 0x3d / 255.f, 1},
      {":root { --ok: #000; } :root { --ok: #fff; }", kZemOk, 0, 0, 0, 1},
      {"body { --ok: #fff; } :root { --err: #000; }", kZemOk, 0x3d / 255.f, 0xdc / 255.f, 0x97 / 255.f, 1},
      {":root { --unknown: #fff; --panel-2: #010203; }", kZemPanel2, 1 / 255.f, 2 / 255.f, 3 / 255.f, 1},
      // A malformed declaration ends the block; what came before it stays.
      {":root { --bg2: #fff; --text; --ok: #000; }", kZemBg2, 1, 1, 1, 1},
      {":root { --bg2: #fff; --text; --ok: #000; }", kZemOk, 0x3d / 255.f, 0xdc / 255.f, 0x97 / 255.f, 1},
      {"\xEF\xBB\xBF:root{--bg2:#000;}", kZemBg2, 0, 0, 0, 1},
  };
  for (const SkinCase& c : cases) {
    const ZemPalette p = Apply(c.css);
    ExpectColor(p[c.index], c.r, c.g, c.b, c.a, c.css);
  }
}

TEST(Palette, BrokenStyleSheetsKeepTheBuiltInColours) {
  ZemPalette builtIn;
  ZemDefaultPalette(&builtIn);
  // None of these may change a single entry. The binary text is given its length of 9 because it
  // contains zero bytes, at the first of which a plain string literal would end.
  const std::string broken[] = {
      "",
      "--bg1: #fff;",
      ":root --bg1: #fff;",
      ":root { --bg1: #fff;",               // no closing brace
      "/* :root { --bg1: #fff; }",          // unterminated comment
      ":root { /* --bg1: #fff; }",          // comment swallows the block
      std::string("\xff\xfe:\x00r\x00o\x00t", 9),  // binary
      "\xc3\x28:root\xa0\xa1 { --bg1: \xe2\x28\xa1; }",  // invalid UTF-8
  };
  for (const std::string& css : broken) {
    bool found = true;
    const ZemPalette p = Apply(css, &found);
    for (int i = 0; i < kZemPaletteSize; ++i) {
      ExpectColor(p[i], builtIn[i].r, builtIn[i].g, builtIn[i].b, builtIn[i].a, css);
    }
  }
  bool found = false;
  Apply(":root { /* open", &found);
  EXPECT_FALSE(found);
  // The first declaration is complete, yet without the closing brace the whole text is turned
  // down.
  const ZemPalette p = Apply(":root { --bg1: #fff; --bg2: #000", &found);
  EXPECT_FALSE(found) << "no closing brace";
}

TEST(Palette, CommentsAndColourSyntax) {
  // A comment becomes one space, so the text on its two sides doesn't run together. One that is
  // never closed swallows the rest.
  EXPECT_EQ(ZemStripCssComments(L"a/*x*/b/**/c"), L"a b c");
  EXPECT_EQ(ZemStripCssComments(L"a/* open"), L"a ");
  EXPECT_EQ(ZemHexDigitValue(L'F'), 15);
  EXPECT_EQ(ZemHexDigitValue(L'g'), -1);
  // The value 9 is outside the range of a colour channel, so a write by one of the failing calls
  // would show.
  ZemColor c{9, 9, 9, 9};
  EXPECT_FALSE(ZemParseCssColor(L"rgb(1,2)", &c));
  EXPECT_FALSE(ZemParseCssColor(L"RGB(1,2,3)", &c));
  // Both parentheses are there but in the wrong order, so finding them is not enough.
  EXPECT_FALSE(ZemParseCssColor(L"rgb)1,2,3(", &c));
  EXPECT_FALSE(ZemParseCssColor(L"#", &c));
  EXPECT_EQ(c.r, 9) << "untouched on failure";
  EXPECT_TRUE(ZemParseCssColor(L"rgba(1, 2, 3, 4, 5)", &c));
  ExpectColor(c, 1 / 255.f, 2 / 255.f, 3 / 255.f, 1, "alpha clamped, fifth part ignored");
  EXPECT_TRUE(ZemParseCssColor(L"rgb(x, 2.5, 100%)", &c));
  ExpectColor(c, 0, 2.5f / 255, 1, 1, "non-number counts as 0");
}

TEST(Palette, SkinNamesFromFileNames) {
  std::vector<std::wstring> names;
  // Prefix and extension match in either case, and the name keeps the spelling of the file. A file
  // with nothing between the two gives no name.
  ZemAddSkinNames({L"skin-.css", L"SKIN-Dark.CSS", L"skin-a.css", L"skin-a.txt", L"skin-Ocean.css"}, &names);
  // Duplicates are compared with their case, against names from earlier calls too: "Dark" is
  // already in the list, while "dark" is added.
  ZemAddSkinNames({L"skin-Dark.css", L"skin-dark.css"}, &names);
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Dark", L"a", L"Ocean", L"dark"}));
}

// Binary mode writes the bytes unchanged. The temporary stream closes at the end of the statement,
// so the file is complete when the function returns.
void WriteFile(const std::wstring& path, const std::string& bytes) {
  std::ofstream(ZemWideToUtf8(path).c_str(), std::ios::binary) << bytes;
}
bool Contains(const std::vector<std::wstring>& v, const std::wstring& s) {
  for (const auto& x : v) if (x == s) return true;
  return false;
}

// One test case makes all skin files, so no other test sees them.
TEST(Palette, SkinFilesAreFoundListedAndLoaded) {
  const std::wstring dir = ZemExeDir();
  CreateDirectoryW((dir + L"\\skin").c_str(), nullptr);
  const std::wstring inFolder = dir + L"\\skin\\skin-zemtestBoth.css";
  const std::wstring beside = dir + L"\\skin-zemtestBoth.css";
  // Prefix and extension are in capitals, yet the lookup by the usual spelling finds it, since
  // Windows file names ignore case by default.
  const std::wstring onlyBeside = dir + L"\\SKIN-zemtestBeside.CSS";
  const std::wstring huge = dir + L"\\skin-zemtestHuge.css";
  WriteFile(inFolder, ":root { --bg1: #ffffff; }");
  WriteFile(beside, ":root { --bg1: #000000; }");
  WriteFile(onlyBeside, "\xEF\xBB\xBF:root { --text: #102030; }");
  // The rule at the start is valid and 5 MiB of spaces follow it, above the reader's limit of 4
  // MiB. A load that fails therefore fails on size.
  WriteFile(huge, ":root { --bg1: #fff; }" + std::string(5 << 20, ' '));
  // A folder whose name fits the pattern, to check that both the search and the list pass over it.
  CreateDirectoryW((dir + L"\\skin-zemtestDir.css").c_str(), nullptr);

  EXPECT_EQ(ZemFindSkinFile(L"zemtestBoth"), inFolder);
  const auto names = ZemListSkins();
  // The name exists in both folders and must still be listed once.
  int both = 0;
  for (const auto& n : names) both += n == L"zemtestBoth";
  EXPECT_EQ(both, 1);
  EXPECT_TRUE(Contains(names, L"zemtestBeside"));
  EXPECT_FALSE(Contains(names, L"zemtestDir"));

  ZemPalette p;
  EXPECT_TRUE(ZemLoadSkin(L"zemtestBoth", &p));
  ExpectColor(p[kZemBg1], 1, 1, 1, 1, "the skin folder's file wins");
  EXPECT_TRUE(ZemLoadSkin(L"zemtestBeside", &p));
  ExpectColor(p[kZemText], 0x10 / 255.f, 0x20 / 255.f, 0x30 / 255.f, 1, "beside the program, BOM dropped");
  // The load before this one had set bg1 to white in the same palette, so the built-in value shows
  // that loading resets it.
  ExpectColor(p[kZemBg1], 21 / 255.f, 23 / 255.f, 30 / 255.f, 1, "reset to built-in first");
  EXPECT_FALSE(ZemLoadSkin(L"zemtestHuge", &p));
  ExpectColor(p[kZemBg1], 21 / 255.f, 23 / 255.f, 30 / 255.f, 1, "a huge file is not read");
  EXPECT_FALSE(ZemLoadSkin(L"zemtestDir", &p));
  // Relies on there being no skin file called "default" beside the program or in its skin folder.
  EXPECT_FALSE(ZemLoadSkin(L"default", &p));
  ExpectColor(p[kZemBg1], 21 / 255.f, 23 / 255.f, 30 / 255.f, 1, "default without a file");

  for (const auto& f : {inFolder, beside, onlyBeside, huge}) DeleteFileW(f.c_str());
  RemoveDirectoryW((dir + L"\\skin-zemtestDir.css").c_str());
}

std::vector<std::pair<unsigned, int>> g_dwmCalls;
// Stands in for the system call. It reads the value back as an int, which is what BOOL is, after
// checking the size of 4.
long RecordDwm(HWND, unsigned attribute, const void* value, unsigned size) {
  EXPECT_EQ(size, 4u);
  g_dwmCalls.push_back({attribute, *static_cast<const int*>(value)});
  return 0;
}

TEST(Palette, DarkTitleBarFollowsBackgroundLuminance) {
  ZemSetDwmAttributeHookForTests(RecordDwm);
  ZemDefaultPalette(&ZemCurrentPalette);
  EXPECT_TRUE(ZemPaletteIsDark(ZemCurrentPalette));
  // A null window returns before the hook is called.
  ZemApplyDwmDarkMode(nullptr);
  EXPECT_TRUE(g_dwmCalls.empty());
  // The window handle is made up, which works because the hook never uses it.
  ZemApplyDwmDarkMode(reinterpret_cast<HWND>(1));
  EXPECT_EQ(g_dwmCalls, (std::vector<std::pair<unsigned, int>>{{20, 1}, {19, 1}}));
  g_dwmCalls.clear();
  // With a white background the palette counts as light, so the same two attributes are sent
  // again, now with 0.
  ZemCurrentPalette[kZemBg1] = ZemColor{1, 1, 1, 1};
  ZemApplyDwmDarkMode(reinterpret_cast<HWND>(1));
  EXPECT_EQ(g_dwmCalls, (std::vector<std::pair<unsigned, int>>{{20, 0}, {19, 0}}));
  // The hook is global; left in place it would keep catching the calls of later tests.
  ZemSetDwmAttributeHookForTests(nullptr);
}

}  // namespace
