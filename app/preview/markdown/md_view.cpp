/*
 * Turns Markdown into blocks, lays the blocks out as text layouts for one width and scale, and
 * paints those that meet a clip band. Parsing runs md4c, whose callbacks fill the view's blocks
 * through a Builder. Layout turns blocks into positioned items, and painting reads only the items.
 * Brushes and formats are cached in the view by target, skin and scale; replacing them drops the
 * items, which are then laid out again at the former width. After a parse the view has to be
 * measured before a paint shows anything.
 */
#include "app/preview/markdown/md_view.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "app/links/split_lines.h"
#include "app/base/program_utils.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/skin/palette.h"
#include "md4c.h"

namespace {

// Names the place where incoming text goes: the block's own runs when row is -1, else one table
// cell. It holds indexes and not pointers because the blocks vector may move its elements as it
// grows.
struct Target {
  size_t block;
  int32_t row, cell;
};

// State of one parse. targets and lists are stacks that follow md4c's nesting; a list entry is -1
// for bullets or the next number of an ordered list. The span counters are counts and not flags
// because spans of one kind can nest.
struct Builder {
  ZemMdView* view;
  std::vector<Target> targets;
  std::vector<int64_t> lists;
  int strong = 0, emphasis = 0, code = 0, link = 0;
  bool inCode = false;
};

// The type numbers are the ones ZemMdViewLayout switches on: 4 list item, 5 rule, 6 heading, 7
// code, 9 paragraph, 10 table. The returned reference holds only until the next block is added.
ZemMdBlock& AddBlock(Builder* b, int32_t type) {
  b->view->blocks.emplace_back();
  b->view->blocks.back().type = type;
  return b->view->blocks.back();
}

void PushBlockTarget(Builder* b) { b->targets.push_back({b->view->blocks.size() - 1, -1, -1}); }

int OnEnterBlock(MD_BLOCKTYPE type, void* detail, void* user) {
  Builder* b = static_cast<Builder*>(user);
  std::vector<ZemMdBlock>& blocks = b->view->blocks;
  switch (type) {
    case MD_BLOCK_UL: b->lists.push_back(-1); break;
    case MD_BLOCK_OL: b->lists.push_back(static_cast<MD_BLOCK_OL_DETAIL*>(detail)->start); break;
    case MD_BLOCK_LI: {
      ZemMdBlock& block = AddBlock(b, 4);
      block.depth = b->lists.empty() ? 0 : static_cast<int32_t>(b->lists.size() - 1);
      // An ordered list that starts at 3 numbers its items 3, 4, 5, since the top entry is raised
      // after each item. A nested list has an entry of its own, so the outer count resumes once it
      // is popped.
      if (!b->lists.empty() && b->lists.back() >= 0) {
        block.ordinal = static_cast<int32_t>(std::min<int64_t>(b->lists.back(), INT32_MAX));
        ++b->lists.back();
      }
      // In a tight list md4c sends the text straight to the item. In a loose one it opens a
      // paragraph inside, which adds its own block and target on top of this one.
      PushBlockTarget(b);
      break;
    }
    case MD_BLOCK_HR: AddBlock(b, 5); break;
    case MD_BLOCK_H:
      AddBlock(b, 6).level = static_cast<int32_t>(static_cast<MD_BLOCK_H_DETAIL*>(detail)->level);
      PushBlockTarget(b);
      break;
    // Code pushes no target; inCode sends its text to the newest block instead, so leaving the
    // block must not pop one.
    case MD_BLOCK_CODE:
      AddBlock(b, 7);
      b->inCode = true;
      break;
    case MD_BLOCK_P:
      AddBlock(b, 9);
      PushBlockTarget(b);
      break;
    case MD_BLOCK_TABLE:
      AddBlock(b, 10).columns = static_cast<int32_t>(static_cast<MD_BLOCK_TABLE_DETAIL*>(detail)->col_count);
      break;
    case MD_BLOCK_TR:
      // The table is still the last block here, because its cells hold only inline content and add
      // no blocks.
      if (!blocks.empty()) blocks.back().rows.emplace_back();
      break;
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
      if (!blocks.empty() && !blocks.back().rows.empty()) {
        auto& row = blocks.back().rows.back();
        row.emplace_back();
        b->targets.push_back({blocks.size() - 1, static_cast<int32_t>(blocks.back().rows.size() - 1),
                              static_cast<int32_t>(row.size() - 1)});
      }
      break;
    // Other containers, such as quotes, add nothing themselves; paragraphs inside them become
    // ordinary blocks.
    default: break;
  }
  return 0;
}

// Pops for the same block types that push in OnEnterBlock. A type added to one switch and not the
// other would send later text to the wrong block.
int OnLeaveBlock(MD_BLOCKTYPE type, void*, void* user) {
  Builder* b = static_cast<Builder*>(user);
  switch (type) {
    case MD_BLOCK_UL:
    case MD_BLOCK_OL:
      if (!b->lists.empty()) b->lists.pop_back();
      break;
    case MD_BLOCK_LI:
    case MD_BLOCK_H:
    case MD_BLOCK_P:
    case MD_BLOCK_TH:
    case MD_BLOCK_TD:
      if (!b->targets.empty()) b->targets.pop_back();
      break;
    case MD_BLOCK_CODE: b->inCode = false; break;
    default: break;
  }
  return 0;
}

// Returns null for spans without a style here, such as images; their text is still appended, just
// without a style of its own.
int* SpanCounter(Builder* b, MD_SPANTYPE type) {
  switch (type) {
    case MD_SPAN_STRONG: return &b->strong;
    case MD_SPAN_EM: return &b->emphasis;
    case MD_SPAN_CODE: return &b->code;
    case MD_SPAN_A: return &b->link;
    default: return nullptr;
  }
}

int OnEnterSpan(MD_SPANTYPE type, void*, void* user) {
  if (int* c = SpanCounter(static_cast<Builder*>(user), type)) ++*c;
  return 0;
}

int OnLeaveSpan(MD_SPANTYPE type, void*, void* user) {
  if (int* c = SpanCounter(static_cast<Builder*>(user), type)) --*c;
  return 0;
}

// Adds text to the current target and extends the last run when all four style flags match. md4c
// delivers "a &amp; b" in three pieces, which end up as one run this way.
void AppendText(Builder* b, const std::wstring& text) {
  if (text.empty()) return;
  std::vector<ZemMdBlock>& blocks = b->view->blocks;
  // Tested before the targets, because a code block inside a list item still has that item on top
  // of the stack and its text would land there.
  if (b->inCode) {
    if (!blocks.empty()) blocks.back().code += text;
    return;
  }
  if (b->targets.empty()) return;
  const Target& t = b->targets.back();
  if (t.block >= blocks.size()) return;
  ZemMdBlock& block = blocks[t.block];
  std::vector<ZemMdRun>* runs = &block.runs;
  if (t.row >= 0) {
    if (static_cast<size_t>(t.row) >= block.rows.size() || static_cast<size_t>(t.cell) >= block.rows[t.row].size())
      return;
    runs = &block.rows[t.row][t.cell];
  }
  const bool bold = b->strong > 0, italic = b->emphasis > 0, code = b->code > 0, link = b->link > 0;
  if (!runs->empty()) {
    ZemMdRun& last = runs->back();
    if (last.bold == bold && last.italic == italic && last.code == code && last.link == link) {
      last.text += text;
      return;
    }
  }
  runs->push_back({text, bold, italic, code, link});
}

std::wstring Utf8(const char* text, size_t size) { return ZemUtf8ToWide(std::string(text, size)); }

// Both hard and soft breaks become a space, so a paragraph wraps by the layout width and not where
// the source lines end.
int OnText(MD_TEXTTYPE type, const MD_CHAR* text, MD_SIZE size, void* user) {
  Builder* b = static_cast<Builder*>(user);
  switch (type) {
    case MD_TEXT_NULLCHAR: AppendText(b, L"\xFFFD"); break;
    case MD_TEXT_BR:
    case MD_TEXT_SOFTBR: AppendText(b, L" "); break;
    case MD_TEXT_ENTITY: AppendText(b, ZemMdDecodeEntity(text, size)); break;
    default: AppendText(b, Utf8(text, size)); break;
  }
  return 0;
}

// md4c passes entities on undecoded, so the names are looked up here. Each one maps to a single
// UTF-16 unit, and names not in the table are shown as written.
struct NamedEntity {
  const char* name;
  wchar_t ch;
};
constexpr NamedEntity kEntities[] = {
    {"amp", 0x26},    {"lt", 0x3C},     {"gt", 0x3E},     {"quot", 0x22},   {"apos", 0x27},
    {"nbsp", 0xA0},   {"copy", 0xA9},   {"reg", 0xAE},    {"trade", 0x2122}, {"hellip", 0x2026},
    {"mdash", 0x2014}, {"ndash", 0x2013}, {"ensp", 0x2002}, {"emsp", 0x2003}, {"thinsp", 0x2009},
    {"laquo", 0xAB},  {"raquo", 0xBB},  {"times", 0xD7},  {"divide", 0xF7},
};

int DigitValue(char c, int base) {
  int v = -1;
  if (c >= '0' && c <= '9') v = c - '0';
  else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
  // The check against base refuses hex letters in decimal numbers: 'a' gives 10, which is not
  // below 10.
  return v >= 0 && v < base ? v : -1;
}

// The pointer is nulled so a later clear can't free the same layout again.
void FreeLayout(ZemTextLayout*& layout) {
  ZemCachedLayoutFree(layout);
  layout = nullptr;
}

// A missing layout or failed metrics counts as height 0, so the block still takes its place with
// only its spacing.
float LayoutHeight(ZemTextLayout* layout) {
  if (!layout || !ZemActiveOps) return 0;
  ZemTextMetrics m{};
  return ZemActiveOps->GetLayoutMetrics(layout, &m) >= 0 ? m.height : 0;
}

// Returns null on any failure, deleting whatever the failed call may have left behind. A layout
// that is returned belongs to the caller.
ZemTextLayout* MakeLayout(const std::wstring& text, ZemTextFormat* format, float maxWidth, float maxHeight) {
  if (!format || !ZemActiveOps) return nullptr;
  ZemTextLayout* layout = nullptr;
  if (ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), format, maxWidth, maxHeight,
                                     &layout) < 0) {
    delete layout;
    return nullptr;
  }
  return layout;
}

