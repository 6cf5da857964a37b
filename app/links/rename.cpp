// The in-place rename box and the alias dialog of the current window.
#include "app/links/rename.h"

#include <memory>
#include <unordered_map>

#include "app/links/links_engine.h"
#include "app/links/shell_files.h"
#include "app/core/bridge/job_queue.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/popup_menu.h"
#include "app/ui/render/device_resources.h"

namespace {

struct RenameState {
  bool active = false;
  int32_t row = -1;
  ZemEditBox box;
  std::wstring path;
  std::wstring oldName;
  bool isFolder = false;
};

std::unordered_map<const ZemSearchWindow*, std::unique_ptr<RenameState>>& States() {
  static auto* states = new std::unordered_map<const ZemSearchWindow*, std::unique_ptr<RenameState>>;
  return *states;
}

RenameState* Open() {
  auto it = States().find(ZemSearchWindow::Cur());
  return it != States().end() && it->second->active ? it->second.get() : nullptr;
}

RenameState& StateOf(ZemSearchWindow* w) {
  std::unique_ptr<RenameState>& s = States()[w];
  if (!s) s = std::make_unique<RenameState>();
  return *s;
}

ZemAliasSubmitFn g_aliasSubmit = nullptr;
ZemRenameMoveFn g_move = nullptr;

int RealAliasSubmit(int32_t fileId, const std::wstring& text) {
  ZemEngineJob job;
  job.kind = 1;
  job.id = fileId;
  job.text = text;
  return job.Submit();
}

bool RealMove(const std::wstring& from, const std::wstring& to) { return MoveFileW(from.c_str(), to.c_str()) != 0; }

void Repaint() {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->Invalidate();
}

void SetError(const std::wstring& text) {
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) {
    w->errorText = text;
    w->Invalidate();
  }
}

// After an edit: the caret in view, the IME window placed, the caret on and blinking, a repaint.
void AfterEdit(RenameState* s) {
  ZemRect r;
  if (ZemRenameTextRect(&r)) {
    s->box.ScrollCaretIntoView(r, ZemFmtRow);
    if (ZemSearchWindow* w = ZemSearchWindow::Cur()) s->box.UpdateImeWindow(w->hwnd, r, ZemFmtRow);
  }
  s->box.caretState.phaseOn = true;
  ZemCaretRestartBlink(&s->box.caretState);
  Repaint();
}

void Close(RenameState* s) {
  s->active = false;
  s->row = -1;
  s->box.EndMouse();
  s->box.selecting = false;
  s->box.focused = false;
  s->box.caretState.active = false;
  s->box.caretState.Detach();
  Repaint();
}

// A drive nobody watches never reports the rename: the index takes the new
// name now, so the row shows it and searches find it. A watched drive's
// watcher reports it itself.
void IndexRename(const std::wstring& path, const std::wstring& newName) {
  zem_engine* engine = ZemLinksEngineHandle();
  if (!engine || path.size() < 3 || path[1] != L':') return;
  const char* drives = ZemLinksEngine().monitoredDrives(engine);
  if (ZemDriveListNames(drives ? drives : "", path[0])) return;
  const int renamed =
      ZemLinksEngine().renamePath(engine, ZemWideToUtf8(path).c_str(), ZemWideToUtf8(newName).c_str());
  ZemDebugLog("rename-index renamed=%d", renamed);
}

}  // namespace

bool ZemDriveListNames(const std::string& monitoredJson, wchar_t letter) {
  std::string error;
  const picojson::value list = ZemParseJson(monitoredJson, &error);
  if (!error.empty() || !list.is<picojson::array>()) return false;
  for (const picojson::value& text : list.get<picojson::array>()) {
    if (!text.is<std::string>()) continue;
    const picojson::value entry = ZemParseJson(text.get<std::string>(), &error);
    if (!error.empty() || !entry.is<picojson::object>()) continue;
    const picojson::object& o = entry.get<picojson::object>();
    const auto drive = o.find("盘符");
    if (drive == o.end() || !drive->second.is<std::string>()) continue;
    const std::wstring name = ZemUtf8ToWide(drive->second.get<std::string>());
    if (!name.empty() && towupper(name[0]) == towupper(letter)) return true;
  }
  return false;
}

