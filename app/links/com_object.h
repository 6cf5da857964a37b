// IUnknown for the program's small COM objects: one interface, a reference
// count changed with interlocked operations, deleted at zero references.
#pragma once
#include "app/base/win32.h"
#include <unknwn.h>

template <typename Interface, const IID& Iid>
class ZemComObject : public Interface {
 public:
  virtual ~ZemComObject() = default;
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == Iid) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

 private:
  LONG refs_ = 1;
};