std::wstring MarkerText(int32_t marker) {
  if (marker < 0) return L"\x2022";
  // Sixteen characters are enough: the longest marker, "2147483647.", takes eleven and the
  // terminator.
  wchar_t buf[16];
  swprintf(buf, 16, L"%d.", marker);
  return buf;
}

}  // namespace

int64_t ZemSkinGeneration() { return ZemPaletteGeneration; }

// Decodes one entity, with its ampersand and semicolon, and returns the text unchanged whenever it
// can't: "&#65;" gives "A", while "&#0;" stays as it is. The size test also ensures that name is
// not empty before its first character is read.
std::wstring ZemMdDecodeEntity(const char* text, size_t size) {
  if (!text || size <= 2 || text[0] != '&' || text[size - 1] != ';') return Utf8(text ? text : "", text ? size : 0);
  const std::string name(text + 1, size - 2);
  const std::wstring literal = Utf8(text, size);
  if (name[0] == '#') {
    // At most eight characters may follow the '#', which is room for "x10FFFF" and keeps value far
    // from overflowing.
    if (name.size() > 9) return literal;
    size_t at = 1;
    int base = 10;
    if (name.size() > 1 && (name[1] == 'x' || name[1] == 'X')) {
      base = 16;
      at = 2;
    }
    uint64_t value = 0;
    for (; at < name.size(); ++at) {
      const int d = DigitValue(name[at], base);
      if (d < 0) return literal;
      value = value * base + d;
    }
    // Zero, the surrogate range and anything above 0x10FFFF are not valid characters, so they stay
    // literal.
    if (!((value >= 1 && value <= 0xD7FF) || (value >= 0xE000 && value <= 0x10FFFF))) return literal;
    std::wstring out;
    // Above 0xFFFF a surrogate pair is needed. 0x1F600 less 0x10000 is 0xF600, which splits into
    // 0x3D and 0x200 and gives 0xD83D 0xDE00.
    if (value > 0xFFFF) {
      value -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (value >> 10));
      out += static_cast<wchar_t>(0xDC00 + (value & 0x3FF));
    } else {
      out += static_cast<wchar_t>(value);
    }
    return out;
  }
  for (const NamedEntity& e : kEntities)
    if (name == e.name) return std::wstring(1, e.ch);
  return literal;
}

