// The sources of shell windows: the system's collection, and the records of
// a file that the debug switch ZEM_DEBUG_EXPLORER_WINDOWS names.
#include <windows.h>
// After windows.h.
#include <exdisp.h>
#include <servprov.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

#include "plugins/explorerlink/explorerlink.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// The service id of the window's top-level browser.
const GUID kTopLevelBrowser = {0x4c96be40, 0x915c, 0x11cf, {0x99, 0xd3, 0x00, 0xaa, 0x00, 0x4a, 0xe8, 0x37}};

template <class T>
void Release(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

// The file-system path of the folder the window shows; empty when any step
// fails or the folder has none.
std::wstring FolderPathOfWindow(IWebBrowser2* browser) {
  IServiceProvider* services = nullptr;
  IShellBrowser* shell = nullptr;
  IShellView* view = nullptr;
  IFolderView* folderView = nullptr;
  IPersistFolder2* folder = nullptr;
  PIDLIST_ABSOLUTE pidl = nullptr;
  std::wstring path;
  if (SUCCEEDED(browser->QueryInterface(IID_IServiceProvider, reinterpret_cast<void**>(&services))) && services &&
      SUCCEEDED(services->QueryService(kTopLevelBrowser, IID_IShellBrowser, reinterpret_cast<void**>(&shell))) &&
      shell && SUCCEEDED(shell->QueryActiveShellView(&view)) && view &&
      SUCCEEDED(view->QueryInterface(IID_IFolderView, reinterpret_cast<void**>(&folderView))) && folderView &&
      SUCCEEDED(folderView->GetFolder(IID_IPersistFolder2, reinterpret_cast<void**>(&folder))) && folder &&
      SUCCEEDED(folder->GetCurFolder(&pidl)) && pidl) {
    wchar_t buf[1024] = {};
    if (SHGetPathFromIDListEx(pidl, buf, 1024, GPFIDL_DEFAULT)) path = buf;
  }
  if (pidl) ILFree(pidl);
  Release(folder);
  Release(folderView);
  Release(view);
  Release(shell);
  Release(services);
  return path;
}

class ComShellWindows : public ShellWindowsSource {
 public:
  bool Windows(std::vector<ShellWindowRecord>* out) override {
    out->clear();
    IShellWindows* windows = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_ALL, IID_IShellWindows,
                                reinterpret_cast<void**>(&windows))) ||
        !windows)
      return false;
    long count = 0;
    // A count that cannot be read is no list of zero windows.
    if (FAILED(windows->get_Count(&count)) || count < 0) {
      windows->Release();
      return false;
    }
    for (long i = 0; i < count; ++i) {
      ShellWindowRecord r;
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = i;
      IDispatch* item = nullptr;
      IWebBrowser2* browser = nullptr;
      SHANDLE_PTR hwnd = 0;
      if (FAILED(windows->Item(index, &item)) || !item ||
          FAILED(item->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) || !browser ||
          FAILED(browser->get_HWND(&hwnd))) {
        r.failed = true;
      } else {
        wchar_t cls[64] = {};
        if (GetClassNameW(reinterpret_cast<HWND>(hwnd), cls, 64) > 0) r.className = cls;
        if (r.className == L"CabinetWClass") {
          r.path = FolderPathOfWindow(browser);
          BSTR name = nullptr;
          if (SUCCEEDED(browser->get_LocationName(&name)) && name) r.locationName.assign(name, SysStringLen(name));
          if (name) SysFreeString(name);
        }
      }
      Release(browser);
      Release(item);
      VariantClear(&index);
      out->push_back(std::move(r));
    }
    windows->Release();
    return true;
  }
};

class FileShellWindows : public ShellWindowsSource {
 public:
  explicit FileShellWindows(const std::wstring& file) : file_(file) {}
  bool Windows(std::vector<ShellWindowRecord>* out) override {
    out->clear();
    std::string bytes;
    if (!ReadAll(&bytes)) return false;
    picojson::value v;
    if (!SidebarParseJson(bytes, &v)) return false;
    const picojson::value* list = &v;
    if (v.is<picojson::object>()) {
      const picojson::object& o = v.get<picojson::object>();
      auto hold = o.find("hold_ms");
      if (hold != o.end() && hold->second.is<double>())
        Sleep(static_cast<DWORD>(std::min(60000.0, std::max(0.0, hold->second.get<double>()))));
      if (!GetJsonStringW(o, "fail").empty()) return false;
      auto w = o.find("windows");
      if (w == o.end()) return false;
      list = &w->second;
    }
    if (!list->is<picojson::array>()) return false;
    for (const picojson::value& e : list->get<picojson::array>()) {
      ShellWindowRecord r;
      if (!e.is<picojson::object>()) {
        r.failed = true;
      } else {
        const picojson::object& o = e.get<picojson::object>();
        r.className = GetJsonStringW(o, "class");
        r.path = GetJsonStringW(o, "path");
        r.locationName = GetJsonStringW(o, "location");
        r.failed = !GetJsonStringW(o, "fail").empty();
      }
      out->push_back(std::move(r));
    }
    return true;
  }

 private:
  bool ReadAll(std::string* bytes) {
    HANDLE h = CreateFileW(file_.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    char buf[65536];
    DWORD got = 0;
    while (bytes->size() < (16u << 20) && ReadFile(h, buf, sizeof buf, &got, nullptr) && got) bytes->append(buf, got);
    CloseHandle(h);
    return true;
  }
  std::wstring file_;
};

}  // namespace

std::unique_ptr<ShellWindowsSource> MakeComShellWindowsSource() { return std::make_unique<ComShellWindows>(); }

std::unique_ptr<ShellWindowsSource> MakeShellWindowsSource() {
  wchar_t file[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ZEM_DEBUG_EXPLORER_WINDOWS", file, MAX_PATH);
  if (n > 0 && n < MAX_PATH) return std::make_unique<FileShellWindows>(file);
  return MakeComShellWindowsSource();
}
