// The configuration editor's controls: each kind's width and height, where
// the control, its segments and its slider parts lie, the slider's value
// at a point, and the drawing of every control and text field. Text fields
// keep their width in pixels at every scale; everything else scales.
#include <algorithm>
#include <cmath>
#include <limits>

#include "app/pluginhost/manager/state.h"
#include "app/pluginhost/manifest.h"
#include "app/base/localisation.h"
#include "app/ui/draw_helpers.h"

namespace {

float S(float n) { return ZemMkScale(n); }

float LabelWidth(const std::wstring& label) { return ZemMkTextWidth(label, kMkFmtButton, 0); }

}  // namespace

std::unique_ptr<ZemEditBox> ZemEditBoxNew() { return std::make_unique<ZemEditBox>(); }

void ZemEditBoxListClear(std::vector<std::unique_ptr<ZemEditBox>>* list) { list->clear(); }

float ZemMkControlWidth(const ZemConfigRow& row) {
  switch (row.kind) {
    case kZemCfgSwitch: return S(42);
    case kZemCfgDropDown:
      return (ZemMk().formats[kMkFmtButton] ? LabelWidth(row.display) : S(40)) + S(24) + S(20);
    case kZemCfgSegmented: {
      float w = 0;
      for (const auto& o : row.options) w += LabelWidth(o.second) + S(20);
      if (!row.options.empty()) w += S(6) * (row.options.size() - 1);
      return w;
    }
    case kZemCfgInteger:
    case kZemCfgText:
    case kZemCfgSecret: return 260;
    case kZemCfgSlider: return 290;
    case kZemCfgMultiLine: return 320;
    case kZemCfgPath: return 300;
    case kZemCfgButton: return LabelWidth(row.display) + S(24);
    default: return 0;
  }
}

float ZemMkControlHeight(const ZemConfigRow& row) {
  switch (row.kind) {
    case kZemCfgGroup: return 0;
    case kZemCfgSwitch:
    case kZemCfgSlider: return S(24);
    case kZemCfgMultiLine: return row.lines * S(20) + S(12);
    default: return S(30);
  }
}

ZemRect ZemMkControlRect(const ZemConfigRow& row, float width) {
  const float right = width - S(26) - S(18);
  const float left = right - ZemMkControlWidth(row);
  const float t = row.top - ZemMk().detailOffset;
  const float cy = t + row.height / 2, h = ZemMkControlHeight(row);
  return {left, cy - h / 2, right, cy + h / 2};
}

ZemRect ZemMkSegmentRect(const ZemConfigRow& row, const ZemRect& control, int option) {
  float left = control.left;
  for (int j = 0; j < option && j < static_cast<int>(row.options.size()); ++j)
    left += LabelWidth(row.options[j].second) + S(20) + S(6);
  const float w = option < static_cast<int>(row.options.size()) ? LabelWidth(row.options[option].second) + S(20) : 0;
  return {left, control.top, left + w, control.bottom};
}

ZemMkSlider ZemMkSliderRects(const ZemRect& c) {
  const float cy = (c.top + c.bottom) / 2;
  ZemMkSlider s;
  s.value = {c.right - S(56), cy - S(10), c.right, cy + S(10)};
  s.track = {c.left, cy - S(10), s.value.left - S(10), cy + S(10)};
  return s;
}

int64_t ZemMkSliderValue(const ZemRect& track, float x, const ZemConfigRow& row) {
  if (track.left >= track.right) return row.minimum;
  const float room = track.right - track.left - S(14);
  const double t = room > 0 ? std::clamp((x - track.left - S(7)) / static_cast<double>(room), 0.0, 1.0) : 0.0;
  const double a = t * (static_cast<double>(row.maximum) - static_cast<double>(row.minimum)) + 0.5;
  const int64_t whole = static_cast<int64_t>(std::floor(a));
  if (row.step < 2) return row.minimum + whole;
  const int64_t f = whole + row.step / 2;
  int64_t v = row.minimum + f - (f % row.step);
  if (v > row.maximum) v = row.maximum - ((v - row.maximum) % row.step);
  return v;
}

int64_t ZemMkSliderShown(const ZemConfigRow& row, int index) {
  const ZemMkState& s = ZemMk();
  if (s.sliderRow == index) return s.sliderValue;
  if (row.value.empty()) return row.minimum;
  size_t i = 0;
  bool negative = false;
  if (row.value[0] == L'-' || row.value[0] == L'+') {
    negative = row.value[0] == L'-';
    i = 1;
  }
  int64_t v = 0;
  for (; i < row.value.size() && row.value[i] >= L'0' && row.value[i] <= L'9'; ++i) {
    if (v > (std::numeric_limits<int64_t>::max() - 9) / 10) break;
    v = v * 10 + (row.value[i] - L'0');
  }
  return negative ? -v : v;
}

bool ZemEditBoxScrollHover(ZemEditBox* box, ZemPoint point) {
  int value = 0;
  if (box->multiLine && box->format) {
    const ZemEditBoxThumbs m = box->Measure(box->rect, box->format);
    auto inside = [&](const ZemRect& r) {
      return point.x >= r.left && point.x <= r.right && point.y >= r.top && point.y <= r.bottom;
    };
    if (m.vertical.bottom - m.vertical.top > 0 && inside(m.vertical))
      value = 1;
    else if (m.horizontal.right - m.horizontal.left > 0 && inside(m.horizontal))
      value = 2;
  }
  if (value == box->hoverThumb) return false;
  box->hoverThumb = value;
  return true;
}

