// The pane's frame, header, bodies and buttons. Lengths are 96-DPI pixels
// through S(); the pane rectangle R comes from the window's layout.
#include "app/preview/paint/pane_paint.h"
#include "app/preview/paint/paint_kit.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>

#include "app/preview/chart/group_stats.h"
#include "app/preview/loaders/page_loader.h"
#include "app/preview/loaders/text_reader.h"
#include "app/preview/markdown/md_view.h"
#include "app/preview/media/media_view.h"
#include "app/preview/model/engine_calls.h"
#include "app/preview/media/player.h"
#include "app/views/views.h"
#include "app/preview/plugins/answers.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/preview.h"
#include "app/searchbox/layout/window_layout.h"
#include "app/core/bridge/bridge.h"
#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/skin/palette.h"
#include "app/views/frame/frame.h"
#include "app/core/model/list_state.h"

// Draws the preview pane of the current window. ZemPreviewPaint checks that there is something to
// draw on, begins a frame, fills g_pane and calls PaintPane, which picks one body: the plug-in
// panel, group statistics, a hint, a drive card or a file card. The painters and the ZemPane
// helpers reach the surface and brushes through g_pane, so ZemPreviewPaint or ZemPaneBind must set
// it first. Each paint clears the old hit rectangles and stores those of the parts it draws.
// Painting also drives loading: page bitmaps and more text are requested from here.
int32_t ZemPreviewHot = 0;

namespace {

float S(float n) { return ZemScaleF(n); }

// What one paint works on.
struct Pane {
  // ZemPaneBind swaps only t and res; w, p and R are filled by ZemPreviewPaint alone.
  ZemRenderTarget* t = nullptr;
  ZemWindowDeviceResources* res = nullptr;
  ZemSearchWindow* w = nullptr;
  ZemPreviewState* p = nullptr;
  // The pane in the window's client coordinates, including the 3-pixel edge bar on its left.
  ZemRect R{};
};

// ZemPaneBind also sets the surface and resources for painters outside the pane. Helpers that read
// R, such as ZemDrawFactRow, still need ZemPreviewPaint to be running.
Pane g_pane;  // valid during ZemPreviewPaint only

// Null while no window is bound, which Fill, Line, Text and the other helpers take as nothing to
// draw. The index is not checked, so it must be one of the kZemBrush values.
ZemBrush* Pal(int i) { return g_pane.res ? g_pane.res->paletteBrushes[i] : nullptr; }

// Works on a copy of the colour, so a palette entry passed in keeps its alpha. The brush is a
// cached one: callers do not release it.
ZemBrush* WithAlpha(ZemColor c, float scale) {
  c.a *= scale;
  return ZemBrushForColor(c);
}

void Fill(const ZemRect& r, ZemBrush* b) {
  if (b) ZemActiveOps->FillRect(g_pane.t, &r, b);
}

void FillRound(const ZemRect& r, float radius, ZemBrush* b) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->FillRoundRect(g_pane.t, &rr, b);
}

void StrokeRound(const ZemRect& r, float radius, ZemBrush* b, float width) {
  if (!b) return;
  const ZemRoundRect rr{r, radius, radius};
  ZemActiveOps->DrawRoundRect(g_pane.t, &rr, b, width, nullptr);
}

void Line(float x0, float y0, float x1, float y1, ZemBrush* b, float width) {
  if (b) ZemActiveOps->DrawLine(g_pane.t, {x0, y0}, {x1, y1}, b, width, nullptr);
}

void Circle(float cx, float cy, float r, ZemBrush* b, float width) {
  if (!b) return;
  const ZemEllipse e{{cx, cy}, r, r};
  ZemActiveOps->DrawEllipse(g_pane.t, &e, b, width, nullptr);
}

// The width test is written so that a NaN edge is also turned away. A box narrowed to nothing by a
// slim pane therefore draws no text.
void Text(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) {
  if (text.empty() || !f || !b || !(r.right > r.left)) return;
  ZemDrawText(text.data(), static_cast<uint32_t>(text.size()), f, &r, b, kZemTextClip | kZemTextColorFonts);
}

void Ellipsis(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) {
  if (b) ZemDrawTextEllipsis(text, &r, f, b);
}

// Consumes one reference to the icon, drawn or not by the caller's choice of position. Pass only a
// bitmap the caller owns, never one held by a page slot, which would lose its reference here.
void Icon(ZemBitmap* icon, float x, float y, float side) {
  if (!icon) return;
  const ZemRect r{x, y, x + side, y + side};
  ZemActiveOps->DrawBitmap(g_pane.t, icon, &r, 1, 2, nullptr);
  ZemBitmapRelease(icon);
}

// A null pointer becomes empty text, so an engine answer can be passed on unchecked.
std::wstring Utf8(const char* s) { return ZemUtf8ToWide(s ? s : ""); }

std::wstring FileSize(int64_t bytes) { return Utf8(ZemPreviewEngine().util_FormatFileSize(bytes)); }

// The width the list and the pane share: a 1200-wide client area with a sidebar ending at 200
// leaves 1000.
float AvailableForPane(const ZemSearchWindow* w) { return w->layout.clientWidth - w->layout.sidebarRect.right; }

