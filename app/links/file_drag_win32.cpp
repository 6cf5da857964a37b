// The file drag out of the list (the shell's data object for the items, or
// ours with CF_HDROP when the shell gives none) and the search windows' drop
// target, which hands files and text to a plug-in's sidebar group.
#include "app/links/file_drag.h"

#include "app/base/win32.h"
#include <ole2.h>

#include "app/links/com_object.h"
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <new>

#include "app/links/links_engine.h"
#include "app/links/shell_files.h"
#include "app/links/text_drag.h"
#include "app/core/model/search_window.h"

namespace {

ZemLastDragPaths g_last;
ZemDropHooks g_hooks;

HGLOBAL BlockOf(const void* bytes, size_t size) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
  if (!h) return nullptr;
  void* p = GlobalLock(h);
  if (!p) {
    GlobalFree(h);
    return nullptr;
  }
  std::memcpy(p, bytes, size);
  GlobalUnlock(h);
  return h;
}

CLIPFORMAT PreferredEffectFormat() {
  return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"Preferred DropEffect"));
}

// Formats held as bytes, handed out as HGLOBAL copies; SetData adds or replaces one.
class FileDataObject final : public ZemComObject<IDataObject, IID_IDataObject> {
 public:
  struct Entry {
    CLIPFORMAT format;
    std::string bytes;
  };
  explicit FileDataObject(std::vector<Entry> entries) : entries_(std::move(entries)) {}
  HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override {
    if (!format || !medium) return E_POINTER;
    const Entry* e = Find(format);
    if (!e) return DV_E_FORMATETC;
    HGLOBAL h = BlockOf(e->bytes.data(), e->bytes.size());
    if (!h) return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = h;
    medium->pUnkForRelease = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override { return Find(format) ? S_OK : DV_E_FORMATETC; }
  HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override {
    if (!out) return E_POINTER;
    if (!in) return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    return in->ptd ? S_OK : DATA_S_SAMEFORMATETC;
  }
  HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override {
    if (!format || !medium || medium->tymed != TYMED_HGLOBAL || !(format->tymed & TYMED_HGLOBAL)) return E_NOTIMPL;
    const void* p = GlobalLock(medium->hGlobal);
    if (!p) return E_INVALIDARG;
    std::string bytes(static_cast<const char*>(p), GlobalSize(medium->hGlobal));
    GlobalUnlock(medium->hGlobal);
    bool replaced = false;
    for (Entry& e : entries_)
      if (e.format == format->cfFormat) {
        e.bytes = bytes;
        replaced = true;
      }
    if (!replaced) entries_.push_back(Entry{format->cfFormat, bytes});
    if (release) ReleaseStgMedium(medium);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (direction != DATADIR_GET) return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const Entry& e : entries_) formats.push_back(FORMATETC{e.format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL});
    return SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), out);
  }
  HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
    return OLE_E_ADVISENOTSUPPORTED;
  }
  HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
  HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }

 private:
  const Entry* Find(const FORMATETC* f) const {
    if (!f || !(f->tymed & TYMED_HGLOBAL)) return nullptr;
    for (const Entry& e : entries_)
      if (e.format == f->cfFormat) return &e;
    return nullptr;
  }
  std::vector<Entry> entries_;
};

// The shell's data object for the items; null when it has none (Wine).
IDataObject* ShellDataObject(const std::vector<PIDLIST_ABSOLUTE>& items) {
  if (items.empty()) return nullptr;
  IShellItemArray* array = nullptr;
  if (FAILED(SHCreateShellItemArrayFromIDLists(static_cast<UINT>(items.size()),
                                               const_cast<PCIDLIST_ABSOLUTE_ARRAY>(items.data()), &array)))
    return nullptr;
  IDataObject* data = nullptr;
  if (FAILED(array->BindToHandler(nullptr, BHID_DataObject, IID_IDataObject, reinterpret_cast<void**>(&data))))
    data = nullptr;
  array->Release();
  return data;
}

