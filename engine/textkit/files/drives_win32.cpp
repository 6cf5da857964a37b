// Win32 side of the drive, volume and time helpers.
#include "engine/foundation/win32.h"
#include "engine/textkit/files/drives.h"

#include <oleauto.h>

namespace tolvar_file {

namespace {

constexpr DWORD kDriveBufferChars = 1024;

// Calls visit(letter) for each drive string; false when the call fails.
template <typename Visit>
bool ForEachDriveLetter(Visit visit) {
  wchar_t buffer[kDriveBufferChars + 1] = {};
  const DWORD n = GetLogicalDriveStringsW(kDriveBufferChars, buffer);
  if (n == 0 || n > kDriveBufferChars) return false;  // failed, or would not fit
  for (const wchar_t* p = buffer; *p; p += wcslen(p) + 1) visit(*p);
  return true;
}

Text RootOf(wchar_t letter) {
  Text root;
  if (letter) root.push_back(letter);
  root.append(L":\\");
  return root;
}

}  // namespace

TextArray GetLogicalDriveLetters() {
  TextArray letters;
  ForEachDriveLetter([&](wchar_t c) { letters.emplace_back(1, c); });
  return letters;
}

Text GetLogicalDriveLettersText(const Text& separator) {
  Text out;
  ForEachDriveLetter([&](wchar_t c) {
    out.push_back(c);
    out.append(separator);
  });
  return out;
}

uint32_t GetDriveTypeOfLetter(wchar_t letter) {
  return GetDriveTypeW(RootOf(letter).c_str());
}

wchar_t GetSystemDriveLetter() {
  wchar_t buffer[MAX_PATH + 1] = {};
  const UINT n = GetWindowsDirectoryW(buffer, MAX_PATH);
  if (n == 0 || n > MAX_PATH) return 0;
  wchar_t c = buffer[0];
  if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
  return c;
}

int IsLocalDrivePath(const Text& p) {
  if (p.size() < 3 || p[1] != L':' || p[2] != L'\\') return 0;
  const wchar_t c = p[0];
  if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'))) return 0;
  switch (GetDriveTypeOfLetter(c)) {
    case DRIVE_REMOVABLE:
    case DRIVE_FIXED:
    case DRIVE_CDROM:
    case DRIVE_RAMDISK:
      return 1;
    default:  // remote, unknown, no root
      return 0;
  }
}

Text GetVolumeFileSystemName(wchar_t letter) {
  if (letter == 0) return Text();
  wchar_t name[31] = {};
  if (!GetVolumeInformationW(RootOf(letter).c_str(), nullptr, 0, nullptr, nullptr, nullptr, name, 31))
    return Text();
  return Text(name);
}

double FileTimeToLocalOleDate(uint64_t fileTime) {
  FILETIME utc, local;
  utc.dwLowDateTime = static_cast<DWORD>(fileTime);
  utc.dwHighDateTime = static_cast<DWORD>(fileTime >> 32);
  SYSTEMTIME st;
  double date = 0;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st) ||
      !SystemTimeToVariantTime(&st, &date))
    return kFailedOleDate;
  return date;
}

}  // namespace tolvar_file