// Runs before any body is drawn, so a button of the previous card cannot be hit once another card
// has replaced it. The three header buttons are not included: PaintHeader rewrites them, and the
// panel branch of PaintPane empties them.
void ResetHitRects(ZemPreviewState* p) {
  p->copySerialRect = p->bigFoldersRect = p->bigFilesRect = p->locateRect = p->openRect = p->pictureRect = ZemRect{};
  p->mediaPictureRect = p->mediaSeekRect = p->mediaPlayRect = p->mediaMuteRect = p->mediaExpandRect = ZemRect{};
  p->chartLegendRect = p->chartPieRect = p->chartRestToggleRect = ZemRect{};
  for (ZemRect& r : p->chartTabRects) r = ZemRect{};
  p->chartLegendRows = 0;
  p->chartSliceLimit = 0;
}

// ---- Header ----

void PaintHeader(const ZemRowDetails* facts, int32_t row, bool groupMode) {
  const Pane& g = g_pane;
  const ZemRect& R = g.R;
  // The 3-pixel edge bar plus 14 pixels of padding; the cards below start at the same x.
  const float x0 = R.left + S(3) + S(14);
  if (facts) {
    // A file found in the result list uses its row's icon; anything else, such as a drive root or
    // a group view's file, asks by file id. Either way Icon releases the reference.
    ZemBitmap* icon = row >= 0 ? ZemRowIcon(row, facts->fileId, static_cast<int32_t>(std::lround(ZemScale(32))), "preview")
                               : ZemPreviewFileIcon(facts->fileId);
    Icon(icon, x0, R.top + S(8), S(22));
  }
  const std::wstring title = facts ? facts->name : ZemTr(groupMode ? L"预览.分组统计" : L"通用词.预览");
  const float left = facts ? x0 + S(28) : x0;
  // The title stops 4 pixels before the lock button: with the right edge at 1000 it ends at 900
  // and the button starts at 904. In a very narrow pane the width turns negative and the title is
  // left out.
  const float width = (R.right - S(100)) - left;
  if (!title.empty() && width > 0)
    Ellipsis(title, ZemFmtTitle, ZemRect{left, R.top + S(8), left + width, R.top + S(8) + S(24)}, Pal(kZemBrushText));

  ZemPreviewState* p = g.p;
  const float top = R.top + S(8), bottom = top + S(24);
  p->lockButtonRect = ZemRect{R.right - S(96), top, R.right - S(72), bottom};
  p->widenButtonRect = ZemRect{R.right - S(68), top, R.right - S(44), bottom};
  p->closeButtonRect = ZemRect{R.right - S(40), top, R.right - S(16), bottom};
  ZemDrawIconButton(p->lockButtonRect, 0, p->previewLocked, ZemPreviewHot == kZemPartLock);
  // The button shows as active once the stored width has reached the largest the window allows, so
  // it follows a resized window too.
  const bool widest = g.w->previewWidth >= ZemPreviewWidthMax(AvailableForPane(g.w));
  ZemDrawIconButton(p->widenButtonRect, 1, widest, ZemPreviewHot == kZemPartWiden);
  ZemDrawIconButton(p->closeButtonRect, 2, false, ZemPreviewHot == kZemPartClose);
  Fill(ZemRect{R.left + S(3), R.top + S(40), R.right, R.top + S(40) + 1}, Pal(kZemBrushBorder));
}

// ---- Drive card ----

