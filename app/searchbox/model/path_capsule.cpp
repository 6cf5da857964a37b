// The path capsule compiler: drive phrases, common places, folder words and
// absolute folder paths, separated by "|", as one wildcard text that matches
// everything inside those folders.
#include <cwctype>

#include "app/plainspeech/drive.h"
#include "app/searchbox/searchbox.h"

// Compiles a path value piece by piece: each is tried as a drive phrase, then as a folder word,
// then as an absolute path, and the wildcards are joined with "|". One piece that fits none of
// these, or is blank, fails the whole value.
bool ZemParseFolderPath(const std::wstring& text, std::wstring* path) {
  std::wstring s = ZemTrimBlanks(text);
  for (wchar_t& c : s)
    if (c == L'/') c = L'\\';
  if (s.size() < 3) return false;
  // Wildcards are refused except in a common place path or the recycle bin pattern, whose ? stands
  // for the drive letter.
  if (s.find_first_of(L"*?") != std::wstring::npos) {
    bool preset = false;
    for (const std::wstring& p : ZemCommonPlacePaths())
      if (!p.empty() && ZemEqualsIgnoreCase(p, s)) preset = true;
    if (!preset && !ZemEqualsIgnoreCase(s, L"?:\\$RECYCLE.BIN")) return false;
  }
  bool drive = (iswalpha(s[0]) || s[0] == L'?') && s[1] == L':' && s[2] == L'\\';
  bool unc = s[0] == L'\\' && s[1] == L'\\';
  if (!drive && !unc) return false;
  if (path) *path = s;
  return true;
}

bool ZemPathCapsuleText(const std::wstring& value, std::wstring* out) {
  std::wstring result;
  for (const std::wstring& piece : ZemSplitAlternatives(value)) {
    std::vector<std::wstring> alternatives;
    std::vector<std::wstring> roots;
    std::wstring folder;
    if (ZemTrimBlanks(piece).empty()) return false;
    if (ZemParseDrivePhrase(piece, &roots)) {
      for (const std::wstring& r : roots) alternatives.push_back(ZemFolderWildcard(r));
    } else if (ZemPathWordResolve(ZemTrimBlanks(piece), &folder)) {
      alternatives.push_back(ZemFolderWildcard(folder));
    } else if (ZemParseFolderPath(piece, &folder)) {
      // As an absolute path, C:/My Docs/ is normalised to C:\My Docs and becomes "C:\My Docs\*",
      // quotes included.
      alternatives.push_back(ZemFolderWildcard(ZemNormalizeFolderPath(folder)));
    } else {
      return false;
    }
    if (alternatives.empty()) return false;
    for (const std::wstring& a : alternatives) {
      if (!result.empty()) result += L'|';
      result += a;
    }
  }
  // Written only after every piece has resolved, so a failure leaves the caller's text untouched.
  if (out) *out = result;
  return true;
}
