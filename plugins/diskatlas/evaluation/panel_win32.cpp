// The side bar's evaluation panel: the consent, hint, progress and result
// cards, the failure line and the service's error.
#include <algorithm>

#include "plugins/diskatlas/evaluation/evaluation.h"
#include "plugins/diskatlas/paint/paint.h"
#include "plugins/diskatlas/plugin/plugin.h"

using namespace Gdiplus;

namespace diskatlas {

namespace {

// Lays out one card at a time in pixels, with s as the scale for all sizes. The helpers draw
// nothing while draw is false but still measure, so the same layout code can yield a height alone.
// Consent, Hint, Progress, Result and Unconfigured return the height they take, which the panel
// needs for scrolling.
struct Card {
  Graphics* g;
  ViewGeometry& geo;
  float s;
  const ThemeColours& th;
  bool draw;

  Colour C(const Rgb& c) const { return Pack(c); }
  float TextHeight(const std::wstring& t, float size, bool bold, float width) {
    return MeasureTextHeight(g, t, GetUiFont(size * s, bold), width);
  }
  float TextWidth(const std::wstring& t, float size, bool bold) {
    return MeasureTextWidth(g, t, GetUiFont(size * s, bold), false, 0);
  }
  void Text(const std::wstring& t, float size, bool bold, const RectF& r, Colour c, uint8_t a, int h, int v, bool wrap) {
    if (draw) DrawLabel(g, t, GetUiFont(size * s, bold), r, SolidBrushFor(c, a), h, v, wrap, true);
  }
  void Box(const RectF& r, Colour fill, uint8_t fa, Colour line, uint8_t la, float radius) {
    if (!draw) return;
    FillRounded(g, r, SolidBrushFor(fill, fa), radius);
    DrawRounded(g, r, PenFor(line, la, 1), radius);
  }
  // A wrapped text block; returns its height.
  float Block(const std::wstring& t, float size, bool bold, float x, float y, float width, Colour c, uint8_t a, int h) {
    // Measured with the same font and width as it is drawn with; the 2 pixels extra leave room
    // against rounding. Callers add the returned height to y, so it must not depend on draw.
    float height = TextHeight(t, size, bold, width) + 2;
    Text(t, size, bold, RectF(x, y, width, height), c, a, h, 0, true);
    return height;
  }