std::wstring ZemRenameNameFault(const std::wstring& name) {
  if (name.empty()) return L"错误.文件名为空";
  if (name == L"." || name == L"..") return L"错误.文件名点";
  for (wchar_t c : name) {
    if (wcschr(L"<>:\"/\\|?*", c) && c != 0) return L"错误.文件名含非法字符";
    if (c < 32) return L"错误.文件名非法字符";
  }
  if (name.back() == L'.' || name.back() == L' ') return L"错误.文件名结尾";
  return {};
}

int32_t ZemRenameSelectionEnd(const std::wstring& name, bool isFolder) {
  if (!isFolder) {
    const size_t dot = name.rfind(L'.');
    if (dot != std::wstring::npos && dot != 0) return static_cast<int32_t>(dot);
  }
  return static_cast<int32_t>(name.size());
}

bool ZemRenameActive() { return Open() != nullptr; }

int32_t ZemRenameRow() {
  RenameState* s = Open();
  return s ? s->row : -1;
}

ZemEditBox* ZemRenameEditBox() {
  RenameState* s = Open();
  return s ? &s->box : nullptr;
}

bool ZemRenameStart(int32_t row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemLinksEngineHandle();
  if (row < 0 || !w || !w->result || !engine || Open() || ZemIsDriveRoot(row)) return false;
  const int32_t id = ZemRowFileId(row);
  if (id < 0) return false;
  const std::wstring path = ZemRowPath(row);
  const char* name = ZemLinksEngine().getName(engine, id);
  const std::wstring oldName = name ? ZemUtf8ToWide(name) : std::wstring();
  if (path.empty() || oldName.empty()) return false;
  RenameState& s = StateOf(w);
  s.isFolder = ZemLinksEngine().getFileType(engine, id) == 255;
  s.row = row;
  s.path = path;
  s.oldName = oldName;
  s.box.SetText(oldName, true);
  s.box.anchor = 0;
  s.box.caret = ZemRenameSelectionEnd(oldName, s.isFolder);
  s.active = true;
  ZemSearchBoxFocus(false);
  ZemRect r;
  if (ZemRenameTextRect(&r)) s.box.ScrollCaretIntoView(r, ZemFmtRow);
  ZemCaretAttach(&s.box.caretState, w->hwnd, [] {
    ZemSearchWindow* cur = ZemSearchWindow::Cur();
    float b[4];
    if (!cur || !cur->hwnd || !ZemRenameBoxRect(b)) return;
    const float left = ZemScale(2) + 2;
    RECT rc{static_cast<LONG>(b[0] - left), static_cast<LONG>(b[1] - 2), static_cast<LONG>(b[2] + 2),
            static_cast<LONG>(b[3] + 2)};
    InvalidateRect(cur->hwnd, &rc, FALSE);
  });
  if (!s.box.focused) {
    s.box.focused = true;
    s.box.caretState.active = true;
    s.box.caretState.phaseOn = true;
    ZemCaretRestartBlink(&s.box.caretState);
  }
  w->Invalidate();
  return true;
}

void ZemRenameCommit(bool apply) {
  RenameState* s = Open();
  if (!s) return;
  const std::wstring newName = s->box.text;
  if (apply && newName != s->oldName) {
    const std::wstring fault = ZemRenameNameFault(newName);
    if (!fault.empty()) {
      SetError(ZemTr(fault));
      return;
    }
    const std::wstring newPath = s->path.substr(0, s->path.size() - s->oldName.size()) + newName;
    if (!(g_move ? g_move : RealMove)(s->path, newPath)) {
      SetError(ZemTr(L"状态栏.重命名失败"));
      return;
    }
    IndexRename(s->path, newName);
    if (ZemSearchWindow* w = ZemSearchWindow::Cur()) {
      w->statusText = ZemFormat(ZemTr(L"状态栏.已重命名"), newName);
      w->errorText.clear();
      ZemDebugLog("rename-status %s", ZemWideToUtf8(w->statusText).c_str());
    }
    ZemClearRowCaches();
  }
  Close(s);
}