ZemMdView* ZemMdViewCreate() { return new ZemMdView; }

// Replaces the view's blocks and reports whether there are any. Empty input returns false before
// anything is cleared, so the previous document stays. The old layout goes first because its items
// describe the old blocks.
bool ZemMdViewParse(ZemMdView* view, const char* text, size_t length) {
  if (!view || !text || length == 0) return false;
  ZemMdViewClearLayout(view);
  view->blocks.clear();
  MD_PARSER parser{};
  parser.abi_version = 0;
  parser.flags = MD_FLAG_COLLAPSEWHITESPACE | MD_FLAG_TABLES;
  parser.enter_block = OnEnterBlock;
  parser.leave_block = OnLeaveBlock;
  parser.enter_span = OnEnterSpan;
  parser.leave_span = OnLeaveSpan;
  parser.text = OnText;
  Builder builder{view};
  // MD_SIZE is 32 bits wide, so the length is capped before the cast. The builder can live on the
  // stack because md_parse makes its callbacks before it returns.
  md_parse(text, static_cast<MD_SIZE>(std::min<size_t>(length, UINT32_MAX)), &parser, &builder);
  return !view->blocks.empty();
}

// The view owns the layouts of its items, their code lines and their cells, so all three are freed
// here. A layoutWidth of -1 then marks the view as having no layout.
void ZemMdViewClearLayout(ZemMdView* view) {
  if (!view) return;
  for (ZemMdLayoutItem& item : view->items) {
    FreeLayout(item.layout);
    for (ZemTextLayout*& l : item.lines) FreeLayout(l);
    for (auto& row : item.cells)
      for (ZemMdCell& c : row) FreeLayout(c.layout);
  }
  view->items.clear();
  view->layoutWidth = -1;
  view->documentHeight = 0;
}

