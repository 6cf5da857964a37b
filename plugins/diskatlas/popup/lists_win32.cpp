// The drive and sort lists: their rows, size and place, the drives' source
// and the rows' hit test.
#include <algorithm>

#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/popup/popup.h"
#include "plugins/diskatlas/window/window.h"

namespace diskatlas {

namespace {

class SystemDriveSource : public DriveSource {
 public:
  uint32_t LogicalDrives() override { return GetLogicalDrives(); }
  UINT Type(const std::wstring& root) override { return GetDriveTypeW(root.c_str()); }
  bool Space(const std::wstring& root, uint64_t* freeBytes, uint64_t* totalBytes) override {
    ULARGE_INTEGER avail, total, free;
    if (!GetDiskFreeSpaceExW(root.c_str(), &avail, &total, &free)) return false;
    *freeBytes = free.QuadPart;
    *totalBytes = total.QuadPart;
    return true;
  }
};

DriveSource* g_source = nullptr;

DriveSource* Source() {
  static SystemDriveSource system;
  return g_source ? g_source : &system;
}

void OpenPopup() {
  MapWindowState& w = Win();
  w.hoverNode = nullptr;
  w.hoverPending = w.hoverShown = false;
  if (w.hwnd) {
    KillTimer(w.hwnd, 1);
    KillTimer(w.hwnd, 2);
  }
  Popup().open = true;
  Popup().hoverRow = -1;
  if (w.hwnd) SetCapture(w.hwnd);
  Repaint();
}

void ClientSize(float* cw, float* ch) {
  RECT rc{0, 0, 0, 0};
  if (Win().hwnd) GetClientRect(Win().hwnd, &rc);
  *cw = static_cast<float>(rc.right);
  *ch = static_cast<float>(rc.bottom);
}

}  // namespace

PopupList& Popup() {
  static PopupList list;
  return list;
}

void SetDriveSource(DriveSource* source) { g_source = source; }

std::vector<DriveInfo> EnumerateDrives() {
  std::vector<DriveInfo> drives;
  DriveSource* source = Source();
  const uint32_t mask = source->LogicalDrives();
  // An empty removable drive would bring up the system's "no disk" box.
  DWORD oldMode = 0;
  const bool quiet = SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &oldMode) != 0;
  for (int i = 0; i < 26; ++i) {
    if (!(mask & (1u << i))) continue;
    DriveInfo d;
    d.label = std::wstring(1, static_cast<wchar_t>(L'A' + i)) + L":";
    d.root = d.label + L"\\";
    const UINT type = source->Type(d.root);
    if (type == DRIVE_REMOTE || type == DRIVE_NO_ROOT_DIR) continue;
    if (!source->Space(d.root, &d.free, &d.total) || d.total == 0) continue;
    d.used = d.total >= d.free ? d.total - d.free : 0;
    drives.push_back(d);
  }
  if (quiet) SetThreadErrorMode(oldMode, nullptr);
  std::stable_sort(drives.begin(), drives.end(), [](const DriveInfo& a, const DriveInfo& b) { return a.used > b.used; });
  return drives;
}

float PopupHeight(const PopupList& list, float s) {
  float h = 10 * s;
  for (const PopupEntry& e : list.rows) h += e.separator ? 9 * s : 32 * s;
  return h;
}

void PlacePopup(PopupList* list, float x, float y, float width, float clientW, float clientH, float s) {
  float height = PopupHeight(*list, s);
  x = std::max(x, 4 * s);
  y = std::max(y, 4 * s);
  x = std::min(clientW - width - 8 * s, x);
  y = std::min(clientH - height - 8 * s, y);
  list->rect = Rect4{x, y, width, height};
}

void OpenDriveList() {
  PopupList& list = Popup();
  const float s = Win().s;
  list.rows.clear();
  list.kind = 2;
  std::wstring current = Win().navStack.empty() ? std::wstring() : TrimTrailingSeparators(Win().navStack.front());
  for (const DriveInfo& d : EnumerateDrives()) {
    PopupEntry e;
    e.label = d.label;
    e.detail = L"已用 " + FormatByteSize(d.used);
    if (d.total) e.detail += L" · 总 " + FormatByteSize(d.total);
    e.icon = 1;
    e.current = e.disabled = d.label == current;
    list.rows.push_back(e);
  }
  if (list.rows.empty()) {
    PopupEntry e;
    e.label = L"未检测到可用磁盘";
    e.disabled = true;
    list.rows.push_back(e);
  }
  float widest = 150 * s;
  for (const PopupEntry& e : list.rows)
    widest = std::max(widest, UiTextWidth(e.label, 11.8f * s) + UiTextWidth(e.detail, 9.9f * s) + 71 * s);
  float cw, ch;
  ClientSize(&cw, &ch);
  const Rect4& chip = View().geometry.chip;
  PlacePopup(&list, chip.x, chip.y + chip.h + 2 * s, std::min(380 * s, 10 * s + widest), cw, ch, s);
  OpenPopup();
}

void OpenSortList() {
  static const wchar_t* const kLabels[] = {L"按大小", L"按子项数", L"按子文件数", L"按子文件夹数"};
  PopupList& list = Popup();
  const float s = Win().s;
  list.rows.clear();
  list.kind = 3;
  float widest = 150 * s;
  for (int32_t mode = 0; mode < 4; ++mode) {
    PopupEntry e;
    e.label = kLabels[mode];
    e.current = mode == State().sortMode;
    e.value = static_cast<uint64_t>(mode) + 1;
    list.rows.push_back(e);
    widest = std::max(widest, UiTextWidth(e.label, 11.8f * s) + 51 * s);
  }
  float cw, ch;
  ClientSize(&cw, &ch);
  const Rect4& button = View().geometry.sortButton;
  PlacePopup(&list, button.x, button.y + button.h + 2 * s, std::min(260 * s, 10 * s + widest), cw, ch, s);
  OpenPopup();
}

void ClosePopupList() {
  PopupList& list = Popup();
  list.rows.clear();
  list.open = false;
  list.hoverRow = -1;
  if (Win().hwnd && GetCapture() == Win().hwnd) ReleaseCapture();
}

int32_t PopupRowAt(int x, int y) {
  const PopupList& list = Popup();
  if (!list.open || !Contains(list.rect, x, y)) return -1;
  const float s = Win().s;
  float top = list.rect.y + 5 * s;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    const PopupEntry& e = list.rows[i];
    float h = e.separator ? 9 * s : 32 * s;
    if (!e.separator && !e.disabled && y >= top && y < top + h) return static_cast<int32_t>(i);
    top += h;
  }
  return -1;
}

}  // namespace diskatlas
