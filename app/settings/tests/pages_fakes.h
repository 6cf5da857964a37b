// A fake engine behind the pages' engine table: fixed numbers and texts the
// tests change, and a handle that is present or not.
#pragma once
#include <string>

#include "app/settings/pages/pages.h"

struct FakePagesEngine {
  bool present = true;
  bool scanning = false;
  int lastError = 0;
  std::string version = "1.4.2";
  long long memory = 1536;
  std::string memoryReport = "文件表 1.2 MB\r\n名称池 300 KB\r\n";
  int iconQueue = 3, syncQueue = 0, pendingIcons = 2;
  bool perfDb = true, perfScan = false, perfSync = true;
  std::string perfDbText = "加载 12 ms\r\n保存 8 ms\r\n", perfScanText, perfSyncText = "\r\n  \n";
  std::string filterJson = "[]", aliasJson = "{}", excludedJson = "[]", drivesJson = "[]";
};

// The configuration layer's engine: takes or refuses the content-read rules
// and remembers the last rules text it took.
#include "app/config/config_host.h"
class FakeConfigEngine : public ZemConfigEngine {
 public:
  bool acceptRules = true;
  int rulesCalls = 0;
  std::string rulesJson = "{}";
  bool IsParentSizeSync() override { return false; }
  void SetParentSizeSync(bool) override {}
  bool SetFileReadLimitJson(const std::string& json) override {
    ++rulesCalls;
    if (acceptRules) rulesJson = json;
    return acceptRules;
  }
  std::string GetFileReadLimitJson() override { return rulesJson; }
  bool SetPerfSwitch(int, bool) override { return true; }
  bool IsPerfSwitch(int) override { return false; }
  bool SetFilterJson(const std::string&, bool, bool, int*) override { return true; }
  bool SetAliasJson(const std::string&, bool, bool, int*) override { return true; }
  std::string GetFilterJson() override { return "[]"; }
};

#include <memory>
#include <vector>

#include "app/settings/editors/editors.h"
#include "app/ui/controls/edit_box.h"

// C: fixed NTFS "系统", D: fixed FAT32, E: removable FAT32 without a label,
// F: removable NTFS "备份", G: whose volume information fails.
std::vector<ZemSystemDrive> FakeSystemDrives();
// Edit boxes holding the texts, in order.
void FillEditBoxes(std::vector<std::unique_ptr<ZemEditBox>>& boxes, const std::vector<std::wstring>& texts);

// The state the fake answers from, reset by InstallFakePagesEngine.
FakePagesEngine& FakeEngine();
void InstallFakePagesEngine();
void RemoveFakePagesEngine();

// What the fake folder picker answers (settings_fakes.cpp; empty: cancelled).
std::wstring& FakePickedFolder();

// The account right to lock memory pages as a state the tests set.
struct AccountRightsFake : ZemAccountRights {
  int32_t state = -1;  // -2 .. 3
  bool grantSucceeds = true;
  int grants = 0, removals = 0;
  bool InToken(bool* enabled) override;
  int32_t State() override { return state; }
  bool Grant(bool grant) override;
};