float PaintDriveCard(const ZemRowDetails& d, float y) {
  const Pane& g = g_pane;
  const ZemRect& R = g.R;
  const float x0 = R.left + S(3) + S(14), cw = R.right - x0;
  Icon(ZemPreviewFileIcon(d.fileId), x0, y, S(56));

  // Keeps the fill inside its track whatever the record says, and gives the colour and the printed
  // figure the same value.
  const int32_t percent = std::clamp(d.usedPercent, 0, 100);
  const ZemColor usage = ZemUsageBarColor(percent);
  const std::wstring pct = ZemFormatThousands(percent) + L"%";
  // Measured first, because the figure is right-aligned and the label and the file system line
  // must end 8 pixels before it.
  const float pw = ZemPaneTextWidth(pct, ZemFmtFigure);
  Text(pct, ZemFmtFigure, ZemRect{R.right - S(16) - pw, y, R.right - S(16), y + S(34)}, ZemBrushForColor(usage));
  Ellipsis(d.volumeLabel, ZemFmtTitle, ZemRect{x0 + S(68), y + S(4), R.right - S(16) - pw - S(8), y + S(28)},
           Pal(kZemBrushText));
  std::wstring kind = ZemTr(L"预览.本地磁盘");
  if (!d.fileSystem.empty()) kind += L" · " + d.fileSystem;
  Ellipsis(kind, ZemFmtSmall, ZemRect{x0 + S(68), y + S(28), R.right - S(16) - pw - S(8), y + S(46)},
           Pal(kZemBrushTextFaint));

  // Usage bar.
  y += S(10) + S(56);
  const ZemRect bar{x0, y, R.right - S(16), y + S(6)};
  FillRound(bar, S(3), ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack]));
  const float f = (bar.right - bar.left) * percent / 100.0f;
  // A fill no longer than the corner radius is skipped, glow included; on a 300-wide bar at scale
  // 1 that is 1%, while 40% gives 120 pixels.
  if (f > S(3)) {
    // The glow is three layers, widest and faintest first: grow 3 at alpha 0.04, grow 2 at 0.08,
    // grow 1 at 0.12. They overlap, so the tint builds up towards the bar, which must be drawn
    // last to cover the middle.
    for (int i = 6; i >= 4; --i) {
      const float grow = S(static_cast<float>(i - 3));
      FillRound(ZemRect{x0 - grow, y - grow, x0 + f + grow, y + S(6) + grow}, S(static_cast<float>(i)),
                WithAlpha(usage, 0.12f - (i - 4) * 0.04f));
    }
    const ZemGradientStop stops[2] = {{0, ZemColor{96 / 255.0f, 165 / 255.0f, 250 / 255.0f, 1}}, {1, usage}};
    // Made anew at each paint because its end point moves with the fill, so unlike the cached
    // colour brushes it has to be released here.
    ZemBrush* gradient = nullptr;
    ZemActiveOps->CreateLinearBrush(g.t, {x0, 0}, {x0 + f, 0}, stops, 2, &gradient);
    FillRound(ZemRect{x0, y, x0 + f, y + S(6)}, S(3), gradient);
    ZemReleaseBrush(gradient);
  }

  // Tiles.
  y += S(16);
  // Three tiles and two gaps of 8 fill the width: 316 gives tiles of 100 at offsets 0, 108 and
  // 216, the last ending at 316.
  const float tw = (cw - S(16)) / 3;
  const std::pair<const wchar_t*, int64_t> tiles[3] = {
      {L"预览.已用", d.usedBytes}, {L"预览.剩余", d.freeBytes}, {L"预览.总容量", d.totalBytes}};
  for (int i = 0; i < 3; ++i) {
    const float l = x0 + i * (tw + S(8)), r = l + tw;
    FillRound(ZemRect{l, y, r, y + S(52)}, S(8), Pal(kZemBrushPanel2));
    Ellipsis(ZemTr(tiles[i].first), ZemFmtSmall, ZemRect{l + S(10), y + S(6), r, y + S(22)}, Pal(kZemBrushTextFaint));
    Ellipsis(FileSize(tiles[i].second), ZemFmtTitle, ZemRect{l + S(10), y + S(24), r - S(4), y + S(52) - S(4)},
             Pal(kZemBrushText));
  }

  // Fact rows.
  y += S(64);
  y = ZemDrawFactRow(y, ZemTr(L"预览.文件系统"), d.fileSystem.empty() ? L"-" : d.fileSystem, x0);
  // Kept because ZemDrawFactRow returns the top of the next row, while the copy button belongs in
  // this one. The button is drawn after the row and so lies over the end of the value's box.
  const float serialTop = y;
  y = ZemDrawFactRow(y, ZemTr(L"预览.序列号"), ZemFormatVolumeSerial(d.volumeSerial), x0);
  ZemPreviewState* p = g.p;
  p->copySerialRect = ZemRect{R.right - S(60), serialTop + S(2), R.right - S(16), serialTop + S(22)};
  const bool hot = ZemPreviewHot == kZemPartCopySerial;
  FillRound(p->copySerialRect, S(5), Pal(hot ? kZemBrushRowHover : kZemBrushPanel2));
  {
    const std::wstring copy = ZemTr(L"通用词.复制");
    const float w = ZemPaneTextWidth(copy, ZemFmtSmall);
    const float cx = (p->copySerialRect.left + p->copySerialRect.right) / 2;
    // One pixel wider than measured, since Text clips to its box and a fraction lost in measuring
    // would cut the last glyph.
    Text(copy, ZemFmtSmall, ZemRect{cx - w / 2, p->copySerialRect.top, cx + w / 2 + 1, p->copySerialRect.bottom},
         Pal(hot ? kZemBrushText : kZemBrushTextDim));
  }
  y = ZemDrawFactRow(y, ZemTr(L"预览.可用空间"), FileSize(d.freeBytes), x0);
  y = ZemDrawFactRow(y, ZemTr(L"预览.盘符"), d.name + L"\\", x0);

  y += S(8);
  const float half = (cw - S(8)) / 2;
  p->bigFoldersRect = ZemRect{x0, y, x0 + half, y + S(32)};
  p->bigFilesRect = ZemRect{x0 + half + S(8), y, x0 + cw, y + S(32)};
  ZemDrawActionButton(p->bigFoldersRect, ZemTr(L"预览.查找大目录"), -1, ZemPreviewHot == kZemPartBigFolders);
  ZemDrawActionButton(p->bigFilesRect, ZemTr(L"预览.查找大文件"), -1, ZemPreviewHot == kZemPartBigFiles);
  // The y below the last button, in the same way the fact rows hand on their position.
  return y + S(32);
}

// ---- File card ----

