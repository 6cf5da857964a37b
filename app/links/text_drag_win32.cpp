// The text data object, its format enumerator and the shared drop source.
// Only CF_UNICODETEXT in an HGLOBAL is offered, for reading only.
#include "app/links/text_drag.h"

#include <new>

#include "app/base/win32.h"
#include <ole2.h>

#include "app/links/com_object.h"

namespace {

// Offers one piece of text to other programs through an OLE drag. ZemDragTextOut creates the data
// object and the drop source, hands both to ZemRunDragDrop and releases them when the loop
// returns. During the loop the system asks the drop source whether to go on, while a target asks
// the data object for its formats and its text. The hook held here is the only shared state; if
// set, it takes the place of the system's loop.
ZemDragDropHook g_hook = nullptr;

// tymed is a bit mask, so a caller that accepts several media still matches as long as global
// memory is among them. Null is answered with false, which lets QueryGetData pass its argument on
// unchecked.
bool IsOurFormat(const FORMATETC* f) {
  return f && f->cfFormat == CF_UNICODETEXT && (f->tymed & TYMED_HGLOBAL) && f->dwAspect == DVASPECT_CONTENT &&
         (f->lindex == -1 || f->lindex == 0) && f->ptd == nullptr;
}

FORMATETC OurFormat() { return FORMATETC{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

class FormatEnum final : public ZemComObject<IEnumFORMATETC, IID_IEnumFORMATETC> {
 public:
  explicit FormatEnum(ULONG position) : position_(position) {}
  HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override {
    if (!out || (count > 1 && !fetched)) return E_POINTER;
    ULONG n = 0;
    if (count > 0 && position_ == 0) {
      out[0] = OurFormat();
      position_ = 1;
      n = 1;
    }
    if (fetched) *fetched = n;
    // Asked for three from the start, it delivers one and returns S_FALSE. Asked for zero, it
    // returns S_OK and does not move.
    return n == count ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    ULONG left = position_ == 0 ? 1 : 0;
    // Skip(2) from the start moves to the end but returns S_FALSE, because only one format was
    // left; Skip(0) stays in place.
    position_ = count >= left ? 1 : position_;
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    position_ = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = new (std::nothrow) FormatEnum(position_);
    return *out ? S_OK : E_OUTOFMEMORY;
  }

 private:
  // 0 means the single format is still to come, 1 that it has been handed out or skipped.
  ULONG position_;
};

class TextDataObject final : public ZemComObject<IDataObject, IID_IDataObject> {
 public:
  explicit TextDataObject(std::wstring text) : text_(std::move(text)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_INVALIDARG;
    if (!IsOurFormat(format)) return DV_E_FORMATETC;
    // The terminating zero is included: "abc" takes 4 units, 8 bytes with the two-byte wchar_t of
    // Windows.
    const SIZE_T bytes = (text_.size() + 1) * sizeof(wchar_t);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!h) return E_OUTOFMEMORY;
    void* p = GlobalLock(h);
    if (!p) {
      GlobalFree(h);
      return E_OUTOFMEMORY;
    }
    memcpy(p, text_.c_str(), bytes);
    GlobalUnlock(h);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = h;
    // Null here leaves the block to the receiver, who frees it with ReleaseStgMedium. Every call
    // therefore allocates its own copy.
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override {
    return IsOurFormat(format) ? S_OK : DV_E_FORMATETC;
  }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override {
    if (out) out->ptd = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    *out = new (std::nothrow) FormatEnum(0);
    return *out ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  std::wstring text_;
};

class DropSource final : public ZemComObject<IDropSource, IID_IDropSource> {
 public:
  HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override {
    if (escape) return DRAGDROP_S_CANCEL;
    // The drop happens only when both buttons are up, so a drag can be made with either one.
    // Escape is tested first and wins if both happen together.
    if (!(keys & (MK_LBUTTON | MK_RBUTTON))) return DRAGDROP_S_DROP;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

}  // namespace

IDataObject* ZemTextDataObjectCreate(const std::wstring& text) { return new (std::nothrow) TextDataObject(text); }

IDropSource* ZemDropSourceCreate() { return new (std::nothrow) DropSource(); }

void ZemSetDragDropHookForTests(ZemDragDropHook hook) { g_hook = hook; }

long ZemRunDragDrop(IDataObject* data, IDropSource* source, unsigned long allowed, unsigned long* effect) {
  DWORD e = DROPEFFECT_NONE;
  HRESULT hr = g_hook ? g_hook(data, source, allowed, &e) : DoDragDrop(data, source, allowed, &e);
  if (effect) *effect = e;
  return hr;
}

long ZemDragTextOut(const std::wstring& text) {
  if (text.empty()) return S_FALSE;
  IDataObject* data = ZemTextDataObjectCreate(text);
  IDropSource* source = ZemDropSourceCreate();
  HRESULT hr = E_OUTOFMEMORY;
  // Either creation can fail alone, so the loop needs both, and each pointer is checked again
  // before its release.
  if (data && source) {
    unsigned long effect = 0;
    hr = ZemRunDragDrop(data, source, DROPEFFECT_COPY, &effect);
  }
  if (source) source->Release();
  if (data) data->Release();
  return hr;
}
