// The drop-down list with its menu icons, and the hover card.
#include <algorithm>
#include <cstdio>

#include "plugins/diskatlas/plugin/plugin.h"
#include "plugins/diskatlas/popup/popup.h"

using namespace Gdiplus;

namespace diskatlas {

namespace {

void Text(Graphics* g, const std::wstring& text, float size, bool bold, const RectF& r, Colour c, uint8_t a, int h,
          int v, bool wrap = false) {
  DrawLabel(g, text, GetUiFont(size, bold), r, SolidBrushFor(c, a), h, v, wrap, true);
}

}  // namespace

void DrawMenuIcon(Graphics* g, int32_t icon, const RectF& r, Colour c, uint8_t alpha, float s) {
  Pen pen(ToArgb(c, alpha), 1.3f * s);
  const float x = r.X, y = r.Y, w = r.Width, h = r.Height;
  auto line = [&](float x0, float y0, float x1, float y1) { g->DrawLine(&pen, x0, y0, x1, y1); };
  switch (icon) {
    case 1: {
      DrawRounded(g, RectF(x, y + 0.19f * h, w, 0.62f * h), &pen, 1.4f * s);
      float ly = y + 0.19f * h + 0.403f * h;
      line(x + 0.21f * w, ly, x + 0.79f * w, ly);
      float d = 1.2f * s, cx = x + 0.15f * w, cy = y + 0.19f * h + 0.1736f * h;
      g->FillEllipse(SolidBrushFor(c, alpha), cx - d / 2, cy - d / 2, d, d);
      break;
    }
    case 2:
      line(x, y + 0.18f * h, x + 0.38f * w, y + 0.18f * h);
      line(x + 0.38f * w, y + 0.18f * h, x + 0.52f * w, y + 0.36f * h);
      DrawRounded(g, RectF(x, y + 0.18f * h, w - s, 0.64f * h), &pen, 1.5f * s);
      break;
    case 3: {
      PointF outline[] = {PointF(x, y), PointF(x + 0.62f * w, y), PointF(x + w, y + 0.3f * h), PointF(x + w, y + h),
                          PointF(x, y + h), PointF(x, y)};
      g->DrawLines(&pen, outline, 6);
      line(x + 0.62f * w, y, x + 0.62f * w, y + 0.3f * h);
      line(x + 0.62f * w, y + 0.3f * h, x + w, y + 0.3f * h);
      break;
    }
    case 4: {
      DrawRounded(g, RectF(x, y + 0.15f * h, 0.7f * w, 0.7f * h), &pen, 2 * s);
      line(x + 0.45f * w, y + 0.5f * h, x + 0.92f * w, y + 0.5f * h);
      PointF arrow[] = {PointF(x + 0.78f * w, y + 0.32f * h), PointF(x + 0.95f * w, y + 0.5f * h),
                        PointF(x + 0.78f * w, y + 0.68f * h)};
      g->DrawLines(&pen, arrow, 3);
      break;
    }
    case 5:
      line(x, y + 0.2f * h, x + w, y + 0.2f * h);
      line(x + 0.28f * w, y + 0.08f * h, x + 0.45f * w, y + 0.2f * h);
      DrawRounded(g, RectF(x + 0.1f * w, y + 0.2f * h, 0.8f * w, 0.7f * h), &pen, 2 * s);
      break;
    case 6:
      DrawRounded(g, RectF(x + 0.35f * w, y, 0.55f * w, 0.75f * h), &pen, 1.5f * s);
      for (float f : {0.28f, 0.52f, 0.76f}) line(x + 0.1f * w, y + f * h, x + 0.24f * w, y + f * h);
      break;
    case 7: {
      line(x + 0.1f * w, y + 0.85f * h, x + 0.3f * w, y + 0.85f * h);
      PointF caret[] = {PointF(x + 0.42f * w, y + 0.18f * h), PointF(x + 0.85f * w, y + 0.55f * h),
                        PointF(x + 0.42f * w, y + 0.9f * h)};
      g->DrawLines(&pen, caret, 3);
      break;
    }
    case 8: {
      g->DrawArc(&pen, x + 0.1f * w, y + 0.1f * h, 0.8f * w, 0.8f * h, -60.0f, 300.0f);
      PointF head[] = {PointF(x + 0.9f * w, y + 0.08f * h), PointF(x + 0.92f * w, y + 0.38f * h),
                       PointF(x + 0.62f * w, y + 0.36f * h)};
      g->DrawLines(&pen, head, 3);
      break;
    }
    default: break;
  }
}

void PaintPopupList(Graphics* g, const PaintScene& scene, int, int) {
  if (!scene.popup || !scene.popup->open) return;
  const PopupList& list = *scene.popup;
  const ThemeColours& th = State().theme;
  const float s = scene.geometry->s;
  RectF R(list.rect.x, list.rect.y, list.rect.w, list.rect.h);
  FillRounded(g, RectF(R.X + 3 * s, R.Y + 4 * s, R.Width, R.Height), SolidBrushFor(Hex(0x000000), 70), 10 * s);
  FillRounded(g, R, SolidBrushFor(Pack(th.panel), 248), 10 * s);
  DrawRounded(g, R, PenFor(Pack(th.accent), 64, 1), 10 * s);
  float y = R.Y + 5 * s;
  for (size_t i = 0; i < list.rows.size(); ++i) {
    const PopupEntry& e = list.rows[i];
    if (e.separator) {
      g->FillRectangle(SolidBrushFor(Pack(th.text), 20), R.X + 8 * s, y + 4 * s, R.Width - 16 * s, 1.0f);
      y += 9 * s;
      continue;
    }
    RectF row(R.X + 5 * s, y, R.Width - 10 * s, 32 * s);
    const bool hot = static_cast<int32_t>(i) == list.hoverRow && !e.disabled;
    if (hot) {
      FillRounded(g, row, SolidBrushFor(Pack(th.accent), 46), 7 * s);
    } else if (e.current) {
      FillRounded(g, row, SolidBrushFor(Pack(th.accent), 61), 7 * s);
      DrawRounded(g, row, PenFor(Pack(th.accent), 128, 1), 7 * s);
    }
    Colour c = e.disabled ? Pack(th.dim) : (hot || e.current) ? Pack(th.accent) : Pack(th.text);
    if (e.icon) DrawMenuIcon(g, e.icon, RectF(row.X + 7 * s, y + 7 * s, 18 * s, 18 * s), c, 255, s);
    Text(g, e.label, 11.8f * s, false, RectF(row.X + 31 * s, y, row.Width - 40 * s, 32 * s), c, 255, 0, 1);
    if (!e.detail.empty()) {
      float dw = MeasureTextWidth(g, e.detail, GetUiFont(9.9f * s, false), false, 0);
      Text(g, e.detail, 9.9f * s, false,
           RectF(row.X + row.Width - dw - 12 * s - (e.current ? 36 * s : 0), y, dw + 4 * s, 32 * s), Pack(th.dim), 153, 2,
           1);
      if (e.current)
        Text(g, L"当前", 9.9f * s, false, RectF(row.X + row.Width - 44 * s, y, 36 * s, 32 * s), Hex(0x22C55E), 255, 2, 1);
    }
    y += 32 * s;
  }
}

std::vector<CardRow> DetailRows(const N& n, uint64_t total, int32_t mode) {
  std::vector<CardRow> rows;
  rows.push_back({L"类型", n.isDir ? L"文件夹" : L"文件"});
  rows.push_back({L"大小", FormatByteSize(n.size)});
  double share = total ? std::min(1.0, static_cast<double>(SortWeight(n, mode)) / static_cast<double>(total)) : 0.0;
  wchar_t buf[32];
  swprintf(buf, 32, L"%.2f%%", 100 * share);
  rows.push_back({L"占比", buf});
  if (n.isDir && n.items > 0)
    rows.push_back({L"子项", FormatGroupedCount(n.items) + L" (文件 " + FormatGroupedCount(n.files) + L" · 文件夹 " +
                                FormatGroupedCount(n.folders) + L")"});
  return rows;
}

namespace {

struct CardLayout {
  std::vector<CardRow> rows;
  float W = 0, H = 0, pathBlock = 0, share = 0;
  RectF rect;
};

CardLayout LayCard(Graphics* g, const PaintScene& scene, int w, int h) {
  CardLayout c;
  const N& n = *scene.hoverNode;
  const float s = scene.geometry->s, m = 12 * s;
  const int32_t mode = State().sortMode;
  c.rows = DetailRows(n, scene.hoverTotal, mode);
  c.share = scene.hoverTotal
                ? std::min(1.0f, static_cast<float>(SortWeight(n, mode)) / static_cast<float>(scene.hoverTotal))
                : 0.0f;
  float widest = 0;
  for (const CardRow& r : c.rows) widest = std::max(widest, MeasureTextWidth(g, r.value, GetUiFont(11.2f * s, false), false, 0));
  c.W = std::min(340 * s, std::max(200 * s, 2 * m + widest + 52 * s));
  const float iw = c.W - 2 * m;
  if (!n.path.empty()) c.pathBlock = MeasureTextHeight(g, n.path, GetUiFont(11.2f * s, false), iw - 52 * s) + 4 * s;
  c.H = 19 * s * c.rows.size() + 26 * s + m + c.pathBlock + 14 * s + m;
  float x = scene.hoverX + 15 * s, y = scene.hoverY + 15 * s;
  if (x + c.W > w - 10 * s) x = scene.hoverX - c.W - 15 * s;
  if (y + c.H > h - 10 * s) y = scene.hoverY - c.H - 15 * s;
  c.rect = RectF(x, y, c.W, c.H);
  return c;
}

}  // namespace

RectF DetailPanelRect(Graphics* g, const PaintScene& scene, int w, int h) {
  if (!scene.hoverNode) return RectF();
  return LayCard(g, scene, w, h).rect;
}

void DrawDetailPanel(Graphics* g, const PaintScene& scene, int w, int h) {
  if (!scene.hoverShown || !scene.hoverNode || (scene.popup && scene.popup->open)) return;
  const N& n = *scene.hoverNode;
  const ThemeColours& th = State().theme;
  const float s = scene.geometry->s, m = 12 * s;
  CardLayout c = LayCard(g, scene, w, h);
  const RectF& r = c.rect;
  FillRounded(g, RectF(r.X + 3 * s, r.Y + 4 * s, r.Width, r.Height), SolidBrushFor(Hex(0x000000), 90), 10 * s);
  FillRounded(g, r, SolidBrushFor(Pack(th.panel), 242), 10 * s);
  DrawRounded(g, r, PenFor(Pack(th.accent), 64, 1), 10 * s);
  const float iw = c.W - 2 * m;
  float cx = r.X + m, cy = r.Y + m;
  DrawMenuIcon(g, n.isDir ? 2 : 3, RectF(cx, cy, 15 * s, 15 * s), Pack(th.text), 255, s);
  Text(g, n.name, 13.1f * s, true, RectF(cx + 20 * s, cy - 3 * s, iw - 20 * s, 22 * s), Pack(th.text), 255, 0, 1);
  cy += 26 * s;
  g->FillRectangle(SolidBrushFor(Pack(th.text), 15), cx, cy, iw, 1.0f);
  cy += 6 * s;
  for (const CardRow& row : c.rows) {
    Text(g, row.label, 11.2f * s, false, RectF(cx, cy, iw, 18 * s), Pack(th.dim), 255, 0, 0);
    Text(g, row.value, 11.2f * s, false, RectF(cx, cy, iw - 2 * s, 18 * s), Pack(th.text), 255, 2, 0, true);
    cy += 19 * s;
  }
  if (c.pathBlock > 0) {
    Text(g, L"路径", 11.2f * s, false, RectF(cx, cy, 52 * s, 18 * s), Pack(th.dim), 255, 0, 0);
    Text(g, n.path, 11.2f * s, false, RectF(cx + 52 * s, cy, iw - 52 * s, c.pathBlock), Pack(th.text), 255, 0, 0, true);
  }
  const float by = r.Y + c.H - m - 4 * s;
  g->FillRectangle(SolidBrushFor(Pack(th.text), 15), cx, by, iw, 4 * s);
  if (c.share > 0) {
    RectF bar(cx, by, iw * c.share, 4 * s);
    LinearGradientBrush grad(RectF(bar.X - 1, bar.Y, bar.Width + 2, bar.Height), ToArgb(Pack(th.accent), 255),
                             ToArgb(Hex(0x00D4FF), 255), 0.0f);
    g->FillRectangle(&grad, bar);
  }
}

}  // namespace diskatlas
