// The GDI text engine of the GDI+ back end. A text format is a pair of GDI
// fonts (the format's face for characters below U+2E80, "Microsoft YaHei UI"
// from U+2E80 up); a layout keeps its text, box, overrides and ranges. Weight,
// style, family and size ranges give runs with font pairs of their own, made
// on first use and kept by the layout; a run's text sits on the line's
// baseline. Lines come from the shared text model measured with
// GetTextExtentPoint32W; text
// is drawn with TextOutW on the drawing target (the innermost layer, else the
// back buffer). A layout keeps the wrapped lines of its last draw (for that
// width and those fonts) and where its underlines go; other extents are
// measured at every draw. A font is selected only when the context does not
// hold it already.
#include <algorithm>
#include <cmath>
#include <cwctype>
#include <memory>

#include "app/ui/render/gdiplus/gdiplus_internal.h"
#include "app/ui/render/gdiplus/gdiplus_memo.h"
#include "app/ui/render/gdiplus/gdiplus_ops.h"
#include "app/ui/render/text_model.h"

using namespace zemgdi;

namespace {

// Draws, measures and hit-tests text with plain GDI calls. A draw shifts its box into the target's
// coordinates, describes what affects the pixels to a memo and returns early if the memo can
// replay it; otherwise DrawInBox places the lines and DrawLine cuts them into pieces of one font
// and one colour. Hit tests and metrics skip the memo and hand a GdiMeasurer to the shared text
// model. Layouts point at their format instead of copying it, so the format must outlive them, and
// their caches are reset or compared when something that moves the text changes.
struct GdiFont {
  HFONT font = nullptr;
  HFONT cjkFont = nullptr;
  float size = 0;
  std::wstring family;
  int32_t weight = 400, style = 0;
  int32_t textAlignment = 0, paragraphAlignment = 0, wrapping = 0;
  bool ellipsis = false;
  int32_t lineSpacingMethod = 0;
  float lineSpacing = 0, baseline = 0;
};

// The brush is not owned. Its colour is read at each draw, so it must live as long as the layout
// is drawn.
struct BrushRange {
  uint32_t start, length;
  ZemBrush* brush;
};
struct UnderlineRange {
  uint32_t start, length;
  bool on;
};

enum FontRangeKind { kRangeWeight, kRangeStyle, kRangeFamily, kRangeSize };
// One range changes one property: value holds the weight, style or size, and family is used only
// by kRangeFamily.
struct FontRange {
  uint32_t start, length;
  FontRangeKind kind;
  float value;
  std::wstring family;
};

// FontsFor reuses a font pair when two styles compare equal, so a field added here must join the
// comparison or runs would share the wrong fonts.
struct RunStyle {
  std::wstring family;
  int32_t weight = 400, style = 0;
  float size = 0;
  bool operator==(const RunStyle& o) const {
    return family == o.family && weight == o.weight && style == o.style && size == o.size;
  }
};

// The font pair of one run style.
struct RunFonts {
  RunStyle style;
  HFONT font = nullptr, cjkFont = nullptr;
  mutable int ascent = -1;  // the font's, read on first use
  // Owns both fonts, so a copy would delete them twice. The layout holds these through unique_ptr,
  // which also keeps the pointers in StyleRun valid while the vector grows.
  ~RunFonts() {
    if (font) DeleteObject(font);
    if (cjkFont) DeleteObject(cjkFont);
  }
};

// Characters [start, end) drawn with fonts (null: the format's own).
struct StyleRun {
  // In a non-empty list the runs are sorted, touch each other and cover the whole text; the binary
  // search in RunAt depends on that.
  uint32_t start, end;
  const RunFonts* fonts;
};

// Selects a font unless the context holds it already, and returns the one
// it held. Every selection of a font reaches the display driver (under Wine
// with X, one resource look-up per selection), and the text calls below
// select the same font again and again.
HGDIOBJ UseFont(HDC dc, HGDIOBJ font) {
  HGDIOBJ current = GetCurrentObject(dc, OBJ_FONT);
  if (current == font) return current;
  return SelectObject(dc, font);
}

// The format's rules for a face, weight, style and size: "Segoe UI" at 550..650
// is "Segoe UI Semibold"; the CJK face is never lighter than the Latin one.
void MakeFontPair(const wchar_t* family, int32_t weight, int32_t style, float size, HFONT* font, HFONT* cjkFont) {
  LOGFONTW lf{};
  const wchar_t* face = family && *family ? family : L"Segoe UI";
  // lf starts zeroed and at most LF_FACESIZE - 1 characters are copied, so the name stays
  // terminated; a longer one is cut.
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  lf.lfWeight = weight < 1 ? 1 : weight > 1000 ? 1000 : weight;
  lf.lfItalic = style == 1 || style == 2;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  // Rounds to whole pixels and never goes below 1: 12.5 gives 13 and 21.6 gives 22. The negative
  // height makes GDI match the character height and not the cell height.
  const int px = static_cast<int>(size + 0.5f);
  lf.lfHeight = -(px > 1 ? px : 1);
  if (lf.lfWeight >= 550 && lf.lfWeight <= 650 && _wcsicmp(lf.lfFaceName, L"Segoe UI") == 0) {
    wcscpy(lf.lfFaceName, L"Segoe UI Semibold");
    lf.lfWeight = 600;
  }
  *font = CreateFontIndirectW(&lf);
  *cjkFont = nullptr;
  if (*font) {
    LOGFONTW cjk = lf;
    wcscpy(cjk.lfFaceName, L"Microsoft YaHei UI");
    // Weights up to 500 carry over; anything heavier becomes 700, so a semibold 600 is paired with
    // a bold CJK face.
    cjk.lfWeight = lf.lfWeight <= 500 ? lf.lfWeight : 700;
    *cjkFont = CreateFontIndirectW(&cjk);
  }
}

// A value of -1 in wrapping or lineSpacingMethod means the format's own setting applies. The text
// is set once at creation, which is why the caches below do not compare it.
struct GdiLayout {
  std::wstring text;
  GdiFont* format = nullptr;
  float maxWidth = 0, maxHeight = 0;
  int32_t wrapping = -1;
  bool ellipsis = false;
  int32_t lineSpacingMethod = -1;
  float lineSpacing = 0, baseline = 0;
  std::vector<BrushRange> brushRanges;
  std::vector<UnderlineRange> underlineRanges;
  std::vector<FontRange> fontRanges;
  // Made from fontRanges on first use; runsValid drops when a range is added.
  std::vector<std::unique_ptr<RunFonts>> runFonts;
  std::vector<StyleRun> styleRuns;
  bool runsValid = true;
  // The wrapped lines of the last draw, for the width and fonts they were split with.
  struct LineCache {
    std::vector<ZemTextLine> lines;
    // No drawable box has width -1, so it marks the cache as empty.
    float width = -1;
    HFONT font = nullptr, cjkFont = nullptr;
    size_t styleRuns = 0;
  } drawn;
  // Where the underlines go, relative to the box: found once for the width,
  // fonts and spacing below, not at every draw.
  struct UnderlineCache {
    // range and line are indexes. lineWidth is kept so that alignment can be applied at draw time;
    // x is the distance from the line's start to the piece.
    struct Piece {
      size_t range, line;
      float lineWidth, x, width;
    };
    std::vector<Piece> pieces;
    size_t lines = 0;
    float lineHeight = 0, shift = 0;
    int ascent = 0;
    bool valid = false;
    float width = -1;
    HFONT font = nullptr, cjkFont = nullptr;
    size_t styleRuns = 0;
    bool wrap = false;
    int32_t lineSpacingMethod = 0;
    float lineSpacing = 0, baseline = 0;
  } underlined;
};

GdiFont* FontOf(const ZemHandle* h) { return h ? static_cast<GdiFont*>(h->native) : nullptr; }
GdiLayout* LayoutOf(const ZemHandle* h) { return h ? static_cast<GdiLayout*>(h->native) : nullptr; }

// The format with the layout's overrides applied.
GdiFont Effective(const GdiLayout& l) {
  // A shallow copy that shares the format's font handles, so whoever holds it must not delete
  // them.
  GdiFont f = *l.format;
  if (l.wrapping != -1) f.wrapping = l.wrapping;
  if (l.lineSpacingMethod != -1) f.lineSpacingMethod = l.lineSpacingMethod, f.lineSpacing = l.lineSpacing, f.baseline = l.baseline;
  // A layout can add the ellipsis but cannot switch off the format's.
  f.ellipsis = f.ellipsis || l.ellipsis;
  return f;
}

bool Wraps(const GdiFont& f) { return f.wrapping != kZemNoWrap; }

// Null when the main font cannot be made; the run then uses the format's fonts. Pairs stay until
// the layout is freed, even if a later range leaves one unused.
const RunFonts* FontsFor(GdiLayout& l, const RunStyle& style) {
  for (const auto& r : l.runFonts) {
    if (r->style == style) return r.get();
  }
  auto r = std::make_unique<RunFonts>();
  r->style = style;
  MakeFontPair(style.family.c_str(), style.weight, style.style, style.size, &r->font, &r->cjkFont);
  if (!r->font) return nullptr;
  l.runFonts.push_back(std::move(r));
  return l.runFonts.back().get();
}

// The layout's style runs, covering the text; empty when no font range applies.
const std::vector<StyleRun>& StyleRunsOf(GdiLayout& l) {
  if (l.runsValid) return l.styleRuns;
  l.runsValid = true;
  l.styleRuns.clear();
  const uint32_t n = static_cast<uint32_t>(l.text.size());
  if (n == 0 || l.fontRanges.empty() || !l.format) return l.styleRuns;
  // Cuts are the places where the style may change. For 10 characters and one weight range at 2 of
  // length 3 they are 0, 2, 5 and 10, which gives runs [0,2), [2,5) and [5,10).
  std::vector<uint32_t> cuts{0, n};
  for (const FontRange& r : l.fontRanges) {
    if (r.length == 0 || r.start >= n) continue;
    cuts.push_back(r.start);
    // Compares lengths before adding, because start + length could overflow for a range with a
    // huge length that means "to the end".
    cuts.push_back(r.length < n - r.start ? r.start + r.length : n);
  }
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  const RunStyle base{l.format->family, l.format->weight, l.format->style, l.format->size};
  bool any = false;
  for (size_t i = 0; i + 1 < cuts.size(); ++i) {
    const uint32_t a = cuts[i];
    RunStyle s = base;
    // Ranges apply in the order they were added: for the same property the later one wins, while
    // different properties combine.
    for (const FontRange& r : l.fontRanges) {
      if (r.length == 0 || a < r.start || a - r.start >= r.length) continue;
      if (r.kind == kRangeWeight) s.weight = static_cast<int32_t>(r.value + 0.5f);
      if (r.kind == kRangeStyle) s.style = static_cast<int32_t>(r.value);
      if (r.kind == kRangeFamily) s.family = r.family;
      if (r.kind == kRangeSize) s.size = r.value;
    }
    const RunFonts* fonts = s == base ? nullptr : FontsFor(l, s);
    any = any || fonts;
    // Neighbours with the same fonts are joined to save text calls. Comparing pointers is enough,
    // as FontsFor returns one object per style.
    if (!l.styleRuns.empty() && l.styleRuns.back().fonts == fonts) {
      l.styleRuns.back().end = cuts[i + 1];
    } else {
      l.styleRuns.push_back({a, cuts[i + 1], fonts});
    }
  }
  // If no run has fonts of its own, the empty list sends measuring and drawing down the unstyled
  // path.
  if (!any) l.styleRuns.clear();
  return l.styleRuns;
}

// Measures on one device context; selects the class's font per run and puts
// the previous font back when done.
class GdiMeasurer : public ZemTextMeasurer {
 public:
  // Keeps a reference to f, so f must outlive the measurer.
  GdiMeasurer(HDC dc, const GdiFont& f) : dc_(dc), f_(f) {
    previous_ = UseFont(dc_, f_.font);
    GetTextMetricsW(dc_, &tm_);
  }
  ~GdiMeasurer() override { UseFont(dc_, previous_); }
  float Width(const wchar_t* s, uint32_t n) const override {
    int total = 0;
    // Pieces of the layout's own text follow its style runs.
    const bool styled = runs_ && !runs_->empty() && text_ && s >= text_->data() && s + n <= text_->data() + text_->size();
    const uint32_t at = styled ? static_cast<uint32_t>(s - text_->data()) : 0;
    for (uint32_t i = 0; i < n;) {
      const bool wide = ZemIsWideChar(s[i]);
      uint32_t limit = n;
      const RunFonts* fonts = nullptr;
      if (styled) {
        const StyleRun& run = RunAt(at + i);
        fonts = run.fonts;
        if (run.end - at < limit) limit = run.end - at;
      }
      // Starting at i + 1 takes at least one character, so the loop always advances. Each piece
      // stays within one style run and one width class, hence one font.
      uint32_t j = i + 1;
      while (j < limit && ZemIsWideChar(s[j]) == wide) ++j;
      UseFont(dc_, FontFor(fonts, wide));
      SIZE sz{};
      GetTextExtentPoint32W(dc_, s + i, static_cast<int>(j - i), &sz);
      total += sz.cx;
      i = j;
    }
    // The format's font must be selected again here, because WholeExtentHeight measures with
    // whatever font the context holds.
    UseFont(dc_, f_.font);
    return static_cast<float>(total);
  }
  float LineHeight() const override {
    // Uniform spacing counts only when positive; otherwise the height comes from the format's main
    // font.
    if (f_.lineSpacingMethod == kZemLineSpacingUniform && f_.lineSpacing > 0) return f_.lineSpacing;
    return static_cast<float>(tm_.tmHeight + tm_.tmExternalLeading);
  }
  float SingleLineHeight() const override { return static_cast<float>(WholeExtentHeight()); }
  bool WideRunIsOneToken() const override { return true; }
  int Ascent() const { return tm_.tmAscent; }
  int Descent() const { return tm_.tmDescent; }
  void SetText(const std::wstring* text) { text_ = text; }
  // The style runs of the text set with SetText (offsets into it).
  void SetRuns(const std::wstring* text, const std::vector<StyleRun>* runs) { text_ = text, runs_ = runs; }
  // Null stands for "no styles", so DrawLine does not call RunAt on an empty list.
  const std::vector<StyleRun>* Runs() const { return runs_ && !runs_->empty() ? runs_ : nullptr; }
  // Finds the first run that ends beyond offset: with [0,2), [2,5) and [5,10), offset 2 gives
  // [2,5). An offset past the text gives the last run. The list must not be empty.
  const StyleRun& RunAt(uint32_t offset) const {
    auto it = std::upper_bound(runs_->begin(), runs_->end(), offset,
                               [](uint32_t o, const StyleRun& r) { return o < r.end; });
    return it == runs_->end() ? runs_->back() : *it;
  }
  // A missing CJK font falls back to the main font of the same pair.
  HFONT FontFor(const RunFonts* fonts, bool wide) const {
    if (fonts) return wide && fonts->cjkFont ? fonts->cjkFont : fonts->font;
    return wide && f_.cjkFont ? f_.cjkFont : f_.font;
  }
  // How far a run's text sits below the line's top so that it shares the format's baseline.
  int BaselineShift(const RunFonts* fonts) const {
    if (!fonts) return 0;
    // Read once per font pair and kept, since drawing asks for it at every piece.
    if (fonts->ascent < 0) {
      HGDIOBJ previous = UseFont(dc_, fonts->font);
      TEXTMETRICW tm{};
      GetTextMetricsW(dc_, &tm);
      UseFont(dc_, previous);
      fonts->ascent = tm.tmAscent;
    }
    // With a format ascent of 20 and a run ascent of 13, the run moves down 7 pixels. A larger run
    // gives a negative shift and moves up.
    return tm_.tmAscent - fonts->ascent;
  }

