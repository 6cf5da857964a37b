// Navigation between folders, the view's loading and the selection.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/window/window.h"
#include "zemlok.h"

namespace diskatlas {

namespace {

// ShowFolder and LoadFolder both set this id, so a later SetTimer replaces the running one: 30 ms
// for the first try, 500 ms while the engine is not ready.
constexpr UINT_PTR kLoadTimer = 7;

// "M:" passes and "M:\\" does not, so callers trim the trailing separator first.
bool IsDrive(const std::wstring& m) { return m.size() == 2 && m[1] == L':'; }

// The folder a path names: a file gives its folder and marks the file.
std::wstring FolderOf(const std::wstring& m) {
  // Until the engine is ready a file cannot be told from a folder, so the path comes back
  // unchanged and nothing is marked. The same goes for a path the engine does not know, whose id
  // is negative.
  zem_engine* engine = zem_GetDefaultEngine();
  if (!IsEngineReady(engine)) return m;
  zem_Lock(engine, 1);
  int id = zem_db_GetFileIdByPath(engine, WideToUtf8(m).c_str());
  bool file = id >= 0 && zem_db_IsDir(engine, id) == 0;
  zem_Unlock(engine, 1);
  if (!file) return m;
  Win().markedFilePath = m;
  size_t at = m.find_last_of(L'\\');
  if (at == std::wstring::npos || at == 0) return m;
  return m.substr(0, at);
}

// These are the folders the cache is told to keep when a new one is put in: all that back and
// forward can reach, and the current one.
std::set<std::wstring> KeptFolders() {
  std::set<std::wstring> kept(Win().navStack.begin(), Win().navStack.end());
  kept.insert(Win().forwardStack.begin(), Win().forwardStack.end());
  kept.insert(View().currentPath);
  return kept;
}

// The set answers lookups and the list keeps the order, so both are emptied together. An anchor of
// -1 means that the next range starts at the tile it is given.
void ClearSelection() {
  Win().selectedSet.clear();
  Win().selectedList.clear();
  Win().selectionAnchor = -1;
}

// The leaf is added from two entries on; at the root the line is just the drive, as in "磁盘 M:".
void RebuildBreadcrumb(const std::wstring& p) {
  MapWindowState& w = Win();
  std::wstring root = w.navStack.empty() ? std::wstring() : TrimTrailingSeparators(w.navStack.front());
  std::wstring leaf = LeafName(p);
  if (leaf.empty()) leaf = root;
  View().breadcrumb = L"磁盘 " + root + (w.navStack.size() >= 2 ? L" › " + leaf : std::wstring());
}

void BeginFolderView(const std::wstring& m, const std::wstring& g) {
  std::wstring name = IsDrive(m) ? std::wstring(1, m[0]) + L" 盘" : LeafName(g);
  // The path as requested is remembered, not the folder it led to, so asking for the same file
  // again is recognised in NavigateTo.
  Win().lastRequestedPath = m;
  Win().viewShown = true;
  View().openNotice = name + L"空间占用 (点击/选择硬盘,可切换盘符)";
  ShowFolder(g);
}

}  // namespace

void Repaint() {
  if (Win().hwnd) InvalidateRect(Win().hwnd, nullptr, FALSE);
}

void RepaintRect(const Rect4& r) {
  if (!Win().hwnd) return;
  // Two pixels more for the anti-aliased edges of what lies on it.
  RECT box{static_cast<LONG>(std::floor(r.x)) - 2, static_cast<LONG>(std::floor(r.y)) - 2,
           static_cast<LONG>(std::ceil(r.x + r.w)) + 2, static_cast<LONG>(std::ceil(r.y + r.h)) + 2};
  InvalidateRect(Win().hwnd, &box, FALSE);
}

void RepaintPathBox() { RepaintRect(View().geometry.pathBox); }

void UpdateStatusText() {
  View().statusText = View().breadcrumb;
  if (!Win().selectedList.empty())
    View().statusText += L" · 已选 " + FormatGroupedCount(Win().selectedList.size()) + L" 项";
}

void SetPathBoxText(const std::wstring& path) {
  MapWindowState& w = Win();
  // The caret goes to the end, and an anchor of -1 stands for no selected text.
  w.pathText = TrimTrailingSeparators(path);
  w.caret = static_cast<int32_t>(w.pathText.size());
  w.anchor = -1;
  w.scrollX = 0;
}

void OpenMapPath(const std::wstring& path) {
  MapWindowState& w = Win();
  std::wstring m = TrimTrailingSeparators(path);
  if (m.empty()) m = L"C:";
  View().loading = true;
  Repaint();
  if (IsDrive(m)) {
    w.navStack = {m + L"\\"};
    BeginFolderView(m, m + L"\\");
    return;
  }
  std::wstring f = FolderOf(m);
  std::wstring g = WithTrailingSeparator(f);
  // The first three characters are the root, such as "M:\\". For "M:\\top.bin" the folder is the
  // root itself, so the stack gets one entry and not the same one twice. A path without a drive
  // letter has no root to go back to.
  if (g.size() > 2 && g[1] == L':') {
    std::wstring root = g.substr(0, 3);
    w.navStack = root == g ? std::vector<std::wstring>{g} : std::vector<std::wstring>{root, g};
  } else {
    w.navStack = {g};
  }
  BeginFolderView(m, g);
}

void NavigateTo(const std::wstring& path) {
  MapWindowState& w = Win();
  std::wstring t = TrimTrailingSeparators(path);
  if (t.empty()) return;
  // Before the first view there is no stack to add to, so the path waits in pendingOpenPath.
  if (!w.viewShown) {
    w.pendingOpenPath = path;
    return;
  }
  if (t == w.lastRequestedPath) return;
  w.lastRequestedPath = t;
  if (IsDrive(t)) {
    EnterFolder(t + L"\\");
    return;
  }
  std::wstring f = WithTrailingSeparator(FolderOf(t));
  // A file in the folder already shown changes nothing but its mark, which FolderOf has set by
  // now, so a repaint is enough.
  if (f == View().currentPath) {
    Repaint();
  } else {
    EnterFolder(f);
  }
}

void EnterFolder(const std::wstring& p) {
  // This comes before ShowFolder, which changes currentPath, the key the expansions are stored
  // under. Entering a folder starts a new branch, so the forward entries go.
  SaveExpandedPaths();
  SetPathBoxText(p);
  Win().forwardStack.clear();
  Win().navStack.push_back(WithTrailingSeparator(p));
  ShowFolder(Win().navStack.back());
}

void GoUp() {
  MapWindowState& w = Win();
  if (w.navStack.size() < 2) return;
  // The key is taken before the pop removes the entry, so the folder just left gets the focus in
  // its parent.
  w.focusKey = LowerKey(w.navStack.back());
  SaveExpandedPaths();
  w.navStack.pop_back();
  ShowFolder(w.navStack.back());
}

void CollapseDeepest() {
  N* best = nullptr;
  int bestDepth = -1;
  struct Walk {
    N** best;
    int* bestDepth;
    void operator()(std::vector<N>& list, int depth) {
      for (N& n : list) {
        // The strict comparison keeps the first of several folders at the same depth, and starting
        // from -1 lets those at depth 0 count. Children of a closed folder are walked too.
        if (n.expanded && depth > *bestDepth) {
          *best = &n;
          *bestDepth = depth;
        }
        (*this)(n.children, depth + 1);
      }
    }
  };
  if (View().currentList) Walk{&best, &bestDepth}(*View().currentList, 0);
  if (best) {
    best->expanded = false;
    Win().focusKey = LowerKey(best->path);
    RebuildTreemap();
    UpdateStatusText();
    Repaint();
  } else if (Win().navStack.size() >= 2) {
    GoUp();
  }
}

void ShowFolder(const std::wstring& p) {
  ViewData& v = View();
  v.currentPath = p;
  // On a miss currentPath is already the new folder while currentList still holds the old one's
  // tree. The loading flag marks that gap, and the timer runs the load later so that the progress
  // text can be painted first.
  std::vector<N>* cached = v.cache.Find(p);
  if (!cached) {
    v.loading = true;
    v.progressText = L"正在统计目录占用…";
    v.pendingLoadPath = p;
    if (Win().hwnd) SetTimer(Win().hwnd, kLoadTimer, 30, nullptr);
    Repaint();
    return;
  }
  v.loading = false;
  v.pendingLoadPath.clear();
  if (Win().hwnd) KillTimer(Win().hwnd, kLoadTimer);
  ClearSelection();
  v.cache.Touch(p);
  v.currentList = cached;
  const FolderTotals* t = v.cache.Totals(p);
  v.currentTotals = t ? *t : FolderTotals();
  // The sort mode may have changed since this tree was cached. Sorting comes before the treemap,
  // which is laid out from the list.
  SortTree(v.currentList, State().sortMode);
  RebuildTreemap();
  RebuildBreadcrumb(p);
  UpdateStatusText();
  Repaint();
}

void LoadFolder(const std::wstring& p) {
  ViewData& v = View();
  zem_engine* engine = zem_GetDefaultEngine();
  if (!IsEngineReady(engine)) {
    v.progressText = engine ? L"正在等待索引就绪…" : L"引擎不可用 (默认引擎未注册)";
    if (Win().hwnd) SetTimer(Win().hwnd, kLoadTimer, 500, nullptr);
    Repaint();
    return;
  }
  FolderTotals totals;
  int32_t mode = State().sortMode;
  std::vector<N> list = BuildFolderTree(p, &totals, mode);
  // Put changes the cache that currentList points into, so the old pointer is dropped before the
  // call and replaced by the one it returns.
  v.currentList = nullptr;
  v.currentList = v.cache.Put(p, std::move(list), totals, KeptFolders());
  v.currentTotals = totals;
  auto& expanded = v.cache.Expanded();
  auto saved = expanded.find(p);
  if (saved == expanded.end()) {
    DefaultExpansion(v.currentList, mode);
  } else {
    // The saved paths are moved out and their entry erased, so they are used once; leaving the
    // folder stores a new set.
    std::set<std::wstring> paths = std::move(saved->second);
    expanded.erase(saved);
    RestoreExpansion(v.currentList, paths, mode);
  }
  v.loading = false;
  if (Win().hwnd) KillTimer(Win().hwnd, kLoadTimer);
  ClearSelection();
  RebuildTreemap();
  RebuildBreadcrumb(p);
  // The opening notice takes the place of the status line for one load and is then cleared.
  if (!v.openNotice.empty()) {
    v.statusText = v.openNotice;
    v.openNotice.clear();
  } else {
    UpdateStatusText();
  }
  Repaint();
}

void SaveExpandedPaths() {
  ViewData& v = View();
  // While a load is pending the list shown is still the previous folder's,
  // whose expansions were saved when it was left.
  if (!v.currentList || v.currentPath.empty() || v.loading) return;
  v.cache.Expanded()[v.currentPath] = ExpandedPaths(*v.currentList);
}

void SelectOnly(const std::wstring& p) {
  ClearSelection();
  Win().selectedSet.insert(p);
  Win().selectedList.push_back(p);
  SetPathBoxText(p);
  UpdateStatusText();
  Repaint();
}

void ToggleSelect(const std::wstring& p) {
  MapWindowState& w = Win();
  if (!w.selectedSet.count(p)) {
    w.selectedSet.insert(p);
    w.selectedList.push_back(p);
  } else {
    w.selectedSet.erase(p);
    w.selectedList.erase(std::remove(w.selectedList.begin(), w.selectedList.end(), p), w.selectedList.end());
  }
  // A toggle leaves no clear start for a range, so the next SelectRange sets its own.
  w.selectionAnchor = -1;
  UpdateStatusText();
  Repaint();
}

void SelectRange(const N* n) {
  MapWindowState& w = Win();
  std::vector<N>* list = View().currentList;
  if (!list) return;
  // The search covers the top level of the list. A node inside an expanded folder is not found,
  // and the selection stays as it was.
  int32_t i = -1;
  for (size_t k = 0; k < list->size(); ++k) {
    if ((*list)[k].path == n->path) i = static_cast<int32_t>(k);
  }
  if (i < 0) return;
  if (w.selectionAnchor < 0) w.selectionAnchor = i;
  int32_t anchor = w.selectionAnchor;
  w.selectedSet.clear();
  w.selectedList.clear();
  // The range works in both directions: anchor 5 and tile 2 select 2 to 5 in list order. The
  // anchor stays, so the next range starts from the same tile.
  for (int32_t k = std::min(i, anchor); k <= std::max(i, anchor); ++k) {
    w.selectedSet.insert((*list)[k].path);
    w.selectedList.push_back((*list)[k].path);
  }
  UpdateStatusText();
  Repaint();
}

// The caller sets State().sortMode first; this sorts the shown tree in place and lays it out
// again. Other cached folders are sorted when ShowFolder brings them back.
void ApplySortMode() {
  if (!Win().hwnd) return;
  if (View().currentList) {
    SortTree(View().currentList, State().sortMode);
    RebuildTreemap();
    UpdateStatusText();
  }
  InvalidateRect(Win().hwnd, nullptr, FALSE);
}

}  // namespace diskatlas
