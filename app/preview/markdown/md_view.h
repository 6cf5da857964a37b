// A read-only Markdown view: md4c parses UTF-8 text into a flat list of
// blocks of styled runs; a layout places them for one width and scale; paint
// draws the items inside a vertical band. No scrolling, input or hit testing:
// the host passes width, origin, band and scale on every call and keeps the
// measured height. The preview pane and the settings window's documents use
// it. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/ui/render/render_ops.h"

struct ZemMdRun {
  std::wstring text;
  bool bold = false, italic = false, code = false, link = false;
};

struct ZemMdBlock {
  // md4c block type: 4 list item, 5 rule, 6 heading, 7 code, 9 paragraph, 10 table.
  int32_t type = 0;
  int32_t level = 0;
  int32_t depth = 0;
  int32_t ordinal = 0;
  int32_t columns = 0;
  std::vector<ZemMdRun> runs;
  std::wstring code;
  std::vector<std::vector<std::vector<ZemMdRun>>> rows;
};

struct ZemMdCell {
  ZemTextLayout* layout = nullptr;
  float x = 0, y = 0;
};

struct ZemMdLayoutItem {
  int32_t kind = 0;  // 0 text, 1 rule, 2 code block, 3 table
  float top = 0, height = 0;
  ZemTextLayout* layout = nullptr;
  float indent = 0;
  int32_t marker = 0;  // 0 none, -1 bullet, n > 0 the number
  float markerWidth = 0;  // measured with the layout, not at every paint
  std::vector<ZemRect> codeRects;
  std::vector<ZemTextLayout*> lines;
  std::vector<float> lineHeights;
  std::vector<float> columnX, columnWidths, rowTops, rowHeights;
  std::vector<std::vector<ZemMdCell>> cells;
};

enum ZemMdFormatIndex : int { kZemMdH1, kZemMdH2, kZemMdH3, kZemMdBody, kZemMdCell, kZemMdHeader, kZemMdCode };
enum ZemMdBrushIndex : int { kZemMdText, kZemMdAccent, kZemMdBorder, kZemMdBorderStrong, kZemMdPanel2 };

struct ZemMdView {
  std::vector<ZemMdBlock> blocks;
  std::vector<ZemMdLayoutItem> items;
  float documentHeight = 0;
  float layoutWidth = -1;
  float layoutScale = 0;
  int64_t layoutSkinGeneration = -1;
  ZemRenderTarget* resourceTarget = nullptr;
  int64_t resourceSkinGeneration = -1;
  float resourceScale = 0;
  ZemBrush* brushes[5] = {};
  ZemTextFormat* formats[7] = {};
};

ZemMdView* ZemMdViewCreate();
// Replaces the document; false (nothing changed) for a null view or text or
// length 0, and false when no block resulted.
bool ZemMdViewParse(ZemMdView* view, const char* text, size_t length);
// Document height at this width and scale, laying out when needed; 0 for a
// null view or target, a width below 40 or no blocks.
float ZemMdViewMeasure(ZemMdView* view, ZemRenderTarget* target, float width, float scale);
// Draws the current layout with its top-left corner at (left, top), only the
// band clipTop..clipBottom. Never lays out.
void ZemMdViewPaint(ZemMdView* view, ZemRenderTarget* target, float left, float top, float scale, float clipTop,
                    float clipBottom);
void ZemMdViewReleaseResources(ZemMdView* view);
void ZemMdViewDestroy(ZemMdView* view);

// Internal steps, public for tests.
void ZemMdViewEnsureResources(ZemMdView* view, ZemRenderTarget* target, float scale);
float ZemMdViewLayout(ZemMdView* view, float width, float scale);
void ZemMdViewClearLayout(ZemMdView* view);
ZemTextLayout* ZemMdBuildRunLayout(ZemMdView* view, const std::vector<ZemMdRun>& runs, ZemTextFormat* format,
                                   float maxWidth, float scale, std::vector<ZemRect>* codeRects);
float ZemMdMeasureRuns(const std::vector<ZemMdRun>& runs, ZemTextFormat* format);
// "&amp;" -> "&", numeric entities in range; anything else stays literal.
std::wstring ZemMdDecodeEntity(const char* text, size_t size);
// The skin generation the view follows (the palette's change counter).
int64_t ZemSkinGeneration();