 private:
  int WholeExtentHeight() const {
    SIZE sz{};
    const std::wstring& t = text_ ? *text_ : std::wstring();
    GetTextExtentPoint32W(dc_, t.c_str(), static_cast<int>(t.size()), &sz);
    return sz.cy;
  }
  HDC dc_;
  const GdiFont& f_;
  HGDIOBJ previous_;
  TEXTMETRICW tm_{};
  const std::wstring* text_ = nullptr;
  const std::vector<StyleRun>* runs_ = nullptr;
};

// The measuring context, else the current surface's drawing target.
HDC MeasureDc() {
  // Null when there is neither a measuring context nor a current surface; WithMeasurer turns that
  // into a failure.
  if (g_measureDc) return g_measureDc;
  if (g_currentSurface) {
    for (auto it = g_currentSurface->layers.rbegin(); it != g_currentSurface->layers.rend(); ++it) {
      if (!it->Empty()) return it->dc;
    }
    return g_currentSurface->dc;
  }
  return nullptr;
}

struct ColorRun {
  uint32_t start, end;
  COLORREF color;
};

// The runs cover [0, n) in order without gaps, and brush ranges apply in the order added, so a
// later one paints over an earlier one. An empty result means the whole text takes the base
// colour.
std::vector<ColorRun> ColorRuns(const GdiLayout& l, COLORREF base) {
  const uint32_t n = static_cast<uint32_t>(l.text.size());
  std::vector<ColorRun> runs;
  if (n == 0 || l.brushRanges.empty()) return runs;
  runs.push_back({0, n, base});
  for (const BrushRange& r : l.brushRanges) {
    if (r.length == 0 || r.start >= n) continue;
    ZemColor c;
    // A brush with no solid colour falls back to base, which also undoes the colour an earlier
    // range gave those characters.
    const COLORREF color = SolidColor(r.brush, &c) ? ToColorRef(c) : base;
    const uint32_t end = r.length < n - r.start ? r.start + r.length : n;
    std::vector<ColorRun> next;
    for (const ColorRun& run : runs) {
      if (run.end <= r.start || run.start >= end) {
        next.push_back(run);
        continue;
      }
      // Cuts the run into up to three parts: run [0,10) with a range over [3,6) leaves [0,3) and
      // [6,10) in the old colour and gives [3,6) the new one.
      if (run.start < r.start) next.push_back({run.start, r.start, run.color});
      next.push_back({run.start > r.start ? run.start : r.start, run.end < end ? run.end : end, color});
      if (run.end > end) next.push_back({end, run.end, run.color});
    }
    runs.swap(next);
  }
  std::vector<ColorRun> merged;
  for (const ColorRun& run : runs) {
    // Overlaid ranges can leave neighbours of one colour; joining them lets DrawLine output longer
    // pieces.
    if (!merged.empty() && merged.back().color == run.color) {
      merged.back().end = run.end;
    } else {
      merged.push_back(run);
    }
  }
  if (merged.size() == 1 && merged[0].color == base) merged.clear();
  return merged;
}

// Where one draw's text calls put their character cells (drawing-target
// pixels): asked for only by the memo, whose region must hold them.
struct Ink {
  RECT box{};
  bool any = false;
  void Add(const RECT& r) {
    if (r.left >= r.right || r.top >= r.bottom) return;
    if (!any) box = r, any = true;
    else UnionRect(&box, &box, &r);
  }
  // A cell of the selected font at (x, y), width pixels wide.
  void Cell(HDC dc, int x, int y, int width) {
    HGDIOBJ font = GetCurrentObject(dc, OBJ_FONT);
    // Stops at the font itself or at the first free slot. When both slots hold other fonts, slot 1
    // is replaced and the font in slot 0 stays.
    int i = 0;
    while (i < 2 && fonts[i] != font && fonts[i]) ++i;
    if (i == 2 || !fonts[i]) {
      i = i == 2 ? 1 : i;
      TEXTMETRICW tm{};
      GetTextMetricsW(dc, &tm);
      fonts[i] = font, heights[i] = tm.tmHeight;
    }
    Add(RECT{x, y, x + width, y + heights[i]});
  }
  HGDIOBJ fonts[2] = {};  // the last two fonts' cell heights
  int heights[2] = {};
  void Clip(const RECT& r) {
    // If nothing is left after clipping, the box counts as unset, so a later Add starts afresh.
    if (any && !IntersectRect(&box, &box, &r)) any = false;
  }
};

// One line at (x, y) in drawing-target coordinates.
void DrawLine(HDC dc, const GdiFont& f, const GdiMeasurer& m, const wchar_t* s, uint32_t n, float x, float y, float maxWidth,
              bool ellipsis, const std::vector<ColorRun>* runs, uint32_t offset, Ink* ink) {
  if (n == 0) return;
  HGDIOBJ oldFont = UseFont(dc, f.font);
  const COLORREF oldColor = GetTextColor(dc);
  uint32_t drawn = n;
  if (ellipsis && maxWidth > 0 && m.Width(s, n) > maxWidth) {
    const float e = m.Width(L"...", 3);
    float sum = 0;
    drawn = 0;
    // Keeps characters while they and the ellipsis still fit. With maxWidth 100, an ellipsis of 9
    // and twenty characters of 10 each, nine are kept: 90 + 9 fits, and a tenth would need 109. If
    // not even one fits, only the ellipsis is drawn.
    while (drawn < n) {
      const float w = m.Width(s + drawn, 1);
      if (sum + w + e > maxWidth) break;
      sum += w;
      ++drawn;
    }
  }
  size_t run = 0;
  for (uint32_t i = 0; i < drawn;) {
    const bool wide = ZemIsWideChar(s[i]);
    uint32_t j = i + 1;
    uint32_t limit = drawn;
    if (runs && !runs->empty()) {
      while (run + 1 < runs->size() && offset + i >= (*runs)[run].end) ++run;
      SetTextColor(dc, (*runs)[run].color);
      // Runs hold offsets into the whole text while i counts from the line's start, so offset is
      // taken off. The limit must stay above i or the piece would be cut at the wrong place.
      const uint32_t runEnd = (*runs)[run].end > offset ? (*runs)[run].end - offset : 0;
      if (runEnd < limit && runEnd > i) limit = runEnd;
    }
    const RunFonts* fonts = nullptr;
    if (m.Runs()) {
      const StyleRun& styled = m.RunAt(offset + i);
      fonts = styled.fonts;
      const uint32_t styledEnd = styled.end > offset ? styled.end - offset : 0;
      if (styledEnd < limit && styledEnd > i) limit = styledEnd;
    }
    while (j < limit && ZemIsWideChar(s[j]) == wide) ++j;
    UseFont(dc, m.FontFor(fonts, wide));
    const int shift = m.BaselineShift(fonts);
    // Only the drawn position is rounded down. x keeps its fraction, so the pieces of a line are
    // all rounded alike.
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y)) + shift;
    TextOutW(dc, px, py, s + i, static_cast<int>(j - i));
    // The pen moves on only when something follows (a piece or the ellipsis).
    const bool moves = j < drawn || drawn < n;
    if (moves || ink) {
      SIZE sz{};
      GetTextExtentPoint32W(dc, s + i, static_cast<int>(j - i), &sz);
      if (ink) ink->Cell(dc, px, py, sz.cx);
      if (moves) x += sz.cx;
    }
    i = j;
  }
  if (drawn < n) {
    // The ellipsis uses the format's font with no baseline shift, and keeps the colour set for the
    // last piece drawn.
    UseFont(dc, f.font);
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    TextOutW(dc, px, py, L"...", 3);
    if (ink) {
      SIZE sz{};
      GetTextExtentPoint32W(dc, L"...", 3, &sz);
      ink->Cell(dc, px, py, sz.cx);
    }
  }
  UseFont(dc, oldFont);
  if (runs) SetTextColor(dc, oldColor);
}

