// Reading and driving another process's dialog: window texts, the type combo
// box (messages first, UI Automation second), the address band, the file-name
// box (messages first, Accessibility second), focus and OK. Every message to a
// foreign window is sent with a time-out and SMTO_ABORTIFHUNG.
#include <oleacc.h>

#include <unordered_map>

#include "plugins/dialoghook/dialog/dialog.h"
#include "plugins/dialoghook/dialog/uia.h"

namespace dialoghook {
namespace {

bool Send(HWND w, UINT msg, WPARAM wp, LPARAM lp, UINT timeout, DWORD_PTR* result) {
  if (!IsWindow(w)) return false;
  DWORD_PTR r = 0;
  if (!SendMessageTimeoutW(w, msg, wp, lp, SMTO_ABORTIFHUNG, timeout, &r)) return false;
  if (result) *result = r;
  return true;
}

HWND Child(HWND parent, const wchar_t* cls) { return parent ? FindWindowExW(parent, nullptr, cls, nullptr) : nullptr; }

// The automation object, tried once per process.
uia::Automation* GetAutomation() {
  static bool tried = false;
  static uia::Automation* automation = nullptr;
  if (tried) return automation;
  tried = true;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  void* obj = nullptr;
  if (SUCCEEDED(CoCreateInstance(uia::kClsidCUIAutomation, nullptr, CLSCTX_INPROC_SERVER, uia::kIidIUIAutomation,
                                 &obj)))
    automation = static_cast<uia::Automation*>(obj);
  return automation;
}

std::wstring TakeBstr(BSTR s) {
  std::wstring out = s ? std::wstring(s, SysStringLen(s)) : std::wstring();
  if (s) SysFreeString(s);
  return out;
}

std::wstring ReadAutomationText(uia::Element* e) {
  if (!e) return L"";
  IUnknown* unknown = nullptr;
  if (SUCCEEDED(e->GetCurrentPattern(uia::kValuePatternId, &unknown)) && unknown) {
    uia::ValuePattern* vp = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(uia::kIidValuePattern, reinterpret_cast<void**>(&vp))) && vp) {
      BSTR value = nullptr;
      std::wstring v = SUCCEEDED(vp->get_CurrentValue(&value)) ? TakeBstr(value) : std::wstring();
      vp->Release();
      if (!v.empty()) {
        unknown->Release();
        return v;
      }
    }
    unknown->Release();
  }
  BSTR name = nullptr;
  return SUCCEEDED(e->get_CurrentName(&name)) ? TakeBstr(name) : std::wstring();
}

uia::Condition* StringCondition(uia::Automation* a, int property, const wchar_t* text) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BSTR;
  v.bstrVal = SysAllocString(text);
  uia::Condition* c = nullptr;
  if (FAILED(a->CreatePropertyCondition(property, v, &c))) c = nullptr;
  VariantClear(&v);
  return c;
}

uia::Element* FindTypeComboByAutomation(HWND dialog) {
  uia::Automation* a = GetAutomation();
  if (!a) return nullptr;
  uia::Element* root = nullptr;
  if (FAILED(a->ElementFromHandle(dialog, &root)) || !root) return nullptr;
  uia::Element* found = nullptr;
  if (uia::Condition* byId = StringCondition(a, uia::kAutomationIdPropertyId, L"1136")) {
    if (FAILED(root->FindFirst(uia::kTreeScopeDescendants, byId, &found))) found = nullptr;
    byId->Release();
  }
  if (!found) {
    if (uia::Condition* byClass = StringCondition(a, uia::kClassNamePropertyId, L"ComboBox")) {
      uia::ElementArray* all = nullptr;
      if (SUCCEEDED(root->FindAll(uia::kTreeScopeDescendants, byClass, &all)) && all) {
        int n = 0;
        all->get_Length(&n);
        for (int i = 0; i < n; ++i) {
          uia::Element* e = nullptr;
          if (FAILED(all->GetElement(i, &e)) || !e) continue;
          if (!found && LooksLikeFileType(ReadAutomationText(e))) {
            found = e;
          } else {
            e->Release();
          }
        }
        all->Release();
      }
      byClass->Release();
    }
  }
  root->Release();
  return found;
}

IAccessible* AccessibleOf(HWND w) {
  if (!w || !IsWindow(w)) return nullptr;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(w, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                        reinterpret_cast<void**>(&acc))))
    return nullptr;
  return acc;
}

VARIANT Self() {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = CHILDID_SELF;
  return v;
}

// The accessible value; false when it cannot be read.
bool AccValue(IAccessible* acc, std::wstring* out) {
  BSTR value = nullptr;
  if (FAILED(acc->get_accValue(Self(), &value))) return false;
  *out = TakeBstr(value);
  return true;
}