  float Consent(float x, float y, float w) {
    float top = y;
    RectF icon(x + (w - 34 * s) / 2, y, 34 * s, 34 * s);
    Box(icon, C(th.accent), 36, C(th.accent), 60, 10 * s);
    y += 34 * s + 10 * s;
    y += Block(L"使用前请先确认隐私条款", 11.5f, true, x, y, w, C(th.text), 255, 1) + 6 * s;
    y += Block(L"「路径评估」功能会将文件/文件夹的路径名称发送至云端 (不含数据), 用于识别所属软件与删除风险, 并给出评估结果。",
               10.6f, false, x, y, w, C(th.dim), 255, 1) +
         10 * s;
    const wchar_t* points[] = {L"点击地图上的任意文件/文件夹, 就能识别它属于哪个软件、是做什么用的。",
                               L"给出推荐操作与安全指引: 哪些能安全清理、哪些绝不能删, 一目了然。",
                               L"清理前先评估, 避免误删系统文件与重要数据。"};
    // The box lies behind its text and so is drawn first, which means its height must be summed
    // beforehand. This sum mirrors the drawing below: padding, heading, then the points at the
    // width left beside their dash. Change both together.
    float inner = w - 20 * s, boxTop = y, h = 10 * s + TextHeight(L"这个功能有什么用?", 10.6f, true, inner) + 6 * s;
    for (const wchar_t* p : points) h += TextHeight(p, 10.2f, false, inner - 14 * s) + 6 * s;
    h += 4 * s;
    Box(RectF(x, boxTop, w, h), BlendColor(C(th.panel), Hex(0xFFFFFF), 0.05), 255, C(th.line), 60, 9.6f * s);
    float cy = boxTop + 10 * s;
    cy += Block(L"这个功能有什么用?", 10.6f, true, x + 10 * s, cy, inner, C(th.accent), 255, 0) + 6 * s;
    for (const wchar_t* p : points) {
      if (draw) g->FillRectangle(SolidBrushFor(Hex(0x00D4FF), 255), x + 10 * s, cy + 7 * s, 8 * s, 2 * s);
      cy += Block(p, 10.2f, false, x + 24 * s, cy, inner - 14 * s, C(th.dim), 255, 0) + 6 * s;
    }
    y = boxTop + h + 10 * s;
    const std::wstring warning =
        L"仅上传路径名称, 不上传任何文件内容或数据。路径中可能包含用户名等敏感信息(无数据泄漏风险), 请知悉并谨慎同意。"
        L"AI提供的信息仅供参考.本插件不提供删除功能.删除需谨慎.";
    // The text height plus 10s of padding above and below, matching the offsets of the block drawn
    // inside.
    float wh = TextHeight(warning, 10.2f, false, w - 20 * s) + 20 * s;
    Box(RectF(x, y, w, wh), Hex(0xFF5C8A), 20, Hex(0xFF5C8A), 60, 9 * s);
    Block(warning, 10.2f, false, x + 10 * s, y + 10 * s, w - 20 * s, Hex(0xC9A8BC), 255, 0);
    y += wh + 10 * s;
    y += Block(L"服务器有效期至 2026-11-11。到期后或 DeepSeek 额度不足时，服务可能不可用", 10.2f, false, x, y, w, C(th.dim), 255,
               1) +
         10 * s;
    y += Block(ConsentHostsText(), 10.2f, true, x, y, w, C(th.text), 255, 1) + 10 * s;
    float bw = 0.6f * w, bx = x + (w - bw) / 2;
    RectF agree(bx, y, bw, 30 * s), decline(bx, y + 38 * s, bw, 30 * s);
    if (draw) {
      // The brush rectangle is a pixel larger than the button on all sides, because a GDI+
      // gradient repeats past its rectangle and would show a seam at the edge.
      LinearGradientBrush grad(RectF(agree.X - 1, agree.Y - 1, agree.Width + 2, agree.Height + 2),
                               ToArgb(C(th.accent), 255), ToArgb(Hex(0x00D4FF), 255), 35.0f);
      FillRounded(g, agree, &grad, 8 * s);
    }
    Text(L"同意并开始使用", 11.2f, true, agree, Hex(0xFFFFFF), 255, 1, 1, false);
    Box(decline, BlendColor(C(th.panel), Hex(0xFFFFFF), 0.06), 255, C(th.line), 90, 8 * s);
    Text(L"不同意, 收起面板", 11.2f, false, decline, C(th.dim), 255, 1, 1, false);
    // The button places are recorded as drawn, scroll offset included, so they are valid for this
    // paint's scroll position.
    geo.agree = Rect4{agree.X, agree.Y, agree.Width, agree.Height};
    geo.decline = Rect4{decline.X, decline.Y, decline.Width, decline.Height};
    return decline.Y + decline.Height + 6 * s - top;
  }

  // An icon tile 20s below the top with its glyph, a title and a text of at
  // most 220s, centred; returns the y below the text.
  float TitledTile(float x, float y, float w, Colour tint, uint8_t outline, void (*glyph)(Card&, const RectF&),
                   const std::wstring& title, const std::wstring& text) {
    y += 20 * s;
    RectF icon(x + (w - 34 * s) / 2, y, 34 * s, 34 * s);
    Box(icon, tint, 36, tint, outline, 10 * s);
    if (draw) glyph(*this, icon);
    y += 34 * s + 12 * s;
    y += Block(title, 12.5f, true, x, y, w, C(th.text), 255, 1) + 6 * s;
    float tw = std::min(w, 220 * s);
    return y + Block(text, 11.2f, false, x + (w - tw) / 2, y, tw, C(th.dim), 255, 1);
  }