// The picture box: a plug-in picture, or an image or page of known size.
float PaintPicture(ZemBitmap* plugin, float y, float yB) {
  const Pane& g = g_pane;
  const ZemRect& R = g.R;
  ZemPreviewState* p = g.p;
  const float x0 = R.left + S(3) + S(14), cw = R.right - x0;
  float w = 0, h = 0;
  // A plug-in picture takes precedence over a page and is laid out without rotation; the page's
  // natural size is swapped for odd quarter turns.
  if (plugin) {
    const ZemSize size = ZemActiveOps->GetBitmapSize(plugin);
    w = size.width, h = size.height;
  } else {
    w = static_cast<float>(p->imageNaturalWidth), h = static_cast<float>(p->imageNaturalHeight);
    if (p->imageRotation & 1) std::swap(w, h);
  }
  // Nothing is drawn and y comes back unchanged, so what follows takes the picture's place.
  if (!(w > 0) || !(h > 0)) return y;
  const float aw = cw - S(14);
  // The 132 pixels kept free are the 12-pixel gap below the picture plus the five 24-pixel rows of
  // PaintFileFacts. With y at 54 and yB at 748 the picture gets 562. A low pane still gives it
  // 120, and the facts then run further down.
  const float ah = std::max(S(120), (yB - y) - S(132));
  const float fit = std::min(4.0f, std::min(aw / w, ah / h));
  // Stored before the zoom is looked at, so it is the fit scale even while a zoom is in force.
  p->imageFitScale = fit;
  const float scale = p->imageZoom > 0 ? p->imageZoom : fit;
  const float dw = w * scale, dh = h * scale;
  const float left = x0 + (aw - dw) / 2;
  // Placed on a whole pixel row so that the page bitmap is not smeared across two.
  const float top = std::floor(y + 0.5f);

  ZemBitmap* bitmap = plugin;
  ZemRect dest{left, top, left + dw, top + dh};
  if (!plugin) {
    const int32_t ww = std::max<int32_t>(1, static_cast<int32_t>(std::lround(dw)));
    const int32_t wh = std::max<int32_t>(1, static_cast<int32_t>(std::lround(dh)));
    ZemPageSlot& s = p->pages[0];
    // The bitmap counts only for this file in this rotation; a page left from the previous target
    // must not appear under the new title.
    const bool ours = s.bitmap && s.file == p->previewTarget && s.rotation == p->imageRotation;
    ZemSize held{};
    if (ours) held = ZemActiveOps->GetBitmapSize(s.bitmap);
    const int32_t hw = static_cast<int32_t>(held.width), hh = static_cast<int32_t>(held.height);
    if (ours && ZemPageSizeClose(ww, wh, hw, hh)) {
      // Drawn at its own pixel size rather than stretched by a few percent; pictureRect below
      // keeps the wanted size.
      dest = ZemRect{left, top, left + hw, top + hh};
    } else if (!s.failed && !ZemPageRequestPending(0, p->previewTarget) && ww <= kZemPageMaxSide &&
               wh <= kZemPageMaxSide) {
      // Reached only when the slot has not failed, no request is pending and the size is within
      // kZemPageMaxSide. Without those tests each paint would ask again.
      ZemPageRequest(0, p->previewTarget, ww, wh, p->imageRotation);
    }
    // A page of the right file but the wrong size is stretched into the wanted box until the new
    // one arrives. With none, only the dark backing is seen.
    bitmap = ours ? s.bitmap : nullptr;
  }
  p->pictureRect = ZemRect{left, top, left + dw, top + dh};
  // A zoomed picture can be wider than the pane; the clip keeps it off the list and the edge bar.
  const ZemRect clip{R.left + S(3), R.top, R.right, R.bottom};
  ZemActiveOps->PushClip(g.t, &clip, 0);
  Fill(p->pictureRect, ZemBrushForColor(ZemColor{0, 0, 0, 0.35f}));
  if (bitmap) ZemActiveOps->DrawBitmap(g.t, bitmap, &dest, 1, 1, nullptr);
  ZemActiveOps->PopClip(g.t);
  // At least the whole fit height is used up, so the facts stay put for small pictures: 54 + 12 +
  // 562 = 628, and five rows end at 748, exactly yB.
  return y + S(12) + std::max(dh, ah);
}

void PaintMarkdown(float y, float yB) {
  const Pane& g = g_pane;
  ZemPreviewState* p = g.p;
  const float x0 = g.R.left + S(3) + S(14);
  const float width = std::max(S(40), (g.R.right - S(16)) - x0);
  // Measured at each paint because the pane's width can change, and with it the height that limits
  // the scroll. ZemMdViewPaint is given no width, so this call has to come first.
  const float h = ZemMdViewMeasure(p->markdownView, g.t, width, ZemScale(1));
  // The furthest scroll is the part that does not fit: a height of 900 in a view of 694 allows
  // 206, and a shorter document allows 0.
  const double most = std::max(0.0, static_cast<double>(h - (yB - y)));
  if (p->markdownScroll > most) p->markdownScroll = most;
  ZemMdViewPaint(p->markdownView, g.t, x0, y - static_cast<float>(p->markdownScroll), ZemScale(1), y, yB);
}

