// The application identity toasts appear under, and the Windows Runtime sink.
// The identity: name and AUMID "Tolvar", a Start-menu shortcut carrying the
// AUMID (made when missing), else the Windows PowerShell AUMID and no
// explicit process AUMID. Under Wine the toast manager cannot be activated:
// the compatibility answer is false and the notice stays in the window.
//
// Debt: the sink stops after activating the XML document and the toast
// manager; loading the template, filling the two text elements and showing
// through the notifier are not written yet, so it answers false everywhere.
#include "app/shell/win32.h"
#include "app/ui/controls/toast.h"

#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <string>

namespace {

SRWLOCK g_identityLock = SRWLOCK_INIT;
std::wstring g_appName, g_aumid;
bool g_initialised = false;
constexpr wchar_t kPowerShellAumid[] = L"{1AC14E77-02E7-4E5D-B744-2EB1AE5198B7}\\WindowsPowerShell\\v1.0\\powershell.exe";

// combase, looked up at run time (no import of the Windows Runtime).
using CreateStringFn = HRESULT(WINAPI*)(const wchar_t*, UINT32, void**);
using DeleteStringFn = HRESULT(WINAPI*)(void*);
using GetFactoryFn = HRESULT(WINAPI*)(void*, REFIID, void**);
using ActivateFn = HRESULT(WINAPI*)(void*, IUnknown**);

struct Combase {
  CreateStringFn createString = nullptr;
  DeleteStringFn deleteString = nullptr;
  GetFactoryFn getFactory = nullptr;
  ActivateFn activate = nullptr;
  bool ok = false;
};

const Combase& Runtime() {
  static Combase c = [] {
    Combase r;
    if (HMODULE m = LoadLibraryW(L"combase.dll")) {
      r.createString = reinterpret_cast<CreateStringFn>(GetProcAddress(m, "WindowsCreateString"));
      r.deleteString = reinterpret_cast<DeleteStringFn>(GetProcAddress(m, "WindowsDeleteString"));
      r.getFactory = reinterpret_cast<GetFactoryFn>(GetProcAddress(m, "RoGetActivationFactory"));
      r.activate = reinterpret_cast<ActivateFn>(GetProcAddress(m, "RoActivateInstance"));
      r.ok = r.createString && r.deleteString && r.getFactory && r.activate;
    }
    return r;
  }();
  return c;
}

// IActivationFactory.
const IID kIidActivationFactory = {0x00000035, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// An activatable class is there: its factory can be had.
bool ClassAvailable(const wchar_t* name) {
  const Combase& rt = Runtime();
  if (!rt.ok) return false;
  void* hs = nullptr;
  if (FAILED(rt.createString(name, static_cast<UINT32>(wcslen(name)), &hs))) return false;
  IUnknown* factory = nullptr;
  const HRESULT hr = rt.getFactory(hs, kIidActivationFactory, reinterpret_cast<void**>(&factory));
  rt.deleteString(hs);
  if (FAILED(hr) || !factory) return false;
  factory->Release();
  return true;
}

bool MakeShortcut(const std::wstring& aumid) {
  wchar_t* programs = nullptr;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_Programs, 0, nullptr, &programs))) return false;
  const std::wstring path = std::wstring(programs) + L"\\" + g_appName + L".lnk";
  CoTaskMemFree(programs);
  wchar_t exe[MAX_PATH];
  if (!GetModuleFileNameW(nullptr, exe, MAX_PATH)) return false;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  bool ok = SUCCEEDED(link->SetPath(exe));
  IPropertyStore* store = nullptr;
  if (ok && SUCCEEDED(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store)))) {
    PROPVARIANT value;
    ok = SUCCEEDED(InitPropVariantFromString(aumid.c_str(), &value)) &&
         SUCCEEDED(store->SetValue(PKEY_AppUserModel_ID, value)) && SUCCEEDED(store->Commit());
    PropVariantClear(&value);
    store->Release();
  } else {
    ok = false;
  }
  IPersistFile* file = nullptr;
  if (ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
    ok = SUCCEEDED(file->Save(path.c_str(), TRUE));
    file->Release();
  } else {
    ok = false;
  }
  link->Release();
  return ok;
}

class RuntimeToastSink : public ZemToastSink {
 public:
  bool Show(const std::wstring&, const std::wstring&, const std::wstring&, bool) override {
    if (!ClassAvailable(L"Windows.Data.Xml.Dom.XmlDocument")) return false;
    if (!ClassAvailable(L"Windows.UI.Notifications.ToastNotificationManager")) return false;
    return false;  // see the debt note above
  }
};

RuntimeToastSink g_runtimeSink;
ZemToastSink* g_sink = &g_runtimeSink;
bool (*g_compatibleForTests)() = nullptr;

}  // namespace

ZemToastSink* ZemActiveToastSink() { return g_sink; }
void ZemSetToastSinkForTests(ZemToastSink* sink) {
  g_sink = sink ? sink : &g_runtimeSink;
  // A recording sink stands for a system with toasts.
  g_compatibleForTests = sink ? +[] { return true; } : nullptr;
}

bool ZemToastCompatible() {
  if (g_compatibleForTests) return g_compatibleForTests();
  static const bool compatible = ClassAvailable(L"Windows.UI.Notifications.ToastNotificationManager");
  return compatible;
}

void ZemToastInit() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);  // a thread with an apartment keeps it
  AcquireSRWLockExclusive(&g_identityLock);
  if (!g_initialised) {
    g_initialised = true;
    g_appName = L"Tolvar";
    g_aumid = L"Tolvar";
    if (ZemToastCompatible() && !g_appName.empty() && !g_aumid.empty() && !g_compatibleForTests) {
      if (!MakeShortcut(g_aumid)) g_aumid = kPowerShellAumid;
      else SetCurrentProcessExplicitAppUserModelID(g_aumid.c_str());
    }
  }
  ReleaseSRWLockExclusive(&g_identityLock);
}

std::wstring ZemToastAumid() {
  AcquireSRWLockShared(&g_identityLock);
  std::wstring a = g_aumid;
  ReleaseSRWLockShared(&g_identityLock);
  return a;
}