  float Hint(float x, float y, float w) {
    const float top = y;
    y = TitledTile(x, y, w, C(th.accent), 36,
                   [](Card& c, const RectF& icon) {
                     const float s = c.s;
                     Pen* pen = PenFor(c.C(c.th.accent), 255, 1.6f * s);
                     c.g->DrawEllipse(pen, icon.X + 10 * s, icon.Y + 9 * s, 12 * s, 12 * s);
                     c.g->DrawLine(pen, icon.X + 20 * s, icon.Y + 19 * s, icon.X + 25 * s, icon.Y + 24 * s);
                   },
                   L"路径评估", L"点击地图上的任意文件或文件夹, 将在此显示它属于哪个软件、有什么风险, 以及能否安全清理。") +
        10 * s;
    const std::wstring note = L"仅上传路径名称, 不上传任何文件内容";
    // The dot, its gap and the note are centred as one row: 5s + 6s is the 11s by which the text
    // starts to the right of the dot.
    float nw = TextWidth(note, 9.9f, false) + 2, all = 5 * s + 6 * s + nw, nx = x + (w - all) / 2;
    if (draw) g->FillEllipse(SolidBrushFor(Hex(0xFF5C8A), 255), nx, y + 6 * s, 5 * s, 5 * s);
    Text(note, 9.9f, false, RectF(nx + 11 * s, y, nw + 4, 18 * s), C(th.dim), 140, 0, 1, false);
    return y + 18 * s - top;
  }

  // No host set: what to set, and no consent to give.
  float Unconfigured(float x, float y, float w) {
    return TitledTile(x, y, w, C(th.dim), 60,
                      [](Card& c, const RectF& icon) {
                        const float s = c.s;
                        c.g->DrawLine(PenFor(c.C(c.th.dim), 255, 1.8f * s), icon.X + 17 * s, icon.Y + 9 * s,
                                      icon.X + 17 * s, icon.Y + 20 * s);
                        c.g->FillEllipse(SolidBrushFor(c.C(c.th.dim), 255), icon.X + 15.8f * s, icon.Y + 23 * s,
                                         2.4f * s, 2.4f * s);
                      },
                      L"路径评估未配置", UnconfiguredText()) -
           y;
  }

  float Progress(float x, float y, float w, int32_t frame, const std::wstring& leaf) {
    const RectF arc(x + w / 2 - 7.5f * s, y + 30 * s - 7.5f * s, 15 * s, 15 * s);
    // Sixty frames make a full turn at 6 degrees a frame, so frame 15 starts at 90 degrees and
    // frame 60 at 0 again. The sweep of 300 degrees leaves a gap that makes the turning visible.
    if (draw) g->DrawArc(PenFor(C(th.dim), 255, 2 * s), arc, static_cast<float>((frame % 60) * 6), 300.0f);
    // Grown by s on all sides: the pen is 2s wide and half of it lies outside the arc, so the
    // arc's own rectangle would cut the stroke.
    geo.spinner = Rect4{arc.X - s, arc.Y - s, arc.Width + 2 * s, arc.Height + 2 * s};
    Text(L"正在评估「" + leaf + L"」...", 11.5f, false, RectF(x, y + 30 * s + 7.5f * s + 18 * s, w, 20 * s), C(th.dim), 255, 1,
         1, false);
    return 70 * s;
  }