void ZemMkDrawField(ZemConfigRow& row, const ZemRect& r, const wchar_t* placeholder, bool multiLine) {
  ZemMkState& s = ZemMk();
  if (row.field < 0 || row.field >= static_cast<int>(s.fields.size())) return;
  ZemEditBox* box = s.fields[row.field].get();
  if (!s.fieldAttached[row.field]) {
    ZemEditBox::Attach(box, s.hwnd, [] { ZemMkInvalidate(); });
    s.fieldAttached[row.field] = true;
  }
  const float p = multiLine ? S(6) : 0;
  ZemMkFillAndStrokeRound(r, S(8), kMkPanel2, box->focused ? kMkAccent : kMkBorderStrong, S(1.2f));
  const ZemRect inner{r.left + S(10), r.top + p, r.right - S(10), r.bottom - p};
  box->rect = inner;
  box->format = s.formats[kMkFmtCardName];
  box->Draw(s.target, inner, box->format, s.brushes[kMkText], s.brushes[kMkAccentSoft], s.brushes[kMkText],
            placeholder, s.brushes[kMkTextFaint], box->focused && box->caretState.Shown(),
            multiLine ? s.brushes[kMkBorderStrong] : nullptr, multiLine ? s.brushes[kMkTextFaint] : nullptr);
}

void ZemMkDrawControl(ZemConfigRow& row, int index, const ZemRect& c, bool over) {
  ZemMkState& s = ZemMk();
  const float cy = (c.top + c.bottom) / 2;
  switch (row.kind) {
    case kZemCfgSwitch:
      ZemMkDrawToggle(c, row.on);
      break;
    case kZemCfgDropDown: {
      ZemMkFillAndStrokeRound(c, S(9), over ? kMkPanel : kMkPanel2, over ? kMkAccent : kMkBorderStrong, S(1.2f));
      ZemMkDrawLine(row.display, {c.left + S(12), c.top, c.right - S(24), c.bottom}, kMkFmtButton, kMkText);
      const float x = c.right - S(13);
      ZemMkStroke({x - S(4), cy - S(2)}, {x, cy + S(2.5f)}, kMkTextDim, S(1.4f));
      ZemMkStroke({x, cy + S(2.5f)}, {x + S(4), cy - S(2)}, kMkTextDim, S(1.4f));
      break;
    }
    case kZemCfgSegmented:
      for (int i = 0; i < static_cast<int>(row.options.size()); ++i) {
        const ZemRect r = ZemMkSegmentRect(row, c, i);
        const bool chosen = row.options[i].first == row.value;
        if (chosen)
          ZemMkFillAndStrokeRound(r, S(7), kMkAccent, -1, 0);
        else
          ZemMkFillAndStrokeRound(r, S(7), over ? kMkPanel : kMkPanel2, kMkBorderStrong, S(1.2f));
        ZemMkDrawCentred(row.options[i].second, r, kMkFmtButton, chosen ? kMkBg1 : kMkText);
      }
      break;
    case kZemCfgInteger:
      ZemMkDrawField(row, c, row.hint.c_str(), false);
      break;
    case kZemCfgText:
    case kZemCfgSecret:
      ZemMkDrawField(row, c, L"", false);
      break;
    case kZemCfgMultiLine:
      ZemMkDrawField(row, c, nullptr, true);
      break;
    case kZemCfgPath: {
      ZemMkDrawField(row, {c.left, c.top, c.right - 66 - S(8), c.bottom}, nullptr, false);
      const ZemRect b{c.right - 66, c.top, c.right, c.bottom};
      ZemMkFillAndStrokeRound(b, S(8), over ? kMkAccent : kMkPanel2, -1, 0);
      ZemMkDrawCentred(ZemTr(L"商城.浏览"), b, kMkFmtButton, over ? kMkBg1 : kMkText);
      break;
    }
    case kZemCfgSlider: {
      const ZemMkSlider parts = ZemMkSliderRects(c);
      const ZemRect& t = parts.track;
      const int64_t v = ZemMkSliderShown(row, index);
      float knob = t.left;
      if (row.maximum > row.minimum) {
        const double k = (static_cast<double>(v) - row.minimum) / (static_cast<double>(row.maximum) - row.minimum);
        knob = t.left + S(7) + static_cast<float>(std::clamp(k, 0.0, 1.0)) * (t.right - t.left - S(14));
      }
      const float tcy = (t.top + t.bottom) / 2;
      ZemMkFillRound({t.left, tcy - S(2), t.right, tcy + S(2)}, S(2), kMkBorderStrong);
      ZemMkFillRound({t.left, tcy - S(2), knob, tcy + S(2)}, S(2), kMkAccent);
      if (s.brushes[kMkWhite] && s.brushes[kMkAccent]) {
        const ZemEllipse e{{knob, tcy}, S(7), S(7)};
        ZemActiveOps->FillEllipse(s.target, &e, s.brushes[kMkWhite]);
        ZemActiveOps->DrawEllipse(s.target, &e, s.brushes[kMkAccent], S(1.4f), nullptr);
      }
      const std::wstring text = std::to_wstring(v);
      const float w = ZemMkTextWidth(text, kMkFmtButton, 0);
      ZemMkDrawLine(text, {parts.value.right - w, parts.value.top, parts.value.right + 1, parts.value.bottom},
                    kMkFmtButton, kMkText);
      break;
    }
    case kZemCfgButton:
      ZemMkFillAndStrokeRound(c, S(9), over ? kMkAccent2 : kMkAccent, -1, 0);
      ZemMkDrawCentred(row.display, c, kMkFmtButton, kMkBg1);
      break;
    default:
      break;
  }
}