// One search for the type combo box: at most this many combo boxes asked
// and descendants visited, within the recognition budget.
constexpr int kMaxTypeCombosAsked = 16;

struct ComboScan {
  HWND found = nullptr;
  uint32_t start = 0;
  int asked = 0, visited = 0;
  bool Spent() const { return DialogHookTick() - start > kRecognitionBudgetMs; }
};

BOOL CALLBACK FindTypeComboProc(HWND w, LPARAM lp) {
  auto* s = reinterpret_cast<ComboScan*>(lp);
  if (++s->visited > kMaxDescendants || s->asked >= kMaxTypeCombosAsked || s->Spent()) return FALSE;
  wchar_t cls[33] = {0};
  GetClassNameW(w, cls, 33);
  if (!EqualsNoCase(cls, L"ComboBox")) return TRUE;
  ++s->asked;
  if (!IsFileTypeCombo(w)) return TRUE;
  s->found = w;
  return FALSE;
}

// What the last search found (or that it found nothing), kept for its
// dialog: the type filter's timer asks again every 700 ms. UI thread only.
struct TypeComboMemo {
  HWND dialog = nullptr;
  DWORD thread = 0;
  HWND combo = nullptr;
  bool automationTried = false;
};
TypeComboMemo g_typeCombo;

}  // namespace

uint32_t DialogHookTick() { return GetTickCount(); }

std::wstring ClassOf(HWND w) {
  wchar_t cls[65] = {0};
  int n = w ? GetClassNameW(w, cls, 65) : 0;
  return std::wstring(cls, n > 0 ? n : 0);
}

std::wstring ReadWindowText(HWND w) {
  DWORD_PTR length = 0;
  if (!Send(w, WM_GETTEXTLENGTH, 0, 0, kTextTimeoutMs, &length)) return L"";
  // The answer is the other program's word: bounded.
  size_t size = static_cast<size_t>(length > static_cast<DWORD_PTR>(kMaxWindowText) ? kMaxWindowText : length) + 1;
  std::wstring buf(size, L'\0');
  DWORD_PTR got = 0;
  if (!Send(w, WM_GETTEXT, size, reinterpret_cast<LPARAM>(&buf[0]), kTextTimeoutMs, &got)) return L"";
  buf.resize(got < size ? got : size);
  while (!buf.empty() && buf.back() == L'\0') buf.pop_back();
  return buf;
}

std::wstring ReadComboEntry(HWND combo, int index) {
  DWORD_PTR length = 0;
  if (!Send(combo, CB_GETLBTEXTLEN, index, 0, kComboTimeoutMs, &length)) return L"";
  auto n = static_cast<LONG_PTR>(length);
  if (n < 1 || n > 8192) return L"";
  std::wstring buf(static_cast<size_t>(n) + 8, L'\0');
  if (!Send(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&buf[0]), kComboTimeoutMs, nullptr)) return L"";
  buf.resize(wcsnlen(buf.c_str(), buf.size()));
  return buf;
}

std::wstring ReadComboSelection(HWND combo) {
  DWORD_PTR sel = 0;
  if (!Send(combo, CB_GETCURSEL, 0, 0, kComboTimeoutMs, &sel)) return L"";
  if (static_cast<LONG_PTR>(sel) == CB_ERR) return L"";
  return ReadComboEntry(combo, static_cast<int>(sel));
}

bool IsFileTypeCombo(HWND w) {
  if (!w || !IsWindow(w)) return false;
  wchar_t cls[33] = {0};
  GetClassNameW(w, cls, 33);
  return EqualsNoCase(cls, L"ComboBox") && LooksLikeFileType(ReadComboSelection(w));
}

HWND FindFileTypeCombo(HWND dialog) {
  if (!dialog || !IsWindow(dialog)) return nullptr;
  TypeComboMemo& memo = g_typeCombo;
  const DWORD thread = GetWindowThreadProcessId(dialog, nullptr);
  if (memo.dialog == dialog && memo.thread == thread &&
      (!memo.combo || (IsWindow(memo.combo) && IsChild(dialog, memo.combo))))
    return memo.combo;
  memo = TypeComboMemo{};
  memo.dialog = dialog;
  memo.thread = thread;
  ComboScan scan;
  scan.start = DialogHookTick();
  HWND c = GetDlgItem(dialog, 1136);
  if (c && IsFileTypeCombo(c)) {
    scan.found = c;
  } else {
    EnumChildWindows(dialog, FindTypeComboProc, reinterpret_cast<LPARAM>(&scan));
  }
  memo.combo = scan.found;
  return scan.found;
}

std::wstring ReadSelectedFileType(HWND dialog) {
  HWND c = FindFileTypeCombo(dialog);
  return c ? ReadComboSelection(c) : std::wstring();
}

