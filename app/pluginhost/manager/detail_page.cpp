// The manager's detail page: one plug-in's header (icon, name, version and
// author, the enable checkbox, uninstall) and its configuration editor, one
// row per schema entry, every change stored through the configuration store.
#include <algorithm>
#include <cmath>

#include "app/config/config_model.h"
#include "app/pluginhost/config_store.h"
#include "app/pluginhost/manager/owner.h"
#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/manifest.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/localisation.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"

namespace {

float S(float n) { return ZemMkScale(n); }

bool Inside(const ZemRect& r, float x, float y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool TextLike(int kind) {
  return kind == kZemCfgInteger || kind == kZemCfgText || kind == kZemCfgMultiLine || kind == kZemCfgPath ||
         kind == kZemCfgSecret;
}

std::wstring Trimmed(const std::wstring& t) {
  const wchar_t* blanks = L" \t\r\n";
  const size_t a = t.find_first_not_of(blanks);
  if (a == std::wstring::npos) return {};
  return t.substr(a, t.find_last_not_of(blanks) - a + 1);
}

void SaveFailed(const std::wstring& name, const std::wstring& reason, bool fromDestroy) {
  const std::wstring text = ZemTr(L"商城.保存失败前缀") + name + L" \u2014 " + reason;
  // At destruction the manager's own notices would never be seen.
  if (fromDestroy)
    ZemMkOwnerNotice(ZemMkOwner(), text, 3);
  else
    ZemMkNotice(text, 3);
}

ZemConfigRow* Row(int i) {
  ZemMkState& s = ZemMk();
  return i >= 0 && i < static_cast<int>(s.rows.size()) ? &s.rows[i] : nullptr;
}

void Unfocus(ZemEditBox* box) {
  if (box && box->focused) ZemEditBox::SetFocused(box, ZemMk().hwnd, false);
}

void MakeLinkRects(ZemConfigRow& row, float labelEnd) {
  ZemMkState& s = ZemMk();
  row.linkRects.clear();
  ZemTextFormat* body = s.formats[kMkFmtBody];
  if (row.linkText.empty() || row.linkUrl.empty() || row.description.empty() || !body || !ZemActiveOps) return;
  const size_t p = row.description.find(row.linkText);
  const float width = labelEnd - S(42);
  if (p == std::wstring::npos || row.height <= S(32) || width <= 10) return;
  // Measured once for a width and height: rows only move between paints.
  if (row.linkWidth != width || row.linkHeight != row.height) {
    row.linkRuns.clear();
    row.linkWidth = width;
    row.linkHeight = row.height;
    ZemTextLayout* l = nullptr;
    if (ZemActiveOps->CreateTextLayout(row.description.c_str(), static_cast<uint32_t>(row.description.size()), body,
                                       width, row.height - S(32), &l) < 0 ||
        !l)
      return;
    bool fits = true;
    if (ZemGdiPlusActive) fits = ZemMeasureTextWidth(row.description.c_str(), body) <= width;
    std::vector<ZemHitTestMetrics> runs;
    if (fits && ZemHitTestRange(l, static_cast<uint32_t>(p), static_cast<uint32_t>(row.linkText.size()), &runs))
      for (const ZemHitTestMetrics& m : runs)
        row.linkRuns.push_back({m.left + S(42), m.top + S(26), m.left + S(42) + m.width, m.top + S(26) + m.height});
    ZemCachedLayoutFree(l);
  }
  for (const ZemRect& r : row.linkRuns)
    row.linkRects.push_back({r.left, r.top + row.top, r.right, r.bottom + row.top});
}

void DrawDescription(const ZemConfigRow& row, const ZemRect& box) {
  ZemMkState& s = ZemMk();
  ZemTextFormat* body = s.formats[kMkFmtBody];
  if (row.description.empty() || !body || !s.brushes[kMkTextDim] || box.right <= box.left || box.bottom <= box.top)
    return;
  // Kept between paints; a linked description keeps a layout of its own.
  const bool linked = !row.linkRects.empty();
  std::wstring key = ZemMkLayoutKey(linked ? L'D' : L'd', linked ? row.description + L'\x1' + row.linkText : row.description,
                                    kMkFmtBody, box.right - box.left, box.bottom - box.top);
  ZemTextLayout* l = ZemMkKeptLayout(key);
  if (!l) {
    if (ZemActiveOps->CreateTextLayout(row.description.c_str(), static_cast<uint32_t>(row.description.size()), body,
                                       box.right - box.left, box.bottom - box.top, &l) < 0 ||
        !l)
      return;
    if (linked) {
      const size_t p = row.description.find(row.linkText);
      const ZemTextRange range{static_cast<uint32_t>(p), static_cast<uint32_t>(row.linkText.size())};
      ZemActiveOps->SetRangeBrush(l, s.brushes[kMkAccent], range);
      ZemActiveOps->SetRangeUnderline(l, true, range);
    }
    ZemMkKeepLayout(std::move(key), l);
  }
  ZemActiveOps->PushClip(s.target, &box, 0);
  ZemActiveOps->DrawTextLayout(s.target, {box.left, box.top}, l, s.brushes[kMkTextDim], 0);
  ZemActiveOps->PopClip(s.target);
}

int32_t PluginIndex() {
  const std::wstring& id = ZemMk().detailId;
  return id.empty() ? -1 : ZemPluginIndexById(id);
}

// The row of a configuration entry while the detail page of that plug-in is
// still open. Storing a value calls the plug-in, which may open another
// page (market.window) or rebuild this one: rows held across the call may
// be gone.
ZemConfigRow* RowAgain(const std::wstring& id, int32_t entry) {
  ZemMkState& s = ZemMk();
  if (id.empty() || s.detailId != id) return nullptr;
  for (ZemConfigRow& row : s.rows)
    if (row.entry == entry) return &row;
  return nullptr;
}

}  // namespace

void ZemMkFreeRows() {
  ZemMkState& s = ZemMk();
  s.rows.clear();
  ZemEditBoxListClear(&s.fields);
  s.fieldAttached.clear();
}

void ZemMkOpenDetail(const std::wstring& id) {
  ZemMkState& s = ZemMk();
  if (!s.detailId.empty() && s.detailId != id) ZemMkCommitEdits();
  if (s.search.focused) {
    Unfocus(&s.search);
    ZemMkInvalidate();
  }
  s.detailId = id;
  s.detailOffset = 0;
  s.hoverRow = -1;
  s.hoverPart = 0;
  s.hoverLink = -1;
  s.pressed = -1;
  s.hoverHeader = 0;
  s.openDropDown = -1;
  s.pressedLink = -1;
  s.rowsRebuild = false;
  ZemMkBuildRows();
  ZemMkInvalidate();
}

void ZemMkCloseDetail() {
  ZemMkState& s = ZemMk();
  ZemMkCommitEdits();
  s.detailId.clear();
  ZemMkFreeRows();
  s.detailOffset = 0;
  s.hoverRow = -1;
  s.pressed = -1;
  s.pressedPart = 0;
  s.pressedOption = -1;
  s.hoverHeader = 0;
  s.hoverPart = 0;
  s.hoverBack = false;
  s.hoverLink = -1;
  s.pressedLink = -1;
  s.sliderRow = -1;
  s.listRebuild = true;
  ZemMkInvalidate();
}

void ZemMkBuildRows() {
  ZemMkState& s = ZemMk();
  ZemMkFreeRows();
  const int32_t index = PluginIndex();
  ZemPluginInfo info;
  if (index < 0 || !ZemPluginInfoAt(index, &info)) {
    s.detailId.clear();
    return;
  }
  s.title = info.name.empty() ? info.id : info.name;
  s.enabled = info.enabled;
  s.meta.clear();
  if (!info.version.empty()) s.meta = L"v" + info.version;
  if (!info.author.empty()) s.meta += (s.meta.empty() ? L"" : L" \u00b7 ") + info.author;
  s.iconPath.clear();
  std::wstring full;
  if (!info.icon.empty() && ZemPluginPathInside(info.folder, info.icon, &full)) s.iconPath = full;
  const std::vector<std::wstring> folded = ZemManagerCollapsedGet();
  const ZemPluginRecord* record = ZemPluginAt(index);
  const size_t count = record ? record->manifest.config.size() : 0;
  for (size_t i = 0; i < count; ++i) {
    record = ZemPluginAt(index);
    if (!record || i >= record->manifest.config.size()) continue;
    const ZemPluginConfigEntry e = record->manifest.config[i];
    ZemConfigRow row;
    row.kind = e.kind;
    row.entry = static_cast<int32_t>(i);
    ZemPluginConfigValueText(index, row.entry, &row.value);
    row.description = e.description;
    row.linkText = e.linkText;
    row.linkUrl = e.linkUrl;
    if (e.kind != kZemCfgButton) row.name = e.name;
    switch (e.kind) {
      case kZemCfgGroup:
        row.collapsed = std::find(folded.begin(), folded.end(), ZemPluginConfigGroupKey(s.detailId, e.name)) !=
                        folded.end();
        break;
      case kZemCfgSwitch: row.on = row.value == L"1"; break;
      case kZemCfgDropDown:
      case kZemCfgSegmented:
        row.options = e.options;
        row.display = row.value;
        for (const auto& o : e.options)
          if (o.first == row.value) {
            row.display = o.second;
            break;
          }
        break;
      case kZemCfgInteger:
        row.minimum = e.minimum;
        row.maximum = e.maximum;
        row.hint = std::to_wstring(e.minimum) + L" ~ " + std::to_wstring(e.maximum);
        break;
      case kZemCfgSlider:
        row.minimum = e.minimum;
        row.maximum = e.maximum;
        row.step = e.step;
        break;
      case kZemCfgMultiLine: row.lines = e.rows; break;
      case kZemCfgButton:
        row.display = e.name;
        row.buttonId = e.buttonId;
        break;
      default: break;
    }
    s.rows.push_back(std::move(row));
  }
  for (ZemConfigRow& row : s.rows) {
    if (!TextLike(row.kind)) continue;
    row.field = static_cast<int32_t>(s.fields.size());
    std::unique_ptr<ZemEditBox> box = ZemEditBoxNew();
    box->multiLine = row.kind == kZemCfgMultiLine;
    box->masked = row.kind == kZemCfgSecret;
    box->SetText(row.value, false);
    box->caret = 0;
    box->changed = false;
    s.fields.push_back(std::move(box));
    s.fieldAttached.push_back(false);
  }
}

void ZemMkLayoutRows(float width, float height) {
  ZemMkState& s = ZemMk();
  const float right = width - S(26), controlsEnd = right - S(18);
  float y = S(114);
  bool folded = false;
  for (ZemConfigRow& row : s.rows) {
    if (row.kind == kZemCfgGroup) {
      row.top = y;
      row.height = S(30);
      row.hidden = false;
      folded = row.collapsed;
      y += S(30) + S(4);
      continue;
    }
    if (folded) {
      row.hidden = true;
      row.linkRects.clear();
      continue;
    }
    row.hidden = false;
    const float w = ZemMkControlWidth(row);
    const float labelEnd = w > 0 ? controlsEnd - (w + S(14)) : controlsEnd;
    float h = S(46);
    if (!row.description.empty()) {
      const float labelWidth = labelEnd - S(42);
      const float d = labelWidth <= 10 ? S(16) : ZemMkTextHeight(row.description, kMkFmtBody, labelWidth, S(16));
      h = std::max(std::floor(S(36) + d), std::floor(S(64)));
    }
    row.height = std::max(std::floor(ZemMkControlHeight(row) + S(16)), std::floor(h));
    row.top = y;
    MakeLinkRects(row, labelEnd);
    y += row.height + S(2);
  }
  s.detailContent = y + S(16);
  s.detailOffset = std::clamp(s.detailOffset, 0.0f, std::max(0.0f, s.detailContent - height));
}

ZemRect ZemMkBackRect() {
  const float b = ZemMk().formats[kMkFmtLabel] ? ZemMkTextWidth(ZemTr(L"商城.返回"), kMkFmtLabel, 0) : S(26);
  return {S(24), S(20), S(24) + S(43) + b, S(52)};
}

ZemMkHeader ZemMkHeaderRects(float width) {
  ZemMkHeader h;
  const float u = ZemMkTextWidth(ZemTr(L"商城.卸载"), kMkFmtButton, 0);
  const float e = ZemMkTextWidth(ZemTr(L"商城.启用"), kMkFmtButton, 0);
  h.uninstall = {width - S(24) - (S(24) + u), S(20), width - S(24), S(52)};
  h.label = {h.uninstall.left - S(10) - e, S(20), h.uninstall.left - S(10), S(52)};
  h.box = {h.label.left - S(22), S(28.5f), h.label.left - S(7), S(43.5f)};
  h.control = {h.box.left, S(20), h.label.right, S(52)};
  return h;
}

void ZemMkPaintDetail(float width, float height) {
  ZemMkState& s = ZemMk();
  ZemRenderTarget* t = s.target;
  for (auto& f : s.fields) f->rect = ZemRect{0, 0, 0, 0};
  s.search.rect = ZemRect{0, 0, 0, 0};
  ZemMkLayoutRows(width, height);
  // Back button.
  const ZemRect b = ZemMkBackRect();
  ZemMkFillAndStrokeRound(b, S(8), s.hoverBack ? kMkPanel2 : kMkPanel, s.hoverBack ? kMkAccent : kMkBorder, S(1.2f));
  const int arrow = s.hoverBack ? kMkText : kMkTextDim;
  const float cy = (b.top + b.bottom) / 2;
  ZemMkStroke({b.left + S(15), cy}, {b.left + S(24), cy}, arrow, S(1.4f));
  ZemMkStroke({b.left + S(18.6f), cy - S(3.6f)}, {b.left + S(15), cy}, arrow, S(1.4f));
  ZemMkStroke({b.left + S(15), cy}, {b.left + S(18.6f), cy + S(3.6f)}, arrow, S(1.4f));
  const std::wstring back = ZemTr(L"商城.返回");
  ZemMkDrawLine(back, {b.left + S(28), b.top, b.left + S(30) + ZemMkTextWidth(back, kMkFmtLabel, 0), b.bottom},
                kMkFmtLabel, arrow);
  // Icon, header controls, title.
  const ZemRect icon{b.right + S(16), S(15), b.right + S(58), S(57)};
  if (s.iconPath.empty() || !ZemMkDrawIcon(s.iconPath, icon))
    ZemMkDrawGlyph(0, (icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
  const ZemMkHeader hd = ZemMkHeaderRects(width);
  ZemMkDrawLine(s.title, {icon.right + S(12), S(14), hd.control.left - S(16), S(44)}, kMkFmtTitle, kMkText);
  if (!s.meta.empty())
    ZemMkDrawLine(s.meta, {icon.right + S(12), S(46), hd.control.left - S(16), S(68)}, kMkFmtSubtitle, kMkTextDim);
  const ZemCheckboxBrushes cb{s.brushes[kMkAccent], s.brushes[kMkPanel2], s.brushes[kMkBorderStrong],
                              s.brushes[kMkWhite], s.brushes[kMkBorderStrong]};
  ZemDrawCheckbox(t, s.dpiScale, &hd.box, &cb, s.enabled, s.hoverHeader == 1);
  ZemMkDrawCentred(ZemTr(L"商城.启用"), hd.label, kMkFmtButton, s.hoverHeader == 1 ? kMkText : kMkTextDim);
  if (s.hoverHeader == 2) ZemMkFillRound(hd.uninstall, S(8), kMkDanger);
  ZemMkStrokeRound(hd.uninstall, S(8), kMkDanger, S(1.2f));
  ZemMkDrawCentred(ZemTr(L"商城.卸载"), hd.uninstall, kMkFmtButton, s.hoverHeader == 2 ? kMkWhite : kMkDanger);
  const ZemRect rule{0, S(88), width, S(88) + 1};
  if (s.brushes[kMkBorder]) ZemActiveOps->FillRect(t, &rule, s.brushes[kMkBorder]);
  // The editor.
  const ZemRect clip{0, S(88) + 1, width, height};
  ZemActiveOps->PushClip(t, &clip, 0);
  // The panel cut to the band shown (its corners and edges beyond lie outside
  // the clip): drawing a figure costs by its size, not by what the clip shows.
  ZemRect panel{S(24), S(104) - s.detailOffset, width - S(26), s.detailContent - s.detailOffset};
  panel.top = std::max(panel.top, S(88) - S(12));
  panel.bottom = std::min(panel.bottom, height + S(12));
  if (panel.bottom > panel.top) {
    ZemMkFillRoundLarge(panel, S(10), kMkPanel);
    ZemMkStrokeRoundLarge(panel, S(10), kMkBorder, S(1.2f));
  }
  for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
    ZemConfigRow& row = s.rows[i];
    if (row.hidden) continue;
    const float top = row.top - s.detailOffset, bottom = top + row.height;
    if (bottom < S(88) || top > height) continue;
    const bool hovered = s.hoverRow == i;
    if (hovered) ZemMkFillRound({S(32), top + 1, width - S(34), bottom - 1}, S(8), kMkRowHover);
    if (row.kind == kZemCfgGroup) {
      const int c = hovered ? kMkText : kMkTextDim;
      const float x = S(48), my = (top + bottom) / 2;
      if (row.collapsed) {
        ZemMkStroke({x - S(3), my - S(4.5f)}, {x + S(4.5f), my}, c, S(1.5f));
        ZemMkStroke({x + S(4.5f), my}, {x - S(3), my + S(4.5f)}, c, S(1.5f));
      } else {
        ZemMkStroke({x - S(4.5f), my - S(3)}, {x, my + S(4.5f)}, c, S(1.5f));
        ZemMkStroke({x, my + S(4.5f)}, {x + S(4.5f), my - S(3)}, c, S(1.5f));
      }
      ZemMkDrawLine(row.name, {S(58), top, width - S(44), bottom}, kMkFmtTitle, hovered ? kMkTextDim : kMkTextFaint);
      continue;
    }
    const ZemRect c = ZemMkControlRect(row, width);
    const int label = row.kind == kZemCfgInfo ? kMkTextFaint : kMkText;
    if (row.description.empty()) {
      ZemMkDrawLine(row.name, {S(42), top, c.left - S(14), bottom}, kMkFmtCardName, label);
    } else {
      ZemMkDrawLine(row.name, {S(42), top + S(6), c.left - S(14), top + S(26)}, kMkFmtCardName, label);
      DrawDescription(row, {S(42), top + S(26), c.left - S(14), bottom - S(6)});
    }
    ZemMkDrawControl(row, i, c, s.hoverPart == i + 1);
  }
  ZemActiveOps->PopClip(t);
  ZemMkDrawScrollBar(1, width, height);
}

bool ZemMkCommitValue(ZemConfigRow& row, const std::wstring& value) {
  const int32_t index = PluginIndex();
  if (index < 0) return false;
  const std::wstring id = ZemMk().detailId, name = row.name, stored = value;
  const int32_t entry = row.entry;
  std::wstring error;
  const bool ok = ZemPluginConfigSetFromUi(index, entry, stored, &error);
  if (!ok) {
    SaveFailed(name, error, false);
    return false;
  }
  ZemConfigRow* again = RowAgain(id, entry);
  if (!again) return true;
  again->value = stored;
  again->on = stored == L"1";
  if (again->kind == kZemCfgDropDown || again->kind == kZemCfgSegmented)
    for (const auto& o : again->options)
      if (o.first == stored) {
        again->display = o.second;
        break;
      }
  return true;
}

void ZemMkCommitEdits(bool fromDestroy) {
  ZemMkState& s = ZemMk();
  if (PluginIndex() < 0) return;
  // The changed fields first, each taken as committed: a plug-in told of one
  // value may open another page, which commits this page's edits again, or
  // rebuild this one.
  struct Edit {
    int32_t entry;
    std::wstring name, text;
  };
  std::vector<Edit> edits;
  for (const ZemConfigRow& row : s.rows) {
    if (row.field < 0 || row.field >= static_cast<int>(s.fields.size())) continue;
    ZemEditBox* box = s.fields[row.field].get();
    if (!box->changed) continue;
    box->changed = false;
    edits.push_back({row.entry, row.name, Trimmed(box->text)});
  }
  const std::wstring id = s.detailId;
  for (const Edit& e : edits) {
    const int32_t index = ZemPluginIndexById(id);
    if (index < 0) return;
    std::wstring error;
    const bool ok = ZemPluginConfigSetFromUi(index, e.entry, e.text, &error);
    ZemConfigRow* row = RowAgain(id, e.entry);
    if (ok) {
      if (row) row->value = e.text;
    } else {
      // Still to be committed, when the field is still there.
      if (row && row->field >= 0 && row->field < static_cast<int>(s.fields.size()))
        s.fields[row->field]->changed = true;
      SaveFailed(e.name, error, fromDestroy);
    }
  }
}

int ZemMkRowHit(float x, float y, float width) {
  const ZemMkState& s = ZemMk();
  if (x < S(24) || x > width - S(26) || y < S(88) + 1) return -1;
  const float cy = y + s.detailOffset;
  for (int i = 0; i < static_cast<int>(s.rows.size()); ++i) {
    const ZemConfigRow& r = s.rows[i];
    if (r.hidden || cy < r.top || cy >= r.top + r.height) continue;
    return r.kind == kZemCfgInfo ? -1 : i;
  }
  return -1;
}

int ZemMkRowPartHit(float x, float y, float width, int* part, int* option) {
  *part = 0;
  *option = -1;
  const int i = ZemMkRowHit(x, y, width);
  const ZemConfigRow* row = Row(i);
  if (!row || TextLike(row->kind) && row->kind != kZemCfgPath) return -1;
  if (row->kind == kZemCfgGroup) {
    *part = 5;
    return i;
  }
  const ZemRect c = ZemMkControlRect(*row, width);
  if (!(x >= c.left && x <= c.right && y >= c.top && y <= c.bottom)) return -1;
  const float tx = std::floor(x), ty = std::floor(y);
  switch (row->kind) {
    case kZemCfgPath:
      if (tx >= c.right - 66 && tx <= c.right && ty >= c.top && ty <= c.bottom) *part = 2;
      break;
    case kZemCfgSegmented:
      for (int o = 0; o < static_cast<int>(row->options.size()); ++o) {
        const ZemRect r = ZemMkSegmentRect(*row, c, o);
        if (tx >= r.left && tx <= r.right && ty >= r.top && ty <= r.bottom) {
          *part = 3;
          *option = o;
          break;
        }
      }
      break;
    case kZemCfgSlider: {
      const ZemRect t = ZemMkSliderRects(c).track;
      if (x >= t.left && x <= t.right && y >= t.top - S(4) && y <= t.bottom + S(4)) *part = 4;
      break;
    }
    case kZemCfgSwitch:
    case kZemCfgDropDown:
    case kZemCfgButton: *part = 1; break;
    default: break;
  }
  return *part ? i : -1;
}

int ZemMkLinkHit(float x, float y) {
  const ZemMkState& s = ZemMk();
  if (y < S(88) + 1) return -1;
  const float cy = y + s.detailOffset;
  for (int i = 0; i < static_cast<int>(s.rows.size()); ++i)
    for (const ZemRect& r : s.rows[i].linkRects)
      if (x >= r.left && x < r.right && cy >= r.top && cy < r.bottom) return i;
  return -1;
}

bool ZemMkDetailMouseMove(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  if (s.sliderRow >= 0) {
    if (ZemConfigRow* row = Row(s.sliderRow))
      s.sliderValue = ZemMkSliderValue(ZemMkSliderRects(ZemMkControlRect(*row, w)).track, x, *row);
    return true;
  }
  const int hoverRow = ZemMkRowHit(x, y, w);
  const bool back = Inside(ZemMkBackRect(), x, y);
  const ZemMkHeader hd = ZemMkHeaderRects(w);
  const int header = Inside(hd.control, x, y) ? 1 : Inside(hd.uninstall, x, y) ? 2 : 0;
  int part = 0, option = -1;
  const int partRow = ZemMkRowPartHit(x, y, w, &part, &option);
  const int link = ZemMkLinkHit(x, y);
  const ZemMkBar bar = ZemMkScrollBar(1, w, h);
  const bool barHover = bar.shown && x >= w - 6 && x <= w - 3 && y >= bar.top && y <= bar.top + bar.length;
  bool changed = hoverRow != s.hoverRow || back != s.hoverBack || header != s.hoverHeader ||
                 partRow + 1 != s.hoverPart || link != s.hoverLink || barHover != s.barHover;
  s.hoverRow = hoverRow;
  s.hoverBack = back;
  s.hoverHeader = header;
  s.hoverPart = partRow + 1;
  s.hoverLink = link;
  s.barHover = barHover;
  if (ZemEditBox* f = ZemEditBoxFocused(s.hwnd); f && f->multiLine && ZemEditBoxScrollHover(f, {x, y})) changed = true;
  s.cursor = back || header || partRow >= 0 || link >= 0 || barHover ? 1 : 0;
  return changed;
}

void ZemMkDetailPress(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  s.pressed = -1;
  s.pressedPart = 0;
  s.pressedOption = -1;
  s.pressedLink = -1;
  const ZemMkHeader hd = ZemMkHeaderRects(w);
  if (Inside(ZemMkBackRect(), x, y)) {
    s.pressed = -2;
  } else if (Inside(hd.control, x, y)) {
    s.pressed = -3;
  } else if (Inside(hd.uninstall, x, y)) {
    s.pressed = -4;
  } else if (const int link = ZemMkLinkHit(x, y); link >= 0) {
    s.pressedLink = link;
  } else {
    int part = 0, option = -1;
    const int row = ZemMkRowPartHit(x, y, w, &part, &option);
    if (row < 0) return;
    s.pressed = row;
    s.pressedPart = part;
    s.pressedOption = option;
    if (part == 4) {
      s.sliderRow = row;
      s.sliderValue = ZemMkSliderValue(ZemMkSliderRects(ZemMkControlRect(s.rows[row], w)).track, x, s.rows[row]);
      SetCapture(s.hwnd);
      ZemMkInvalidate();
    }
  }
}

void ZemMkDetailRelease(float x, float y) {
  ZemMkState& s = ZemMk();
  float w = 0, h = 0;
  ZemMkTargetSize(&w, &h);
  const int pressed = s.pressed, part = s.pressedPart, option = s.pressedOption, link = s.pressedLink;
  s.pressed = -1;
  s.pressedPart = 0;
  s.pressedOption = -1;
  s.pressedLink = -1;
  if (s.sliderRow >= 0) {
    const int r = s.sliderRow;
    s.sliderRow = -1;
    if (GetCapture() == s.hwnd) ReleaseCapture();
    if (ZemConfigRow* row = Row(r); row && std::to_wstring(s.sliderValue) != row->value)
      ZemMkCommitValue(*row, std::to_wstring(s.sliderValue));
    ZemMkInvalidate();
    return;
  }
  const ZemMkHeader hd = ZemMkHeaderRects(w);
  if (pressed == -2) {
    if (Inside(ZemMkBackRect(), x, y)) ZemMkCloseDetail();
  } else if (pressed == -3) {
    if (Inside(hd.control, x, y)) ZemMkToggleEnabled(std::wstring(s.detailId));
  } else if (pressed == -4) {
    if (Inside(hd.uninstall, x, y) && ZemMkUninstall(std::wstring(s.detailId))) ZemMkCloseDetail();
  } else if (link >= 0) {
    if (ZemMkLinkHit(x, y) == link && !s.rows[link].linkUrl.empty()) ZemMkShellOpen(s.hwnd, s.rows[link].linkUrl);
  } else if (pressed >= 0) {
    int p = 0, o = -1;
    if (ZemMkRowPartHit(x, y, w, &p, &o) == pressed && p == part && (part != 3 || o == option))
      ZemMkRowClick(pressed, part, option);
  }
}

void ZemMkRowClick(int rowIndex, int part, int option) {
  ZemMkState& s = ZemMk();
  ZemConfigRow* row = Row(rowIndex);
  if (!row) return;
  if (part == 5) {
    row->collapsed = !row->collapsed;
    const std::wstring key = ZemPluginConfigGroupKey(s.detailId, row->name);
    std::vector<std::wstring> folded = ZemManagerCollapsedGet();
    auto it = std::find(folded.begin(), folded.end(), key);
    if (it != folded.end())
      folded.erase(it);
    else
      folded.push_back(key);
    ZemManagerCollapsedSet(folded);
    ZemSaveConfig();
    s.hoverRow = -1;
    if (row->collapsed)
      for (size_t i = rowIndex + 1; i < s.rows.size() && s.rows[i].kind != kZemCfgGroup; ++i)
        if (s.rows[i].field >= 0) Unfocus(s.fields[s.rows[i].field].get());
    ZemMkInvalidate();
    return;
  }
  const int32_t index = PluginIndex();
  if (index < 0) return;
  if (part == 2) {
    std::wstring path;
    if (ZemMkPickFolder(s.hwnd, &path) && !path.empty()) {
      row = Row(rowIndex);
      if (!row) return;
      if (row->field >= 0) {
        ZemEditBox* box = s.fields[row->field].get();
        box->SetText(path, false);
        box->caret = static_cast<int32_t>(path.size());
        box->anchor = -1;
        box->changed = false;
      }
      ZemMkCommitValue(*row, path);
    }
    ZemMkInvalidate();
    return;
  }
  if (part == 3) {
    if (option >= 0 && option < static_cast<int>(row->options.size()))
      ZemMkCommitValue(*row, std::wstring(row->options[option].first));
    ZemMkInvalidate();
    return;
  }
  if (part != 1) return;
  if (row->kind == kZemCfgSwitch) {
    ZemMkCommitValue(*row, row->on ? L"0" : L"1");
    ZemMkInvalidate();
  } else if (row->kind == kZemCfgDropDown && !row->options.empty()) {
    s.openDropDown = row->entry;
    float w = 0, h = 0;
    ZemMkTargetSize(&w, &h);
    const ZemRect c = ZemMkControlRect(*row, w);
    std::vector<ZemMenuItem> items;
    for (size_t i = 0; i < row->options.size(); ++i) {
      ZemMenuItem item;
      item.id = static_cast<int32_t>(16100 + i);
      item.label = row->options[i].second;
      item.marked = row->options[i].first == row->value;
      items.push_back(std::move(item));
    }
    POINT pt{static_cast<LONG>(c.left), static_cast<LONG>(c.bottom)};
    ClientToScreen(s.hwnd, &pt);
    ZemMkInvalidate();
    ZemMkShowMenu(s.hwnd, {static_cast<float>(pt.x), static_cast<float>(pt.y)}, items, S(200));
  } else if (row->kind == kZemCfgButton) {
    const int32_t r = ZemPluginConfigButtonPress(index, row->entry, ZemMkWindowFacts(ZemMkOwner()).hwnd);
    if (r == 1)
      ZemMkNotice(ZemTr(L"商城.按钮未运行"), 0);
    else if (r == 2)
      ZemMkNotice(ZemTr(L"商城.按钮无动作"), 0);
  }
}

void ZemMkDropDownChoice(int option) {
  ZemMkState& s = ZemMk();
  const int entry = s.openDropDown;
  s.openDropDown = -1;
  const int32_t index = PluginIndex();
  if (index >= 0 && entry >= 0) {
    for (ZemConfigRow& row : s.rows) {
      if (row.kind != kZemCfgDropDown || row.entry != entry) continue;
      if (option >= 0 && option < static_cast<int>(row.options.size())) ZemMkCommitValue(row, row.options[option].first);
      break;
    }
  }
  ZemMkInvalidate();
}
