// meta's property source over the Windows property system (propsys.dll,
// resolved once at run time). Under Wine SHGetPropertyStoreFromParsingName
// answers E_NOTIMPL and PSGetNameFromPropertyKey aborts the process, so
// tests install a fake source (SetLuaPropertySource) and never reach these
// calls. COM is initialised around every call on the calling thread.
#include "engine/foundation/win32.h"

#include <objbase.h>
#include <propsys.h>
#include <shobjidl.h>

#include <atomic>
#include <mutex>

#include "engine/lua/lua_host.h"
#include "engine/lua/lua_meta_win32.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

using OpenStoreFn = HRESULT(WINAPI*)(PCWSTR, IBindCtx*, GETPROPERTYSTOREFLAGS, REFIID, void**);
using KeyFromNameFn = HRESULT(WINAPI*)(PCWSTR, PROPERTYKEY*);
using NameFromKeyFn = HRESULT(WINAPI*)(REFPROPERTYKEY, PWSTR*);
using ClearFn = HRESULT(WINAPI*)(PROPVARIANT*);
using FreeFn = void(WINAPI*)(void*);

struct PropSys {
  OpenStoreFn open = nullptr;
  KeyFromNameFn keyFromName = nullptr;
  NameFromKeyFn nameFromKey = nullptr;
  ClearFn clear = nullptr;
  FreeFn free = nullptr;
};

const PropSys& Functions() {
  static PropSys f;
  static std::once_flag once;
  std::call_once(once, [] {
    HMODULE ps = GetModuleHandleW(L"propsys.dll");
    if (!ps) ps = LoadLibraryW(L"propsys.dll");
    HMODULE shell = GetModuleHandleW(L"shell32.dll");
    if (!shell) shell = LoadLibraryW(L"shell32.dll");
    if (shell) f.open = reinterpret_cast<OpenStoreFn>(GetProcAddress(shell, "SHGetPropertyStoreFromParsingName"));
    if (!f.open && ps)
      f.open = reinterpret_cast<OpenStoreFn>(GetProcAddress(ps, "SHGetPropertyStoreFromParsingName"));
    if (ps) {
      f.keyFromName = reinterpret_cast<KeyFromNameFn>(GetProcAddress(ps, "PSGetPropertyKeyFromName"));
      f.nameFromKey = reinterpret_cast<NameFromKeyFn>(GetProcAddress(ps, "PSGetNameFromPropertyKey"));
    }
    if (HMODULE ole = GetModuleHandleW(L"ole32.dll")) {
      f.clear = reinterpret_cast<ClearFn>(GetProcAddress(ole, "PropVariantClear"));
      f.free = reinterpret_cast<FreeFn>(GetProcAddress(ole, "CoTaskMemFree"));
    }
  });
  return f;
}

class ComScope {
 public:
  ComScope() {
    HRESULT hr = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (hr == RPC_E_CHANGED_MODE) hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ok_ = SUCCEEDED(hr);
  }
  ~ComScope() {
    if (ok_) CoUninitialize();
  }
  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

int64_t FileTimeMs(const FILETIME& ft) {
  const uint64_t t = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  return int64_t(t / 10000) - 11644473600000LL;
}

void PushWide(lua_State* L, const wchar_t* s) {
  if (!s) return lua_pushnil(L);
  std::wstring w(s);
  while (!w.empty() && w.back() == 0) w.pop_back();
  const std::string u = zem::Utf16ToUtf8(w);
  lua_pushlstring(L, u.data(), u.size());
}

void PushScalar(lua_State* L, const PROPVARIANT& v) {
  switch (v.vt) {
    case VT_I1: return lua_pushinteger(L, v.cVal);
    case VT_I2: return lua_pushinteger(L, v.iVal);
    case VT_I4: case VT_INT: case VT_ERROR: return lua_pushinteger(L, v.lVal);
    case VT_UI1: return lua_pushinteger(L, v.bVal);
    case VT_UI2: return lua_pushinteger(L, v.uiVal);
    case VT_UI4: case VT_UINT: return lua_pushinteger(L, v.ulVal);
    case VT_I8: return lua_pushinteger(L, v.hVal.QuadPart);
    case VT_UI8: return lua_pushinteger(L, lua_Integer(v.uhVal.QuadPart));
    case VT_R4: return lua_pushnumber(L, v.fltVal);
    case VT_R8: return lua_pushnumber(L, v.dblVal);
    case VT_BOOL: return lua_pushboolean(L, v.boolVal != 0);
    case VT_BSTR: return PushWide(L, v.bstrVal);
    case VT_LPWSTR: return PushWide(L, v.pwszVal);
    case VT_FILETIME: {
      if (v.filetime.dwHighDateTime == 0 && v.filetime.dwLowDateTime == 0) return lua_pushnil(L);
      return lua_pushinteger(L, FileTimeMs(v.filetime));
    }
    default: return lua_pushnil(L);
  }
}

template <class T, class Push>
void PushVector(lua_State* L, const T* items, ULONG n, Push push) {
  lua_createtable(L, int(n < 4096 ? n : 4096), 0);
  for (ULONG i = 0; i < n; ++i) {
    push(items[i]);
    lua_rawseti(L, -2, lua_Integer(i) + 1);
  }
}

}  // namespace