// The share of the spare height that goes above the text: none, half or all of it.
float ParagraphFactor(int32_t a) { return a == kZemParagraphFar ? 1.0f : a == kZemParagraphCentre ? 0.5f : 0.0f; }

// For a box from 10 to 110 and a width of 40, trailing gives 70, centred gives 10 + 60 / 2 = 40
// and leading gives 10.
float AlignedX(const GdiFont& f, float left, float right, float width) {
  if (f.textAlignment == kZemAlignTrailing) return right - width;
  if (f.textAlignment == kZemAlignCentre) return left + (right - left - width) / 2;
  return left;
}

// Text in a box (box already in drawing-target coordinates).
void DrawInBox(HDC dc, const std::wstring& text, const ZemRect& box, COLORREF color, const GdiFont& f,
               const std::vector<ColorRun>* runs, const std::vector<StyleRun>* styles,
               GdiLayout::LineCache* cache = nullptr, Ink* ink = nullptr) {
  // Written as a negated comparison so that a NaN edge also returns.
  if (!f.font || text.empty() || !(box.left < box.right)) return;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, color);
  HGDIOBJ oldFont = UseFont(dc, f.font);
  GdiMeasurer m(dc, f);
  m.SetRuns(&text, styles);
  const float R = box.right - box.left, boxH = box.bottom - box.top;
  const uint32_t n = static_cast<uint32_t>(text.size());
  if (!Wraps(f)) {
    const float T = m.Width(text.data(), n);
    // Text that will be trimmed fills the box, so it starts at the left edge under any alignment.
    // Using its full width would push trailing text out on the left.
    const float aligned = f.ellipsis && T > R ? R : T;
    const float x = AlignedX(f, box.left, box.right, aligned);
    // Centres on ascent plus descent, without external leading: in a box 30 high with ascent 13
    // and descent 3, the text starts 7 below the top.
    const float y = box.top + (boxH - (m.Ascent() + m.Descent())) * ParagraphFactor(f.paragraphAlignment);
    // Overlong text without an ellipsis may start outside the box: trailing text 140 wide in a box
    // from 0 to 100 starts at -40 and is clipped to -1..101.
    const bool clip = !f.ellipsis && T > R;
    const RECT grown{static_cast<int>(box.left) - 1, static_cast<int>(box.top) - 1, static_cast<int>(box.right) + 1,
                     static_cast<int>(box.bottom) + 1};
    if (clip) {
      SaveDC(dc);
      IntersectClipRect(dc, grown.left, grown.top, grown.right, grown.bottom);
    }
    Ink line;
    DrawLine(dc, f, m, text.data(), n, x, y, R, f.ellipsis, runs, 0, ink ? &line : nullptr);
    if (clip) RestoreDC(dc, -1);
    if (ink && clip) line.Clip(grown);
    if (ink && line.any) ink->Add(line.box);
  } else {
    // A layout's lines are split once for its width and fonts, not at every draw.
    const size_t styleCount = styles ? styles->size() : 0;
    std::vector<ZemTextLine> split;
    const std::vector<ZemTextLine>* use = nullptr;
    // R is positive here, so an emptied cache cannot match. Comparing only the number of style
    // runs is enough because AddFontRange empties the cache whenever the runs can change.
    if (cache && cache->width == R && cache->font == f.font && cache->cjkFont == f.cjkFont &&
        cache->styleRuns == styleCount) {
      use = &cache->lines;
    } else {
      split = ZemSplitTextLines(text, R, m);
      if (cache) {
        cache->lines = split;
        cache->width = R, cache->font = f.font, cache->cjkFont = f.cjkFont, cache->styleRuns = styleCount;
      }
      use = &split;
    }
    const std::vector<ZemTextLine>& lines = *use;
    const float H = m.LineHeight();
    const UINT oldAlign = SetTextAlign(dc, TA_LEFT | TA_TOP);
    // Moves the glyphs so that their baseline lies f.baseline below the line's top: a baseline of
    // 14.6 with an ascent of 13 shifts them down by 1.6.
    const float shift = f.lineSpacingMethod == kZemLineSpacingUniform ? f.baseline - m.Ascent() : 0;
    // Two lines of 19.4 centred in a box 60 high start at (60 - 38.8) / 2 = 10.6, plus the shift.
    float y = box.top + (boxH - lines.size() * H) * ParagraphFactor(f.paragraphAlignment) + shift;
    for (const ZemTextLine& line : lines) {
      const float x = AlignedX(f, box.left, box.right, line.width);
      // Wrapped lines are neither trimmed nor clipped here; lines beyond the box stay visible
      // unless the caller set a clip.
      DrawLine(dc, f, m, text.data() + line.start, line.length, x, y, R, false, runs, line.start, ink);
      y += H;
    }
    SetTextAlign(dc, oldAlign);
  }
  UseFont(dc, oldFont);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// The underline pieces of a layout, measured for its width, fonts and spacing.