DialogFileTypes ReadDialogFileTypes(HWND dialog) {
  DialogFileTypes t;
  const uint32_t start = DialogHookTick();
  auto spent = [&] { return DialogHookTick() - start > kRecognitionBudgetMs; };
  if (HWND combo = FindFileTypeCombo(dialog)) {
    DWORD_PTR count = 0;
    if (!spent() && Send(combo, CB_GETCOUNT, 0, 0, kComboTimeoutMs, &count)) {
      auto n = static_cast<LONG_PTR>(count);
      // Entries past the budget are not asked for.
      if (n > 0) t.entries = CollectComboEntries(static_cast<int>(n > kMaxComboEntries ? kMaxComboEntries : n),
                                                 [&](int i) { return spent() ? std::wstring() : ReadComboEntry(combo, i); });
    }
    t.selected = ReadComboSelection(combo);
    if (!t.entries.empty() || !t.selected.empty()) return t;
  }
  // The automation tree once per dialog, and only within the budget.
  if (spent() || g_typeCombo.dialog != dialog || g_typeCombo.automationTried) return t;
  g_typeCombo.automationTried = true;
  if (uia::Element* e = FindTypeComboByAutomation(dialog)) {
    t.selected = ReadAutomationText(e);
    e->Release();
  }
  return t;
}

std::wstring DialogExtensionList(HWND dialog) {
  DialogFileTypes t = ReadDialogFileTypes(dialog);
  return ExtensionListFrom(t.selected, t.entries);
}

HWND FindAddressBand(HWND dialog) {
  HWND w = Child(dialog, L"WorkerW");
  w = Child(w, L"ReBarWindow32");
  w = Child(w, L"Address Band Root");
  return Child(w, L"msctls_progress32");
}

std::wstring ReadAddressBarText(HWND dialog) {
  HWND toolbar = Child(Child(FindAddressBand(dialog), L"Breadcrumb Parent"), L"ToolbarWindow32");
  if (!toolbar) return L"";
  std::wstring text = ReadWindowText(toolbar);
  if (text.empty() && !IsHungAppWindow(toolbar)) {
    wchar_t buf[512] = {0};
    int n = GetWindowTextW(toolbar, buf, 512);
    text.assign(buf, n > 0 ? n : 0);
  }
  return text;
}

bool NavigateAddressBar(HWND dialog, const std::wstring& folder) {
  const std::wstring target = AddressTarget(folder);
  HWND edit = Child(Child(Child(FindAddressBand(dialog), L"ComboBoxEx32"), L"ComboBox"), L"Edit");
  if (!edit || !IsWindowVisible(edit)) return false;
  if (!Send(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(target.c_str()), kTextTimeoutMs, nullptr)) return false;
  if (ReadWindowText(edit) != target) return false;
  Send(edit, WM_KEYDOWN, VK_RETURN, 0x001C0001, kTextTimeoutMs, nullptr);
  Send(edit, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC01C0001u), kTextTimeoutMs, nullptr);
  return true;
}

bool SetFileNameText(HWND dialog, HWND nameEdit, HWND nameCombo, const std::wstring& text) {
  auto focus = [&] {
    if (dialog && nameEdit) PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(nameEdit), 1);
  };
  if (nameEdit && Send(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), kTextTimeoutMs, nullptr) &&
      ReadWindowText(nameEdit) == text) {
    focus();
    return true;
  }
  if (IAccessible* acc = AccessibleOf(nameCombo)) {
    BSTR value = SysAllocString(text.c_str());
    bool written = SUCCEEDED(acc->put_accValue(Self(), value));
    SysFreeString(value);
    if (written) {
      std::wstring back;
      written = !AccValue(acc, &back) || back.empty() || EqualsNoCase(back, text);
    }
    acc->Release();
    if (written) {
      focus();
      return true;
    }
  }
  if (nameEdit && Send(nameEdit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()), kTextTimeoutMs, nullptr)) {
    focus();
    return true;
  }
  return false;
}

int NameBoxHolds(HWND nameEdit, HWND nameCombo, const std::wstring& text) {
  std::wstring current = nameEdit ? ReadWindowText(nameEdit) : std::wstring();
  if (current.empty()) {
    if (IAccessible* acc = AccessibleOf(nameCombo)) {
      AccValue(acc, &current);
      acc->Release();
    }
  }
  return NameBoxCompare(current, text);
}