// Layouts are released before the brushes and formats they were built with. Clearing the three
// keys makes the next ZemMdViewEnsureResources build everything again.
void ZemMdViewReleaseResources(ZemMdView* view) {
  if (!view) return;
  ZemMdViewClearLayout(view);
  for (ZemBrush*& b : view->brushes) {
    ZemReleaseBrush(b);
    b = nullptr;
  }
  for (ZemTextFormat*& f : view->formats) {
    ZemReleaseTextFormat(f);
    f = nullptr;
  }
  view->resourceTarget = nullptr;
  view->resourceSkinGeneration = -1;
  view->resourceScale = 0;
}

void ZemMdViewDestroy(ZemMdView* view) {
  if (!view) return;
  ZemMdViewReleaseResources(view);
  delete view;
}

// Rebuilds brushes and formats when the target, skin or scale differs from the cached ones;
// otherwise it returns at once and is cheap to call for each paint. A rebuild can replace the
// items, so callers must not hold on to any across this call.
void ZemMdViewEnsureResources(ZemMdView* view, ZemRenderTarget* target, float scale) {
  if (!view) return;
  if (view->resourceTarget == target && view->resourceSkinGeneration == ZemSkinGeneration() &&
      view->resourceScale == scale)
    return;
  // Saved first, because releasing the resources resets layoutWidth to -1 and the layout at the
  // end needs the old value.
  const float width = view->layoutWidth;
  ZemMdViewReleaseResources(view);
  view->resourceTarget = target;
  view->resourceSkinGeneration = ZemSkinGeneration();
  view->resourceScale = scale;
  if (!ZemActiveOps) return;
  // Brushes are stored by position and read by the kZemMd constants, so the order here must match
  // those.
  const int colors[5] = {kZemText, kZemAccent, kZemBorder, kZemBorderStrong, kZemPanel2};
  for (int i = 0; i < 5; ++i) {
    ZemBrush* b = nullptr;
    if (ZemActiveOps->CreateSolidBrush(target, &ZemCurrentPalette[colors[i]], &b) < 0) {
      delete b;
      b = nullptr;
    }
    view->brushes[i] = b;
  }
  struct FormatRow {
    const wchar_t* family;
    float size;
    int32_t weight;
    float spacing;
  };
  // Size, weight and line spacing as a multiple of the size, again stored by position. The first
  // row at scale 1.5 gives size 30, line spacing 43.5 and a baseline at 29.58.
  const FormatRow rows[7] = {{L"Segoe UI", 20, 600, 1.45f}, {L"Segoe UI", 16, 600, 1.5f}, {L"Segoe UI", 14, 600, 1.5f},
                         {L"Segoe UI", 13, 400, 1.6f},  {L"Segoe UI", 12.5f, 400, 1.55f},
                         {L"Segoe UI", 12.5f, 600, 1.55f}, {L"Consolas", 12, 400, 1.5f}};
  for (int i = 0; i < 7; ++i) {
    const float size = rows[i].size * scale;
    ZemTextFormat* f = nullptr;
    if (ZemActiveOps->CreateTextFormat(rows[i].family, nullptr, rows[i].weight, 0, 5, size, L"zh-cn", &f) < 0) {
      // A format that can't be created stays null, and MakeLayout then gives no layout for text
      // that uses it.
      delete f;
      f = nullptr;
    }
    if (f) {
      const float spacing = size * rows[i].spacing;
      ZemActiveOps->SetFormatLineSpacing(f, kZemLineSpacingUniform, spacing, spacing * 0.68f);
    }
    view->formats[i] = f;
  }
  // Restores the layout that was just dropped, so a paint after a skin change has items to draw.
  // It uses the same minimum width as ZemMdViewMeasure.
  if (width >= 40 && !view->blocks.empty()) ZemMdViewLayout(view, width, scale);
}

