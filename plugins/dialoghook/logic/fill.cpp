// Writing a chosen result into the dialog, one timer tick at a time: wait for
// the address band to show the folder, write the file-name box, confirm.
#include "plugins/dialoghook/logic/logic.h"

namespace dialoghook {
namespace {

constexpr int kMaxWaits = 3;

void EndFill(FillState* fill) { fill->Clear(); }

}  // namespace

void StartDialogFill(FillState* fill, FillPort& port, const std::wstring& folder, const std::wstring& name,
                     const std::wstring& fullPath, bool isDir, bool pressOk) {
  // The dialog's own state decides: gone, the companion goes with it; still
  // open but no longer a file dialog, the companion stays beside it.
  if (!port.DialogAlive()) {
    port.EndFill(FillEnd::kDialogClosed);
    fill->Clear();
    port.Message(2);
    return;
  }
  if (!port.RefreshDialog()) {
    port.Message(9);
    port.EndFill(FillEnd::kDialogChanged);
    fill->Clear();
    return;
  }
  if (fullPath.empty()) {
    port.Message(1);
    return;
  }
  const bool picker = port.IsFolderPicker();
  if (isDir && !picker) pressOk = false;
  fill->Clear();
  fill->active = true;
  fill->folder = folder;
  fill->name = name;
  fill->fullPath = TrimTrailingSeparators(fullPath);
  fill->pressOk = pressOk;
  bool navigated = false;
  if (!folder.empty() && !(isDir && picker)) {
    fill->addrBefore = port.ReadAddress();
    navigated = port.Navigate(folder);
  }
  fill->useFullPath = !navigated;
  fill->step = navigated ? 0 : 1;
  port.FocusNameCombo();
  port.ArmTimer();
}

void StartFillFromPath(FillState* fill, FillPort& port, const std::wstring& path, bool isDir, bool pressOk) {
  std::wstring folder, name;
  SplitFillPath(path, isDir, &folder, &name);
  StartDialogFill(fill, port, folder, name, path, isDir, pressOk);
}

void StartPlannedFill(FillState* fill, FillPort& port, const FillPlan& plan, bool pressOk) {
  switch (plan.kind) {
    case FillPlan::kNothing:
      port.Message(5);
      return;
    case FillPlan::kFolderDialogWantsFolder:
      port.Message(6);
      return;
    case FillPlan::kTooLong:
      port.Message(7);
      return;
    case FillPlan::kSingle:
      StartFillFromPath(fill, port, plan.single.path, plan.single.isDir, pressOk);
      return;
    case FillPlan::kSeveral:
      StartDialogFill(fill, port, plan.folder, plan.names, plan.fulls, false, pressOk);
      return;
  }
}

void AdvanceDialogFill(FillState* fill, FillPort& port) {
  if (!fill->active) {
    port.KillTimer();
    return;
  }
  if (!port.DialogAlive()) {
    port.EndFill(FillEnd::kDialogClosed);
    fill->Clear();
    return;
  }
  // The fill never moves on to a dialog that came to the front since.
  if (port.DialogReplaced()) {
    port.Message(kMessageAnotherDialog);
    port.EndFill(FillEnd::kAnotherDialog);
    fill->Clear();
    return;
  }
  if (!port.RefreshDialog()) {
    port.Message(9);
    port.EndFill(FillEnd::kDialogChanged);
    fill->Clear();
    return;
  }
  for (int pass = 0; pass < 3; ++pass) {
    if (fill->step == 0) {
      std::wstring addr = port.ReadAddress();
      if (AddressShowsFolder(addr, fill->folder)) {
        fill->step = 1;
        fill->retries = 0;
      } else if (addr == fill->addrBefore) {
        if (++fill->retries <= kMaxWaits) {
          port.ArmTimer();
          return;
        }
        fill->useFullPath = true;
        fill->step = 1;
        fill->retries = 0;
      } else {
        fill->useFullPath = true;
        fill->step = 1;
        fill->retries = 0;
      }
    } else if (fill->step == 1) {
      const std::wstring text = fill->useFullPath ? fill->fullPath : fill->name;
      // The full paths replace the names only now: measured as written.
      if (text.size() > kMaxFillText) {
        port.Message(7);
        EndFill(fill);
        return;
      }
      if (!text.empty()) {
        if (port.WriteName(text)) {
          fill->retries = 0;
        } else {
          if (++fill->retries <= kMaxWaits) {
            port.ArmTimer();
            return;
          }
          port.Message(7);
          port.FocusNameCombo();
          EndFill(fill);
          return;
        }
      }
      fill->step = 2;
    } else {
      if (!fill->pressOk) {
        port.FocusNameEdit();
      } else if (!fill->okPressed) {
        const std::wstring text = fill->useFullPath ? fill->fullPath : fill->name;
        if (text.empty() || port.NameHolds(text) != 0) {
          fill->okPressed = true;
          port.PressOk();
        } else {
          port.Message(8);
          port.FocusNameEdit();
        }
      }
      EndFill(fill);
      return;
    }
  }
}

}  // namespace dialoghook