void SetPreferredCopy(IDataObject* data) {
  const DWORD copy = DROPEFFECT_COPY;
  HGLOBAL h = BlockOf(&copy, sizeof copy);
  if (!h) return;
  FORMATETC f{PreferredEffectFormat(), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  m.tymed = TYMED_HGLOBAL;
  m.hGlobal = h;
  if (FAILED(data->SetData(&f, &m, TRUE))) GlobalFree(h);
}

void SetDragImage(IDataObject* data, const std::wstring& first) {
  IDragSourceHelper* helper = nullptr;
  if (FAILED(CoCreateInstance(CLSID_DragDropHelper, nullptr, CLSCTX_ALL, IID_IDragSourceHelper,
                              reinterpret_cast<void**>(&helper))))
    return;
  IShellItemImageFactory* factory = nullptr;
  if (SUCCEEDED(SHCreateItemFromParsingName(first.c_str(), nullptr, IID_IShellItemImageFactory,
                                            reinterpret_cast<void**>(&factory)))) {
    HBITMAP bitmap = nullptr;
    if (SUCCEEDED(factory->GetImage(SIZE{120, 120}, SIIGBF_RESIZETOFIT, &bitmap)) && bitmap) {
      BITMAP info{};
      GetObjectW(bitmap, sizeof info, &info);
      SHDRAGIMAGE image{};
      image.sizeDragImage = SIZE{info.bmWidth, info.bmHeight};
      image.ptOffset = POINT{info.bmWidth / 2, info.bmHeight / 2};
      image.hbmpDragImage = bitmap;
      image.crColorKey = CLR_NONE;
      if (FAILED(helper->InitializeFromBitmap(&image, data))) DeleteObject(bitmap);
    }
    factory->Release();
  }
  helper->Release();
}

class DropTarget final : public ZemComObject<IDropTarget, IID_IDropTarget> {
 public:
  explicit DropTarget(HWND hwnd) : hwnd_(hwnd) {}
  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
    acceptable_ = false;
    if (data) {
      FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
      acceptable_ = data->QueryGetData(&files) == S_OK || data->QueryGetData(&text) == S_OK;
    }
    {
      Scope s(hwnd_);
      if (s.window && g_hooks.dropActive) g_hooks.dropActive(acceptable_);
    }
    return DragOver(keys, pt, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL pt, DWORD* effect) override {
    if (effect) *effect = DROPEFFECT_NONE;
    Scope s(hwnd_);
    if (!s.window || !acceptable_) return S_OK;
    int group = -1, item = -1;
    if (Hit(pt, &group, &item)) {
      if (g_hooks.dropOver) g_hooks.dropOver(group, item);
      if (effect) *effect = DROPEFFECT_COPY;
    } else if (g_hooks.dropOver) {
      g_hooks.dropOver(-1, -1);
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    acceptable_ = false;
    Scope s(hwnd_);
    if (s.window) ClearDropState();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL pt, DWORD* effect) override {
    if (effect) *effect = DROPEFFECT_NONE;
    acceptable_ = false;
    Scope s(hwnd_);
    if (!s.window) return S_OK;
    ClearDropState();
    int group = -1, item = -1;
    if (!Hit(pt, &group, &item)) return S_OK;
    ZemDropPayload payload;
    ZemReadDropPayload(data, &payload);
    if ((!payload.paths.empty() || !payload.text.empty()) && g_hooks.deliver) {
      g_hooks.deliver(group, item, payload);
      if (effect) *effect = DROPEFFECT_COPY;
    }
    return S_OK;
  }

 private:
  // The target's window made current for the call; the previous one back after.
  struct Scope {
    explicit Scope(HWND hwnd) : previous(ZemSearchWindow::Cur()) {
      window = ZemSearchWindow::FromHwnd(hwnd);
      if (window) ZemSearchWindow::SetCur(window);
    }
    ~Scope() {
      if (window) ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(previous) ? previous : nullptr);
    }
    ZemSearchWindow* previous;
    ZemSearchWindow* window = nullptr;
  };
  bool Hit(POINTL pt, int* group, int* item) const {
    POINT p{pt.x, pt.y};
    ScreenToClient(hwnd_, &p);
    if (!g_hooks.hitTest || !g_hooks.hitTest(p.x, p.y, group, item)) return false;
    return g_hooks.droppable && g_hooks.droppable(*group);
  }
  static void ClearDropState() {
    if (g_hooks.dropActiveNow && g_hooks.dropActiveNow() && g_hooks.dropActive) g_hooks.dropActive(false);
  }
  HWND hwnd_;
  bool acceptable_ = false;
};

}  // namespace

const ZemLastDragPaths& ZemLastDrag() { return g_last; }

IDataObject* ZemFileDataObjectCreate(const std::vector<std::wstring>& paths) {
  const DWORD copy = DROPEFFECT_COPY;
  std::vector<FileDataObject::Entry> entries;
  entries.push_back({CF_HDROP, ZemFileListBlock(paths)});
  entries.push_back({PreferredEffectFormat(), std::string(reinterpret_cast<const char*>(&copy), sizeof copy)});
  return new (std::nothrow) FileDataObject(std::move(entries));
}