bool ZemRenameKey(unsigned vk) {
  RenameState* s = Open();
  if (!s) return false;
  if (vk == VK_ESCAPE || vk == VK_RETURN) {
    ZemRenameCommit(vk == VK_RETURN);
    return true;
  }
  s->box.OnKeyDown(vk, ZemFmtRow);
  AfterEdit(s);
  return true;
}

bool ZemRenameOnChar(wchar_t ch) {
  RenameState* s = Open();
  if (!s) return false;
  const std::wstring before = s->box.text;
  s->box.OnChar(ch);
  if (s->box.text != before) {
    if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->errorText.clear();
    AfterEdit(s);
  }
  return true;
}

bool ZemRenameOnIme(HWND window, uint32_t compositionFlags) {
  RenameState* s = Open();
  if (!s || !s->box.OnImeComposition(window, compositionFlags)) return false;
  if (ZemSearchWindow* w = ZemSearchWindow::Cur()) w->errorText.clear();
  AfterEdit(s);
  return true;
}

bool ZemRenameTextRect(ZemRect* out) {
  float b[4];
  if (!ZemRenameBoxRect(b)) return false;
  *out = ZemRect{b[0] + ZemScale(8), b[1], b[2] - ZemScale(4), b[3]};
  return true;
}

bool ZemRenameSelectWord(int32_t x, int32_t y) {
  RenameState* s = Open();
  float b[4];
  ZemRect r;
  if (!s || !ZemRenameBoxRect(b) || x < b[0] || x > b[2] || y < b[1] || y > b[3] || !ZemRenameTextRect(&r))
    return false;
  s->box.SelectWordAt(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, r, ZemFmtRow);
  Repaint();
  return true;
}

bool ZemRenameContextMenu(int32_t screenX, int32_t screenY) {
  RenameState* s = Open();
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!s || !w) return false;
  std::vector<ZemMenuItem> items;
  s->box.BuildContextMenu(&items, 1040);
  // The choice comes back as a window command (ids 1040..1044).
  ZemShowPopupMenu(w->hwnd, ZemPoint{static_cast<float>(screenX), static_cast<float>(screenY)}, items,
                   ZemScale(150));
  return true;
}

bool ZemRenameBoxCommand(int op) {
  RenameState* s = Open();
  if (!s || op < 0 || op > 4) return false;
  s->box.RunCommand(op);
  AfterEdit(s);
  return true;
}

void ZemRenameBoxMouseDown(int32_t x, int32_t y) {
  RenameState* s = Open();
  ZemRect r;
  if (!s || !ZemRenameTextRect(&r)) return;
  s->box.OnMouseDown(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, r, ZemFmtRow);
  if (ZemSearchWindow* w = ZemSearchWindow::Cur())
    if (w->hwnd) SetCapture(w->hwnd);
  AfterEdit(s);
}

