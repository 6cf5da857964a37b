// The menu's sixteen glyphs: strokes, rounded rectangles and circles in a
// 16 x 16 design box centred on the glyph's centre point.
#include <cmath>
#include <initializer_list>

#include "app/base/scale.h"
#include "app/ui/controls/popup_menu.h"

namespace {

struct Pen {
  ZemRenderTarget* t;
  ZemBrush* b;
  ZemStrokeStyle* s;
  float ox, oy, w;
  ZemPoint P(float u, float v) const { return {ox + ZemScaleF(u), oy + ZemScaleF(v)}; }
  void Path(std::initializer_list<ZemPoint> pts) const {
    const ZemPoint* prev = nullptr;
    for (const ZemPoint& p : pts) {
      if (prev) ZemActiveOps->DrawLine(t, P(prev->x, prev->y), P(p.x, p.y), b, w, s);
      prev = &p;
    }
  }
  void Box(float l, float tp, float r, float bt, float radius) const {
    const ZemPoint a = P(l, tp), c = P(r, bt);
    const ZemRoundRect rr{{a.x, a.y, c.x, c.y}, ZemScaleF(radius), ZemScaleF(radius)};
    ZemActiveOps->DrawRoundRect(t, &rr, b, w, s);
  }
  void Circle(float u, float v, float radius) const {
    const ZemEllipse e{P(u, v), ZemScaleF(radius), ZemScaleF(radius)};
    ZemActiveOps->DrawEllipse(t, &e, b, w, s);
  }
};

}  // namespace

void ZemDrawMenuGlyph(ZemRenderTarget* target, int glyph, float cx, float cy, ZemBrush* brush,
                      ZemStrokeStyle* stroke) {
  if (!target || !brush || !ZemActiveOps || glyph < 1 || glyph > 16) return;
  static const float kWidths[17] = {0, 1.2f, 1.2f, 1.2f, 1.2f, 1.3f, 1.3f, 1.3f, 1.3f,
                                    1.3f, 1.2f, 1.2f, 1.5f, 1.5f, 1.3f, 1.2f, 1.5f};
  const Pen p{target, brush, stroke, cx - ZemScale(8), cy - ZemScale(8), ZemScaleF(kWidths[glyph])};
  switch (glyph) {
    case 1:  // arrow out of a square bracket
      p.Path({{7, 2.5f}, {2.5f, 2.5f}, {2.5f, 13.5f}, {7, 13.5f}});
      p.Path({{6, 8}, {13.5f, 8}});
      p.Path({{10.5f, 5}, {13.5f, 8}, {10.5f, 11}});
      break;
    case 2:  // folder
      p.Path({{2, 4}, {6, 4}, {7.5f, 5.5f}, {14, 5.5f}, {14, 12.5f}, {2, 12.5f}, {2, 4}});
      break;
    case 3:  // eraser over a base line
      p.Path({{5, 12}, {2.5f, 9.5f}, {8.5f, 3.5f}, {13, 8}, {9, 12}, {5, 12}});
      p.Path({{5.5f, 6.5f}, {10, 11}});
      p.Path({{3, 14}, {13, 14}});
      break;
    case 4:  // megaphone with two strokes
      p.Path({{2.5f, 6.5f}, {5, 6.5f}, {10, 3.5f}, {10, 12.5f}, {5, 9.5f}, {2.5f, 9.5f}, {2.5f, 6.5f}});
      p.Path({{12, 6}, {13.5f, 5}});
      p.Path({{12, 10}, {13.5f, 11}});
      break;
    case 5:  // scissors
      p.Circle(4, 4.5f, 1.7f);
      p.Circle(4, 11.5f, 1.7f);
      p.Path({{5.3f, 5.8f}, {12, 13}});
      p.Path({{5.3f, 10.2f}, {12, 3}});
      break;
    case 6:  // two pages
      p.Box(5.5f, 5.5f, 13.5f, 13.5f, 1.5f);
      p.Path({{10.5f, 3.5f}, {10.5f, 2.5f}, {2.5f, 2.5f}, {2.5f, 10.5f}, {3.5f, 10.5f}});
      break;
    case 7:  // clipboard
      p.Box(3, 3.5f, 13, 14, 1.5f);
      p.Box(6, 2, 10, 4.5f, 0.8f);
      p.Path({{5.5f, 8}, {10.5f, 8}});
      p.Path({{5.5f, 11}, {9, 11}});
      break;
    case 8:  // ticked box
      p.Box(3, 3, 13, 13, 1.5f);
      p.Path({{5.5f, 8}, {7.3f, 9.8f}, {10.5f, 6.2f}});
      break;
    case 9:  // bin
      p.Path({{3, 4.5f}, {13, 4.5f}});
      p.Path({{6.5f, 4.5f}, {6.5f, 3}, {9.5f, 3}, {9.5f, 4.5f}});
      p.Path({{5, 4.5f}, {5.6f, 12.7f}, {6.6f, 13.6f}, {9.4f, 13.6f}, {10.4f, 12.7f}, {11, 4.5f}});
      break;
    case 10:  // page with three ticks
      p.Box(4.5f, 2, 13, 14, 1.2f);
      p.Path({{2.5f, 5}, {3.5f, 5}});
      p.Path({{2.5f, 8}, {3.5f, 8}});
      p.Path({{2.5f, 11}, {3.5f, 11}});
      break;
    case 11: {  // sun: circle and eight rays
      p.Circle(8, 8, 1.6f);
      for (int k = 0; k < 8; ++k) {
        const float a = static_cast<float>(k * 3.14159265358979 / 4);
        p.Path({{8 + 4.2f * std::cos(a), 8 + 4.2f * std::sin(a)}, {8 + 5.7f * std::cos(a), 8 + 5.7f * std::sin(a)}});
      }
      break;
    }
    case 12:  // window with a title bar
      p.Box(2, 3, 14, 13, 1.5f);
      p.Path({{2, 6}, {14, 6}});
      break;
    case 13:  // arrow out of a rounded bracket
      p.Path({{7, 2.5f}, {4, 2.5f}, {2.5f, 4}, {2.5f, 12}, {4, 13.5f}, {7, 13.5f}});
      p.Path({{6.5f, 8}, {13.5f, 8}});
      p.Path({{10.5f, 5}, {13.5f, 8}, {10.5f, 11}});
      break;
    case 14:  // puzzle piece
      p.Path({{3, 4}, {6, 4}, {6, 3}, {7, 2}, {8, 2}, {9, 3}, {9, 4}, {12, 4}, {12, 7}, {13, 7}, {14, 8.5f},
              {13, 10}, {12, 10}, {12, 13}, {3, 13}, {3, 4}});
      break;
    case 15:  // magnifier
      p.Circle(6.8f, 6.8f, 3.8f);
      p.Path({{9.8f, 9.8f}, {13.4f, 13.4f}});
      break;
    case 16:  // arrow down into a tray
      p.Path({{8, 2}, {8, 9.5f}});
      p.Path({{5, 6.5f}, {8, 9.5f}, {11, 6.5f}});
      p.Path({{2.5f, 10}, {2.5f, 13.5f}, {13.5f, 13.5f}, {13.5f, 10}});
      break;
  }
}