void FindUnderlines(HDC dc, GdiLayout& l, const GdiFont& f, GdiLayout::UnderlineCache& c) {
  GdiMeasurer m(dc, f);
  const std::vector<StyleRun>& styles = StyleRunsOf(l);
  m.SetRuns(&l.text, &styles);
  const bool wrap = Wraps(f);
  const auto lines = wrap ? ZemSplitTextLines(l.text, l.maxWidth, m) : ZemSingleTextLine(l.text, m);
  c.pieces.clear();
  c.lines = lines.size();
  // These are the heights DrawInBox uses for wrapped and single-line text. If the two differed,
  // underlines would drift from the text in centred or bottom-aligned boxes.
  c.lineHeight = wrap ? m.LineHeight() : static_cast<float>(m.Ascent() + m.Descent());
  c.shift = wrap && f.lineSpacingMethod == kZemLineSpacingUniform ? f.baseline - m.Ascent() : 0;
  c.ascent = m.Ascent();
  for (size_t k = 0; k < l.underlineRanges.size(); ++k) {
    const UnderlineRange& u = l.underlineRanges[k];
    if (!u.on || u.length == 0) continue;
    // Added in 64 bits, since start + length can pass the 32-bit limit.
    const uint64_t uEnd = static_cast<uint64_t>(u.start) + u.length;
    for (size_t i = 0; i < lines.size(); ++i) {
      const ZemTextLine& line = lines[i];
      // a and e bound the part of the range on this line: a range [5,12) on a line [8,20) gives 8
      // and 12. A range over several lines yields one piece for each.
      const uint32_t a = u.start > line.start ? u.start : line.start;
      const uint64_t e = uEnd < line.start + line.length ? uEnd : line.start + line.length;
      if (a >= e) continue;
      // Pieces go in range by range; DrawUnderlines relies on that order to draw a whole range
      // with one pen.
      c.pieces.push_back({k, i, line.width, m.Width(l.text.data() + line.start, a - line.start),
                          m.Width(l.text.data() + a, static_cast<uint32_t>(e - a))});
    }
  }
  c.valid = true;
  // These must match the fields DrawUnderlines compares, or a change in one left out would keep
  // old positions in use.
  c.width = l.maxWidth, c.font = f.font, c.cjkFont = f.cjkFont, c.styleRuns = styles.size(), c.wrap = wrap;
  c.lineSpacingMethod = f.lineSpacingMethod, c.lineSpacing = f.lineSpacing, c.baseline = f.baseline;
}

