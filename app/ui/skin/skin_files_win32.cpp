// Skin files on disk: finding, reading and listing them, and the title bar's
// dark mode through the Desktop Window Manager.
#include <dwmapi.h>

#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/ui/skin/palette.h"

namespace {

// Bigger files are not skins; reading one whole would only waste memory.
constexpr int64_t kMaxSkinBytes = 4 << 20;

// While this is null, ZemApplyDwmDarkMode calls the real DwmSetWindowAttribute; once set, it takes
// those calls instead.
long (*g_dwmHook)(HWND, unsigned, const void*, unsigned) = nullptr;

bool IsFile(const std::wstring& path) {
  const DWORD a = GetFileAttributesW(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// Appends to out without clearing it. On false, out may already hold part of the file, so a caller
// must not use the bytes then.
bool ReadSkinBytes(const std::wstring& path, std::string* out) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  bool ok = true;
  char chunk[8192];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(h, chunk, sizeof chunk, &got, nullptr)) { ok = false; break; }
    if (got == 0) break;
    out->append(chunk, got);
    // Checked after the append, so out can pass the limit by at most one chunk of 8192 bytes; a
    // file of exactly 4 MiB still loads.
    if (static_cast<int64_t>(out->size()) > kMaxSkinBytes) { ok = false; break; }
  }
  CloseHandle(h);
  return ok;
}

}  // namespace

std::wstring ZemFindSkinFile(const std::wstring& name) {
  const std::wstring dir = ZemExeDir();
  // The order decides which file wins: the skin folder comes before the program's own folder.
  for (const std::wstring& p : {dir + L"\\skin\\skin-" + name + L".css", dir + L"\\skin-" + name + L".css"}) {
    if (IsFile(p)) return p;
  }
  return L"";
}

bool ZemLoadSkin(const std::wstring& name, ZemPalette* palette) {
  // Comes first so that a missing or unreadable file still leaves a complete palette behind.
  ZemDefaultPalette(palette);
  const std::wstring path = ZemFindSkinFile(name);
  std::string bytes;
  if (path.empty() || !ReadSkinBytes(path, &bytes)) return false;
  return ZemApplySkinText(bytes, palette);
}

std::vector<std::wstring> ZemListSkins() {
  std::vector<std::wstring> names;
  const std::wstring dir = ZemExeDir();
  for (const std::wstring& folder : {dir + L"\\skin", dir}) {
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW((folder + L"\\skin-*.css").c_str(), &fd);
    // A folder that is missing or has no match is skipped, and the search goes on with the next.
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(fd.cFileName);
    } while (FindNextFileW(h, &fd));
    FindClose(h);
    ZemAddSkinNames(files, &names);
  }
  return names;
}

void ZemSetDwmAttributeHookForTests(long (*hook)(HWND, unsigned, const void*, unsigned)) { g_dwmHook = hook; }

void ZemApplyDwmDarkMode(HWND hwnd) {
  if (!hwnd) return;
  const BOOL dark = ZemPaletteIsDark(ZemCurrentPalette) ? 1 : 0;
  // Both attributes are sent on each call and the results ignored, so a refusal of one does not
  // stop the other.
  for (unsigned attribute : {20u, 19u}) {
    if (g_dwmHook) {
      g_dwmHook(hwnd, attribute, &dark, sizeof dark);
    } else {
      DwmSetWindowAttribute(hwnd, attribute, &dark, sizeof dark);
    }
  }
}
