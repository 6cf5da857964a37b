// Line breaking, layout metrics and hit tests over a measuring function: the
// layout model of the GDI text engine and of the recording back end, which
// differ only in how they measure. Texts are UTF-16; offsets are code units.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

// Characters from U+2E80 up (CJK and everything above, surrogates included).
inline bool ZemIsWideChar(wchar_t c) { return c >= 0x2E80; }

class ZemTextMeasurer {
 public:
  virtual ~ZemTextMeasurer() = default;
  // Width of a piece of text (measured in runs of one class).
  virtual float Width(const wchar_t* text, uint32_t length) const = 0;
  // Height of each line of a wrapped layout.
  virtual float LineHeight() const = 0;
  // Height of an unwrapped layout (one line).
  virtual float SingleLineHeight() const = 0;
  // True: a run of wide characters is one token (moves whole); false: each wide character is one.
  virtual bool WideRunIsOneToken() const = 0;
};

struct ZemTextLine {
  uint32_t start = 0, length = 0;
  float width = 0;
};

// Paragraphs at LF (a CR before it dropped), tokens at spaces and class
// changes, greedy placement; a token wider than the line breaks between
// characters; a space that does not fit at a break disappears.
std::vector<ZemTextLine> ZemSplitTextLines(const std::wstring& text, float maxWidth, const ZemTextMeasurer& m);
// The whole text as one line (no wrapping).
std::vector<ZemTextLine> ZemSingleTextLine(const std::wstring& text, const ZemTextMeasurer& m);

ZemTextMetrics ZemModelMetrics(const std::wstring& text, bool wrap, float maxWidth, const ZemTextMeasurer& m,
                               ZemTextMetrics previous);
// One entry per line overlapping the range; E_INVALIDARG when capacity is too small (count stored first).
int32_t ZemModelHitTestRange(const std::wstring& text, bool wrap, float maxWidth, const ZemTextMeasurer& m,
                             uint32_t start, uint32_t length, float originX, float originY,
                             ZemHitTestMetrics* entries, uint32_t capacity, uint32_t* count);
// The text as one line; y is not used.
void ZemModelHitTestPoint(const std::wstring& text, const ZemTextMeasurer& m, float x, int32_t* trailing,
                          int32_t* inside, ZemHitTestMetrics* metrics);
void ZemModelHitTestPosition(const std::wstring& text, const ZemTextMeasurer& m, uint32_t position, float* x,
                             float* y, ZemHitTestMetrics* metrics);