void ZemStartFileDrag(const std::vector<int32_t>& fileIds) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemLinksEngineHandle();
  if (!w || !w->hwnd || !engine) return;
  std::vector<std::wstring> paths;
  for (int32_t id : fileIds) {
    if (id < 0 || ZemLinksEngine().getParentId(engine, id) == -1) continue;
    std::wstring p = ZemFilePath(id);
    if (!p.empty()) paths.push_back(std::move(p));
  }
  if (paths.empty()) return;
  // The shell's item for a path costs a look at the disk (about 1.5 ms a
  // path under Wine): a large selection goes as a plain file list instead,
  // so the window is not held for minutes before the drag starts.
  std::vector<PIDLIST_ABSOLUTE> items;
  if (paths.size() <= kZemDragShellItemsMax)
    for (const std::wstring& p : paths)
      if (PIDLIST_ABSOLUTE item = ILCreateFromPathW(p.c_str())) items.push_back(item);
  IDataObject* data = ShellDataObject(items);
  if (!data) data = ZemFileDataObjectCreate(paths);
  if (data) {
    SetPreferredCopy(data);
    SetDragImage(data, paths.front());
    if (IDropSource* source = ZemDropSourceCreate()) {
      g_last.paths = paths;
      unsigned long effect = 0;
      ZemRunDragDrop(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK, &effect);
      g_last.endTick = GetTickCount();
      source->Release();
    }
    data->Release();
  }
  for (PIDLIST_ABSOLUTE item : items) ILFree(item);
}

std::vector<std::wstring> ZemFileListFromBlock(const void* block, size_t bytes) {
  std::vector<std::wstring> out;
  if (!block || bytes < sizeof(DROPFILES)) return out;
  const auto* header = static_cast<const DROPFILES*>(block);
  const auto* base = static_cast<const char*>(block);
  if (header->pFiles < sizeof(DROPFILES) || header->pFiles >= bytes) return out;
  if (header->fWide) {
    const auto* p = reinterpret_cast<const wchar_t*>(base + header->pFiles);
    const size_t units = (bytes - header->pFiles) / sizeof(wchar_t);
    size_t at = 0;
    while (at < units && p[at]) {
      size_t end = at;
      while (end < units && p[end]) ++end;
      out.emplace_back(p + at, end - at);
      at = end + 1;
    }
  } else {
    const char* p = base + header->pFiles;
    const size_t size = bytes - header->pFiles;
    size_t at = 0;
    while (at < size && p[at]) {
      size_t end = at;
      while (end < size && p[end]) ++end;
      const int n = MultiByteToWideChar(CP_ACP, 0, p + at, static_cast<int>(end - at), nullptr, 0);
      std::wstring name(n, L'\0');
      MultiByteToWideChar(CP_ACP, 0, p + at, static_cast<int>(end - at), name.data(), n);
      out.push_back(std::move(name));
      at = end + 1;
    }
  }
  return out;
}

void ZemReadDropPayload(IDataObject* data, ZemDropPayload* payload) {
  payload->paths.clear();
  payload->text.clear();
  if (!data) return;
  FORMATETC files{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM m{};
  if (SUCCEEDED(data->GetData(&files, &m))) {
    if (m.tymed == TYMED_HGLOBAL && m.hGlobal) {
      if (const void* p = GlobalLock(m.hGlobal)) {
        payload->paths = ZemFileListFromBlock(p, GlobalSize(m.hGlobal));
        GlobalUnlock(m.hGlobal);
      }
    }
    ReleaseStgMedium(&m);
  }
  FORMATETC text{CF_UNICODETEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
  STGMEDIUM t{};
  if (SUCCEEDED(data->GetData(&text, &t))) {
    if (t.tymed == TYMED_HGLOBAL && t.hGlobal) {
      if (const auto* p = static_cast<const wchar_t*>(GlobalLock(t.hGlobal))) {
        // Up to the NUL, never past the block.
        const size_t units = GlobalSize(t.hGlobal) / sizeof(wchar_t);
        size_t n = 0;
        while (n < units && p[n]) ++n;
        payload->text.assign(p, n);
        GlobalUnlock(t.hGlobal);
      }
    }
    ReleaseStgMedium(&t);
  }
}

void ZemSetDropHooks(const ZemDropHooks& hooks) { g_hooks = hooks; }
const ZemDropHooks& ZemDropHooksInstalled() { return g_hooks; }

IDropTarget* ZemDropTargetCreate(HWND hwnd) { return new (std::nothrow) DropTarget(hwnd); }

bool ZemDropTargetRegister(HWND hwnd) {
  IDropTarget* target = ZemDropTargetCreate(hwnd);
  if (!target) return false;
  const bool ok = SUCCEEDED(RegisterDragDrop(hwnd, target));
  target->Release();
  return ok;
}

void ZemDropTargetRevoke(HWND hwnd) { RevokeDragDrop(hwnd); }
