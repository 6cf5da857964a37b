// Drives, volumes and file times as the system reports them: drive letters,
// drive types, file-system names and the local OLE date of a file time.
// Every function answers from the real Win32 calls (drives_win32.cpp) and
// gives an empty or zero result when the call fails.
#pragma once
#include "engine/foundation/types.h"

namespace tolvar_file {

using zem::Text;
using zem::TextArray;

// One one-character text per logical drive, in the system's order.
TextArray GetLogicalDriveLetters();
// Each drive letter followed by separator (also after the last one).
Text GetLogicalDriveLettersText(const Text& separator);
// GetDriveTypeW of "<letter>:\" (0 unknown, 1 no root, 2 removable, 3 fixed,
// 4 remote, 5 CD-ROM, 6 RAM disk).
uint32_t GetDriveTypeOfLetter(wchar_t letter);
// Upper-case letter of the Windows folder's drive; 0 when unknown.
wchar_t GetSystemDriveLetter();
// File-system name (NTFS, FAT32, ...) of "<letter>:\"; "" on failure or for 0.
Text GetVolumeFileSystemName(wchar_t letter);

// 1 for "X:\..." on a drive that is local (removable, fixed, CD-ROM or RAM
// disk); 0 for network, device and long-form paths ("\\server", "\\.\",
// "\\?\UNC\"), mapped network drives and letters with no drive.
int IsLocalDrivePath(const Text& path);

// OLE date value that marks a failed time conversion (0100-01-01): never 0.0,
// which date formatting reads as "now".
constexpr double kFailedOleDate = -657434.0;

// FILETIME (100-ns ticks since 1601 UTC) to a local OLE automation date;
// kFailedOleDate when any conversion step fails.
double FileTimeToLocalOleDate(uint64_t fileTime);

}  // namespace tolvar_file
