// Drive phrases (系统盘, 所有盘, u盘, C、D盘, C盘到E盘, 除C盘外的所有盘, 整个电脑)
// turned into the roots of the drives they mean, taking the machine's
// drives into account; the shared 2-second drive snapshot; and the
// known-folder aliases.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemDriveInfo {
  wchar_t letter;  // 'A'..'Z'
  int32_t type;    // 2 removable, 3 fixed, 4 remote, 5 CD-ROM, 6 RAM disk
};

// Where the drive facts come from; tests install a fake.
class ZemDriveSource {
 public:
  virtual ~ZemDriveSource() = default;
  virtual uint32_t LogicalDrives() = 0;             // GetLogicalDrives
  virtual int32_t DriveType(wchar_t letter) = 0;    // GetDriveTypeW of "X:\"
  virtual unsigned SystemDirectory(wchar_t* buffer, unsigned size) = 0;  // GetSystemDirectoryW
  virtual uint64_t TickCount() = 0;                 // GetTickCount64
};
ZemDriveSource& ZemSystemDriveSource();
// Null restores the system source. Either way the snapshot is dropped.
void ZemSetDriveSourceForTests(ZemDriveSource* source);

std::vector<ZemDriveInfo> ZemDriveList();
bool ZemParseDrivePhrase(const std::wstring& phrase, std::vector<std::wstring>* out);
bool ZemKnownFolderWord(const std::wstring& word, std::wstring* out);

bool ZemDriveClassLetters(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemDriveClassPhrase(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemMatchDriveSeparator(const std::wstring& text, size_t pos, size_t* length);
bool ZemParseDriveLetters(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemParseDriveRange(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemParseDriveAlternatives(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemParseDriveUnit(const std::wstring& phrase, std::vector<wchar_t>& letters);
bool ZemStripDriveExceptTail(std::wstring& phrase, bool* except, bool allowBare);
void ZemStripDriveContentsTail(std::wstring& phrase);
bool ZemParseDriveNegations(const std::wstring& phrase, std::vector<wchar_t>& wanted,
                            std::vector<wchar_t>& excluded);
