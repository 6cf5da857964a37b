// Shell icons as PNG, indirect strings and file information through Win32.
// Shortcut targets and indirect-string modules are followed only on local
// drive paths (IsLocalDrivePath): drawing an icon or a folder name must
// never reach out to a network share or load a module from one.
#include "engine/foundation/win32.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/gdiplus_images_win32.h"
#include "engine/textkit/files/paths.h"
#include "engine/textkit/files/shell_icon_source_win32.h"
#include "engine/textkit/files/shell_icons.h"

#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

namespace tolvar_file {

namespace {

constexpr DWORD kIndirectStringChars = 4096;

bool PathExists(const Text& path) {
  if (path.empty()) return false;
  Text probe = path;
  if (probe.size() > 1 && probe.back() == L'\\' && probe[probe.size() - 2] != L':') probe.pop_back();
  return GetFileAttributesW(probe.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// IconTargetOf with COM already initialised.
Text ResolveIconTarget(const Text& path) {
  if (!PathExists(path)) return Text();
  Text target = path;
  if (path.size() >= 4 && TextEndsWith(path, L".lnk", 0)) {
    const Text linked = zem::GetShortcutTarget(path);
    if (!linked.empty() && IsLocalDrivePath(linked) && IsValidFullPath(linked) && PathExists(linked))
      target = linked;
  }
  if (target.size() == 2 && target[1] == L':') target.push_back(L'\\');  // a bare drive
  return target;
}

struct ComScope {
  bool initialised;
  ComScope() {
    const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    initialised = hr == S_OK || hr == S_FALSE;
  }
  ~ComScope() {
    if (initialised) CoUninitialize();
  }
};

}  // namespace

Text IconTargetOf(const Text& path) {
  if (!PathExists(path)) return Text();
  ComScope com;
  return ResolveIconTarget(path);
}

ByteBuffer GetPathIconPng(const Text& path, int width, int height) {
  ByteBuffer png;
  if (!PathExists(path)) return png;  // before COM is touched
  ComScope com;
  const Text target = ResolveIconTarget(path);
  if (target.empty() || !PathExists(target)) return png;

  HBITMAP bitmap = ShellIconSourceForThisSystem().IconBitmap(target, width, height);
  HICON icon = nullptr;
  if (bitmap) {
    ICONINFO info = {};
    info.fIcon = TRUE;
    info.hbmMask = bitmap;
    info.hbmColor = bitmap;
    icon = CreateIconIndirect(&info);
    DeleteObject(bitmap);
  }
  if (!icon) return png;
  if (EnsureGdiplusStarted()) {
    GdiplusBitmap* image = nullptr;
    if (!IconToBitmapWithAlpha(icon, &image)) image = IconToBitmap(icon);
    HGLOBAL data = nullptr;
    size_t bytes = 0;
    if (image && EncodeBitmapToMemory(image, L"image/png", &data, &bytes)) {
      const uint8_t* p = static_cast<const uint8_t*>(static_cast<void*>(data));  // fixed block
      png.assign(p, p + bytes);
      GlobalFree(data);
    }
    ReleaseBitmap(&image);
  }
  DestroyIcon(icon);
  return png;
}

Text LoadIndirectString(const Text& source) {
  if (source.empty()) return Text();
  Text resolved = source;
  if (source[0] == L'@') {
    // "@module,-id[;comment]" or "@{package-or-file?resource}": find the
    // module part and allow only local files.
    const bool braced = source.size() > 1 && source[1] == L'{';
    const size_t start = braced ? 2 : 1;
    const size_t comment = source.find(L';');
    size_t end = braced ? source.find_first_of(L"?}", start)
                        : source.rfind(L',', comment == Text::npos ? Text::npos : comment - 1);
    if (end == Text::npos || end < start) end = braced ? source.size() : comment;
    if (end == Text::npos) end = source.size();
    const Text module = source.substr(start, end - start);
    wchar_t expanded[MAX_PATH * 2] = {};
    const DWORD n = ExpandEnvironmentStringsW(module.c_str(), expanded, MAX_PATH * 2);
    if (n == 0 || n > MAX_PATH * 2) return Text();
    Text path = expanded;
    if (path.find_first_of(L"\\/:") == Text::npos) {
      // A bare name: a package name in braces; a module from the system
      // folder otherwise (never from the current folder).
      if (!braced) {
        wchar_t system[MAX_PATH] = {};
        const UINT len = GetSystemDirectoryW(system, MAX_PATH);
        if (len == 0 || len >= MAX_PATH) return Text();
        path = Text(system) + L"\\" + path;
      }
    } else if (!IsLocalDrivePath(path)) {
      return Text();
    }
    resolved = source.substr(0, start) + path + source.substr(end);
  }
  wchar_t buffer[kIndirectStringChars] = {};
  if (FAILED(SHLoadIndirectString(resolved.c_str(), buffer, kIndirectStringChars, nullptr))) return Text();
  buffer[kIndirectStringChars - 1] = 0;
  return Text(buffer);
}

int GetFileAttributesInfo(const Text& path, int64_t* size, uint32_t* attributes, double* creationTime,
                          double* accessTime, double* writeTime) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
  auto ticks = [](const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
  if (size)
    *size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                ? 0
                : static_cast<int64_t>((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  if (attributes) *attributes = data.dwFileAttributes;
  if (creationTime) *creationTime = FileTimeToLocalOleDate(ticks(data.ftCreationTime));
  if (accessTime) *accessTime = FileTimeToLocalOleDate(ticks(data.ftLastAccessTime));
  if (writeTime) *writeTime = FileTimeToLocalOleDate(ticks(data.ftLastWriteTime));
  return 1;
}

}  // namespace tolvar_file