void DrawUnderlines(HDC dc, GdiLayout& l, const GdiFont& f, const ZemRect& box) {
  bool any = false;
  // Without a visible underline the function leaves before it measures or makes any GDI call.
  for (const UnderlineRange& u : l.underlineRanges) any = any || (u.on && u.length > 0);
  if (!any || !f.font) return;
  HGDIOBJ oldFont = UseFont(dc, f.font);
  GdiLayout::UnderlineCache& c = l.underlined;
  if (!c.valid || c.width != l.maxWidth || c.font != f.font || c.cjkFont != f.cjkFont ||
      c.styleRuns != StyleRunsOf(l).size() || c.wrap != Wraps(f) || c.lineSpacingMethod != f.lineSpacingMethod ||
      c.lineSpacing != f.lineSpacing || c.baseline != f.baseline)
    FindUnderlines(dc, l, f, c);
  const float H = c.lineHeight;
  const float top = box.top + (box.bottom - box.top - c.lines * H) * ParagraphFactor(f.paragraphAlignment);
  SaveDC(dc);
  IntersectClipRect(dc, static_cast<int>(box.left) - 1, static_cast<int>(box.top) - 1, static_cast<int>(box.right) + 1,
                    static_cast<int>(box.bottom) + 1);
  for (size_t p = 0; p < c.pieces.size();) {
    const UnderlineRange& u = l.underlineRanges[c.pieces[p].range];
    COLORREF color = RGB(255, 255, 255);
    // The range's first character decides the colour of the whole underline: the last solid brush
    // range that covers it wins, and with none it is white.
    for (const BrushRange& r : l.brushRanges) {
      ZemColor bc;
      if (u.start >= r.start && u.start - r.start < r.length && SolidColor(r.brush, &bc)) color = ToColorRef(bc);
    }
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    const size_t range = c.pieces[p].range;
    for (; p < c.pieces.size() && c.pieces[p].range == range; ++p) {
      const GdiLayout::UnderlineCache::Piece& piece = c.pieces[p];
      const float x0 = AlignedX(f, box.left, box.right, piece.lineWidth) + piece.x;
      // One pixel below the baseline. With top 10, second line, H 19.4, shift 1.6 and ascent 13:
      // 10 + 19.4 + 1.6 + 13 + 1 = 45.
      const int y = static_cast<int>(std::floor(top + piece.line * H + c.shift + c.ascent + 1));
      MoveToEx(dc, static_cast<int>(std::floor(x0)), y, nullptr);
      // LineTo does not draw its end point, so pieces that meet do not overlap.
      LineTo(dc, static_cast<int>(std::floor(x0 + piece.width)), y);
    }
    // GDI cannot delete a pen that is still selected, so the old one goes back first.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  RestoreDC(dc, -1);
  UseFont(dc, oldFont);
}

// Takes off the target's origin: a left edge of 120 on a target with originX 100 becomes 20.
ZemRect Shift(const ZemRect& r, const DrawTarget& d) {
  return ZemRect{r.left - d.originX, r.top - d.originY, r.right - d.originX, r.bottom - d.originY};
}

// Can only narrow the present clip, so callers put SaveDC and RestoreDC round it. The casts cut
// towards zero and the extra pixel makes up for it: 10.6 to 50.4 becomes 9 to 51.
void ClipGrown(HDC dc, const ZemRect& r) {
  IntersectClipRect(dc, static_cast<int>(r.left) - 1, static_cast<int>(r.top) - 1, static_cast<int>(r.right) + 1,
                    static_cast<int>(r.bottom) + 1);
}

// Runs f with the layout's measurer on the measuring context; E_FAIL without one.
template <typename F>
bool WithMeasurer(GdiLayout* l, F f) {
  HDC dc = MeasureDc();
  if (!dc || !l || !l->format || !l->format->font) return false;
  // Must be declared before m, which refers to it until its destructor has run.
  const GdiFont eff = Effective(*l);
  GdiMeasurer m(dc, eff);
  m.SetRuns(&l->text, &StyleRunsOf(*l));
  f(eff, m);
  return true;
}

// Everything of a format that its text's pixels follow (the fonts are made from it).
void PutFormat(MemoOp& memo, const GdiFont& f) {
  // A new format field that changes the pixels must be added here, or a replay could show the old
  // look. Handles enter only as present or absent, because equal fonts can have different handles.
  memo.Text(f.family.data(), f.family.size())
      .Put(f.size)
      .Put(f.weight)
      .Put(f.style)
      .Put(f.textAlignment)
      .Put(f.paragraphAlignment)
      .Put(f.wrapping)
      .Put(f.ellipsis)
      .Put(f.lineSpacingMethod)
      .Put(f.lineSpacing)
      .Put(f.baseline)
      .Put(f.font != nullptr)
      .Put(f.cjkFont != nullptr);
}

// The region round a text box: overhangs of italic and wide glyphs; the ring
// and the reported cells catch the rest.
float TextMargin(float size) { return 2 + std::ceil(std::max(size, 0.0f) / 4); }

void KeepText(MemoOp& memo, Ink& ink, uint32_t options, const ZemRect& box, float size) {
  // The cells were recorded without regard to the caller's clip, so they are cut to the same grown
  // box that ClipGrown used.
  if (options & kZemTextClip) {
    ink.Clip(RECT{static_cast<int>(box.left) - 1, static_cast<int>(box.top) - 1, static_cast<int>(box.right) + 1,
                  static_cast<int>(box.bottom) + 1});
  }
  // Cells hold their glyphs from top to bottom; sideways italic and wide
  // glyphs overhang them.
  memo.Keep(ink.any ? &ink.box : nullptr, static_cast<int>(TextMargin(size)), 1);
}

}  // namespace

