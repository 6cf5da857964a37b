// Dragging the selected items out of the map as Shell items.
#include <shlobj.h>

#include <vector>

#include "plugins/diskatlas/data/node.h"

#include "plugins/diskatlas/pathbox/pathbox.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

DoDragDropFn g_doDragDrop = nullptr;

// "C:\a\b" gives "C:\a", but "C:\a" gives "C:\" with its backslash, since "C:" alone would mean
// the drive's current directory. A path with no separator left is returned as its own parent.
std::wstring ParentOf(const std::wstring& path) {
  std::wstring t = TrimTrailingSeparators(path);
  size_t at = t.find_last_of(L"\\/");
  if (at == std::wstring::npos) return t;
  return at == 2 && t.size() > 1 && t[1] == L':' ? t.substr(0, 3) : t.substr(0, at);
}

}  // namespace

// Each interface handed out adds a reference the caller must release; a refusal clears *out, as
// COM requires.
HRESULT STDMETHODCALLTYPE DropSource::QueryInterface(REFIID iid, void** out) {
  if (!out) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDropSource)) {
    *out = static_cast<IDropSource*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE DropSource::AddRef() { return ++refs_; }

// The count is kept in a local because refs_ can't be read once the object has deleted itself.
ULONG STDMETHODCALLTYPE DropSource::Release() {
  ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

// Escape is tested first, so it cancels even when the left button is released at the same moment.
HRESULT STDMETHODCALLTYPE DropSource::QueryContinueDrag(BOOL escape, DWORD keys) {
  if (escape) return DRAGDROP_S_CANCEL;
  if (!(keys & MK_LBUTTON)) return DRAGDROP_S_DROP;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE DropSource::GiveFeedback(DWORD) { return DRAGDROP_S_USEDEFAULTCURSORS; }

void SetDoDragDrop(DoDragDropFn fn) { g_doDragDrop = fn; }

// Dragging a selected tile takes the whole selection, in the order of selectedList; selectedSet
// decides which entries still count. A tile outside the selection is dragged alone and the
// selection stays as it is.
void StartDragOut(const std::wstring& path) {
  const MapWindowState& w = Win();
  std::vector<std::wstring> items;
  if (w.selectedSet.count(path)) {
    for (const std::wstring& p : w.selectedList)
      if (w.selectedSet.count(p)) items.push_back(p);
  } else {
    items.push_back(path);
  }
  std::vector<PIDLIST_ABSOLUTE> lists;
  // Runs parallel to lists: kept[i] is the path of lists[i]. Paths the Shell can't resolve are
  // left out of both, or the folder test in the fallback would compare the wrong items.
  std::vector<std::wstring> kept;
  for (const std::wstring& p : items)
    if (PIDLIST_ABSOLUTE id = ILCreateFromPathW(p.c_str())) {
      lists.push_back(id);
      kept.push_back(p);
    }
  if (lists.empty()) return;
  IDataObject* data = nullptr;
  HRESULT made = SHCreateDataObject(nullptr, static_cast<UINT>(lists.size()),
                                    const_cast<PCIDLIST_ABSOLUTE*>(reinterpret_cast<PCIDLIST_ABSOLUTE const*>(lists.data())),
                                    nullptr, IID_IDataObject, reinterpret_cast<void**>(&data));
  if (FAILED(made) || !data) {
    // Without SHCreateDataObject (Wine answers E_NOTIMPL): the items of the
    // dragged one's folder, as children of that folder. One data object holds
    // children of one folder only, so selected items elsewhere (nested tiles
    // of other folders) are left out of this drag.
    data = nullptr;
    const std::wstring folder = ParentOf(path);
    PIDLIST_ABSOLUTE parent = ILCreateFromPathW(folder.c_str());
    // These are pointers into the id lists held by lists, not copies, so lists may be freed only
    // after the data object has been made. The parent is freed on its own, even when no child
    // matched.
    std::vector<PCUITEMID_CHILD> children;
    for (size_t i = 0; i < lists.size(); ++i)
      if (ParentOf(kept[i]) == folder) children.push_back(ILFindLastID(lists[i]));
    if (parent && !children.empty())
      made = CIDLData_CreateFromIDArray(parent, static_cast<UINT>(children.size()),
                                        reinterpret_cast<PCUIDLIST_RELATIVE_ARRAY>(children.data()), &data);
    if (parent) ILFree(parent);
  }
  for (PIDLIST_ABSOLUTE id : lists) ILFree(id);
  if (FAILED(made) || !data) return;
  // Starts with one reference, owned here. DoDragDrop returns only when the drag is over, and the
  // Release at the end gives that reference back. The resulting effect isn't used.
  DropSource* source = new DropSource();
  DWORD effect = 0;
  (g_doDragDrop ? g_doDragDrop : ::DoDragDrop)(data, source, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                                               &effect);
  data->Release();
  source->Release();
}

}  // namespace diskatlas
