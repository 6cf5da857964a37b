// The "other program" of the plug-in's tests: opens one real file dialog, or
// a dialog built from one of its own templates for what the system here does
// not show, and writes what the dialog returned to <out> (and standard output).
//
//   dialog_fixture <mode> <out> [<ticks>]
//
// Modes: window (an ordinary window of another program), open, save (the common dialogs at "Text Documents (*.txt)"; save-list
// moves the focus to the file list first), ifd, ifd-folder (the item dialog),
// browse (the folder browser), and the templates:
//   address  an address band whose edit, on Enter, shows the typed folder
//            after <ticks> x 160 ms (-1: never); OK writes folder and name box
//   picker   a classic folder picker (tree 14145, edit 14148, OK)
//   selectfolder  a Save-like dialog whose OK reads "Select Folder"
//   combo1001     Edit 1001 inside a ComboBox, level with "File name"
//   toolbar  an Edit only inside a toolbar
//   message  a message box
//   hung     a file dialog whose thread stops pumping once it is shown
//   bad      hostile controls: a text length of 0x7FFFFFFF, 9,000-character
//            combo entries, 5,000 descendants
//   slowcombos  an Open dialog with 40 combo boxes (none a file-type filter)
//            that each take 250 ms to tell their selection
#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstdio>
#include <string>

namespace {

std::wstring g_out;
std::wstring g_mode;
int g_ticks = 1;
std::wstring g_pendingFolder;
HWND g_toolbar = nullptr, g_nameEdit = nullptr;
WNDPROC g_editProc = nullptr, g_staticProc = nullptr;

void Report(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &utf8[0], n, nullptr, nullptr);
  HANDLE f = CreateFileW(g_out.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f != INVALID_HANDLE_VALUE) {
    DWORD w = 0;
    WriteFile(f, utf8.data(), static_cast<DWORD>(utf8.size()), &w, nullptr);
    CloseHandle(f);
  }
  std::printf("%s\n", utf8.c_str());
  std::fflush(stdout);
}

std::wstring TextOf(HWND w) {
  wchar_t buf[4096] = {0};
  GetWindowTextW(w, buf, 4096);
  return buf;
}

const wchar_t kFilter[] = L"Text Documents (*.txt)\0*.txt\0All files (*.*)\0*.*\0";

UINT_PTR CALLBACK ListFocusHook(HWND hook, UINT msg, WPARAM, LPARAM lp) {
  if (msg == WM_NOTIFY && reinterpret_cast<NMHDR*>(lp)->code == CDN_INITDONE) {
    HWND dialog = GetParent(hook);
    HWND list = FindWindowExW(dialog, nullptr, L"SysListView32", nullptr);
    if (!list) {
      HWND view = FindWindowExW(dialog, nullptr, L"SHELLDLL_DefView", nullptr);
      list = view ? FindWindowExW(view, nullptr, L"SysListView32", nullptr) : nullptr;
    }
    if (list) PostMessageW(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(list), 1);
  }
  return 0;
}

int CommonDialog(bool save, bool listFocus) {
  wchar_t file[1024] = {0};
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = kFilter;
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 1024;
  ofn.lpstrInitialDir = L"C:\\";
  ofn.Flags = OFN_EXPLORER | OFN_NOCHANGEDIR;
  if (listFocus) {
    ofn.Flags |= OFN_ENABLEHOOK;
    ofn.lpfnHook = ListFocusHook;
  }
  BOOL ok = save ? GetSaveFileNameW(&ofn) : GetOpenFileNameW(&ofn);
  Report(ok ? std::wstring(L"path=") + file : L"cancel");
  return 0;
}

int ItemDialog(bool folders) {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IFileOpenDialog* d = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                              reinterpret_cast<void**>(&d)))) {
    Report(L"no item dialog");
    return 1;
  }
  COMDLG_FILTERSPEC types[] = {{L"Images", L"*.png;*.jpg"}, {L"All", L"*.*"}};
  if (folders) {
    d->SetOptions(FOS_PICKFOLDERS);
  } else {
    d->SetFileTypes(2, types);
  }
  std::wstring result = L"cancel";
  if (SUCCEEDED(d->Show(nullptr))) {
    IShellItem* item = nullptr;
    if (SUCCEEDED(d->GetResult(&item))) {
      PWSTR path = nullptr;
      if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
        result = std::wstring(L"path=") + path;
        CoTaskMemFree(path);
      }
      item->Release();
    }
  }
  d->Release();
  Report(result);
  return 0;
}

int Browse() {
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  wchar_t name[MAX_PATH] = {0};
  BROWSEINFOW bi{};
  bi.pszDisplayName = name;
  bi.lpszTitle = L"Folder";
  bi.ulFlags = BIF_EDITBOX | BIF_RETURNONLYFSDIRS;
  PIDLIST_ABSOLUTE pidl = SHBrowseForFolderW(&bi);
  wchar_t path[MAX_PATH] = {0};
  if (pidl && SHGetPathFromIDListW(pidl, path)) {
    Report(std::wstring(L"path=") + path);
  } else {
    Report(L"cancel");
  }
  return 0;
}