namespace zemgditext {

void DrawText(ZemRenderTarget* t, const wchar_t* text, uint32_t length, ZemTextFormat* fmt, const ZemRect* box,
              ZemBrush* b, uint32_t options, uint32_t measuringMode) {
  const DrawTarget d = TargetOf(t);
  GdiFont* f = FontOf(fmt);
  ZemColor c;
  if (!d.dc || !f || !box || !text || !SolidColor(b, &c)) return;
  const ZemRect r = Shift(*box, d);
  MemoOp memo(t, d, kMemoDrawText);
  // Each input that affects the result must be put in before Replay is asked, as these values
  // decide whether an earlier picture fits.
  memo.Text(text, length).Put(r).Put(c).Put(options).Put(measuringMode);
  PutFormat(memo, *f);
  // On a replay the GDI calls below are skipped. The margin for size 12 is 2 + 3 = 5, and for 12.5
  // it is 2 + 4 = 6.
  if (memo.Replay(r.left, r.top, r.right, r.bottom, TextMargin(f->size))) return;
  Ink ink;
  if (options & kZemTextClip) SaveDC(d.dc), ClipGrown(d.dc, r);
  // Ink is passed only while the memo is armed; without it DrawLine can skip measuring a line's
  // last piece.
  DrawInBox(d.dc, std::wstring(text, length), r, ToColorRef(c), *f, nullptr, nullptr, nullptr,
            memo.Armed() ? &ink : nullptr);
  if (options & kZemTextClip) RestoreDC(d.dc, -1);
  KeepText(memo, ink, options, r, f->size);
}

void DrawTextLayout(ZemRenderTarget* t, ZemPoint origin, ZemTextLayout* lh, ZemBrush* b, uint32_t options) {
  const DrawTarget d = TargetOf(t);
  GdiLayout* l = LayoutOf(lh);
  ZemColor c;
  if (!d.dc || !l || !l->format || !SolidColor(b, &c)) return;
  const GdiFont f = Effective(*l);
  const ZemRect r = Shift(ZemRect{origin.x, origin.y, origin.x + l->maxWidth, origin.y + l->maxHeight}, d);
  MemoOp memo(t, d, kMemoDrawTextLayout);
  memo.Text(l->text.data(), l->text.size()).Put(r).Put(c).Put(options);
  PutFormat(memo, f);
  // Ranges by value: a brush range by the colour its brush has now (as drawn).
  float largest = f.size;
  for (const BrushRange& range : l->brushRanges) {
    ZemColor rc{};
    const bool solid = SolidColor(range.brush, &rc);
    // The tag byte keeps the lists apart, so a brush range cannot read like an underline or font
    // range with the same numbers. A brush without a solid colour is recorded with a fixed
    // placeholder colour.
    memo.Put(uint8_t{'b'}).Put(range.start).Put(range.length).Put(solid).Put(solid ? rc : ZemColor{});
  }
  for (const UnderlineRange& range : l->underlineRanges) memo.Put(uint8_t{'u'}).Put(range.start).Put(range.length).Put(range.on);
  for (const FontRange& range : l->fontRanges) {
    memo.Put(uint8_t{'f'}).Put(range.start).Put(range.length).Put(range.kind).Put(range.value);
    memo.Text(range.family.data(), range.family.size());
    // Larger glyphs overhang further, so the margin must follow the largest size in the layout and
    // not just the format's.
    if (range.kind == kRangeSize) largest = std::max(largest, range.value);
  }
  if (memo.Replay(r.left, r.top, r.right, r.bottom, TextMargin(largest))) return;
  Ink ink;
  const COLORREF base = ToColorRef(c);
  const std::vector<ColorRun> runs = ColorRuns(*l, base);
  if (options & kZemTextClip) SaveDC(d.dc), ClipGrown(d.dc, r);
  DrawInBox(d.dc, l->text, r, base, f, runs.empty() ? nullptr : &runs, &StyleRunsOf(*l), &l->drawn,
            memo.Armed() ? &ink : nullptr);
  if (options & kZemTextClip) RestoreDC(d.dc, -1);
  // Underlines stay inside the box grown by a pixel (their own clip), inside the region.
  DrawUnderlines(d.dc, *l, f, r);
  KeepText(memo, ink, options, r, largest);
}

namespace {
// A font range can change widths, so the style runs, wrapped lines and underline positions all
// have to be found again. Font pairs already made stay available for reuse.
int32_t AddFontRange(ZemTextLayout* lh, FontRange r) {
  GdiLayout* l = LayoutOf(lh);
  if (!l) return kZemEInvalidArg;
  l->fontRanges.push_back(std::move(r));
  l->runsValid = false;
  l->drawn.width = -1;
  l->underlined.valid = false;
  return 0;
}
}  // namespace

// The weight stays a float until the runs are built, where it is rounded: 599.6 becomes 600.
int32_t SetRangeWeight(ZemTextLayout* l, float weight, ZemTextRange r) {
  return AddFontRange(l, {r.start, r.length, kRangeWeight, weight, {}});
}
int32_t SetRangeStyle(ZemTextLayout* l, int32_t style, ZemTextRange r) {
  return AddFontRange(l, {r.start, r.length, kRangeStyle, static_cast<float>(style), {}});
}
int32_t SetRangeFamily(ZemTextLayout* l, const wchar_t* family, ZemTextRange r) {
  // A std::wstring cannot be made from null. An empty name is accepted and ends up as Segoe UI in
  // MakeFontPair.
  if (!family) return kZemEInvalidArg;
  return AddFontRange(l, {r.start, r.length, kRangeFamily, 0, family});
}
int32_t SetRangeSize(ZemTextLayout* l, float size, ZemTextRange r) {
  // This form refuses NaN as well as zero and negative sizes.
  if (!(size > 0)) return kZemEInvalidArg;
  return AddFontRange(l, {r.start, r.length, kRangeSize, size, {}});
}

// No cache is reset, because colour moves no text; ColorRuns reads the ranges afresh at each draw.
int32_t SetRangeBrush(ZemTextLayout* lh, ZemBrush* b, ZemTextRange r) {
  GdiLayout* l = LayoutOf(lh);
  if (!l) return kZemEInvalidArg;
  l->brushRanges.push_back({r.start, r.length, b});
  return 0;
}

int32_t SetRangeUnderline(ZemTextLayout* lh, bool on, ZemTextRange r) {
  GdiLayout* l = LayoutOf(lh);
  if (!l) return kZemEInvalidArg;
  l->underlineRanges.push_back({r.start, r.length, on});
  // Text positions do not depend on underlines, so only the underline cache is dropped.
  l->underlined.valid = false;
  return 0;
}

int32_t HitTestRange(ZemTextLayout* lh, uint32_t position, uint32_t length, float ox, float oy,
                     ZemHitTestMetrics* buffer, uint32_t capacity, uint32_t* count) {
  // Remains the answer when WithMeasurer cannot run the lambda, for example without a measuring
  // context.
  int32_t code = kZemEFail;
  GdiLayout* l = LayoutOf(lh);
  WithMeasurer(l, [&](const GdiFont& f, const GdiMeasurer& m) {
    code = ZemModelHitTestRange(l->text, Wraps(f), l->maxWidth, m, position, length, ox, oy, buffer, capacity, count);
  });
  return code;
}

// The vertical coordinate is unused; the model gets only x.
bool HitTestPoint(ZemTextLayout* lh, float x, float, int32_t* trailing, int32_t* inside, ZemHitTestMetrics* metrics) {
  GdiLayout* l = LayoutOf(lh);
  return WithMeasurer(l, [&](const GdiFont&, const GdiMeasurer& m) {
    ZemModelHitTestPoint(l->text, m, x, trailing, inside, metrics);
  });
}

bool HitTestPosition(ZemTextLayout* lh, uint32_t position, bool, float* x, float* y, ZemHitTestMetrics* metrics) {
  GdiLayout* l = LayoutOf(lh);
  return WithMeasurer(l, [&](const GdiFont&, const GdiMeasurer& m) {
    ZemModelHitTestPosition(l->text, m, position, x, y, metrics);
  });
}

int32_t GetLayoutMetrics(ZemTextLayout* lh, ZemTextMetrics* out) {
  GdiLayout* l = LayoutOf(lh);
  if (!out) return kZemEInvalidArg;
  // *out is read as well as written, so the caller should pass an initialised struct. It is left
  // untouched on failure.
  return WithMeasurer(l, [&](const GdiFont& f, const GdiMeasurer& m) {
           *out = ZemModelMetrics(l->text, Wraps(f), l->maxWidth, m, *out);
         })
             ? 0
             : kZemEFail;
}

void SetFormatEllipsis(ZemTextFormat* f) {
  if (GdiFont* x = FontOf(f)) x->ellipsis = true;
}
void SetLayoutEllipsis(ZemTextLayout* l) {
  if (GdiLayout* x = LayoutOf(l)) x->ellipsis = true;
}

// Reports success even if GDI gave no font; DrawInBox and WithMeasurer test for that and do
// nothing. The unnamed arguments are ignored.
int32_t CreateTextFormat(const wchar_t* family, void*, int32_t weight, int32_t style, int32_t, float size,
                         const wchar_t*, ZemTextFormat** out) {
  if (!out) return kZemEInvalidArg;
  auto* f = new GdiFont;
  f->size = size;
  f->family = family && *family ? family : L"Segoe UI";
  f->weight = weight, f->style = style;
  MakeFontPair(f->family.c_str(), weight, style, size, &f->font, &f->cjkFont);
  *out = new ZemHandle(f);
  return 0;
}

// A null handle is ignored and still returns 0, as in the setters that follow.
int32_t SetTextAlignment(ZemTextFormat* f, int32_t v) {
  if (GdiFont* x = FontOf(f)) x->textAlignment = v;
  return 0;
}
int32_t SetParagraphAlignment(ZemTextFormat* f, int32_t v) {
  if (GdiFont* x = FontOf(f)) x->paragraphAlignment = v;
  return 0;
}
int32_t SetFormatWrapping(ZemTextFormat* f, int32_t v) {
  if (GdiFont* x = FontOf(f)) x->wrapping = v;
  return 0;
}
int32_t SetFormatLineSpacing(ZemTextFormat* f, int32_t method, float spacing, float baseline) {
  if (GdiFont* x = FontOf(f)) x->lineSpacingMethod = method, x->lineSpacing = spacing, x->baseline = baseline;
  return 0;
}
float GetFontSize(ZemTextFormat* f) {
  GdiFont* x = FontOf(f);
  return x ? x->size : 0;
}
// Takes the native pointer, so the ZemHandle round it is not freed here.
void FreeTextFormat(void* native) {
  auto* f = static_cast<GdiFont*>(native);
  if (!f) return;
  if (f->font) DeleteObject(f->font);
  if (f->cjkFont) DeleteObject(f->cjkFont);
  delete f;
}

int32_t CreateTextLayout(const wchar_t* text, uint32_t length, ZemTextFormat* fmt, float maxWidth, float maxHeight,
                         ZemTextLayout** out) {
  GdiFont* f = FontOf(fmt);
  if (!out || !f) return kZemEInvalidArg;
  auto* l = new GdiLayout;
  // Null text gives an empty layout, whatever length says.
  if (text) l->text.assign(text, length);
  // Effective reads the format at each use, so later changes to its alignment or wrapping reach
  // layouts that already exist.
  l->format = f;
  l->maxWidth = maxWidth, l->maxHeight = maxHeight;
  *out = new ZemHandle(l);
  return 0;
}

// Needs no cache reset: the wrapped lines are used only while the text wraps, and the underline
// cache compares the wrap flag. Passing -1 returns to the format's setting.
int32_t SetLayoutWrapping(ZemTextLayout* lh, int32_t v) {
  if (GdiLayout* l = LayoutOf(lh)) l->wrapping = v;
  return 0;
}
// Text drawing reads the spacing each time and the underline cache compares it, so nothing has to
// be reset.
int32_t SetLayoutLineSpacing(ZemTextLayout* lh, int32_t method, float spacing, float baseline) {
  if (GdiLayout* l = LayoutOf(lh)) l->lineSpacingMethod = method, l->lineSpacing = spacing, l->baseline = baseline;
  return 0;
}
// Deleting the layout also deletes the fonts made for its style runs; the format and the brushes
// are left alone.
void FreeTextLayout(void* native) { delete static_cast<GdiLayout*>(native); }

}  // namespace zemgditext

bool ZemGdiFontInfoOf(ZemTextFormat* format, ZemGdiFontInfo* out) {
  GdiFont* f = FontOf(format);
  LOGFONTW lf{};
  // Asks GDI for the font's own description, so the face is the one MakeFontPair chose: Segoe UI
  // at 600 is reported as Segoe UI Semibold.
  if (!f || !f->font || !GetObjectW(f->font, sizeof lf, &lf)) return false;
  out->face = lf.lfFaceName;
  out->weight = lf.lfWeight;
  // Fonts made here have a negative height, which is turned into a positive pixel size.
  out->height = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
  out->italic = lf.lfItalic != 0;
  LOGFONTW cjk{};
  // Without a CJK font the two CJK fields keep whatever the caller had in them, and the call still
  // succeeds.
  if (f->cjkFont && GetObjectW(f->cjkFont, sizeof cjk, &cjk)) {
    out->cjkFace = cjk.lfFaceName;
    out->cjkWeight = cjk.lfWeight;
  }
  return true;
}