void PaintTextLines(float y, float yB) {
  const Pane& g = g_pane;
  const ZemRect& R = g.R;
  ZemPreviewState* p = g.p;
  const float x0 = R.left + S(3) + S(14);
  const float lh = S(17);
  const bool status = p->textLoading || p->textMore;
  // Makes room for the status line under the text, which also lowers the count of visible lines.
  if (status) yB -= S(18);
  const int64_t count = static_cast<int64_t>(p->textLines.size());
  // Whole lines only: 694 pixels at 17 each make 40. Never less than 1, so the last line can still
  // be scrolled to in a tiny pane.
  const int64_t visible = std::max<int64_t>(1, static_cast<int64_t>(std::floor((yB - y) / lh)));
  const int64_t most = std::max<int64_t>(0, count - visible);
  // textScroll counts lines, not pixels. It is corrected in the state itself, so a shorter text or
  // a taller pane does not leave it past the end.
  if (p->textScroll > static_cast<double>(most)) p->textScroll = static_cast<double>(most);
  if (p->textScroll < 0) p->textScroll = 0;
  const int64_t first = static_cast<int64_t>(std::floor(p->textScroll));
  const ZemRect clip{R.left + S(3), y - S(2), R.right, yB + S(4)};
  ZemActiveOps->PushClip(g.t, &clip, 0);
  // The last line may start just above yB and be cut by the clip. Empty lines draw nothing but
  // still take up their height.
  for (int64_t i = first; i < count && y < yB; ++i, y += lh) {
    const std::wstring& line = p->textLines[static_cast<size_t>(i)];
    if (!line.empty()) Ellipsis(line, ZemFmtSmall, ZemRect{x0, y, R.right - S(10), y + lh}, Pal(kZemBrushTextDim));
  }
  ZemActiveOps->PopClip(g.t);
  // Asks for more when fewer than 300 lines remain below: with 1000 lines and 40 visible the last
  // start is 960, so a scroll of 700 leaves 260 and passes true.
  ZemTextPreviewLoad(most - first < 300);
  // The flags are read again here, since the load call above may have changed them after the space
  // was set aside.
  if (p->textLoading || p->textMore) {
    Ellipsis(ZemTr(p->textLoading ? L"预览.文本加载中" : L"预览.继续滚动"), ZemFmtSmall,
             ZemRect{x0, yB + S(2), R.right - S(10), yB + S(18)}, Pal(kZemBrushTextFaint));
  }
}

void PaintFileFacts(const ZemRowDetails& d, float y) {
  const float x0 = g_pane.R.left + S(3) + S(14);
  y = ZemDrawFactRow(y, ZemTr(L"列.大小"), FileSize(d.size), x0);
  y = ZemDrawFactRow(y, ZemTr(L"列.修改时间"), ZemFormatDateTime(d.modifyTime), x0);
  wchar_t rating[16];
  swprintf(rating, 16, L"%d", d.rating);
  y = ZemDrawFactRow(y, ZemTr(L"列.评分"), rating, x0);
  y = ZemDrawFactRow(y, ZemTr(L"列.别名"), d.hasAlias && !d.alias.empty() ? d.alias : L"-", x0);
  zem_engine* engine = ZemEngine();
  // Without an engine the row shows 0 instead of being left out, so the card keeps its five rows.
  const int children = engine ? ZemPreviewEngine().db_GetChildrenCount(engine, d.fileId, 0) : 0;
  ZemDrawFactRow(y, ZemTr(L"预览.子项数量"), ZemFormatThousands(children), x0);
}

void PaintFileCard(const ZemRowDetails& d, float y, float yB) {
  const Pane& g = g_pane;
  ZemPreviewState* p = g.p;
  const ZemRect& R = g.R;
  const float x0 = R.left + S(3) + S(14);
  const int32_t id = p->previewTarget;
  // Markdown is built only from the complete text of this very file: nothing loading and nothing
  // more to read. It happens before the test for what is showing, so the finished view can appear
  // in the same paint.
  if (p->renderAsMarkdown && !p->markdownView && p->textLinesTarget == id && !p->textLoading && !p->textMore)
    ZemMarkdownPreviewBuild();
  const bool markdown = ZemMarkdownPreviewShowing();
  const bool text = !markdown && ZemTextPreviewShowing();
  // Either is enough: the player may hold this file, or the name alone marks it as media.
  const bool media = ZemMediaHolds(g.w, id) || ZemIsMediaExt(d.name);
  ZemBitmap* plugin = ZemPluginPictureBitmap(id);
  const bool picture = plugin || p->imageNaturalWidth > 0;

  // Media wins over picture, Markdown and text, and its view gets the whole space down to yB.
  if (media) {
    ZemPaintMediaPreview(g.w, x0, R.right - x0, y, ZemRect{R.left + S(3), y, R.right, yB});
    return;
  }
  if (picture) {
    // The new y lies below the picture, so text or facts follow underneath.
    y = PaintPicture(plugin, y, yB);
  } else if (!markdown && !text) {
    Icon(ZemPreviewFileIcon(id), x0, y, S(64));
    const bool textFile = ZemIsTextFile(d.name);
    if ((p->textLoading || p->renderAsMarkdown) && textFile)
      Ellipsis(ZemTr(L"预览.文本加载中"), ZemFmtSmall, ZemRect{x0, y + S(64) + S(8), R.right - S(10), y + S(64) + S(26)},
               Pal(kZemBrushTextFaint));
    // The icon stands in while the text is fetched. Asking from the paint means no other event is
    // needed to start the first load.
    if (textFile) ZemTextPreviewLoad(false);
    y += S(10) + S(64);
  }
  if (markdown) PaintMarkdown(y, yB);
  else if (text) PaintTextLines(y, yB);
  else PaintFileFacts(d, y);
}

