// Filling the tracked dialog from the companion's selection or an open
// request: the selection read through the engine, then the fill steps run on
// the control window's timer against the dialog's real controls.
#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {
namespace {

class DialogPort : public FillPort {
 public:
  bool DialogAlive() override {
    const DialogHookState& s = State();
    return s.haveDialog && s.fillDialog.dialog && IsWindow(s.fillDialog.dialog);
  }
  bool DialogReplaced() override {
    const DialogHookState& s = State();
    return s.haveDialog && s.dialog.dialog != s.fillDialog.dialog;
  }
  bool RefreshDialog() override { return State().haveDialog && RefreshDialogRecord(&Fill()); }
  bool IsFolderPicker() override { return Fill().isFolderPicker; }
  std::wstring ReadAddress() override { return ReadAddressBarText(Fill().dialog); }
  bool Navigate(const std::wstring& folder) override { return NavigateAddressBar(Fill().dialog, folder); }
  bool WriteName(const std::wstring& text) override {
    const DialogRecord& d = Fill();
    return SetFileNameText(d.dialog, d.nameEdit, d.nameCombo, text);
  }
  int NameHolds(const std::wstring& text) override {
    const DialogRecord& d = Fill();
    return NameBoxHolds(d.nameEdit, d.nameCombo, text);
  }
  void FocusNameCombo() override { FocusDialogControl(Fill().dialog, Fill().nameCombo); }
  void FocusNameEdit() override { FocusDialogControl(Fill().dialog, Fill().nameEdit); }
  bool PressOk() override { return PressDialogOk(Fill().dialog); }
  void Message(int index) override { ShowPluginMessage(index); }
  void EndFill(FillEnd why) override { EndCompanionFill(why); }
  void ArmTimer() override {
    if (State().control) SetTimer(State().control, kTimerFill, 160, nullptr);
  }
  void KillTimer() override {
    if (State().control) ::KillTimer(State().control, kTimerFill);
  }

 private:
  static DialogRecord& Fill() { return State().fillDialog; }
};

// A new fill starts on the dialog tracked now.
DialogPort StartingPort() {
  State().fillDialog = State().dialog;
  return DialogPort();
}

bool DialogGone() {
  const DialogHookState& s = State();
  return !s.haveDialog || !s.dialog.dialog || !IsWindow(s.dialog.dialog);
}

zem_engine* Engine() {
  DialogHookState& s = State();
  if (!s.engine) s.engine = zem_GetDefaultEngine();
  return s.engine;
}

zem_result* CompanionResult() {
  DialogHookState& s = State();
  if (!s.windowResult || !s.handle || s.companion == 0) return nullptr;
  return reinterpret_cast<zem_result*>(s.windowResult(s.handle, s.companion));
}

}  // namespace

void FillDialogFromSelection(bool pressOk) {
  DialogHookState& s = State();
  if (!s.companionShown) return;
  if (DialogGone()) {
    ResetCompanionSession();
    ShowPluginMessage(2);
    return;
  }
  zem_result* result = CompanionResult();
  int count = result ? zem_result_GetSelectedCount(result) : 0;
  if (count <= 0) {
    ShowPluginMessage(4);
    return;
  }
  // More ids than could ever fit the name box are not read.
  const int wanted = count > kMaxSelectionRead ? kMaxSelectionRead : count;
  std::vector<int> ids(static_cast<size_t>(wanted), -1);
  int n = zem_result_CopySelectedFileId(result, ids.data(), wanted);
  if (n <= 0) {
    ShowPluginMessage(5);
    return;
  }
  zem_engine* engine = Engine();
  if (!engine) {
    ShowPluginMessage(0);
    return;
  }
  std::vector<FillItem> items;
  for (int i = 0; i < n && i < wanted; ++i) {
    if (ids[i] < 0) continue;
    const char* p = zem_db_GetPath(engine, ids[i]);
    if (!p || !*p) continue;
    std::wstring path = Utf8ToWide(p);
    items.push_back({path, zem_db_IsDir(engine, ids[i]) != 0});
  }
  FillPlan plan = PlanSelectionFill(items, s.dialog.isSelectFolder, s.dialog.isFolderPicker, count > wanted);
  DialogPort port = StartingPort();
  StartPlannedFill(&s.fill, port, plan, pressOk);
}

void AdvanceFill() {
  DialogPort port;
  AdvanceDialogFill(&State().fill, port);
}

int HandleOpenRequest(ZemWindowToken token, const char* request) {
  DialogHookState& s = State();
  if (!s.companionShown || token != s.companion || s.companion == 0 || !request) return 0;
  OpenRequest r;
  if (!ParseOpenRequest(request, &r)) return 0;
  if (DialogGone()) {
    ResetCompanionSession();
    return 0;
  }
  if (s.fill.active) return 1;
  std::wstring target = r.path;
  bool isDir = false;
  zem_engine* engine = r.fileId >= 0 ? Engine() : s.engine;
  if (r.fileId >= 0 && engine) {
    const char* p = zem_db_GetPath(engine, static_cast<int>(r.fileId));
    if (p && *p) target = Utf8ToWide(p);
    isDir = zem_db_IsDir(engine, static_cast<int>(r.fileId)) != 0;
  } else if (IsRemotePath(target)) {
    // Not asked on this thread: a folder shows by its closing separator.
    isDir = !target.empty() && (target.back() == L'\\' || target.back() == L'/');
  } else {
    DWORD attrs = ProbeFileAttributes(target);
    isDir = attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY);
  }
  uint32_t now = DialogHookTick();
  if (s.openRepeat.IsRepeat(target, now)) return 1;
  s.openRepeat.Remember(target, now);
  zem_result* result = CompanionResult();
  if (result && zem_result_GetSelectedCount(result) > 0) {
    FillDialogFromSelection(true);
  } else {
    DialogPort port = StartingPort();
    StartFillFromPath(&s.fill, port, target, isDir, true);
  }
  return 1;
}

}  // namespace dialoghook
