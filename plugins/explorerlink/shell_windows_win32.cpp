// The system's shell windows collection as a source of shell windows.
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
    leftOut = ReadShellWindowRecords(count, [windows](long i, ShellWindowRecord* r) {
      VARIANT index;
      VariantInit(&index);
      index.vt = VT_I4;
      index.lVal = i;
      IDispatch* item = nullptr;
      IWebBrowser2* browser = nullptr;
      SHANDLE_PTR hwnd = 0;
      const bool read = SUCCEEDED(windows->Item(index, &item)) && item &&
                        SUCCEEDED(item->QueryInterface(IID_IWebBrowser2, reinterpret_cast<void**>(&browser))) &&
                        browser && SUCCEEDED(browser->get_HWND(&hwnd));
      if (read) {
        wchar_t cls[64] = {};
        if (GetClassNameW(reinterpret_cast<HWND>(hwnd), cls, 64) > 0) r->className = cls;
        if (r->className == L"CabinetWClass") {
          r->path = FolderPathOfWindow(browser);
          BSTR name = nullptr;
          if (SUCCEEDED(browser->get_LocationName(&name)) && name) r->locationName.assign(name, SysStringLen(name));
          if (name) SysFreeString(name);
        }
      }
      Release(browser);
      Release(item);
      VariantClear(&index);
      return read;
    }, out);
    windows->Release();
    return true;
  }
};

}  // namespace

std::unique_ptr<ShellWindowsSource> MakeComShellWindowsSource() { return std::make_unique<ComShellWindows>(); }
