// The companion search window: opened by name beside the dialog, kept on top,
// handed the typed keys and the dialog's type filter, docked, and shown,
// hidden or dismissed as the tracked dialog comes and goes.
#include <picojson.h>

#include "plugins/dialoghook/plugin/plugin.h"

namespace dialoghook {

const char kCompanionName[] = "文件对话框跳转";

namespace {

bool CompanionCallable() {
  DialogHookState& s = State();
  return s.handle && s.api && s.companion != 0;
}

void SettingsSet(const char* json) {
  DialogHookState& s = State();
  if (s.settingsSet && CompanionCallable()) s.settingsSet(s.handle, s.companion, json);
}

void StopCollecting() {
  WithKeys([](KeyGate& k) { k.StopCollecting(); });
}

bool HavePending() {
  return WithKeys([](KeyGate& k) { return !k.pending().empty(); });
}

bool IsHostSearchWindow(HWND w) {
  DWORD pid = 0;
  if (!w || !GetWindowThreadProcessId(w, &pid) || pid != GetCurrentProcessId()) return false;
  return EqualsNoCase(ClassOf(w), L"TolvarWnd");
}

void SendChord(WORD key) {
  INPUT in[4] = {};
  WORD keys[4] = {VK_CONTROL, key, key, VK_CONTROL};
  for (int i = 0; i < 4; ++i) {
    in[i].type = INPUT_KEYBOARD;
    in[i].ki.wVk = keys[i];
    in[i].ki.dwFlags = i >= 2 ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &in[i], sizeof(INPUT));
  }
}

bool ReadState(std::vector<char>* buf, picojson::object* out) {
  DialogHookState& s = State();
  if (!s.windowState || !CompanionCallable()) return false;
  int n = s.windowState(s.handle, s.companion, buf->data(), static_cast<int>(buf->size()));
  if (n <= 0 || n >= static_cast<int>(buf->size())) return false;
  picojson::value v;
  std::string err;
  picojson::parse(v, buf->data(), buf->data() + n, &err);
  if (!err.empty() || !v.is<picojson::object>()) return false;
  *out = v.get<picojson::object>();
  return true;
}

int CompanionHasSearchText() {
  std::vector<char> buf(8192, 0);
  picojson::object o;
  if (!ReadState(&buf, &o)) return -1;
  auto it = o.find("搜索词");
  if (it == o.end() || !it->second.is<std::string>()) return -1;
  return it->second.get<std::string>().empty() ? 0 : 1;
}

bool ReadCompanionRect(RECT* r) {
  std::vector<char> buf(4096, 0);
  picojson::object o;
  if (!ReadState(&buf, &o)) return false;
  auto it = o.find("窗口矩形");
  if (it == o.end() || !it->second.is<picojson::array>()) return false;
  const picojson::array& a = it->second.get<picojson::array>();
  if (a.size() != 4) return false;
  long v[4];
  for (int i = 0; i < 4; ++i) {
    if (!a[i].is<double>()) return false;
    v[i] = static_cast<long>(a[i].get<double>());
  }
  *r = RECT{v[0], v[1], v[2], v[3]};
  return r->left < r->right && r->top < r->bottom;
}

void FocusCompanionSearchBox() {
  SendChord('F');
  if (CompanionHasSearchText() != 0) SendChord('A');
}

int Toggle(const std::wstring& values, int op, std::vector<char>* buf) {
  DialogHookState& s = State();
  std::fill(buf->begin(), buf->end(), 0);
  return s.hostedToggle(s.handle, s.companion, "扩展名", WideToUtf8(values).c_str(), op, buf->data(),
                        static_cast<int>(buf->size()));
}

bool HostExtFilterUnchanged() {
  std::vector<char> buf(4096);
  int n = Toggle(State().appliedExtensions, 4, &buf);
  std::wstring joined;
  return n >= 0 && n <= 4095 && JoinJsonStringArray(buf.data(), n, &joined) &&
         SplitExtensionSet(joined) == SplitExtensionSet(State().appliedExtensions);
}

}  // namespace

