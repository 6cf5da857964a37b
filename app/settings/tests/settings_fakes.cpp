// The settings window's neighbours that the program takes from the views and
// the frame's stand-ins, recorded for the tests.
#include <string>

#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/settings/settings_internal.h"
#include "app/base/program_utils.h"
#include "app/shell/tests/fake_neighbours.h"

void ZemSetView(int view) { FakeCalls().push_back("ZemSetView " + std::to_string(view)); }
void ZemPreviewToggle() { FakeCalls().emplace_back("ZemPreviewToggle"); }
std::wstring ZemOsNameText() { return L"Windows 10 (19045)"; }
std::wstring ZemBuildTimeText() { return L"2026-01-11 21:06:40"; }
bool ZemAutostartQuery() { return false; }
bool ZemAutostartSet(bool) { return false; }
void ZemUrlProtocolRegister(bool) {}
void ZemExplorerVerbsRegister(bool) {}
// The folder picker answers with the scripted folder (none when empty).
std::wstring& FakePickedFolder() {
  static std::wstring folder;
  return folder;
}
bool ZemPickFolderDialog(HWND, std::wstring* path) {
  FakeCalls().emplace_back("ZemPickFolderDialog");
  if (FakePickedFolder().empty()) return false;
  *path = FakePickedFolder();
  return true;
}
