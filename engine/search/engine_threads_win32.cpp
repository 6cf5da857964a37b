// COM apartment of the engine threads.
#include "engine/foundation/win32.h"

#include <objbase.h>

#include "engine/search/engine_threads.h"

namespace rg_Zemlok_WenJianSouSuo {

ComApartmentScope::ComApartmentScope() {
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  joined_ = SUCCEEDED(hr);
}

ComApartmentScope::~ComApartmentScope() {
  if (joined_) CoUninitialize();
}

}  // namespace rg_Zemlok_WenJianSouSuo