void FocusDialogControl(HWND dialog, HWND control) {
  if (!dialog || !IsWindow(dialog)) return;
  // Nothing here waits on the dialog's thread: the showing is posted, and a
  // dialog that does not answer within one time-out gets the focus by a
  // posted message instead of a shared input state.
  ShowWindowAsync(dialog, SW_SHOW);
  SetForegroundWindow(dialog);
  const bool answers = !IsHungAppWindow(dialog) && Send(dialog, WM_NULL, 0, 0, kComboTimeoutMs, nullptr);
  DWORD theirs = GetWindowThreadProcessId(dialog, nullptr);
  DWORD ours = GetCurrentThreadId();
  bool attached = answers && control && IsWindow(control) && theirs != ours && AttachThreadInput(ours, theirs, TRUE);
  if (attached) {
    SetFocus(control);
    AttachThreadInput(ours, theirs, FALSE);
  } else {
    PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control && IsWindow(control) ? control : nullptr), 1);
  }
}

bool PressDialogOk(HWND dialog) {
  HWND ok = dialog ? GetDlgItem(dialog, IDOK) : nullptr;
  if (!ok) return false;
  return PostMessageW(dialog, WM_COMMAND, IDOK, reinterpret_cast<LPARAM>(ok)) != 0;
}

// ---- Recognition over the dialog's windows ----
namespace {

class Win32Snapshot : public DialogSnapshot {
 public:
  explicit Win32Snapshot(HWND dialog) : dialog_(dialog) {
    EnumChildWindows(dialog, Collect, reinterpret_cast<LPARAM>(this));
    std::unordered_map<HWND, int> index;
    index.reserve(windows_.size());
    // Each read of a foreign window is a round trip: the listing is bounded
    // in time as the texts are.
    const uint32_t listStart = DialogHookTick();
    for (size_t i = 0; i < windows_.size(); ++i) {
      if ((i & 63) == 0 && DialogHookTick() - listStart > kRecognitionBudgetMs) {
        windows_.resize(i);
        break;
      }
      HWND w = windows_[i];
      WindowNode n;
      n.cls = ClassOf(w);
      n.id = GetDlgCtrlID(w);
      // Only Edits and Statics are judged by their place.
      if (EqualsNoCase(n.cls, L"Edit") || EqualsNoCase(n.cls, L"Static")) {
        n.visible = IsWindowVisible(w) != 0;
        RECT r{};
        if (GetWindowRect(w, &r)) n.rect = DockRect{r.left, r.top, r.right, r.bottom};
      }
      HWND p = GetParent(w);
      auto it = p == dialog ? index.end() : index.find(p);
      n.parent = it == index.end() ? -1 : it->second;
      index.emplace(w, static_cast<int>(i));
      nodes_.push_back(std::move(n));
    }
    // The texts' budget: what the other program is asked from here on.
    start_ = DialogHookTick();
  }
  const std::vector<WindowNode>& Nodes() const override { return nodes_; }
  std::wstring Text(int i) override { return Budget() ? ReadWindowText(windows_[i]) : std::wstring(); }
  std::wstring ComboSelection(int i) override { return Budget() ? ReadComboSelection(windows_[i]) : std::wstring(); }
  HWND Window(int i) const { return i >= 0 ? windows_[i] : nullptr; }

 private:
  static BOOL CALLBACK Collect(HWND w, LPARAM lp) {
    auto* self = reinterpret_cast<Win32Snapshot*>(lp);
    self->windows_.push_back(w);
    return self->windows_.size() < static_cast<size_t>(kMaxDescendants);
  }
  bool Budget() {
    if (reads_ >= kMaxRecognitionTexts || DialogHookTick() - start_ > kRecognitionBudgetMs) return false;
    ++reads_;
    return true;
  }
  HWND dialog_;
  uint32_t start_ = 0;
  int reads_ = 0;
  std::vector<HWND> windows_;
  std::vector<WindowNode> nodes_;
};

}  // namespace

bool IsOpenSaveDialog(HWND window, DialogRecord* out, bool allowOwnProcess) {
  *out = DialogRecord();
  if (!window || !IsWindow(window) || !IsWindowVisible(window)) return false;
  if (!EqualsNoCase(ClassOf(window), L"#32770")) return false;
  DWORD pid = 0;
  DWORD thread = GetWindowThreadProcessId(window, &pid);
  if (pid == 0 || (pid == GetCurrentProcessId() && !allowOwnProcess)) return false;
  Win32Snapshot snap(window);
  Recognition r = RecogniseDialog(snap);
  if (!r.isFileDialog) return false;
  out->dialog = window;
  out->nameEdit = snap.Window(r.nameEdit);
  out->nameCombo = snap.Window(r.nameCombo);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  if (GetGUIThreadInfo(thread, &gui)) out->focus = gui.hwndFocus;
  GetWindowRect(window, &out->rect);
  out->isFolderPicker = r.isFolderPicker;
  out->isSelectFolder = r.isSelectFolder;
  out->score = r.score;
  out->event = kFound;
  return true;
}

}  // namespace dialoghook