void PaintActionButtons() {
  const Pane& g = g_pane;
  const ZemRect& R = g.R;
  ZemPreviewState* p = g.p;
  const float x0 = R.left + S(3) + S(14), cw = R.right - x0;
  // The buttons end 10 pixels above the pane's bottom. PaintPane stops the file card at 52 from
  // the bottom, which leaves a gap of 8 above them.
  const float yb = R.bottom - S(44);
  const float half = (cw - S(8)) / 2;
  p->locateRect = ZemRect{x0, yb, x0 + half, yb + S(34)};
  p->openRect = ZemRect{x0 + half + S(8), yb, x0 + cw, yb + S(34)};
  ZemDrawActionButton(p->locateRect, ZemTr(L"预览.定位文件"), 0, ZemPreviewHot == kZemPartLocate);
  ZemDrawActionButton(p->openRect, ZemTr(L"通用词.打开"), 1, ZemPreviewHot == kZemPartOpen);
}

ZemRect ToRect(const ZemRectF& r) { return ZemRect{r.left, r.top, r.right, r.bottom}; }

}  // namespace

// The previous canvas is handed back so that a paint nested in another can restore it; the pane's
// own window, state and rectangle are left alone.
ZemPaneCanvas ZemPaneBind(const ZemPaneCanvas& canvas) {
  const ZemPaneCanvas before{g_pane.t, g_pane.res};
  g_pane.t = canvas.target;
  g_pane.res = canvas.resources;
  return before;
}
ZemRenderTarget* ZemPaneTarget() { return g_pane.t; }

void ZemPaneOverWindow(void (*paint)(ZemRenderTarget* target, float width, float height)) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemDrawWindow dw;
  if (!w || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources || !dw.resources->drawingSurface) return;
  // Begun only after every other check has passed, so no early return can leave a frame without
  // its end.
  if (!ZemFramePaintBegin()) return;
  const ZemPaneCanvas before = ZemPaneBind(ZemPaneCanvas{dw.resources->drawingSurface, dw.resources});
  const float W = w->layout.clientWidth, H = w->layout.clientHeight;
  paint(dw.resources->drawingSurface, W, H);
  // Restored before the frame ends, so later helper calls do not draw through this window's
  // resources.
  ZemPaneBind(before);
  ZemFramePaintEnd(ZemRect{0, 0, W, H});
}
ZemBrush* ZemPanePal(int brushIndex) { return Pal(brushIndex); }
ZemBrush* ZemPaneColor(ZemColor color, float alphaScale) { return WithAlpha(color, alphaScale); }
void ZemPaneFill(const ZemRect& r, ZemBrush* b) { Fill(r, b); }
void ZemPaneFillRound(const ZemRect& r, float radius, ZemBrush* b) { FillRound(r, radius, b); }
void ZemPaneStrokeRect(const ZemRect& r, ZemBrush* b, float width) {
  if (b && g_pane.t) ZemActiveOps->DrawRect(g_pane.t, &r, b, width, nullptr);
}
void ZemPaneText(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) { Text(text, f, r, b); }

float ZemPaneTextWidth(const std::wstring& text, ZemTextFormat* f) {
  if (text.empty() || !f) return 0;
  // Only these formats are covered by the build count. A width cached for another format could
  // outlive it and be found again under a reused address, so others are measured each time.
  ZemTextFormat* const shared[] = {ZemFmtSmall, ZemFmtText, ZemFmtTitle, ZemFmtFigure, ZemFmtCenter};
  if (std::find(std::begin(shared), std::end(shared), f) == std::end(shared))
    return ZemMeasureTextWidth(text.c_str(), f);
  // Widths per format of one build of the shared formats.
  static int64_t build = -1;
  static std::map<std::pair<ZemTextFormat*, std::wstring>, float> widths;
  // A rebuild can change the fonts or reuse an address, so all widths go at once. The size limit
  // stops changing texts, such as percentages, from growing the table without end.
  if (build != ZemTextFormatsBuildCount() || widths.size() > 4096) {
    widths.clear();
    build = ZemTextFormatsBuildCount();
  }
  auto key = std::make_pair(f, text);
  auto it = widths.find(key);
  if (it != widths.end()) return it->second;
  const float w = ZemMeasureTextWidth(text.c_str(), f);
  widths.emplace(std::move(key), w);
  return w;
}
void ZemPaneEllipsis(const std::wstring& text, ZemTextFormat* f, const ZemRect& r, ZemBrush* b) {
  Ellipsis(text, f, r, b);
}

// Held may be about 5% off either way, tested without division: for a wanted side of 1000, 953 to
// 1052 pass. A held side of 0 never matches a wanted side of 1 or more. The 64-bit parameters keep
// the products from overflowing.
bool ZemPageSizeClose(int32_t wantedWidth, int32_t wantedHeight, int32_t heldWidth, int32_t heldHeight) {
  auto close = [](int64_t wanted, int64_t held) { return wanted * 20 <= held * 21 && held * 19 <= wanted * 20; };
  return close(wantedWidth, heldWidth) && close(wantedHeight, heldHeight);
}