// ---- Templates ----
void RegisterContainer(const wchar_t* name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = name;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  RegisterClassW(&wc);
}

HWND Make(HWND parent, const wchar_t* cls, const wchar_t* text, int id, int x, int y, int w, int h,
          DWORD style = 0) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleW(nullptr), nullptr);
}

LRESULT CALLBACK AddressEditProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_KEYDOWN && wp == VK_RETURN) {
    g_pendingFolder = TextOf(w);
    if (g_ticks >= 0) SetTimer(GetAncestor(w, GA_ROOT), 7, 160 * (g_ticks > 0 ? g_ticks : 1), nullptr);
    return 0;
  }
  return CallWindowProcW(g_editProc, w, msg, wp, lp);
}

WNDPROC g_comboProc = nullptr;
LRESULT CALLBACK SlowComboProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == CB_GETCURSEL) Sleep(250);
  return CallWindowProcW(g_comboProc, w, msg, wp, lp);
}

LRESULT CALLBACK EndlessTextProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_GETTEXTLENGTH) return 0x7FFFFFFF;
  return CallWindowProcW(g_staticProc, w, msg, wp, lp);
}

void AddNameRow(HWND d, const wchar_t* label, int editId) {
  Make(d, L"Static", label, 1090, 10, 80, 90, 20);
  g_nameEdit = Make(d, L"Edit", L"", editId, 110, 78, 300, 24, WS_BORDER | WS_TABSTOP);
}

void AddTypes(HWND d) {
  HWND c = Make(d, L"ComboBox", L"", 1136, 110, 110, 300, 200, CBS_DROPDOWNLIST | WS_TABSTOP);
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Text Documents (*.txt)"));
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"All files (*.*)"));
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Images (*.png;*.jpg)"));
  SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Pictures (*.JPG;*.png)"));
  SendMessageW(c, CB_SETCURSEL, 0, 0);
}

void BuildTemplate(HWND d) {
  if (g_mode == L"address") {
    for (const wchar_t* c : {L"WorkerW", L"ReBarWindow32", L"Address Band Root", L"msctls_progress32",
                             L"Breadcrumb Parent", L"ToolbarWindow32", L"ComboBoxEx32"})
      RegisterContainer(c);
    HWND worker = Make(d, L"WorkerW", L"", 0, 0, 0, 600, 60);
    HWND rebar = Make(worker, L"ReBarWindow32", L"", 0, 0, 0, 600, 60);
    HWND root = Make(rebar, L"Address Band Root", L"", 0, 0, 0, 600, 60);
    HWND progress = Make(root, L"msctls_progress32", L"", 0, 0, 0, 600, 60);
    HWND crumbs = Make(progress, L"Breadcrumb Parent", L"", 0, 0, 0, 600, 28);
    g_toolbar = Make(crumbs, L"ToolbarWindow32", L"Address: C:\\", 0, 0, 0, 600, 28);
    HWND ex = Make(progress, L"ComboBoxEx32", L"", 0, 0, 30, 600, 28);
    HWND combo = Make(ex, L"ComboBox", L"", 0, 0, 0, 600, 200, CBS_DROPDOWN);
    HWND edit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    if (edit) g_editProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AddressEditProc)));
    AddNameRow(d, L"File &name:", 1148);
    AddTypes(d);
    Make(d, L"Button", L"&Save", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"picker") {
    Make(d, L"SysTreeView32", L"", 14145, 10, 10, 300, 200, WS_BORDER);
    g_nameEdit = Make(d, L"Edit", L"", 14148, 10, 220, 300, 24, WS_BORDER);
    Make(d, L"Button", L"OK", IDOK, 320, 220, 80, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"selectfolder") {
    AddNameRow(d, L"File name:", 1148);
    Make(d, L"Button", L"Select Folder", IDOK, 420, 78, 100, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"combo1001") {
    Make(d, L"Static", L"File name", 50, 10, 80, 90, 20);
    HWND combo = Make(d, L"ComboBox", L"", 60, 110, 78, 300, 200, CBS_DROPDOWN);
    g_nameEdit = FindWindowExW(combo, nullptr, L"Edit", nullptr);
    if (g_nameEdit) SetWindowLongPtrW(g_nameEdit, GWLP_ID, 1001);
    Make(d, L"Button", L"Save", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"toolbar") {
    RegisterContainer(L"ToolbarWindow32");
    HWND bar = Make(d, L"ToolbarWindow32", L"", 0, 0, 0, 600, 30);
    Make(bar, L"Edit", L"", 1148, 10, 2, 300, 24, WS_BORDER);
    Make(d, L"Button", L"&Open", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"hung") {
    AddNameRow(d, L"File &name:", 1148);
    AddTypes(d);
    Make(d, L"Button", L"&Open", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
  } else if (g_mode == L"slowcombos") {
    AddNameRow(d, L"File &name:", 1148);
    Make(d, L"Button", L"&Open", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
    for (int i = 0; i < 40; ++i) {
      HWND c = Make(d, L"ComboBox", L"", 3000 + i, 10 + (i % 8) * 70, 150 + (i / 8) * 30, 60, 100, CBS_DROPDOWNLIST);
      SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"Item"));
      SendMessageW(c, CB_SETCURSEL, 0, 0);
      WNDPROC old = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(c, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SlowComboProc)));
      if (!g_comboProc) g_comboProc = old;
    }
  } else if (g_mode == L"bad") {
    HWND s = Make(d, L"Static", L"File name:", 1090, 10, 80, 90, 20);
    g_staticProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(s, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EndlessTextProc)));
    g_nameEdit = Make(d, L"Edit", L"", 1148, 110, 78, 300, 24, WS_BORDER);
    HWND c = Make(d, L"ComboBox", L"", 1136, 110, 110, 300, 200, CBS_DROPDOWNLIST);
    std::wstring huge = L"Huge (*.txt;" + std::wstring(9000, L'x') + L")";
    for (int i = 0; i < 3; ++i) SendMessageW(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(huge.c_str()));
    SendMessageW(c, CB_SETCURSEL, 0, 0);
    Make(d, L"Button", L"&Open", IDOK, 420, 78, 80, 24, BS_DEFPUSHBUTTON);
    HWND holder = Make(d, L"Static", L"", 77, 0, 200, 10, 10);
    for (int i = 0; i < 5000; ++i) Make(holder, L"Static", L"", 2000 + i, 0, 0, 1, 1);
  }
}