void ResetCompanionSession() {
  DialogHookState& s = State();
  // A search composed for this session and not handed over yet goes with it.
  const uintptr_t dialog = reinterpret_cast<uintptr_t>(s.dialog.dialog);
  WithKeys([dialog](KeyGate& k) { k.DropFor(dialog); });
  s.companionShown = false;
  s.fill.Clear();
  s.forwardRetries = 0;
  s.lastTypeSelection.clear();
  s.appliedExtensions.clear();
  s.stopFollowing = false;
  if (s.control) {
    KillTimer(s.control, kTimerFill);
    KillTimer(s.control, kTimerForward);
    KillTimer(s.control, kTimerTypeFilter);
  }
}

void EndCompanionFill(FillEnd why) {
  DialogHookState& s = State();
  s.fill.Clear();
  if (s.control) KillTimer(s.control, kTimerFill);
  if (why == FillEnd::kDialogChanged) return;
  // The dialog in front now gets the companion as it would have had it
  // come while no fill ran.
  if (why == FillEnd::kAnotherDialog && s.config.autoPopup && s.haveDialog && s.dialog.dialog &&
      s.dialog.nameEdit) {
    ResetCompanionSession();
    ShowDialogCompanion(s.dialog, 0);
    return;
  }
  const bool wasShown = s.companionShown;
  ResetCompanionSession();
  if (wasShown) WindowCmd("dismiss");
}

void DropTypedKeys() {
  WithKeys([](KeyGate& k) { k.Drop(); });
}

void ShowDialogCompanion(const DialogRecord& record, wchar_t first) {
  DialogHookState& s = State();
  // Keys typed for a companion that does not open now are not kept for a later one.
  if (s.fill.active || !ProbePluginEnabled() || !record.dialog || !record.nameEdit) {
    DropTypedKeys();
    return;
  }
  s.dialog = record;
  s.haveDialog = true;
  s.stopFollowing = false;
  std::wstring exts = record.isSelectFolder    ? std::wstring(kFolderExtension)
                      : s.config.typeToExtension ? DialogExtensionList(record.dialog)
                                                 : std::wstring();
  // The keys typed meanwhile were collected on the hook's thread.
  WithKeys([&](KeyGate& k) { k.ComposeFor(reinterpret_cast<uintptr_t>(record.dialog), first, exts); });
  s.appliedExtensions = exts;
  s.lastTypeSelection = ReadSelectedFileType(record.dialog);

  ZemWindowToken token = 0;
  int rc = -1;
  if (s.windowEnsure) {
    rc = s.windowEnsure(s.handle, 0, kCompanionName, &token);
  } else if (s.windowCreate) {
    rc = s.windowCreate(s.handle, 0, kCompanionName, &token);
    if (rc != 0) rc = s.windowCreate(s.handle, 0, nullptr, &token);
  }
  if (rc != 0 || token == 0) {
    DropTypedKeys();
    ShowPluginMessage(3);
    return;
  }
  s.companion = token;
  PickPluginLanguage();
  s.hiddenByUs = false;
  WindowCmd("show");
  SettingsSet("{\"置顶\":true}");
  s.companionWindow = nullptr;
  s.forwardRetries = 0;
  DockCompanion();
  BringCompanionForward();
  s.companionShown = true;
  if (token != s.configuredToken) {
    s.configuredToken = token;
    SettingsSet("{\"显示控制按钮\":false,\"显示筛选框\":false}");
  }
  if (!record.isSelectFolder && s.control) SetTimer(s.control, kTimerTypeFilter, 700, nullptr);
}

void BringCompanionForward() {
  DialogHookState& s = State();
  HWND fg = GetForegroundWindow();
  if (IsHostSearchWindow(fg)) {
    s.companionWindow = fg;
    StopCollecting();
    s.forwardRetries = 0;
    SetForegroundWindow(fg);
    FocusCompanionSearchBox();
    if (HavePending() && s.control) SetTimer(s.control, kTimerFlush, 70, nullptr);
    return;
  }
  if (++s.forwardRetries < 8) {
    if (s.control) SetTimer(s.control, kTimerForward, 40, nullptr);
    return;
  }
  StopCollecting();
  s.forwardRetries = 0;
  FlushTypedText();
}

void FlushTypedText() {
  DialogHookState& s = State();
  if (!CompanionCallable() || !s.api->SetSearchText) return;
  const std::wstring pending = WithKeys([](KeyGate& k) { return k.TakePending(); });
  if (pending.empty()) return;
  std::string text = WideToUtf8(pending);
  s.api->SetSearchText(s.handle, s.companion, text.c_str(), nullptr, 1);
}

