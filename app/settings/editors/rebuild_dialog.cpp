// The rebuild-index dialog: a card drawn over the settings page that picks
// the optional fields and the drives of a new index, remembers the choice
// (重建记忆) and hands it to the rebuild.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cwctype>
#include <string>

#include <picojson.h>

#include "app/config/config_model.h"
#include "app/settings/editors/editors.h"
#include "app/settings/pages/pages.h"
#include "app/settings/settings.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings_internal.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/core/index_file.h"
#include "app/ui/draw_helpers.h"

namespace {

std::vector<ZemSystemDrive> (*g_drives)() = nullptr;
bool (*g_rebuild)(const bool*, const std::wstring&) = nullptr;

// The fields of a first build: rating, size, modified time and alias.
constexpr bool kDefaultFields[7] = {true, true, true, false, false, false, true};

constexpr const wchar_t* kFieldKeys[7] = {L"重建字段.评分",     L"重建字段.文件大小", L"重建字段.修改时间",
                                          L"重建字段.创建时间", L"重建字段.访问时间", L"重建字段.文件属性",
                                          L"重建字段.别名"};

// Letters and types of the drives the engine lists: the indexed ones (as
// fixed), then the system's removable, fixed, network and RAM drives.
std::vector<std::pair<wchar_t, int>> EngineDrives() {
  std::vector<std::pair<wchar_t, int>> out;
  zem_engine* engine = ZemSetEngineHandle();
  if (!engine) return out;
  const char* text = ZemSetEngine().db_GetDrivesJson(engine, 0);
  if (!text || !*text) return out;
  picojson::value v;
  const std::string err = picojson::parse(v, std::string(text));
  if (!err.empty() || !v.is<picojson::array>()) return out;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    const picojson::object& o = e.get<picojson::object>();
    auto letter = o.find("盘符");
    auto type = o.find("盘类型");
    if (letter == o.end() || !letter->second.is<std::string>() || type == o.end() || !type->second.is<double>())
      continue;
    const std::wstring w = ZemUtf8ToWide(letter->second.get<std::string>());
    const int t = static_cast<int>(type->second.get<double>());
    if (w.empty() || (t != 2 && t != 3 && t != 4 && t != 6)) continue;
    const wchar_t l = static_cast<wchar_t>(std::towupper(w[0]));
    if (l >= L'A' && l <= L'Z') out.emplace_back(l, t);
  }
  return out;
}

bool HasLetter(const std::wstring& text, wchar_t letter) {
  for (wchar_t c : text)
    if (static_cast<wchar_t>(std::towupper(c)) == letter) return true;
  return false;
}

void Repaint(HWND hwnd) {
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// With the debug log on: the centres of the dialog's boxes and buttons, each
// time they move or a box changes (for driving the dialog from outside).
void LogWhereRegionsLie(const ZemRebuildDialog& d) {
  if (!ZemDebugLogEnabled()) return;
  static std::string last;
  std::string lines;
  for (const ZemHitRegion& r : d.regions) {
    const int32_t drive = r.id - 200;
    const bool isDrive = drive >= 0 && drive < static_cast<int32_t>(d.drives.size());
    const bool on = isDrive ? d.drives[drive].checked : r.id >= 100 && r.id <= 106 && d.fields[r.id - 100];
    char line[96];
    snprintf(line, sizeof line, "settings-rebuild id=%d x=%d y=%d on=%d", r.id, static_cast<int>((r.left + r.right) / 2),
             static_cast<int>((r.top + r.bottom) / 2), on ? 1 : 0);
    lines += line;
    if (isDrive) lines += std::string(" drive=") + static_cast<char>(d.drives[drive].letter);
    lines += '\n';
  }
  if (lines == last) return;
  last = lines;
  for (size_t at = 0, end; (end = lines.find('\n', at)) != std::string::npos; at = end + 1)
    ZemDebugLog("%s", lines.substr(at, end - at).c_str());
}

}  // namespace

std::vector<ZemSystemDrive> ZemSystemDrives() { return g_drives ? g_drives() : ZemSystemDrivesWin32(); }
void ZemSetSystemDrivesForTests(std::vector<ZemSystemDrive> (*source)()) { g_drives = source; }
void ZemSetRebuildForTests(bool (*rebuild)(const bool*, const std::wstring&)) { g_rebuild = rebuild; }

