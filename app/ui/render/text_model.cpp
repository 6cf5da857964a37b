/*
 * Turns a string into lines, sizes and hit-test answers, using only the widths and heights a
 * ZemTextMeasurer reports. Wrapping runs from ZemSplitTextLines, which cuts text into paragraphs,
 * through SplitParagraph, which cuts those into tokens, to LineBuilder, which appends finished
 * lines to the result vector. Metrics and range hit tests share that splitter, so equal text,
 * width and measurer give equal breaks. Nothing is kept between calls: each wrapped query splits
 * the text again.
 */
#include "app/ui/render/text_model.h"

namespace {

struct Token {
  uint32_t start, length;
  bool space;
};

class LineBuilder {
 public:
  LineBuilder(std::vector<ZemTextLine>* out) : out_(out) {}
  // Width() keeps the old line's value after Emit until the next Add, so callers must test Empty()
  // along with it.
  bool Empty() const { return !open_; }
  float Width() const { return line_.width; }
  void Add(uint32_t start, uint32_t length, float width) {
    if (!open_) line_ = ZemTextLine{start, 0, 0}, open_ = true;
    // The length spans from the line's first unit to the end of the new piece: a line starting at
    // 3 that gets a piece at 7 of length 2 becomes 6 long.
    line_.length = start + length - line_.start;
    line_.width += width;
  }
  // Emits the current line; an empty one at `start` when nothing was added.
  void Emit(uint32_t start) {
    out_->push_back(open_ ? line_ : ZemTextLine{start, 0, 0});
    open_ = false;
  }

 private:
  std::vector<ZemTextLine>* out_;
  ZemTextLine line_;
  bool open_ = false;
};

void SplitParagraph(const std::wstring& text, uint32_t begin, uint32_t end, float maxWidth,
                    const ZemTextMeasurer& m, std::vector<ZemTextLine>* out) {
  std::vector<Token> tokens;
  for (uint32_t i = begin; i < end;) {
    const bool wide = ZemIsWideChar(text[i]);
    uint32_t j = i + 1;
    if (wide) {
      if (m.WideRunIsOneToken()) while (j < end && ZemIsWideChar(text[j])) ++j;
      tokens.push_back({i, j - i, false});
    } else if (text[i] == L' ') {
      tokens.push_back({i, 1, true});
    } else {
      while (j < end && !ZemIsWideChar(text[j]) && text[j] != L' ') ++j;
      tokens.push_back({i, j - i, false});
    }
    i = j;
  }
  LineBuilder line(out);
  for (const Token& tk : tokens) {
    const float t = m.Width(text.data() + tk.start, tk.length);
    // An empty line never breaks here, so an overwide token does not leave a blank line before it.
    if (line.Width() + t > maxWidth && !line.Empty()) {
      line.Emit(tk.start);
      if (tk.space) continue;
    }
    if (t > maxWidth) {
      // Breaks by code unit. A line's first unit is placed even when it alone exceeds maxWidth, so
      // every unit lands somewhere.
      for (uint32_t k = tk.start; k < tk.start + tk.length; ++k) {
        const float w = m.Width(text.data() + k, 1);
        if (!(line.Width() + w <= maxWidth || line.Empty())) line.Emit(k);
        line.Add(k, 1, w);
      }
    } else {
      line.Add(tk.start, tk.length, t);
    }
  }
  // An empty paragraph has no tokens, and this call gives it its one zero-length line.
  line.Emit(begin);
}

}  // namespace

std::vector<ZemTextLine> ZemSplitTextLines(const std::wstring& text, float maxWidth, const ZemTextMeasurer& m) {
  std::vector<ZemTextLine> lines;
  const uint32_t n = static_cast<uint32_t>(text.size());
  uint32_t begin = 0;
  // Runs once more after a final LF: "a\n" yields the line "a" and an empty line at 2. Empty text
  // yields one empty line.
  for (;;) {
    uint32_t lf = begin;
    while (lf < n && text[lf] != L'\n') ++lf;
    uint32_t end = lf;
    if (lf < n && end > begin && text[end - 1] == L'\r') --end;
    SplitParagraph(text, begin, end, maxWidth, m, &lines);
    if (lf >= n) break;
    begin = lf + 1;
  }
  return lines;
}

std::vector<ZemTextLine> ZemSingleTextLine(const std::wstring& text, const ZemTextMeasurer& m) {
  return {ZemTextLine{0, static_cast<uint32_t>(text.size()), m.Width(text.data(), static_cast<uint32_t>(text.size()))}};
}