// Both halves are padded to four digits: 0x1A2B3C4D gives 1A2B-3C4D and 0x42 gives 0000-0042.
std::wstring ZemFormatVolumeSerial(uint32_t serial) {
  wchar_t text[16];
  swprintf(text, 16, L"%04X-%04X", (serial >> 16) & 0xffffu, serial & 0xffffu);
  return text;
}

namespace {

void PaintPane() {
  ZemSearchWindow* w = g_pane.w;
  ZemPreviewState* p = g_pane.p;
  const ZemRect R = g_pane.R;

  // Frame.
  Fill(ZemRect{R.left, R.top, R.left + S(3), R.bottom}, Pal(p->previewDragging ? kZemBrushAccent : kZemBrushBorder));
  Fill(ZemRect{R.left + S(3), R.top, R.right, R.bottom}, Pal(kZemBrushPanel));
  Fill(ZemRect{R.left + S(3), R.top, R.left + S(3) + 1, R.bottom}, Pal(kZemBrushBorder));
  p->previewPainted = true;
  // Only a sideways change counts, so a change of height alone is not logged and the stored top
  // and bottom may be older.
  if (R.left != p->paintedPaneRect.left || R.right != p->paintedPaneRect.right) {
    p->paintedPaneRect = R;
    // The logged width leaves out the edge bar and is rounded: left 700 and right 1003 at scale 1
    // give 300.
    ZemDebugLog("preview pane %d %d", static_cast<int>(R.left), static_cast<int>(R.right - R.left - S(3) + 0.5f));
  }
  ResetHitRects(p);
  // An open panel takes over the header as well, so its buttons are emptied here and cannot be hit
  // underneath.
  if (p->panel.panelOpen) {
    p->closeButtonRect = p->widenButtonRect = p->lockButtonRect = ZemRect{};
    ZemPanelPaint();
    return;
  }

  // The previewed row.
  const ZemRowDetails* facts = p->previewTarget >= 0 ? ZemPreviewFacts(p->previewTarget) : nullptr;
  // Stays -1 for drive roots, grouped results and files not looked up; PaintHeader then asks for
  // the icon by file id.
  int32_t row = -1;
  const bool aggregate = ZemResultIsAggregate();
  if (facts && !facts->isDriveRoot && w->result && !aggregate)
    row = ZemPreviewEngine().result_GetFileIdIndex(w->result, facts->fileId);
  // A preview target with facts goes before the statistics, which need at least one group.
  const bool groupMode = !facts && aggregate && w->listView.aggregate.groupCount > 0;

  // A PDF or EMF page whose size is not known yet is measured once.
  if (facts && !facts->isDriveRoot && p->imageNaturalWidth == 0 && p->pageMeasureTarget != facts->fileId &&
      !p->pages[0].failed && (ZemIsPdfExt(facts->name) || ZemIsEmfExt(facts->name)) &&
      !ZemPageRequestPending(0, facts->fileId)) {
    // Noted before the request, so later paints do not ask again for this file even if no size
    // ever arrives.
    p->pageMeasureTarget = facts->fileId;
    ZemPageRequest(0, facts->fileId, 0, 0, 0);
  }

  PaintHeader(facts, row, groupMode);
  if (!facts || p->previewTarget < 0) {
    if (groupMode) {
      ZemPaintGroupStats(R, R.top + S(40));
    } else {
      Text(ZemTr(L"预览.单击预览"), ZemFmtCenter, ZemRect{R.left + S(3), R.top + S(40), R.right, R.top + S(40) + S(120)},
           Pal(kZemBrushTextFaint));
    }
    return;
  }
  const float y = R.top + S(40) + S(14);
  // The lower limit for the file card's body, just above the two action buttons.
  const float yB = R.bottom - S(52);
  if (facts->isDriveRoot) {
    PaintDriveCard(*facts, y);
  } else {
    const ZemRowDetails copy = *facts;  // the fallback record may be overwritten while painting
    PaintFileCard(copy, y, yB);
  }
  PaintActionButtons();
}

}  // namespace

void ZemPreviewPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  ZemDrawWindow dw;
  if (!p || !w->previewVisible || !ZemActiveOps || !ZemCurrentDrawWindow(&dw) || !dw.resources ||
      !dw.resources->drawingSurface)
    return;
  const ZemRect R = ToRect(w->layout.previewRect);
  // A pane squeezed to no width or height is skipped before a frame is begun.
  if (!(R.right > R.left) || !(R.bottom > R.top)) return;
  // The window's background in the gap between the list and the pane goes out with the pane.
  const ZemRect area{std::min(R.left, w->layout.listRect.right), R.top, R.right, R.bottom};
  if (!ZemFramePaintBegin()) return;
  g_pane = Pane{dw.resources->drawingSurface, dw.resources, w, p, R};
  PaintPane();
  // Cleared before the frame ends, so no pointer to this window's surface or state remains after
  // the paint.
  g_pane = Pane{};
  ZemFramePaintEnd(area);
}

