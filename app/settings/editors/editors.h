// The editors behind the maintenance pages: the rebuild-index dialog, the
// content-read rules, the category and alias tables with the excluded
// folders, and the one-sentence favourites; the seams tests replace. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct HWND__;
typedef HWND__* HWND;
struct ZemFileReadRule;

// ---- Rebuild-index dialog ----
// One drive as the system reports it.
struct ZemSystemDrive {
  wchar_t letter = 0;
  int type = 0;             // GetDriveTypeW: 2 removable, 3 fixed, 4 network
  bool volumeRead = false;  // GetVolumeInformationW succeeded (removable and fixed drives only)
  std::wstring label;
  std::wstring fileSystem;
};
// Every present drive letter with its facts (GetLogicalDrives, GetDriveTypeW,
// and GetVolumeInformationW of removable and fixed drives only), unless a
// test serves them.
std::vector<ZemSystemDrive> ZemSystemDrives();
std::vector<ZemSystemDrive> ZemSystemDrivesWin32();
// The system calls of that listing: the logical-drive mask, the type of a
// root ("C:\\") and its volume label and file-system name (false: not read).
struct ZemSystemDriveCalls {
  uint32_t (*logicalDrives)();
  int (*driveType)(const wchar_t* root);
  bool (*readVolume)(const wchar_t* root, std::wstring* label, std::wstring* fileSystem);
};
std::vector<ZemSystemDrive> ZemReadSystemDrives(const ZemSystemDriveCalls& calls);
void ZemSetSystemDrivesForTests(std::vector<ZemSystemDrive> (*source)());
// Where the rebuild goes (the shell's ZemRebuildDatabase unless a test records
// it); true when the rebuild started.
void ZemSetRebuildForTests(bool (*rebuild)(const bool fields[7], const std::wstring& drivesJson));
void ZemRebuildDialogStart(HWND hwnd);
// The label a drive row shows: "C:\ (label)", "E:\ (U盘)" or "D:\".
std::wstring ZemRebuildDriveText(wchar_t letter, const std::wstring& label, bool removable);
// Card geometry for a number of drives: drive box height D and card height.
float ZemRebuildDriveBoxHeight(int drives);

// ---- Content-read rules ----
using ZemRuleDialog = bool (*)(HWND owner, const std::wstring& title, ZemFileReadRule* rule, bool showLimit);
void ZemSetRuleDialogForTests(ZemRuleDialog dialog);
// The global limits offered (megabytes), choice i is command 3960 + i.
constexpr int kZemReadLimitChoiceCount = 11;
const int* ZemReadLimitChoices();
// The global limit set to choice i and applied (menu choice 3960 + i of command 4102).
void ZemReadLimitChoose(int choice);

// ---- Tables and excluded folders ----
// The text without the characters of `set` at both ends.
std::wstring ZemSetTrimmed(const std::wstring& text, const wchar_t* set);
void ZemSettingsTableSavedNotice(bool aliasTable, int code);
void ZemExcludedDirNotice(bool added, bool success);
// Command 400 + i: stop excluding folder i of the engine's list.
void ZemRemoveExcludedDir(int index);
// Command 310: a picked folder excluded.
void ZemPickExcludedDir();