void ZemRenameBoxPaint() {
  RenameState* s = Open();
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  float b[4];
  if (!s || !w || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources || !dw.resources->drawingSurface ||
      !ZemRenameBoxRect(b))
    return;
  const ZemRectF& list = w->layout.listRect;
  if (b[3] <= list.top || b[1] >= list.bottom) return;
  ZemRenderTarget* t = dw.resources->drawingSurface;
  ZemBrush* const* pal = dw.resources->paletteBrushes;
  const ZemRect clip{list.left, list.top, list.right, list.bottom};
  ZemActiveOps->PushClip(t, &clip, 0);
  const ZemRoundRect box{ZemRect{b[0], b[1], b[2], b[3]}, ZemScale(5), ZemScale(5)};
  if (pal[kZemBrushPanel2]) ZemActiveOps->FillRoundRect(t, &box, pal[kZemBrushPanel2]);
  if (pal[kZemBrushAccent]) ZemActiveOps->DrawRoundRect(t, &box, pal[kZemBrushAccent], 1.2f, nullptr);
  ZemRect r;
  if (ZemRenameTextRect(&r)) {
    ZemBrush* selection = ZemBrushForColor(ZemColor{0.22f, 0.48f, 0.95f, 0.80f});
    const std::wstring placeholder = ZemTr(L"对话框.重命名占位符");
    const bool caret = s->box.focused && GetActiveWindow() == w->hwnd && s->box.caretState.phaseOn;
    s->box.Draw(t, r, ZemFmtRow, pal[kZemBrushText], selection, pal[kZemBrushText], placeholder.c_str(),
                pal[kZemBrushTextFaint], caret, nullptr, nullptr);
  }
  ZemActiveOps->PopClip(t);
}

void ZemLinksForgetRename(const ZemSearchWindow* w) { States().erase(w); }

// ---- Aliases ----

void ZemSetAliasSubmitForTests(ZemAliasSubmitFn fn) { g_aliasSubmit = fn; }
void ZemSetRenameMoveForTests(ZemRenameMoveFn fn) { g_move = fn; }

void ZemAliasEditStart() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  zem_engine* engine = ZemLinksEngineHandle();
  const std::vector<int32_t> rows = ZemSelectedRows();
  if (rows.empty() || !w || !w->result || !engine) return;
  if (!ZemLinksEngine().isFieldEnabled(engine, "别名")) {
    SetError(ZemTr(L"状态栏.别名字段未开启"));
    return;
  }
  std::wstring initial, prompt;
  if (rows.size() == 1) {
    const int32_t id = ZemRowFileId(rows[0]);
    const char* alias = id >= 0 ? ZemLinksEngine().getAlias(engine, id) : nullptr;
    if (alias) initial = ZemUtf8ToWide(alias);
    prompt = ZemTr(ZemIsDriveRoot(rows[0]) ? L"对话框.驱动器别名说明" : L"对话框.文件别名说明");
  } else {
    prompt = ZemFormat(ZemTr(L"对话框.批量别名说明"), ZemFormatThousands(static_cast<int64_t>(rows.size())));
  }
  ZemShowInputDialog(w->hwnd, ZemTr(L"右键菜单.设置别名"), prompt, initial, kZemAliasInputRequest,
                     ZemTr(L"对话框.别名留空提示"));
}

void ZemAliasApply(const std::vector<int32_t>& rows, const std::wstring& text) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!ZemLinksEngineHandle() || rows.empty() || !w) return;
  bool queued = false;
  for (int32_t row : rows) {
    if (!w->result) break;
    const int32_t id = ZemRowFileId(row);
    if (id < 0) continue;
    if ((g_aliasSubmit ? g_aliasSubmit : RealAliasSubmit)(id, text) == 1) queued = true;
  }
  w->statusText = ZemTr(queued ? L"提示.已排队待空闲" : text.empty() ? L"状态栏.已清除别名" : L"状态栏.已设置别名");
  w->Invalidate();
}

bool ZemRenameMouseDrag(int32_t x, int32_t y) {
  RenameState* s = Open();
  ZemRect r;
  if (!s || !s->box.selecting || !ZemRenameTextRect(&r)) return false;
  s->box.OnMouseDrag(ZemPoint{static_cast<float>(x), static_cast<float>(y)}, r, ZemFmtRow);
  Repaint();
  return true;
}

void ZemRenameMouseUp() {
  RenameState* s = Open();
  if (!s || !s->box.selecting) return;
  s->box.EndMouse();
  if (GetCapture()) ReleaseCapture();
  Repaint();
}