std::wstring ZemRebuildDriveText(wchar_t letter, const std::wstring& label, bool removable) {
  std::wstring text = std::wstring(1, letter) + L":\\";
  if (!label.empty())
    text += L" (" + label + L")";
  else if (removable)
    text += L" (" + ZemTr(L"重建.U盘标记") + L")";
  return text;
}

float ZemRebuildDriveBoxHeight(int drives) {
  if (drives <= 0) return 87;
  const int rows = (drives + 1) / 2;
  return 67.0f + 20.0f * rows + 7.0f * (rows - 1);
}

namespace {
// The drives the dialog offers, checked as it opens, and the fields it starts
// with: the remembered choice, or on first use every drive and the defaults.
std::vector<ZemRebuildDrive> OfferedDrives(bool fields[7]) {
  std::vector<ZemRebuildDrive> drives;
  const ZemRebuildMemory& m = ZemRebuildMemoryState();
  const std::vector<ZemSystemDrive> system = ZemSystemDrives();
  std::vector<std::pair<wchar_t, int>> listed = EngineDrives();
  if (listed.empty())
    for (const ZemSystemDrive& s : system)
      if (s.type == 2 || s.type == 3 || s.type == 4 || s.type == 6) listed.emplace_back(s.letter, s.type);
  for (const auto& [letter, type] : listed) {
    auto it = std::find_if(system.begin(), system.end(), [&](const ZemSystemDrive& s) { return s.letter == letter; });
    if (it == system.end()) continue;
    if (std::any_of(drives.begin(), drives.end(), [&](const ZemRebuildDrive& r) { return r.letter == letter; }))
      continue;
    // An indexed share is offered by its letter alone: its volume is not
    // read here, where a share that does not answer would hold the UI thread.
    // A share without an entry is offered when the last rebuild chose it
    // (after a load that failed no drive has one).
    if (it->type == 4) {
      if (type == 4 && !(m.saved && HasLetter(m.drives, letter))) continue;
      drives.push_back({letter, L"", false, true});
      continue;
    }
    if (!it->volumeRead) continue;
    const bool removable = type == 2;
    if (!removable && _wcsicmp(it->fileSystem.c_str(), L"NTFS") != 0) continue;
    // A label read without its terminator is cut at 64 characters.
    drives.push_back({letter, it->label.substr(0, 64), removable, true});
  }
  std::sort(drives.begin(), drives.end(),
            [](const ZemRebuildDrive& a, const ZemRebuildDrive& b) { return a.letter < b.letter; });
  for (int i = 0; i < 7; ++i) fields[i] = m.saved ? m.fields[i] : kDefaultFields[i];
  if (m.saved && !m.drives.empty())
    for (ZemRebuildDrive& r : drives)
      r.checked = HasLetter(m.drives, r.letter) || (!m.listedOnce.empty() && !HasLetter(m.listedOnce, r.letter));
  return drives;
}

// The scan's list of the checked drives: ["C:\\","F:\\"].
std::wstring SelectionJson(const std::vector<ZemRebuildDrive>& drives) {
  std::wstring json;
  for (const ZemRebuildDrive& r : drives) {
    if (!r.checked) continue;
    json += json.empty() ? L"[" : L",";
    json += L"\"" + std::wstring(1, r.letter) + L":\\\\\"";
  }
  return json.empty() ? json : json + L"]";
}
}  // namespace

void ZemRememberedRebuild(bool fields[7], std::wstring* selection) {
  selection->clear();
  if (!ZemRebuildMemoryState().saved) {
    // Without a choice no drive is asked about: the defaults, every drive.
    std::copy(kDefaultFields, kDefaultFields + 7, fields);
    return;
  }
  *selection = SelectionJson(OfferedDrives(fields));
}

void ZemRebuildDialogOpen() {
  ZemRebuildDialog& d = ZemSettings().rebuildDialog;
  d.drives = OfferedDrives(d.fields);
  d.open = true;
  d.hint.clear();
  d.hoveredId = -1;
  d.pressedId = 0;
  d.regions.clear();
}

void ZemRebuildDialogClose() {
  ZemRebuildDialog& d = ZemSettings().rebuildDialog;
  d.open = false;
  d.hint.clear();
  Repaint(ZemSettings().hwnd);
}