INT_PTR CALLBACK TemplateProc(HWND d, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      BuildTemplate(d);
      SetWindowPos(d, HWND_TOP, 100, 100, 640, 360, SWP_SHOWWINDOW);
      if (g_mode == L"hung") {
        SetForegroundWindow(d);
        PostMessageW(d, WM_APP, 0, 0);
      }
      return TRUE;
    case WM_APP:
      // Shown; from now on this thread answers nothing.
      Report(L"hung");
      Sleep(INFINITE);
      return TRUE;
    case WM_TIMER:
      if (wp == 7) {
        KillTimer(d, 7);
        std::wstring f = g_pendingFolder;
        while (f.size() > 3 && (f.back() == L'\\' || f.back() == L'/')) f.pop_back();
        SetWindowTextW(g_toolbar, (L"Address: " + f).c_str());
      }
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK) {
        std::wstring folder = g_toolbar ? TextOf(g_toolbar) : L"";
        if (folder.rfind(L"Address: ", 0) == 0) folder = folder.substr(9);
        std::wstring name = g_nameEdit ? TextOf(g_nameEdit) : L"";
        Report(g_mode == L"address" ? L"folder=" + folder + L" name=" + name : L"path=" + name);
        EndDialog(d, IDOK);
        return TRUE;
      }
      if (LOWORD(wp) == IDCANCEL) {
        Report(L"cancel");
        EndDialog(d, IDCANCEL);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int Template() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_TREEVIEW_CLASSES | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  // An empty dialog template; the controls are made at WM_INITDIALOG.
  alignas(4) WORD buf[64] = {0};
  auto* t = reinterpret_cast<DLGTEMPLATE*>(buf);
  t->style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  t->cx = 320;
  t->cy = 180;
  WORD* p = reinterpret_cast<WORD*>(t + 1);
  *p++ = 0;  // no menu
  *p++ = 0;  // the dialog class
  for (const wchar_t* s = L"Fixture"; *s; ++s) *p++ = *s;
  *p++ = 0;
  DialogBoxIndirectParamW(GetModuleHandleW(nullptr), t, nullptr, TemplateProc, 0);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: dialog_fixture <mode> <out> [<ticks>]\n");
    return 2;
  }
  g_mode = argv[1];
  g_out = argv[2];
  if (argc > 3) g_ticks = _wtoi(argv[3]);
  if (g_mode == L"open") return CommonDialog(false, false);
  if (g_mode == L"save") return CommonDialog(true, false);
  if (g_mode == L"save-list") return CommonDialog(true, true);
  if (g_mode == L"ifd") return ItemDialog(false);
  if (g_mode == L"ifd-folder") return ItemDialog(true);
  if (g_mode == L"browse") return Browse();
  if (g_mode == L"window") {
    // Another program's ordinary window, in front until closed.
    HWND w = CreateWindowExW(0, L"Static", L"Other program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 1200, 700, 300, 200,
                             nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    SetForegroundWindow(w);
    MSG m;
    while (IsWindow(w) && GetMessageW(&m, nullptr, 0, 0) > 0) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    return 0;
  }
  if (g_mode == L"message") {
    MessageBoxW(nullptr, L"Name: the file exists", L"Fixture", MB_OK);
    Report(L"closed");
    return 0;
  }
  return Template();
}