// The label has 70 pixels and the value starts at 76 and runs to the pane's right padding, which
// comes from g_pane.R. The returned y lets callers stack rows by feeding it back in.
float ZemDrawFactRow(float y, const std::wstring& label, const std::wstring& value, float x) {
  const ZemRect& R = g_pane.R;
  Ellipsis(label, ZemFmtSmall, ZemRect{x, y, x + S(70), y + S(24)}, Pal(kZemBrushTextFaint));
  Ellipsis(value, ZemFmtText, ZemRect{x + S(76), y, R.right - S(16), y + S(24)}, Pal(kZemBrushTextDim));
  return y + S(24);
}

void ZemDrawActionButton(const ZemRect& r, const std::wstring& text, int icon, bool hot) {
  FillRound(r, S(8), Pal(hot ? kZemBrushRowHover : kZemBrushPanel2));
  StrokeRound(r, S(8), Pal(hot ? kZemBrushAccent : kZemBrushBorder), 1);
  const float tw = ZemPaneTextWidth(text, ZemFmtText);
  // Centres the text with room for the glyph before it: in a button from 0 to 200 with text 60
  // wide, cx is 60, the glyph's centre 66 and the text starts at 74. Icon values other than 0 and
  // 1 draw no glyph and leave the text where it is.
  const float cx = (r.left + r.right) / 2 - tw / 2 - S(10);
  const float cy = (r.top + r.bottom) / 2;
  ZemBrush* dim = Pal(kZemBrushTextDim);
  const float c = cx + S(6);
  if (icon == 0) {
    // A crosshair: a ring of radius 4.5 with four ticks from 3.5 to 6.5, so each tick crosses the
    // ring.
    const float stroke = S(1.2f);
    Circle(c, cy, S(4.5f), dim, stroke);
    Line(c, cy - S(3.5f), c, cy - S(6.5f), dim, stroke);
    Line(c, cy + S(3.5f), c, cy + S(6.5f), dim, stroke);
    Line(c - S(3.5f), cy, c - S(6.5f), cy, dim, stroke);
    Line(c + S(3.5f), cy, c + S(6.5f), cy, dim, stroke);
  } else if (icon == 1) {
    // An arrow to the right: the two head strokes meet just past the end of the shaft.
    const float stroke = S(1.3f);
    Line(c - S(4.5f), cy, c + S(4), cy, dim, stroke);
    Line(c + S(1), cy - S(3), c + S(4.5f), cy, dim, stroke);
    Line(c + S(1), cy + S(3), c + S(4.5f), cy, dim, stroke);
  }
  Text(text, ZemFmtText, ZemRect{cx + S(14), r.top, r.right, r.bottom}, Pal(kZemBrushText));
}

// The glyph numbers are 0 padlock, 1 square, 2 cross, 3 and 4 the left and right turn arrows; any
// other draws just the background. Active sets the accent colour, while hover only adds the
// background.
void ZemDrawIconButton(const ZemRect& r, int glyph, bool active, bool hot) {
  if (active || hot) FillRound(r, S(6), Pal(kZemBrushRowHover));
  ZemBrush* b = Pal(active ? kZemBrushAccent : kZemBrushTextDim);
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  switch (glyph) {
    case 0: {
      // DrawRect is called directly here, so the null test that Circle and Line make for
      // themselves is needed.
      if (b) {
        const ZemRect body{cx - S(4), cy - S(1), cx + S(4), cy + S(5)};
        ZemActiveOps->DrawRect(g_pane.t, &body, b, S(1.2f), nullptr);
      }
      Circle(cx, cy - S(2.5f), S(2.8f), b, S(1.2f));
      break;
    }
    case 1:
      if (b) {
        const ZemRect sq{cx - S(4.5f), cy - S(4.5f), cx + S(4.5f), cy + S(4.5f)};
        ZemActiveOps->DrawRect(g_pane.t, &sq, b, S(1.2f), nullptr);
      }
      break;
    case 2:
      Line(cx - S(4), cy - S(4), cx + S(4), cy + S(4), b, S(1.3f));
      Line(cx - S(4), cy + S(4), cx + S(4), cy - S(4), b, S(1.3f));
      break;
    case 3:
    case 4: {
      // Mirrors the arrowhead: it sits at the upper left of the ring and points left for 3, at the
      // upper right and points right for 4.
      const float d = glyph == 3 ? -1.0f : 1.0f;
      Circle(cx, cy, S(4.2f), b, S(1.3f));
      const float ax = cx + S(2.5f) * d, ay = cy - S(4.2f);
      Line(ax - S(2.2f) * d, ay - S(1.8f), ax, ay, b, S(1.3f));
      Line(ax - S(2.2f) * d, ay + S(1.8f), ax, ay, b, S(1.3f));
      break;
    }
    default: break;
  }
}

void ZemDrawTextButton(const ZemRect& r, const std::wstring& text, bool hot) {
  FillRound(r, S(5), Pal(hot ? kZemBrushRowHover : kZemBrushPanel2));
  StrokeRound(r, S(5), Pal(hot ? kZemBrushAccent : kZemBrushBorder), 1);
  const float tw = ZemPaneTextWidth(text, ZemFmtSmall);
  const float cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // The box is centred both ways, 18 pixels high, with one extra pixel on the right against
  // clipping.
  Text(text, ZemFmtSmall, ZemRect{cx - tw / 2, cy - S(9), cx + tw / 2 + 1, cy + S(9)},
       Pal(hot ? kZemBrushText : kZemBrushTextDim));
}