void ZemRebuildDialogStart(HWND hwnd) {
  ZemRebuildDialog& d = ZemSettings().rebuildDialog;
  // Without a drive the rebuild would delete the index and scan nothing.
  if (d.drives.empty()) {
    d.hint = ZemTr(L"重建.未检测到磁盘");
    Repaint(hwnd);
    return;
  }
  if (std::none_of(d.drives.begin(), d.drives.end(), [](const ZemRebuildDrive& r) { return r.checked; })) {
    d.hint = ZemTr(L"重建.请勾选驱动器");
    Repaint(hwnd);
    return;
  }
  std::wstring listed, chosen;
  for (const ZemRebuildDrive& r : d.drives) {
    if (!listed.empty()) listed += L',';
    listed += r.letter;
    if (!r.checked) continue;
    if (!chosen.empty()) chosen += L',';
    chosen += r.letter;
  }
  const std::wstring json = SelectionJson(d.drives);
  bool fields[7];
  std::copy(std::begin(d.fields), std::end(d.fields), fields);
  // The dialog closes and the choice is remembered once its rebuild has
  // started: a refused one (the engine scanning or busy) leaves the ticks and
  // fields as the user set them, says why, and the builds follow the last
  // choice.
  if (!(g_rebuild ? g_rebuild(fields, json) : ZemRebuildDatabase(fields, json))) {
    ZemSearchWindow* cur = ZemSearchWindow::Cur();
    d.hint = cur ? cur->statusText : L"";
    Repaint(hwnd);
    return;
  }
  d.open = false;
  d.hint.clear();
  Repaint(hwnd);
  ZemRebuildMemory& m = ZemRebuildMemoryState();
  std::copy(std::begin(fields), std::end(fields), m.fields);
  m.listedOnce = listed;
  m.drives = chosen;
  m.saved = true;
  ZemSaveConfig();
}

void ZemRebuildDialogAct(int32_t id) {
  ZemSettingsState& s = ZemSettings();
  ZemRebuildDialog& d = s.rebuildDialog;
  if (id == 2) {
    ZemRebuildDialogClose();
  } else if (id == 3) {
    ZemRebuildDialogStart(s.hwnd);
  } else if (id >= 100 && id <= 106) {
    d.fields[id - 100] = !d.fields[id - 100];
    d.hint.clear();
  } else if (id >= 200 && id < 200 + static_cast<int32_t>(d.drives.size())) {
    d.drives[id - 200].checked = !d.drives[id - 200].checked;
    d.hint.clear();
  }
  Repaint(s.hwnd);
}