  float Result(float x, float y, float w, const EvaluationResult& r) {
    // The inner width leaves 11s of padding at the left and the right of the card.
    const float top = y, cw = w - 2 * s, inner = cw - 22 * s;
    // Measured first, drawn on the second pass with the height known.
    float height = 0;
    // Pass 0 runs the layout with drawing off to find the height; pass 1 draws the box with it and
    // then the content on top. When the card is just measured, one pass is enough. Code in the
    // loop must advance y alike in both passes, or box and content no longer fit.
    for (int pass = draw ? 0 : 1; pass < 2; ++pass) {
      bool saved = draw;
      draw = saved && pass == 1;
      if (draw) Box(RectF(x, top, cw, height), BlendColor(C(th.panel), Hex(0xFFFFFF), 0.03), 255, C(th.line), 40, 11 * s);
      float cx = x + 11 * s;
      y = top + 11 * s;
      float tagW = r.category.empty() ? 0 : TextWidth(r.category, 10.9f, false) + 16 * s;
      float titleW = TextWidth(r.name, 14, true);
      auto tag = [&](float tx, float ty) {
        RectF t(tx, ty, tagW, 16 * s);
        Box(t, C(th.accent), 36, C(th.line), 70, 8 * s);
        Text(r.category, 10.9f, false, t, C(th.accent), 255, 1, 1, false);
      };
      // The category tag goes beside the title if both fit on one line, otherwise below the
      // wrapped title. With s = 1, an inner width of 216 and a tag of 60, titles up to 148 wide
      // keep the tag beside them.
      if (!r.category.empty() && titleW + 8 * s + tagW <= inner) {
        Text(r.name, 14, true, RectF(cx, y, titleW + 2, 24 * s), C(th.text), 255, 0, 1, false);
        // The offsets add up to 4s, which centres the 16s tag in the 24s title line.
        tag(cx + titleW + 8 * s, y + 3 * s + (24 * s - 16 * s) / 2 - 3 * s);
        y += 24 * s;
      } else {
        y += Block(r.name, 14, true, cx, y, inner, C(th.text), 255, 0) + 4 * s;
        if (!r.category.empty()) {
          tag(cx, y);
          y += 16 * s;
        }
      }
      auto line = [&](const std::wstring& t, float size, float factor) {
        // The factor sets the gap after the text: 1.6 gives 6s, 1.3 gives 4.875s.
        y += Block(t, size, false, cx, y, inner, C(th.dim), 255, 0) + factor * 6 * s / 1.6f;
      };
      if (!r.product.empty()) line(L"产品: " + r.product, 11.2f, 1.3f);
      if (!r.vendor.empty()) line(L"厂商: " + r.vendor, 11.2f, 1.3f);
      if (!r.description.empty()) line(r.description, 12, 1.7f);
      struct Fact {
        const wchar_t* label;
        std::wstring value;
        Colour colour;
      };
      std::vector<Fact> facts;
      // A negative score means that the reply gave none. The scale runs against the risk: 0 and 1
      // show as high, 2 and 3 as medium, 4 and above as low.
      if (r.deletableScore >= 0) {
        int32_t d = r.deletableScore;
        facts.push_back({L"风险等级", d <= 1 ? L"高" : d <= 3 ? L"中" : L"低",
                         d <= 1 ? Hex(0xFF4D5E) : d <= 3 ? Hex(0xE8B93A) : Hex(0x22C55E)});
      }
      if (!r.action.empty()) facts.push_back({L"推荐操作", r.action, C(th.text)});
      if (!r.reliability.empty()) facts.push_back({L"可靠性", r.reliability, C(th.text)});
      if (r.rebuiltAfterDelete >= 0)
        facts.push_back({L"删除后重建", r.rebuiltAfterDelete ? L"会" : L"不会",
                         r.rebuiltAfterDelete ? Hex(0xE8B93A) : Hex(0x22C55E)});
      if (!facts.empty()) {
        // As many tiles of at least 86s with gaps of 7s as fit; the added 7s stands for the gap
        // the last tile does not need. With s = 1 and 216 inside, 223 / 93 gives 2 columns. The
        // minimum of 1 keeps the row loop moving in a very narrow bar.
        size_t columns = std::max<size_t>(1, static_cast<size_t>((inner + 7 * s) / (86 * s + 7 * s)));
        for (size_t i = 0; i < facts.size(); i += columns) {
          size_t n = std::min(columns, facts.size() - i);
          // The tiles of a row share its full width, so a last row with fewer tiles has wider
          // ones: at 216 inside, two tiles get 104.5 each and a single one 216.
          float tw = (inner - 7 * s * (n - 1)) / n;
          for (size_t k = 0; k < n; ++k) {
            const Fact& f = facts[i + k];
            RectF t(cx + k * (tw + 7 * s), y, tw, 48 * s);
            Box(t, BlendColor(C(th.panel), Hex(0xFFFFFF), 0.06), 255, C(th.line), 40, 9 * s);
            Text(f.label, 10.6f, false, RectF(t.X, t.Y + 6 * s, t.Width, 16 * s), C(th.dim), 150, 1, 1, false);
            Text(f.value, 14.4f, true, RectF(t.X, t.Y + 22 * s, t.Width, 22 * s), f.colour, 255, 1, 1, false);
          }
          y += 48 * s;
        }
        y += 8 * s;
      }
      // Emptied before the test, so a result without a website offers no link to click.
      geo.link = Rect4();
      if (!r.website.empty()) {
        float lw = TextWidth(L"官网: ", 11.2f, false) + 2;
        Text(L"官网: ", 11.2f, false, RectF(cx, y, lw + 2, 18 * s), C(th.dim), 150, 0, 1, false);
        // The clickable width follows the address but is capped near the room left beside the
        // label, so a long address that is cut off does not stretch the link past the card.
        float room = inner - lw, aw = std::min(TextWidth(r.website, 11.2f, false) + 4 * s, room + 4 * s);
        Text(r.website, 11.2f, false, RectF(cx + lw, y, room, 18 * s), C(th.accent), 255, 0, 1, false);
        geo.link = Rect4{cx + lw, y, aw, 18 * s};
        y += 20 * s;
      }
      if (!r.note.empty()) {
        if (draw) g->FillRectangle(SolidBrushFor(C(th.line), 40), cx, y, inner, 1.0f);
        y += 6 * s;
        line(L"备注: " + r.note, 11.2f, 1.6f);
      }
      Text(L"AI 生成, 仅供参考", 9.6f, false, RectF(cx, y, inner, 16 * s), C(th.dim), 120, 0, 1, false);
      y += 16 * s + 11 * s;
      height = y - top;
      draw = saved;
    }
    return height;
  }
};

}  // namespace

// Paints the side bar's frame and header, then the card for the present state inside the clipped
// body, and finally works out the scroll range. It also writes back to the scene: the clickable
// places and the scroll limits come from this paint.
void DrawEvaluationPanel(Graphics* g, PaintScene* scene, int, int) {
  if (!scene->geometry) return;
  ViewGeometry& geo = *scene->geometry;
  // Cleared before the early returns, so buttons and links of a card no longer shown, or of a
  // collapsed bar, leave no clickable place behind.
  geo.agree = geo.decline = geo.link = geo.spinner = Rect4();
  if (State().sideBarCollapsed) return;
  const Rect4& sb = geo.sideBar;
  if (sb.w < 2 || sb.h < 2) return;
  const ThemeColours& th = State().theme;
  const float s = geo.s;
  RectF bar(sb.x, sb.y, sb.w, sb.h);
  FillRounded(g, bar, SolidBrushFor(Pack(th.panel), 255), 14 * s);
  // Moved in by half a pixel so that the one-pixel outline falls inside the filled bar.
  DrawRounded(g, RectF(bar.X + 0.5f, bar.Y + 0.5f, bar.Width - 1, bar.Height - 1), PenFor(Pack(th.line), 70, 1), 14 * s);
  RectF header(bar.X, bar.Y, bar.Width, 40 * s);
  {
    LinearGradientBrush grad(RectF(bar.X, bar.Y, 0.72f * bar.Width, 40 * s), ToArgb(Pack(th.accent), 40),
                             ToArgb(Pack(th.accent), 0), 0.0f);
    GraphicsPath* path = RoundedRectPath(header, 14 * s);
    GraphicsState clip = ClipTo(g, header);
    g->FillPath(&grad, path);
    g->Restore(clip);
    // The path belongs to this block once returned, so an early exit added above must free it too.
    delete path;
  }
  g->FillRectangle(SolidBrushFor(Pack(th.line), 30), bar.X, bar.Y + 40 * s - 1, bar.Width, 1.0f);
  {
    Pen pen(ToArgb(Pack(th.accent), 255), 1.3f * s);
    RectF doc(bar.X + 14 * s, bar.Y + 13 * s, 11 * s, 15 * s);
    DrawRounded(g, doc, &pen, 1.5f * s);
    // Four text lines of the document icon, 2.8s apart; the last is shorter, ending at 5.5s
    // instead of 8s.
    for (int i = 0; i < 4; ++i)
      g->DrawLine(&pen, doc.X + 3 * s, doc.Y + (3.5f + 2.8f * i) * s, doc.X + (i == 3 ? 5.5f : 8) * s,
                  doc.Y + (3.5f + 2.8f * i) * s);
  }
  DrawLabel(g, L"评估面板", GetUiFont(11.5f * s, true), RectF(bar.X + 30 * s, bar.Y, bar.Width - 80 * s, 40 * s),
            SolidBrushFor(Pack(th.text), 255), 0, 1, false, true);
  {
    const Rect4& c = geo.sideClose;
    const bool hot = scene->hoveredControl == kSideClose;
    if (hot) FillRounded(g, RectF(c.x, c.y, c.w, c.h), SolidBrushFor(Pack(th.accent), 40), 7 * s);
    Pen pen(ToArgb(hot ? Pack(th.accent) : Pack(th.dim), 255), 1.5f * s);
    float cx = c.x + c.w / 2, cy = c.y + c.h / 2;
    PointF chevron[] = {PointF(cx - 2 * s, cy - 4 * s), PointF(cx + 2 * s, cy), PointF(cx - 2 * s, cy + 4 * s)};
    g->DrawLines(&pen, chevron, 3);
  }
  const Rect4& body = geo.sideBody;
  float* scroll = scene->sideScroll;
  const float offset = scroll ? *scroll : 0;
  // Keeps scrolled content from being painted over the header. The saved state must be restored
  // before the scroll thumb is drawn.
  GraphicsState bodyClip = ClipTo(g, RectF(body.x, body.y, body.w, body.h));
  const float x = body.x + 12 * s, y = body.y + 6 * s - offset, w = body.w - 24 * s;
  EvaluationPanel& e = Evaluation();
  Card card{g, geo, s, th, true};
  float c = 0;
  // Without a usable host the setup card replaces whatever state the panel is in. The -1 must stay
  // outside the values of the state's enum.
  switch (EvaluationConfigured() ? e.state : -1) {
    case -1: c = card.Unconfigured(x, y, w); break;
    case kConsent: c = card.Consent(x, y, w); break;
    case kIdle: c = card.Hint(x, y, w); break;
    case kEvaluating: c = card.Progress(x, y, w, e.spinnerFrame, LeafName(e.evaluatedPath)); break;
    case kResult: c = card.Result(x, y, w, e.result); break;
    case kFailed:
      card.Text(EvaluationFailureText(), 11.2f, false,
                RectF(x, y, w, 80 * s), Hex(0xFF5C8A), 255, 1, 1, true);
      c = 80 * s;
      break;
    // Reached with kServiceError: the service answered with an object that holds an error text,
    // and that text is shown as it came.
    default: {
      RectF box(x, y, w, 60 * s);
      card.Box(box, Hex(0xFF4D5E), 20, Hex(0xFF4D5E), 50, 9 * s);
      card.Text(e.result.error, 11.5f, false, RectF(box.X + 8 * s, box.Y + 8 * s, box.Width - 16 * s, box.Height - 16 * s),
                Hex(0xFF4D5E), 255, 0, 0, true);
      c = 70 * s;
      break;
    }
  }
  g->Restore(bodyClip);
  // The card's height plus 6s above it, as in y, and 6s below.
  const float content = 12 * s + c;
  const float maxScroll = std::max(0.0f, content - body.h);
  if (scene->sideScrollMax) *scene->sideScrollMax = maxScroll;
  // The content's height is known only after drawing, so the offset is clamped here. If the
  // content became shorter, the corrected offset moves the card at the next paint.
  if (scroll) *scroll = std::max(0.0f, std::min(*scroll, maxScroll));
  // No thumb when all fits, which also keeps the division by maxScroll below from being one by
  // zero.
  if (maxScroll > 0) {
    // The thumb's share of the track equals the visible share of the content, but at least 24s.
    // With s = 1, a body of 300 and content of 600, the track is 292 and the thumb 146; at scroll
    // 150 of 300 it starts 4 + 0.5 * 146 = 77 below the body's top.
    float th2 = std::max(24 * s, (body.h - 8 * s) * body.h / content);
    float ty = body.y + 4 * s + (scroll ? *scroll : 0) / maxScroll * (body.h - 8 * s - th2);
    FillRounded(g, RectF(body.x + body.w - 8 * s - 6 * s, ty, 6 * s, th2), SolidBrushFor(Pack(th.line), 90), 3 * s);
  }
}

}  // namespace diskatlas
