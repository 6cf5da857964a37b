/*
 * Implements the COM callback: events arriving on engine threads become bits in one atomic word,
 * which the tick collects with TakeFlags, while the reference count decides when the object
 * deletes itself.
 */
#include "app/preview/media/backend/media_backend.h"

// {fee7c112-e776-42b5-9bbf-0048524e2bd5}
const IID kZemIidMediaEngineNotify = {0xfee7c112, 0xe776, 0x42b5, {0x9b, 0xbf, 0x00, 0x48, 0x52, 0x4e, 0x2b, 0xd5}};

HRESULT STDMETHODCALLTYPE ZemMediaNotify::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kZemIidMediaEngineNotify)) {
    *out = static_cast<ZemMediaEngineNotifyInterface*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE ZemMediaNotify::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }

ULONG STDMETHODCALLTYPE ZemMediaNotify::Release() {
  // The count starts at 1 for the creator. It is returned from the local, because the object may
  // already be deleted.
  const LONG left = InterlockedDecrement(&refs_);
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT STDMETHODCALLTYPE ZemMediaNotify::EventNotify(DWORD event, DWORD_PTR, DWORD) {
  int32_t bit = 0;
  switch (event) {
    case kZemMediaEventLoadedMetadata: bit = kZemMediaBitMetadata; break;
    case kZemMediaEventPlay: bit = kZemMediaBitPlay; break;
    case kZemMediaEventPause: bit = kZemMediaBitPause; break;
    case kZemMediaEventEnded: bit = kZemMediaBitEnded; break;
    case kZemMediaEventError: bit = kZemMediaBitError; break;
    default: return S_OK;
  }
  // Or keeps bits not yet taken: play (4) and pause (8) before one tick give 12, without their
  // order.
  flags_.fetch_or(bit);
  return S_OK;
}