ZemTextMetrics ZemModelMetrics(const std::wstring& text, bool wrap, float maxWidth, const ZemTextMeasurer& m,
                               ZemTextMetrics previous) {
  // Fields not set below keep the caller's previous values.
  ZemTextMetrics r = previous;
  r.left = r.top = 0;
  if (!wrap) {
    r.width = m.Width(text.data(), static_cast<uint32_t>(text.size()));
    r.height = m.SingleLineHeight();
  } else {
    const auto lines = ZemSplitTextLines(text, maxWidth, m);
    float widest = 0;
    for (const ZemTextLine& l : lines) widest = l.width > widest ? l.width : widest;
    r.width = widest;
    r.height = lines.size() * m.LineHeight();
  }
  r.widthIncludingTrailingWhitespace = r.width;
  return r;
}

int32_t ZemModelHitTestRange(const std::wstring& text, bool wrap, float maxWidth, const ZemTextMeasurer& m,
                             uint32_t start, uint32_t length, float originX, float originY,
                             ZemHitTestMetrics* entries, uint32_t capacity, uint32_t* count) {
  if (capacity == 0 || !entries) return kZemEFail;
  const uint32_t n = static_cast<uint32_t>(text.size());
  start = start < n ? start : n;
  // Compared with n - start rather than adding first, so a huge length cannot overflow start +
  // length.
  length = length < n - start ? length : n - start;
  const auto lines = wrap ? ZemSplitTextLines(text, maxWidth, m) : ZemSingleTextLine(text, m);
  const float h = m.LineHeight();
  std::vector<ZemHitTestMetrics> hits;
  for (size_t i = 0; i < lines.size(); ++i) {
    const ZemTextLine& l = lines[i];
    const uint32_t a = start > l.start ? start : l.start;
    const uint32_t lineEnd = l.start + l.length, rangeEnd = start + length;
    const uint32_t b = rangeEnd < lineEnd ? rangeEnd : lineEnd;
    if (a >= b) continue;
    ZemHitTestMetrics e{};
    e.textPosition = a;
    e.length = b - a;
    e.left = originX + m.Width(text.data() + l.start, a - l.start);
    e.top = originY + i * h;
    e.width = m.Width(text.data() + a, b - a);
    e.height = h;
    e.isText = 1;
    hits.push_back(e);
  }
  // Stored before the capacity check so a caller can retry with a large enough array; on that
  // failure entries stays untouched.
  if (count) *count = static_cast<uint32_t>(hits.size());
  if (hits.size() > capacity) return kZemEInvalidArg;
  for (size_t i = 0; i < hits.size(); ++i) entries[i] = hits[i];
  return 0;
}

void ZemModelHitTestPoint(const std::wstring& text, const ZemTextMeasurer& m, float x, int32_t* trailing,
                          int32_t* inside, ZemHitTestMetrics* metrics) {
  ZemHitTestMetrics r{};
  r.height = m.LineHeight();
  float left = 0, rest = x;
  bool hit = false;
  int32_t trail = 0;
  for (uint32_t i = 0; i < text.size(); ++i) {
    const float w = m.Width(text.data() + i, 1);
    // `rest` is the distance into the current unit. With widths of 10 and x = 17, the second unit
    // is hit at left = 10 with rest = 7, past its middle, so trailing is 1.
    if (w > rest) {
      trail = rest > w / 2 ? 1 : 0;
      r.textPosition = i, r.length = 1, r.left = left, r.width = w;
      hit = true;
      break;
    }
    rest -= w;
    left += w;
  }
  // Past the end, the position is the text's length, with zero length and width, placed after the
  // last unit.
  if (!hit) r.textPosition = static_cast<uint32_t>(text.size()), r.left = left;
  if (trailing) *trailing = trail;
  if (inside) *inside = 1;
  if (metrics) *metrics = r;
}

void ZemModelHitTestPosition(const std::wstring& text, const ZemTextMeasurer& m, uint32_t position, float* x,
                             float* y, ZemHitTestMetrics* metrics) {
  const uint32_t n = static_cast<uint32_t>(text.size());
  position = position < n ? position : n;
  if (x) *x = m.Width(text.data(), position);
  if (y) *y = 0;
  if (metrics) {
    *metrics = ZemHitTestMetrics{};
    metrics->textPosition = position;
    metrics->height = m.LineHeight();
  }
}
