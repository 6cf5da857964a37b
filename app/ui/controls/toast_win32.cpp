// The application identity toasts appear under, and the Windows Runtime
// steps of a toast over combase. The identity: name and AUMID "Tolvar", a
// Start-menu shortcut carrying the AUMID (made when missing), else the
// Windows PowerShell AUMID and no explicit process AUMID. Under Wine the
// toast manager cannot be activated: the compatibility answer is false and
// the notice stays in the window.
//
// MinGW has no headers for the toast and XML interfaces; the few methods
// used are called through their vtable slots (after IUnknown's three and
// IInspectable's three), by the interface ids the runtime publishes.
#include "app/base/win32.h"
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
const IID kIidXmlDocument = {0xf7f3a506, 0x1e87, 0x42d6, {0xbc, 0xfb, 0xb8, 0xc8, 0x09, 0xfa, 0x54, 0x94}};
const IID kIidXmlDocumentIO = {0x6cd0e74e, 0xee65, 0x4489, {0x9e, 0xbf, 0xca, 0x43, 0xe8, 0x7b, 0xa6, 0x37}};
const IID kIidToastFactory = {0x04124b20, 0x82c6, 0x4229, {0xb1, 0x09, 0xfd, 0x9e, 0xd4, 0x66, 0x2b, 0x53}};
const IID kIidToastManagerStatics = {0x50ac103f, 0xd235, 0x4598, {0xbb, 0xef, 0x98, 0xfe, 0x4d, 0x1a, 0x3a, 0xd4}};
constexpr int kFirstOwnSlot = 6;

// The function in a vtable slot of a COM object.
template <class Fn>
Fn Slot(IUnknown* object, int index) {
  return reinterpret_cast<Fn>((*reinterpret_cast<void***>(object))[index]);
}

// An HSTRING for the length of a call.
class HString {
 public:
  explicit HString(const std::wstring& text) {
    const Combase& rt = Runtime();
    if (rt.ok && FAILED(rt.createString(text.c_str(), static_cast<UINT32>(text.size()), &handle_))) handle_ = nullptr;
  }
  ~HString() {
    if (handle_) Runtime().deleteString(handle_);
  }
  HString(const HString&) = delete;
  HString& operator=(const HString&) = delete;
  void* get() const { return handle_; }
  bool ok() const { return handle_ != nullptr; }

 private:
  void* handle_ = nullptr;
};

IUnknown* Factory(const wchar_t* className, const IID& iid) {
  const Combase& rt = Runtime();
  HString name(className);
  if (!name.ok()) return nullptr;
  IUnknown* factory = nullptr;
  if (FAILED(rt.getFactory(name.get(), iid, reinterpret_cast<void**>(&factory)))) return nullptr;
  return factory;
}

class ComToastRuntime : public ZemToastRuntime {
 public:
  void* NewXmlDocument() override {
    const Combase& rt = Runtime();
    if (!rt.ok) return nullptr;
    HString name(L"Windows.Data.Xml.Dom.XmlDocument");
    IUnknown* instance = nullptr;
    if (!name.ok() || FAILED(rt.activate(name.get(), &instance))) return nullptr;
    return instance;
  }
  bool LoadXml(void* document, const std::wstring& xml) override {
    IUnknown* io = nullptr;
    if (FAILED(static_cast<IUnknown*>(document)->QueryInterface(kIidXmlDocumentIO, reinterpret_cast<void**>(&io))))
      return false;
    HString text(xml);
    using LoadFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, void*);
    const bool ok = text.ok() && SUCCEEDED(Slot<LoadFn>(io, kFirstOwnSlot)(io, text.get()));
    io->Release();
    return ok;
  }
  void* NewToast(void* document) override {
    IUnknown* dom = nullptr;
    if (FAILED(static_cast<IUnknown*>(document)->QueryInterface(kIidXmlDocument, reinterpret_cast<void**>(&dom))))
      return nullptr;
    IUnknown* toast = nullptr;
    if (IUnknown* factory = Factory(L"Windows.UI.Notifications.ToastNotification", kIidToastFactory)) {
      using CreateFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, IUnknown*, IUnknown**);
      if (FAILED(Slot<CreateFn>(factory, kFirstOwnSlot)(factory, dom, &toast))) toast = nullptr;
      factory->Release();
    }
    dom->Release();
    return toast;
  }
  void* NotifierFor(const std::wstring& aumid) override {
    IUnknown* manager = Factory(L"Windows.UI.Notifications.ToastNotificationManager", kIidToastManagerStatics);
    if (!manager) return nullptr;
    HString id(aumid);
    IUnknown* notifier = nullptr;
    using CreateWithIdFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, void*, IUnknown**);
    if (!id.ok() || FAILED(Slot<CreateWithIdFn>(manager, kFirstOwnSlot + 1)(manager, id.get(), &notifier)))
      notifier = nullptr;
    manager->Release();
    return notifier;
  }
  bool Show(void* notifier, void* toast) override {
    auto* n = static_cast<IUnknown*>(notifier);
    using ShowFn = HRESULT(STDMETHODCALLTYPE*)(IUnknown*, IUnknown*);
    return SUCCEEDED(Slot<ShowFn>(n, kFirstOwnSlot)(n, static_cast<IUnknown*>(toast)));
  }
  void Release(void* object) override {
    if (object) static_cast<IUnknown*>(object)->Release();
  }
};

ComToastRuntime g_comRuntime;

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

// The runtime is looked up at the first toast, not at start.
class SystemToastSink : public ZemToastSink {
 public:
  bool Show(const std::wstring& aumid, const std::wstring& title, const std::wstring& body, bool reminder) override {
    return ZemRuntimeToastSink(ZemSystemToastRuntime()).Show(aumid, title, body, reminder);
  }
};

SystemToastSink g_runtimeSink;
ZemToastSink* g_sink = &g_runtimeSink;
bool (*g_compatibleForTests)() = nullptr;

}  // namespace

ZemToastRuntime* ZemSystemToastRuntime() {
  static const bool available = ClassAvailable(L"Windows.Data.Xml.Dom.XmlDocument") &&
                                ClassAvailable(L"Windows.UI.Notifications.ToastNotificationManager");
  return available ? &g_comRuntime : nullptr;
}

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