void LuaPushPropertyValue(lua_State* L, const PROPERTYKEY& key, const PROPVARIANT& v) {
  static const GUID kAudioSummary = {0x64440490, 0x4C8B, 0x11D1, {0x8B, 0x70, 0x08, 0x00, 0x36, 0xB1, 0x1A, 0x03}};
  if (v.vt == VT_UI8 && IsEqualGUID(key.fmtid, kAudioSummary) && key.pid == 3)
    return lua_pushinteger(L, lua_Integer(v.uhVal.QuadPart / 10000));
  if (!(v.vt & VT_VECTOR)) return PushScalar(L, v);
  lua_checkstack(L, 4);
  switch (v.vt & ~VT_VECTOR) {
    case VT_I2: return PushVector(L, v.cai.pElems, v.cai.cElems, [&](SHORT x) { lua_pushinteger(L, x); });
    case VT_I4: return PushVector(L, v.cal.pElems, v.cal.cElems, [&](LONG x) { lua_pushinteger(L, x); });
    case VT_UI2: return PushVector(L, v.caui.pElems, v.caui.cElems, [&](USHORT x) { lua_pushinteger(L, x); });
    case VT_UI4: return PushVector(L, v.caul.pElems, v.caul.cElems, [&](ULONG x) { lua_pushinteger(L, x); });
    case VT_I8:
      return PushVector(L, v.cah.pElems, v.cah.cElems, [&](LARGE_INTEGER x) { lua_pushinteger(L, x.QuadPart); });
    case VT_UI8:
      return PushVector(L, v.cauh.pElems, v.cauh.cElems,
                        [&](ULARGE_INTEGER x) { lua_pushinteger(L, lua_Integer(x.QuadPart)); });
    case VT_R4: return PushVector(L, v.caflt.pElems, v.caflt.cElems, [&](float x) { lua_pushnumber(L, x); });
    case VT_R8: return PushVector(L, v.cadbl.pElems, v.cadbl.cElems, [&](double x) { lua_pushnumber(L, x); });
    case VT_BOOL:
      return PushVector(L, v.cabool.pElems, v.cabool.cElems, [&](VARIANT_BOOL x) { lua_pushboolean(L, x != 0); });
    case VT_LPWSTR: return PushVector(L, v.calpwstr.pElems, v.calpwstr.cElems, [&](LPWSTR x) { PushWide(L, x); });
    case VT_FILETIME:
      return PushVector(L, v.cafiletime.pElems, v.cafiletime.cElems, [&](FILETIME x) {
        if (x.dwHighDateTime == 0 && x.dwLowDateTime == 0) lua_pushnil(L);
        else lua_pushinteger(L, FileTimeMs(x));
      });
    default: {
      lua_createtable(L, 0, 0);
      return;
    }
  }
}

namespace {

class SystemSource : public LuaPropertySource {
 public:
  void PushProperty(lua_State* L, const std::wstring& path, const std::wstring& name) override {
    const PropSys& f = Functions();
    ComScope com;
    IPropertyStore* store = nullptr;
    PROPERTYKEY key{};
    if (!com.ok() || !f.open || !f.keyFromName ||
        FAILED(f.open(path.c_str(), nullptr, GPS_BESTEFFORT, IID_IPropertyStore, reinterpret_cast<void**>(&store))) ||
        !store) {
      lua_pushnil(L);
      return;
    }
    PROPVARIANT v;
    PropVariantInit(&v);
    if (SUCCEEDED(f.keyFromName(name.c_str(), &key)) && SUCCEEDED(store->GetValue(key, &v))) LuaPushPropertyValue(L, key, v);
    else lua_pushnil(L);
    if (f.clear) f.clear(&v);
    store->Release();
  }
  std::vector<std::string> PropertyNames(const std::wstring& path) override {
    std::vector<std::string> names;
    const PropSys& f = Functions();
    ComScope com;
    IPropertyStore* store = nullptr;
    if (!com.ok() || !f.open || !f.nameFromKey ||
        FAILED(f.open(path.c_str(), nullptr, GPS_BESTEFFORT, IID_IPropertyStore, reinterpret_cast<void**>(&store))) ||
        !store)
      return names;
    DWORD count = 0;
    if (SUCCEEDED(store->GetCount(&count))) {
      for (DWORD i = 0; i < count; ++i) {
        PROPERTYKEY key{};
        PWSTR name = nullptr;
        if (FAILED(store->GetAt(i, &key)) || FAILED(f.nameFromKey(key, &name)) || !name) continue;
        std::wstring w(name);
        if (f.free) f.free(name);
        while (!w.empty() && w.back() == 0) w.pop_back();
        if (!w.empty()) names.push_back(zem::Utf16ToUtf8(w));
      }
    }
    store->Release();
    return names;
  }
};

std::atomic<LuaPropertySource*> g_source{nullptr};

}  // namespace

LuaPropertySource& SystemPropertySource() {
  static SystemSource source;
  return source;
}

void SetLuaPropertySource(LuaPropertySource* source) { g_source.store(source); }

LuaPropertySource& CurrentPropertySource() {
  LuaPropertySource* s = g_source.load();
  return s ? *s : SystemPropertySource();
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