void DockCompanion() {
  DialogHookState& s = State();
  if (!s.config.dockBeside || !s.windowMove || !CompanionCallable() || !s.haveDialog) return;
  HWND dialog = s.dialog.dialog;
  RECT d{};
  if (!dialog || !IsWindow(dialog) || !GetWindowRect(dialog, &d)) return;
  if (!EqualRect(&d, &s.dialog.rect)) s.dialog.rect = d;
  if (d.right - d.left <= 0 || d.bottom - d.top <= 0) return;
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!GetMonitorInfoW(MonitorFromRect(&d, MONITOR_DEFAULTTONEAREST), &mi)) return;
  RECT c{};
  if (!ReadCompanionRect(&c)) return;
  UINT dpi = GetDpiForWindow(s.companionWindow ? s.companionWindow : GetDesktopWindow());
  if (dpi == 0) dpi = 96;
  const RECT& W = mi.rcWork;
  DockPlace p = ComputeDockRect({d.left, d.top, d.right, d.bottom}, {W.left, W.top, W.right, W.bottom},
                                c.right - c.left, c.bottom - c.top, MulDiv(380, dpi, 96), MulDiv(260, dpi, 96));
  if (p.area <= 0) return;
  s.windowMove(s.handle, s.companion, p.x, p.y, p.width, p.height);
}

void RefreshTypeFilter() {
  DialogHookState& s = State();
  if (!s.companionShown || s.fill.active || !s.config.typeToExtension || s.stopFollowing || !s.haveDialog) return;
  HWND dialog = s.dialog.dialog;
  if (!dialog || !IsWindow(dialog) || !s.hostedToggle || !CompanionCallable() || s.dialog.isSelectFolder) return;
  if (WithKeys([](KeyGate& k) { return !k.pending().empty() || k.collecting(); }) || IsHungAppWindow(dialog)) return;
  std::wstring sel = ReadSelectedFileType(dialog);
  if (sel == s.lastTypeSelection) return;
  s.lastTypeSelection = sel;
  if (!HostExtFilterUnchanged()) {
    s.stopFollowing = true;
    return;
  }
  std::wstring exts = DialogExtensionList(dialog);
  if (SplitExtensionSet(exts) == SplitExtensionSet(s.appliedExtensions)) return;
  std::vector<char> buf(4096);
  int n = Toggle(exts, 3, &buf);
  if (n < 0) return;
  std::wstring joined;
  s.appliedExtensions = n <= 4095 && JoinJsonStringArray(buf.data(), n, &joined) && !joined.empty() ? joined : exts;
}

namespace {

// The plug-in's dialog closed: its session ends and its companion goes.
void CompanionDialogClosed() {
  DialogHookState& s = State();
  const bool wasShown = s.companionShown;
  s.haveDialog = false;
  s.hiddenByUs = false;
  ResetCompanionSession();
  if (wasShown) WindowCmd("dismiss");
}

}  // namespace

void OnDialogEvent() {
  DialogHookState& s = State();
  DialogRecord r;
  GetDialogInfo(nullptr, &r);
  if (!r.dialog) {
    CompanionDialogClosed();
    return;
  }
  // The plug-in's dialog closed and another was recognised before its close
  // was read here: it ends as it would have, read first.
  if (s.haveDialog && s.dialog.dialog != r.dialog && (!IsWindow(s.dialog.dialog) || !IsWindowVisible(s.dialog.dialog)))
    CompanionDialogClosed();
  HWND previous = s.haveDialog ? s.dialog.dialog : nullptr;
  s.haveDialog = true;
  s.dialog = r;
  if (s.fill.active) return;
  if (r.dialog != previous) {
    if (s.config.autoPopup) ShowDialogCompanion(r, 0);
    return;
  }
  switch (r.event) {
    case kFound:
      if (s.hiddenByUs) {
        WindowCmd("show");
        s.hiddenByUs = false;
      }
      DockCompanion();
      RefreshTypeFilter();
      break;
    case kMoved:
      DockCompanion();
      RefreshTypeFilter();
      break;
    case kAway:
      if (s.companionShown && !s.hiddenByUs) {
        WindowCmd("hide");
        s.hiddenByUs = true;
      }
      RefreshTypeFilter();
      break;
    default:
      RefreshTypeFilter();
      break;
  }
}

}  // namespace dialoghook