void ZemRebuildDialogPaint(float width, float height) {
  ZemSettingsState& s = ZemSettings();
  ZemRebuildDialog& d = s.rebuildDialog;
  d.regions.clear();
  ZemRenderTarget* t = s.renderTarget;
  if (!t) return;
  auto S = [](float n) { return ZemSetScale(n); };
  const float D = S(ZemRebuildDriveBoxHeight(static_cast<int>(d.drives.size())));
  const float C = S(302) + D;
  const float left = (width - S(430)) / 2, top = std::max(S(8), (height - C) / 2);
  const float right = left + S(430), bottom = top + C;
  d.card = {left, top, right, bottom};
  auto fill = [t](const ZemRect& r, float radius, ZemBrush* b) {
    if (!b) return;
    const ZemRoundRect rr{r, radius, radius};
    ZemActiveOps->FillRoundRect(t, &rr, b);
  };
  auto outline = [t](const ZemRect& r, float radius, ZemBrush* b, float w) {
    if (!b) return;
    const ZemRoundRect rr{r, radius, radius};
    ZemActiveOps->DrawRoundRect(t, &rr, b, w, nullptr);
  };
  auto text = [t](const std::wstring& str, ZemTextFormat* f, ZemBrush* b, const ZemRect& box) {
    if (f && b && !str.empty())
      ZemActiveOps->DrawText(t, str.c_str(), static_cast<uint32_t>(str.size()), f, &box, b, 0, 0);
  };
  const ZemRect all{0, 0, width, height};
  if (s.brushShade) ZemActiveOps->FillRect(t, &all, s.brushShade);
  fill(d.card, S(12), s.brushPanel);
  outline(d.card, S(12), s.brushBorder, 1);

  // Warning sign.
  const float cx = left + S(28), cy = top + S(33);
  if (s.brushRedAlt) {
    const ZemPoint a{cx, cy - S(7.5f)}, b{cx - S(8.5f), cy + S(5.5f)}, c{cx + S(8.5f), cy + S(5.5f)};
    ZemActiveOps->DrawLine(t, a, b, s.brushRedAlt, 1.6f, s.roundStroke);
    ZemActiveOps->DrawLine(t, b, c, s.brushRedAlt, 1.6f, s.roundStroke);
    ZemActiveOps->DrawLine(t, c, a, s.brushRedAlt, 1.6f, s.roundStroke);
    ZemActiveOps->DrawLine(t, {cx, cy - S(2.5f)}, {cx, cy + S(2)}, s.brushRedAlt, 1.6f, s.roundStroke);
    const ZemEllipse dot{{cx, cy + S(4)}, S(1), S(1)};
    ZemActiveOps->FillEllipse(t, &dot, s.brushRedAlt);
  }
  text(ZemTr(L"设置.数据维护.重建索引"), s.fmtLabel, s.brushText, {left + S(44), top + S(16), right - S(20), top + S(40)});
  text(ZemTr(L"重建.确认说明"), s.fmtHint, s.brushTextDim, {left + S(20), top + S(48), right - S(20), top + S(86)});

  const ZemCheckboxBrushes boxes{s.brushAccent, s.brushPanel2, s.brushBorderStrong, s.brushWhite, nullptr};
  auto check = [&](float x, float y, bool on, const std::wstring& label, int32_t id) {
    const ZemRect box{x, y + S(2.5f), x + S(15), y + S(17.5f)};
    ZemDrawCheckbox(t, ZemSetScale(1), &box, &boxes, on, false);
    text(label, s.fmtControl, s.brushText, {x + S(22), y, x + S(176), y + S(20)});
    d.regions.push_back({x - S(4), y - S(2), x + S(176), y + S(22), id, 0});
  };
  const ZemRect fieldBox{left + S(20), top + S(98), right - S(20), top + S(226)};
  fill(fieldBox, S(9), s.brushPanel2);
  outline(fieldBox, S(9), s.brushBorder, 1);
  for (int i = 0; i < 7; ++i)
    check(left + S(32) + (i % 2) * S(190), top + S(110) + (i / 2) * S(28), d.fields[i], ZemTr(kFieldKeys[i]), 100 + i);

  const float B = top + S(240);
  const ZemRect driveBox{left + S(20), B, right - S(20), B + D};
  fill(driveBox, S(9), s.brushPanel2);
  outline(driveBox, S(9), s.brushBorder, 1);
  text(ZemTr(L"重建.选择驱动器"), s.fmtLabel, s.brushText, {left + S(32), B + S(12), right - S(32), B + S(30)});
  text(ZemTr(L"重建.驱动器说明"), s.fmtHint, s.brushTextDim, {left + S(32), B + S(34), right - S(32), B + S(50)});
  const float G = B + S(59);
  if (d.drives.empty()) {
    text(ZemTr(L"重建.未检测到磁盘"), s.fmtControl, s.brushTextDim, {left + S(32), G, right - S(32), G + S(20)});
  } else {
    for (size_t i = 0; i < d.drives.size(); ++i) {
      const ZemRebuildDrive& r = d.drives[i];
      check(left + S(32) + (i % 2) * S(190), G + (i / 2) * S(27), r.checked,
            ZemRebuildDriveText(r.letter, r.label, r.removable), 200 + static_cast<int32_t>(i));
    }
  }

  const float Y = B + D + S(14);
  const ZemRect start{right - S(116), Y, right - S(20), Y + S(30)};
  const ZemRect cancel{right - S(202), Y, right - S(126), Y + S(30)};
  const bool cancelHot = d.hoveredId == 2;
  fill(cancel, S(9), cancelHot ? s.brushRowHover : s.brushPanel2);
  outline(cancel, S(9), cancelHot ? s.brushBorderStrong : s.brushBorder, 1);
  fill(start, S(9), d.hoveredId == 3 ? s.brushDangerDark : s.brushDanger);
  auto caption = [&](const std::wstring& str, const ZemRect& button, ZemBrush* b) {
    if (!s.fmtControl) return;
    const float w = ZemMeasureTextWidth(str.c_str(), s.fmtControl);
    const float x = button.left + (button.right - button.left - w) / 2;
    text(str, s.fmtControl, b, {x, button.top, x + w + 1, button.bottom});
  };
  caption(ZemTr(L"通用词.取消"), cancel, s.brushText);
  caption(ZemTr(L"重建.开始重建"), start, s.brushWhite);
  d.regions.push_back({cancel.left, cancel.top, cancel.right, cancel.bottom, 2, S(9)});
  d.regions.push_back({start.left, start.top, start.right, start.bottom, 3, S(9)});
  if (!d.hint.empty()) text(d.hint, s.fmtControl, s.brushWarn, {left + S(20), Y + S(4), right - S(220), Y + S(26)});
  LogWhereRegionsLie(d);
}