// Returns the document height and lays out only if width, scale or skin changed. The resources
// come first because they may already have laid the view out again at its old width, in which case
// the comparison below finds it current.
float ZemMdViewMeasure(ZemMdView* view, ZemRenderTarget* target, float width, float scale) {
  if (!view || !target || width < 40 || view->blocks.empty()) return 0;
  ZemMdViewEnsureResources(view, target, scale);
  if (view->layoutWidth >= 0 && view->layoutWidth == width && view->layoutScale == scale &&
      view->layoutSkinGeneration == ZemSkinGeneration())
    return view->documentHeight;
  return ZemMdViewLayout(view, width, scale);
}

// Joins the runs into one text and styles each by its character range. codeRects, when given,
// receives the backgrounds of inline code relative to the layout's origin; headings and table
// cells pass null and get none. The caller owns the returned layout.
ZemTextLayout* ZemMdBuildRunLayout(ZemMdView* view, const std::vector<ZemMdRun>& runs, ZemTextFormat* format,
                                   float maxWidth, float scale, std::vector<ZemRect>* codeRects) {
  if (!format || !ZemActiveOps) return nullptr;
  std::vector<std::wstring> copies;
  copies.reserve(runs.size());
  for (const ZemMdRun& r : runs) copies.push_back(r.text);
  // Code is set off from its neighbours by a space unless one is there: "use", "x", "now" become
  // "use ", "x", " now". This makes room for the background, which extends past the code on both
  // sides. Only the copies change, so a second layout doesn't add more spaces.
  for (size_t i = 0; i < runs.size(); ++i) {
    if (!runs[i].code) continue;
    if (i > 0 && !copies[i - 1].empty() && copies[i - 1].back() != L' ') copies[i - 1] += L' ';
    if (i + 1 < runs.size() && !copies[i + 1].empty() && copies[i + 1].front() != L' ')
      copies[i + 1].insert(copies[i + 1].begin(), L' ');
  }
  std::wstring text;
  std::vector<ZemTextRange> ranges;
  // Ranges are measured on the padded copies. The example above gives start and length 0 and 4, 4
  // and 1, 5 and 4, so the added spaces belong to the neighbours and not to the code.
  for (const std::wstring& c : copies) {
    ranges.push_back({static_cast<uint32_t>(text.size()), static_cast<uint32_t>(c.size())});
    text += c;
  }
  // The minimum of 10 covers narrow columns, whose width less padding may be tiny or negative.
  ZemTextLayout* layout = MakeLayout(text, format, std::max(maxWidth, 10.0f), 100000);
  if (!layout) return nullptr;
  const float codeSize = 0.92f * ZemActiveOps->GetFontSize(format);
  for (size_t i = 0; i < runs.size(); ++i) {
    const ZemTextRange r = ranges[i];
    if (r.length == 0) continue;
    if (runs[i].bold) ZemActiveOps->SetRangeWeight(layout, 600, r);
    if (runs[i].italic) ZemActiveOps->SetRangeStyle(layout, 2, r);
    if (runs[i].code) {
      ZemActiveOps->SetRangeFamily(layout, L"Consolas", r);
      ZemActiveOps->SetRangeSize(layout, codeSize, r);
      if (codeRects) {
        // Asked after family and size are set, since both move the glyphs. Code that wraps over
        // several lines yields several pieces, each with its own background.
        std::vector<ZemHitTestMetrics> pieces;
        ZemHitTestRange(layout, r.start, r.length, &pieces);
        for (const ZemHitTestMetrics& m : pieces)
          codeRects->push_back({m.left - 3 * scale, m.top, m.left + m.width + 3 * scale, m.top + m.height});
      }
    }
    if (runs[i].link) {
      ZemActiveOps->SetRangeBrush(layout, view ? view->brushes[kZemMdAccent] : nullptr, r);
      ZemActiveOps->SetRangeUnderline(layout, true, r);
    }
  }
  return layout;
}

// Gives the width of the joined text in the plain format, without run styles. The very wide limit
// keeps ordinary cell text on one line, so this is its natural width.
float ZemMdMeasureRuns(const std::vector<ZemMdRun>& runs, ZemTextFormat* format) {
  if (!format || !ZemActiveOps) return 0;
  std::wstring text;
  for (const ZemMdRun& r : runs) text += r.text;
  if (text.empty()) return 0;
  ZemTextLayout* layout = MakeLayout(text, format, 10000, 100);
  if (!layout) return 0;
  ZemTextMetrics m{};
  const float w = ZemActiveOps->GetLayoutMetrics(layout, &m) >= 0 ? m.width : 0;
  ZemCachedLayoutFree(layout);
  return w;
}

// Builds the items from top to bottom with y as the running position and returns the final y as
// the document height. Tops are relative to the document, so scrolling needs no new layout. W is
// the full width and s the scale applied to the spacing.
float ZemMdViewLayout(ZemMdView* view, float W, float s) {
  if (!view) return 0;
  ZemMdViewClearLayout(view);
  view->layoutWidth = W;
  view->layoutScale = s;
  view->layoutSkinGeneration = ZemSkinGeneration();
  ZemTextFormat* const* f = view->formats;

  // One indent per nesting depth, shared by the whole document so that items of equal depth line
  // up. At scale 1 depth 0 starts at 18 and depth 1 at 32. A number 24 wide needs 24 + 8, which
  // raises its depth to 32 for all items there.
  std::vector<float> indent;
  // Each list item's marker width, measured here once for the layout and its paints.
  std::vector<float> markerWidth(view->blocks.size(), 0);
  float bulletWidth = -1;
  for (size_t i = 0; i < view->blocks.size(); ++i) {
    const ZemMdBlock& b = view->blocks[i];
    if (b.type != 4) continue;
    // New entries are 0, meaning not set yet; the default is filled in when an item of that depth
    // is met.
    if (static_cast<size_t>(b.depth) >= indent.size()) indent.resize(b.depth + 1, 0);
    float& d = indent[b.depth];
    if (d <= 0) d = (14.0f * b.depth + 18) * s;
    if (!f[kZemMdBody]) continue;
    if (b.ordinal > 0) {
      markerWidth[i] = ZemMeasureTextWidth(MarkerText(b.ordinal).c_str(), f[kZemMdBody]);
      const float w = markerWidth[i] + 8 * s;
      if (w > d) d = w;
    } else {
      // The bullet is the same for each item, so it is measured once; -1 means not measured yet.
      if (bulletWidth < 0) bulletWidth = ZemMeasureTextWidth(MarkerText(-1).c_str(), f[kZemMdBody]);
      markerWidth[i] = bulletWidth;
    }
  }

  float y = 10 * s;
  for (size_t i = 0; i < view->blocks.size(); ++i) {
    const ZemMdBlock& b = view->blocks[i];
    ZemMdLayoutItem item;
    switch (b.type) {
      case 4: {
        item.top = y;
        item.indent = indent[b.depth];
        // -1 makes MarkerText return a bullet, while the paint code draws no marker for 0.
        item.marker = b.ordinal > 0 ? b.ordinal : -1;
        item.markerWidth = markerWidth[i];
        item.layout = ZemMdBuildRunLayout(view, b.runs, f[kZemMdBody], W - item.indent, s, &item.codeRects);
        item.height = LayoutHeight(item.layout);
        y += item.height + 4 * s;
        break;
      }
      case 9:
        item.top = y;
        item.layout = ZemMdBuildRunLayout(view, b.runs, f[kZemMdBody], W, s, &item.codeRects);
        item.height = LayoutHeight(item.layout);
        y += item.height + 9 * s;
        break;
      case 6: {
        int format = kZemMdH3;
        float before = 14, after = 6;
        // A level 1 heading that opens the document gets no space above it; elsewhere it gets 16.
        if (b.level == 1) format = kZemMdH1, before = i == 0 ? 0 : 16, after = 10;
        else if (b.level == 2) format = kZemMdH2, before = 18, after = 9;
        y += before * s;
        item.top = y;
        item.layout = ZemMdBuildRunLayout(view, b.runs, f[format], W, s, nullptr);
        item.height = LayoutHeight(item.layout);
        y += item.height + after * s;
        break;
      }
      case 5:
        item.kind = 1;
        item.top = y + 12 * s;
        item.height = 1;
        // At scale 1 the 25 is 12 above the line, the line itself and 12 below it.
        y += 25 * s;
        break;
      case 7: {
        item.kind = 2;
        item.top = y + 6 * s;
        const float p = 12 * s;
        float sum = 0;
        // Each line has a layout of its own, so painting can skip the lines outside the clip. A
        // line whose layout fails is left out of both vectors, which keeps their indexes in step.
        for (const std::wstring& line : ZemSplitLinesTruncated(b.code)) {
          ZemTextLayout* l = MakeLayout(line, f[kZemMdCode], std::max(W - 2 * p, 10.0f), 10000);
          if (!l) continue;
          const float h = LayoutHeight(l);
          item.lines.push_back(l);
          item.lineHeights.push_back(h);
          sum += h;
        }
        item.height = p + sum + p;
        y = item.top + item.height + 12 * s;
        break;
      }
      case 10: {
        // Rows may hold more cells than the declared column count, so the widest row decides.
        size_t n = b.columns > 0 ? static_cast<size_t>(b.columns) : 0;
        for (const auto& row : b.rows) n = std::max(n, row.size());
        if (n < 1) continue;
        item.kind = 3;
        item.top = y + 6 * s;
        const float c = 9 * s, r = 7 * s;
        // Columns start from their widest cell plus padding on both sides; the first row is
        // measured in the header format.
        std::vector<float> width(n, 0);
        for (size_t ri = 0; ri < b.rows.size(); ++ri)
          for (size_t k = 0; k < b.rows[ri].size() && k < n; ++k)
            width[k] = std::max(width[k], ZemMdMeasureRuns(b.rows[ri][k], f[ri == 0 ? kZemMdHeader : kZemMdCell]) + 2 * c);
        float sum = 0;
        // Each width is held between 14% and 55% of W, then all are scaled to fill W exactly. With
        // W 1000, widths 900 and 60 become 550 and 140, and after scaling about 797 and 203.
        for (float& w : width) {
          w = std::max(std::min(w, 0.55f * W), 0.14f * W);
          sum += w;
        }
        if (sum > 0)
          for (float& w : width) w *= W / sum;
        float x = 0;
        for (float w : width) {
          item.columnX.push_back(x);
          x += w;
        }
        item.columnWidths = width;
        float rowTop = 0;
        for (size_t ri = 0; ri < b.rows.size(); ++ri) {
          std::vector<ZemMdCell> cells;
          float tallest = 0;
          for (size_t k = 0; k < b.rows[ri].size() && k < n; ++k) {
            ZemMdCell cell;
            cell.layout = ZemMdBuildRunLayout(view, b.rows[ri][k], f[ri == 0 ? kZemMdHeader : kZemMdCell],
                                              width[k] - 2 * c, s, nullptr);
            // Cell positions are relative to the table's top left corner and already include the
            // padding.
            cell.x = item.columnX[k] + c;
            cell.y = rowTop + r;
            tallest = std::max(tallest, LayoutHeight(cell.layout));
            cells.push_back(cell);
          }
          item.cells.push_back(std::move(cells));
          item.rowTops.push_back(rowTop);
          // The tallest cell sets the height of the row, with padding above and below.
          item.rowHeights.push_back(tallest + 2 * r);
          rowTop += tallest + 2 * r;
        }
        item.height = rowTop;
        y = item.top + item.height + 14 * s;
        break;
      }
      // This continues the loop over the blocks, so an unknown type adds no item and takes no
      // space.
      default: continue;
    }
    view->items.push_back(std::move(item));
  }
  view->documentHeight = y;
  return y;
}

// L and T place the document's origin on the target, while clipTop and clipBottom are in target
// coordinates. Written as a negated comparison, the band test also refuses NaN. Missing brushes
// just leave their part undrawn.
void ZemMdViewPaint(ZemMdView* view, ZemRenderTarget* target, float L, float T, float s, float clipTop,
                    float clipBottom) {
  if (!view || !target || !(clipTop < clipBottom) || !ZemActiveOps) return;
  ZemMdViewEnsureResources(view, target, s);
  if (view->items.empty()) return;
  const ZemRenderOps* ops = ZemActiveOps;
  ZemBrush* const* br = view->brushes;
  const float lw = view->layoutWidth;
  const ZemRect clip{L, clipTop, L + lw, clipBottom};
  ops->PushClip(target, &clip, 1);
  // Items lie in document order with growing tops and bottoms.
  auto first = std::partition_point(view->items.begin(), view->items.end(), [&](const ZemMdLayoutItem& it) {
    return it.top + it.height < clipTop - T;
  });
  // With T at -500 and clipTop at 100, items that end above 600 in the document are skipped. The
  // loop stops at the first item that starts below the band, so the cost follows what is visible
  // and not the document's length.
  for (auto it = first; it != view->items.end(); ++it) {
    const ZemMdLayoutItem& item = *it;
    if (item.top > clipBottom - T) break;
    // Positions are rounded down to whole pixels here and not in the layout, so the stored
    // fractions don't add up to a drift.
    const float ty = std::floor(T + item.top);
    // Kinds are set in ZemMdViewLayout: 0 text, 1 rule, 2 code listing, 3 table.
    switch (item.kind) {
      case 0: {
        const float tx = std::floor(L + item.indent);
        // Backgrounds go first so the text lands on top of them. Their edges are rounded outwards
        // so that they cover the code fully.
        for (const ZemRect& r : item.codeRects) {
          const ZemRoundRect rr{{std::floor(tx + r.left), std::floor(ty + r.top), std::ceil(tx + r.right),
                                 std::ceil(ty + r.bottom)},
                                3 * s, 3 * s};
          if (br[kZemMdPanel2]) ops->FillRoundRect(target, &rr, br[kZemMdPanel2]);
        }
        if (item.marker != 0 && view->formats[kZemMdBody]) {
          const std::wstring m = MarkerText(item.marker);
          const float w = item.markerWidth;
          // Markers are aligned by their right edge, 7 units before the text, so "9." and "10."
          // end at the same place.
          const float right = L + item.indent - 7 * s;
          const ZemRect box{right - w, ty, right, ty + item.height};
          if (br[kZemMdAccent])
            ops->DrawText(target, m.c_str(), static_cast<uint32_t>(m.size()), view->formats[kZemMdBody], &box,
                          br[kZemMdAccent], 0, 0);
        }
        if (item.layout && br[kZemMdText]) ops->DrawTextLayout(target, {tx, ty}, item.layout, br[kZemMdText], 0);
        break;
      }
      case 1: {
        const ZemRect r{L, ty, L + lw, ty + 1};
        if (br[kZemMdBorder]) ops->FillRect(target, &r, br[kZemMdBorder]);
        break;
      }
      case 2: {
        // The figure is cut a corner and a pixel beyond the band (the band's
        // pixels stay): GDI+ strokes a figure over its whole bounds, however
        // clipped, and a long listing is thousands of pixels tall.
        // A cut figure stays at least two corners tall (its radii uncut).
        const float beyond = std::ceil(5 * s) + 4;
        const float fullBottom = ty + std::ceil(item.height);
        // At scale 1 beyond is 9. For a listing from 0 to 5000 and a band from 1000 to 1400, the
        // figure runs from 991 to 1409, so its rounded corners and cut edges fall outside the
        // clip.
        const float top = std::max(ty, std::min(std::floor(clipTop - beyond), fullBottom - 2 * beyond));
        const float bottom = std::min(fullBottom, std::max(std::ceil(clipBottom + beyond), top + 2 * beyond));
        const ZemRoundRect rr{{L, top, L + lw, bottom}, 5 * s, 5 * s};
        if (br[kZemMdPanel2]) ops->FillRoundRect(target, &rr, br[kZemMdPanel2]);
        if (br[kZemMdBorder]) ops->DrawRoundRect(target, &rr, br[kZemMdBorder], 1, nullptr);
        // y keeps its fraction and is rounded only for drawing, so the lines stay in step with the
        // height computed by the layout.
        float y = ty + 12 * s;
        for (size_t i = 0; i < item.lines.size(); ++i) {
          if (y > clipBottom) break;
          if (y + item.lineHeights[i] >= clipTop && br[kZemMdText])
            ops->DrawTextLayout(target, {std::floor(L + 12 * s), std::floor(y)}, item.lines[i], br[kZemMdText], 0);
          y += item.lineHeights[i];
        }
        break;
      }
      case 3: {
        // Fills end on whole pixels (GDI fills those; the rules drawn after
        // cover the pixel row a fractional end would part cover).
        const float bottom = std::floor(ty + item.height);
        // The header's background ends where the second row begins, so it is drawn only when there
        // is a second row.
        if (item.rowTops.size() >= 2 && br[kZemMdPanel2]) {
          const ZemRect r{L, ty, L + lw, std::floor(ty + item.rowTops[1])};
          ops->FillRect(target, &r, br[kZemMdPanel2]);
        }
        for (const auto& row : item.cells)
          for (const ZemMdCell& c : row)
            if (c.layout && br[kZemMdText])
              ops->DrawTextLayout(target, {std::floor(L + c.x), std::floor(ty + c.y)}, c.layout, br[kZemMdText], 0);
        const size_t n = item.columnX.size();
        // n columns need n + 1 rules. The last sits one pixel inside the right edge, because the
        // clip ends at L + lw and would hide it. The rules reach one pixel past bottom to meet the
        // lowest horizontal one.
        for (size_t i = 0; i <= n; ++i) {
          const float x = std::floor(L + (i == n ? lw - 1 : item.columnX[i]));
          const ZemRect r{x, ty, x + 1, bottom + 1};
          if (br[kZemMdBorder]) ops->FillRect(target, &r, br[kZemMdBorder]);
        }
        const size_t rows = item.rowTops.size();
        for (size_t j = 0; j <= rows; ++j) {
          const float y = std::floor(ty + (j == rows ? item.height : item.rowTops[j]));
          const ZemRect r{L, y, L + lw, y + 1};
          // The rule below the first row is the stronger one, which sets the header apart from the
          // body.
          ZemBrush* b = br[j == 1 ? kZemMdBorderStrong : kZemMdBorder];
          if (b) ops->FillRect(target, &r, b);
        }
        break;
      }
    }
  }
  // Balances the PushClip above; an early return added between the two would leave the clip on the
  // target.
  ops->PopClip(target);
}
