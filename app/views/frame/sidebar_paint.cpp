// The sidebar's painter: groups with pinned headers, item rows with icons,
// badges and capacity bars, hover, selection and drop tints, the thumb, the
// close button, the group-drag feedback and the empty state; and the item
// icons from image files or shell icons, cached per window and per process.
#include <algorithm>
#include <cwctype>
#include <map>

#include "app/config/settings_files.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/base/win32.h"
#include "app/ui/draw_helpers.h"
#include "app/views/frame/frame.h"
#include "app/views/frame/frame_draw.h"
#include "app/views/frame/frame_state.h"
#include "app/views/frame/list_calls.h"
#include "app/ui/render/win32_objects.h"

#include <shellapi.h>

namespace {

// With the debug log on (beside ZEM_DEBUG_DROP): each plug-in item's client
// rectangle as laid out, logged when new or moved ("sidebar-item <id>
// l,t,r,b"), so drivers click an item where a user would.
void LogItemRects(const ZemFrameState* f) {
  if (!ZemDebugLogEnabled()) return;
  // Holds the last rectangle logged for each item id, so a repaint without movement logs nothing.
  static std::map<std::wstring, std::string> logged;
  for (const ZemSidebarRowRect& row : f->sidebarRows) {
    const ZemSidebarGroup* g = nullptr;
    // The group may no longer resolve or may have fewer items than the recorded row expects; such
    // rows are skipped.
    if (!zem::frame_up::PluginSidebarGroupAt(row.group, nullptr, &g) || !g || row.item < 0 ||
        row.item >= static_cast<int32_t>(g->items.size()))
      continue;
    char rect[96];
    snprintf(rect, sizeof rect, "%d,%d,%d,%d", static_cast<int>(row.rect.left), static_cast<int>(row.rect.top),
             static_cast<int>(row.rect.right), static_cast<int>(row.rect.bottom));
    const std::wstring& id = g->items[static_cast<size_t>(row.item)].id;
    std::string& last = logged[id];
    if (last == rect) continue;
    last = rect;
    ZemDebugLog("sidebar-item %s %s", ZemWideToUtf8(id).c_str(), rect);
  }
}

// Sizes are compared with "greater than" before an insertion, so the window cache holds up to 512
// bitmaps and each process cache up to 256 entries. A full cache is emptied as a whole rather than
// entry by entry.
constexpr size_t kWindowIconLimit = 511;
constexpr size_t kProcessCacheLimit = 255;
// A failed icon is tried again after 30 seconds, not on each paint.
constexpr uint64_t kRetryMs = 30000;
constexpr size_t kIconFileLimit = 262144;

// The pixels of a shell icon, premultiplied, four bytes each and top row first. Empty pixels
// record a failed lookup, and tick is the time of the attempt that decides when it may be
// repeated.
struct ShellPixels {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0;
  uint64_t tick = 0;
};
// Shared by all windows, because plain pixels, unlike a window's bitmaps, aren't tied to a drawing
// target. The map is never deleted, so no destructor runs for it at exit.
std::map<std::wstring, ShellPixels>& ShellIcons() {
  static auto* m = new std::map<std::wstring, ShellPixels>;
  return *m;
}
// Maps a key to the time of its last failed read or decode. Decoded files are kept only in the
// window caches.
std::map<std::wstring, uint64_t>& FileFailures() {
  static auto* m = new std::map<std::wstring, uint64_t>;
  return *m;
}

std::wstring Lower(const std::wstring& s) {
  std::wstring out = s;
  for (wchar_t& c : out) c = static_cast<wchar_t>(std::towlower(c));
  return out;
}

// The cache takes a reference of its own and the caller keeps the one it passed in, so the
// returned bitmap still has to be released by whoever uses it.
ZemBitmap* CacheAdd(ZemFrameState* f, const std::wstring& key, ZemBitmap* bmp) {
  if (f->sidebarIconCache.size() > kWindowIconLimit) {
    // Drops only the cache's references; a bitmap someone else still holds stays alive.
    for (auto& [k, b] : f->sidebarIconCache) ZemBitmapRelease(b);
    f->sidebarIconCache.clear();
  }
  // Expects a key that isn't cached yet: overwriting an entry would lose the old bitmap's
  // reference. Both icon functions ensure this by calling CacheHit first.
  f->sidebarIconCache[key] = ZemBitmapAddRef(bmp);
  return bmp;
}

// Adds a reference for the caller, so a hit and a newly made bitmap are released in the same way.
ZemBitmap* CacheHit(ZemFrameState* f, const std::wstring& key) {
  auto it = f->sidebarIconCache.find(key);
  return it == f->sidebarIconCache.end() ? nullptr : ZemBitmapAddRef(it->second);
}

float CY(const ZemRect& r) { return (r.top + r.bottom) / 2; }

// Two strokes that meet in a point, to the right when collapsed and downwards when open.
void Chevron(const ZemFrameDraw& d, float x, float y, bool collapsed, ZemBrush* b) {
  const float u = ZemU(1);
  if (collapsed) {
    ZemFrameLine(d, x - 3 * u, y - 4.5f * u, x + 4.5f * u, y, b, 1.5f);
    ZemFrameLine(d, x + 4.5f * u, y, x - 3 * u, y + 4.5f * u, b, 1.5f);
  } else {
    ZemFrameLine(d, x - 4.5f * u, y - 3 * u, x, y + 4.5f * u, b, 1.5f);
    ZemFrameLine(d, x, y + 4.5f * u, x + 4.5f * u, y - 3 * u, b, 1.5f);
  }
}

float MeasureSmall(const std::wstring& text) {
  if (text.empty() || !ZemFmtSmall) return 0;
  ZemTextLayout* l = nullptr;
  // The large layout width keeps the text from wrapping, so the result is its natural width on one
  // line.
  ZemActiveOps->CreateTextLayout(text.c_str(), static_cast<uint32_t>(text.size()), ZemFmtSmall, 10000, 100, &l);
  if (!l) return 0;
  ZemTextMetrics m{};
  ZemActiveOps->GetLayoutMetrics(l, &m);
  ZemCachedLayoutFree(l);
  return m.width;
}

// Draws from back to front: selection or hover, drop tint, icon, title, then the capacity bar or
// badge. The index is the row's place in sidebarRows, which is what sidebarHoverRow holds.
void PaintRow(const ZemFrameDraw& d, ZemFrameState* f, int index, const ZemSidebarRowRect& row,
              const ZemSidebarItem& item, bool droppable) {
  const ZemRect& r = row.rect;
  const float u = ZemU(1);
  // Selection hides the hover tint; the two are never stacked.
  if (item.selected) ZemFrameFillRound(d, r, 6 * u, d.Palette(kZemBrushAccentSoft));
  else if (f->sidebarHoverRow == index) ZemFrameFillRound(d, r, 6 * u, d.Palette(kZemBrushRowHover));
  // During a drag each droppable row gets a faint tint and the one under the pointer a stronger
  // one.
  if (droppable && f->sidebarDropActive) {
    const bool target = row.group == f->sidebarDropGroup && row.item == f->sidebarDropItem;
    ZemFrameFillRound(d, r, 6 * u, ZemFrameAlphaBrush(kZemAccent, target ? 0.26f : 0.1f));
  }
  float x = r.left + 10 * u;
  const float mid = CY(r);
  ZemBitmap* bmp = nullptr;
  // The image file comes first, then the shell icon of the path, then the glyph. A failed lookup
  // falls through to the next source, and with none the title starts at the left.
  if (!item.iconFile.empty()) bmp = ZemSidebarFileIcon(item.iconFile);
  if (!bmp && !item.iconPath.empty()) bmp = ZemSidebarPathIcon(item.iconPath);
  if (bmp) {
    const ZemSize sz = ZemActiveOps->GetBitmapSize(bmp);
    float bw = 16 * u, bh = 16 * u;
    if (sz.width > 0 && sz.height > 0) {
      // The longer side becomes 16 units and the other follows the proportions, so a 32 by 16
      // image is drawn 16 by 8. An image without a size keeps the full square.
      if (sz.width >= sz.height) bh = 16 * u * static_cast<float>(sz.height) / static_cast<float>(sz.width);
      else bw = 16 * u * static_cast<float>(sz.width) / static_cast<float>(sz.height);
    }
    const ZemRect dest{x + (20 * u - bw) / 2, mid - bh / 2, x + (20 * u + bw) / 2, mid + bh / 2};
    ZemActiveOps->DrawBitmap(d.target, bmp, &dest, 1, 2, nullptr);
    // Gives back the reference that the icon lookup handed over.
    ZemBitmapRelease(bmp);
    x += 22 * u;
  } else if (!item.glyph.empty()) {
    ZemColor c;
    ZemBrush* b = ZemParseHexColor(item.glyphColor, &c) ? ZemBrushForColor(c) : d.Palette(kZemBrushTextDim);
    ZemFrameText(item.glyph, ZemFmtRow, ZemRect{x, r.top, x + 20 * u, r.bottom}, b);
    x += 22 * u;
  }
  // Space kept free to the right of the title. A bar needs 64 units: 12 of margin, 44 of bar and 8
  // of gap. A badge counts up to 70 units plus 8 on both sides. An item with both shows only the
  // bar.
  float reserve = 8 * u;
  const float badgeWidth = item.badge.empty() ? 0 : ZemMeasureTextWidth(item.badge.c_str(), ZemFmtSmall);
  if (item.capacity >= 0) reserve = 64 * u;
  else if (!item.badge.empty()) reserve = 8 * u + std::min(badgeWidth, 70 * u) + 8 * u;
  const ZemRect title{x, r.top, r.right - reserve, r.bottom};
  if (title.right > title.left)
    ZemDrawTextEllipsis(item.title, &title, ZemFmtText, d.Palette(item.selected ? kZemBrushAccent : kZemBrushText));
  if (item.capacity >= 0) {
    const float left = r.right - 12 * u - 44 * u, top = mid - 2 * u;
    ZemFrameFillRound(d, ZemRect{left, top, left + 44 * u, top + 4 * u}, 2 * u,
                      ZemBrushForColor(ZemCurrentPalette[kZemDriveTrack]));
    // Clamped, so a value above 100 can't run past the track; 50 fills 22 of the 44 units.
    const float fill = static_cast<float>(std::clamp(item.capacity, 0, 100)) * 44 * u / 100;
    // Slivers under two pixels are left out: at scale 1 a capacity of 4 gives 1.76 and draws
    // nothing, while 5 gives 2.2.
    if (fill >= 2) {
      ZemColor c;
      // An empty or malformed colour falls back to the accent.
      ZemBrush* b = ZemParseHexColor(item.capacityColor, &c) ? ZemBrushForColor(c) : d.Palette(kZemBrushAccent);
      ZemFrameFillRound(d, ZemRect{left, top, left + fill, top + 4 * u}, 2 * u, b);
    }
  } else if (!item.badge.empty()) {
    const ZemRect box{r.right - 8 * u - std::min(badgeWidth + 2 * u, 70 * u), r.top, r.right - 8 * u, r.bottom};
    ZemDrawTextEllipsis(item.badge, &box, ZemFmtSmall, d.Palette(kZemBrushTextFaint));
  }
}

void PaintHeader(const ZemFrameDraw& d, ZemFrameState* f, const ZemSidebarHeaderRect& h) {
  const ZemRect& r = h.rect;
  const float u = ZemU(1);
  const ZemSidebarGroup* g = nullptr;
  if (!zem::frame_up::PluginSidebarGroupAt(h.group, nullptr, &g) || !g) return;
  // The opaque fill comes first so that a header sliding over the pinned one covers its text.
  ZemFrameFill(d, r, d.Palette(kZemBrushPanel));
  const ZemRect inner{r.left, r.top + 1, r.right, r.bottom - 1};
  const bool hovered = h.group == f->sidebarHoverHeader;
  if (hovered) ZemFrameFillRound(d, inner, 6 * u, d.Palette(kZemBrushRowHover));
  const bool droppable = zem::frame_up::PluginSidebarGroupDroppable(h.group);
  if (f->sidebarDropActive && droppable) {
    // An item of -1 means the pointer is over the header itself and not over one of the group's
    // rows.
    const bool target = h.group == f->sidebarDropGroup && f->sidebarDropItem == -1;
    ZemFrameFillRound(d, inner, 6 * u, ZemFrameAlphaBrush(kZemAccent, target ? 0.26f : 0.1f));
  }
  Chevron(d, r.left + 8 * u, r.top + 12 * u, ZemSidebarGroupCollapsed(h.group, g),
          d.Palette(hovered ? kZemBrushText : kZemBrushTextDim));
  // A pinned header sits at the height of the close button, so its title ends 4 units before it.
  float end = r.right - 4 * u;
  if (h.pinned && ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect).right - ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect).left > 1)
    end = std::min(end, ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect).left - 4 * u);
  ZemFrameText(g->title, ZemFmtSmall, ZemRect{r.left + 16 * u, r.top, end, r.bottom},
               d.Palette(hovered ? kZemBrushTextDim : kZemBrushTextFaint));
  if (droppable) {
    const std::wstring hint = ZemTr(L"侧栏.可拖入");
    const float start = r.left + 16 * u + MeasureSmall(g->title) + 6 * u;
    // The hint appears only if it fits completely behind the title; it is never shortened.
    if (r.right - 6 * u >= start + MeasureSmall(hint))
      ZemFrameText(hint, ZemFmtSmall, ZemRect{start, r.top, r.right - 4 * u, r.bottom},
                   d.Palette(f->sidebarDropActive ? kZemBrushAccent : kZemBrushTextFaint));
  }
}

void PaintEmpty(const ZemFrameDraw& d, ZemFrameState* f) {
  const ZemRect s = ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarRect);
  const float u = ZemU(1);
  const float T = s.top, B = s.bottom, L = s.left, R = s.right;
  // The block is 82 units high, from the title's top to the button's bottom, and is centred below
  // the top 28 units. At scale 1 a strip from 0 to 300 gives (300 - 28 - 82) / 2 + 28 = 123. In a
  // short strip the next line keeps it 6 units below that band.
  float top = (B - (T + 28 * u) - 82 * u) / 2 + T + 28 * u;
  top = std::max(top, T + 28 * u + 6 * u);
  ZemFrameText(ZemTr(L"侧栏.空态标题"), ZemFmtCenter, ZemRect{L + 10 * u, top, R - 10 * u, top + 20 * u},
               d.Palette(kZemBrushTextDim));
  ZemFrameText(ZemTr(L"侧栏.空态说明"), ZemFmtCenter, ZemRect{L + 10 * u, top + 24 * u, R - 10 * u, top + 44 * u},
               d.Palette(kZemBrushTextFaint));
  const std::wstring label = ZemTr(L"侧栏.空态按钮");
  const float bw = std::min(ZemMeasureTextWidth(label.c_str(), ZemFmtCenter) + 24 * u, R - L - 20 * u);
  const float cx = (L + R) / 2;
  // Stored for ZemSidebarEmptyButtonHit, which has no other source for the button's place.
  f->sidebarEmptyButtonRect = ZemRect{cx - bw / 2, top + 56 * u, cx + bw / 2, top + 82 * u};
  const bool active = f->sidebarEmptyButtonHover || f->sidebarEmptyButtonPressed;
  ZemFrameFillRound(d, f->sidebarEmptyButtonRect, 7 * u, d.Palette(kZemBrushPanel2));
  ZemFrameStrokeRound(d, f->sidebarEmptyButtonRect, 7 * u, d.Palette(active ? kZemBrushBorderStrong : kZemBrushBorder), 1);
  ZemFrameText(label, ZemFmtCenter, f->sidebarEmptyButtonRect, d.Palette(active ? kZemBrushText : kZemBrushTextDim));
}

// Draws the insertion line and a floating copy of the header. It needs both the drag flag and a
// pressed header.
void PaintDrag(const ZemFrameDraw& d, ZemFrameState* f) {
  if (!f->sidebarGroupDragging || f->sidebarPressedHeader == -1) return;
  const ZemRect s = ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarRect);
  const float u = ZemU(1);
  const int n = zem::frame_up::PluginSidebarGroupCount();
  // Counted among the other groups, as ZemSidebarInsertPosition returns it.
  const int P = n <= 1 ? 0 : std::clamp(f->sidebarInsertPosition, 0, n - 1);
  float y = s.top + 4 * u - static_cast<float>(f->sidebarScroll);
  int passed = 0;
  for (int i = 0; i < n && passed < P; ++i) {
    const int g = zem::frame_up::SidebarGroupOrderAt(i);
    const ZemSidebarGroup* rec = nullptr;
    // Skips the same entries as ZemSidebarInsertPosition; a difference would put the line
    // somewhere other than where the drop lands.
    if (g < 0 || g == f->sidebarPressedHeader || !zem::frame_up::PluginSidebarGroupAt(g, nullptr, &rec) || !rec) continue;
    y += ZemSidebarGroupHeight(g, rec);
    ++passed;
  }
  // Keeps the line visible when the insertion point is scrolled out of the strip.
  y = std::max(std::min(y, s.bottom - 2 * u), s.top + 28 * u + 2 * u);
  ZemFrameFill(d, ZemRect{s.left + 6 * u, y - 1 * u, s.right - 8 * u, y + 1 * u}, ZemFrameAlphaBrush(kZemAccent, 0.85f));
  const ZemSidebarGroup* dragged = nullptr;
  if (!zem::frame_up::PluginSidebarGroupAt(f->sidebarPressedHeader, nullptr, &dragged) || !dragged || dragged->title.empty()) return;
  // The copy is 24 units high and centred on the pointer. The lower limit on the next line is
  // applied last and wins in a very short strip.
  float top = std::min(s.bottom - 26 * u, static_cast<float>(f->sidebarDragPoint.y) - 12 * u);
  top = std::max(top, s.top + 28 * u + 2 * u);
  const ZemRect ghost{s.left + 6 * u, top, s.right - 10 * u, top + 24 * u};
  ZemFrameFillRound(d, ghost, 6 * u, ZemFrameAlphaBrush(kZemPanel, 0.94f));
  ZemFrameStrokeRound(d, ghost, 6 * u, ZemFrameAlphaBrush(kZemAccent, 0.9f), 1.2f);
  Chevron(d, ghost.left + 8 * u, ghost.top + 12 * u, ZemSidebarGroupCollapsed(f->sidebarPressedHeader, dragged),
          d.Palette(kZemBrushTextDim));
  ZemFrameText(dragged->title, ZemFmtSmall, ZemRect{ghost.left + 16 * u, ghost.top, ghost.right - 4 * u, ghost.bottom},
               d.Palette(kZemBrushText));
}

}  // namespace


// Clears the two process caches; bitmaps already cached in a window stay.
void ZemFrameResetIconCachesForTests() {
  ShellIcons().clear();
  FileFailures().clear();
}

// Writes the outputs only on success. The icon still belongs to the caller.
bool ZemIconToPixels(HICON icon, std::vector<uint8_t>* pixels, int32_t* width, int32_t* height) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return false;
  bool ok = false;
  BITMAP bm{};
  HBITMAP source = info.hbmColor ? info.hbmColor : info.hbmMask;
  if (source && GetObjectW(source, sizeof bm, &bm)) {
    // Without a colour bitmap the mask holds two halves, one above the other, so the icon is half
    // as high as the bitmap.
    const int w = bm.bmWidth, h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
    if (w > 0 && h > 0) {
      BITMAPINFO bi = ZemTopDownDibInfo(w, h);
      std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
      HDC dc = GetDC(nullptr);
      if (info.hbmColor) {
        ok = GetDIBits(dc, info.hbmColor, 0, h, px.data(), &bi, DIB_RGB_COLORS) == h;
      } else {
        // A mask-only icon: the AND mask's top half, black where opaque.
        std::vector<uint8_t> mask(static_cast<size_t>(w) * h * 4);
        ok = GetDIBits(dc, info.hbmMask, 0, h, mask.data(), &bi, DIB_RGB_COLORS) == h;
        // A white mask pixel is transparent. The colour bytes stay zero, which makes the visible
        // part black.
        for (size_t i = 0; ok && i < px.size(); i += 4) px[i + 3] = mask[i] ? 0 : 255;
      }
      ReleaseDC(nullptr, dc);
      if (ok) {
        bool alpha = false;
        // Some colour icons carry no alpha, and theirs reads as zero throughout. Using that
        // directly would make the whole icon invisible, so such pixels become opaque below.
        for (size_t i = 3; i < px.size() && !alpha; i += 4) alpha = px[i] != 0;
        for (size_t i = 0; i < px.size(); i += 4) {
          if (alpha || !info.hbmColor) {
            const unsigned a = px[i + 3];
            // Premultiplies the colour: 200 with an alpha of 128 becomes 100.
            for (int c = 0; c < 3; ++c) px[i + c] = static_cast<uint8_t>(px[i + c] * a / 255);
          } else {
            px[i + 3] = 255;
          }
        }
        *pixels = std::move(px);
        *width = w;
        *height = h;
      }
    }
  }
  // GetIconInfo creates copies of both bitmaps that the caller must delete, whether or not the
  // conversion worked.
  if (info.hbmColor) DeleteObject(info.hbmColor);
  if (info.hbmMask) DeleteObject(info.hbmMask);
  return ok;
}

// Looks in the window's bitmaps, then in the process-wide pixels, and only then asks the shell.
// The caller must release the result, which is null if there is no icon.
ZemBitmap* ZemSidebarPathIcon(const std::wstring& path) {
  ZemFrameState* f = ZemFrameCur();
  ZemFrameDraw d;
  if (path.empty() || !f || !ZemFrameDrawBegin(&d)) return nullptr;
  // The prefix keeps shell icons apart from image files, since both kinds share the window's cache
  // and the same path may occur in both.
  const std::wstring key = L"s:" + Lower(path);
  if (ZemBitmap* hit = CacheHit(f, key)) return hit;
  auto it = ShellIcons().find(key);
  const uint64_t now = ZemFrameNow();
  // Asks the shell for an unknown path, or again for a failed one: a failure at 1000 ms is retried
  // from 31000 ms on. An entry with pixels doesn't expire.
  if (it == ShellIcons().end() || (it->second.pixels.empty() && now - it->second.tick >= kRetryMs)) {
    ShellPixels entry;
    entry.tick = now;
    SHFILEINFOW info{};
    HICON icon = nullptr;
    if (SHGetFileInfoW(path.c_str(), 0, &info, sizeof info, SHGFI_ICON) && info.hIcon) icon = info.hIcon;
    // The second attempt goes by the attributes alone and doesn't access the path, so a missing or
    // unreachable one can still get a folder icon.
    if (!icon && SHGetFileInfoW(path.c_str(), FILE_ATTRIBUTE_DIRECTORY, &info, sizeof info,
                                SHGFI_ICON | SHGFI_USEFILEATTRIBUTES) && info.hIcon)
      icon = info.hIcon;
    if (icon) {
      ZemIconToPixels(icon, &entry.pixels, &entry.width, &entry.height);
      // With SHGFI_ICON the handle belongs to the caller, and the pixels have been copied by now.
      DestroyIcon(icon);
    }
    // Only a new key can make the map grow; a retry replaces its own entry and needs no room.
    if (it == ShellIcons().end() && ShellIcons().size() > kProcessCacheLimit) ShellIcons().clear();
    it = ShellIcons().insert_or_assign(key, std::move(entry)).first;
  }
  if (it->second.pixels.empty()) return nullptr;
  ZemBitmap* bmp = ZemBitmapFromPixels(it->second.pixels.data(), it->second.width, it->second.height, it->second.width * 4);
  return bmp ? CacheAdd(f, key, bmp) : nullptr;
}

// Reads and decodes an image file on a miss in the window's cache. As with ZemSidebarPathIcon, the
// caller releases the result.
ZemBitmap* ZemSidebarFileIcon(const std::wstring& path) {
  ZemFrameState* f = ZemFrameCur();
  ZemFrameDraw d;
  if (path.empty() || !f || !ZemFrameDrawBegin(&d)) return nullptr;
  const std::wstring key = L"f:" + Lower(path);
  if (ZemBitmap* hit = CacheHit(f, key)) return hit;
  const uint64_t now = ZemFrameNow();
  auto failed = FileFailures().find(key);
  // Within 30 seconds of a failure the file isn't touched, so a broken icon costs no disk access
  // on each paint.
  if (failed != FileFailures().end() && now - failed->second < kRetryMs) return nullptr;
  std::string bytes;
  ZemBitmap* bmp = nullptr;
  if (ZemReadFile(path, &bytes, kIconFileLimit) && !bytes.empty())
    bmp = ZemDecodeImage(d.target, bytes.data(), static_cast<int32_t>(bytes.size()));
  if (!bmp) {
    // As with the shell icons, the map is emptied only when a new key needs room.
    if (failed == FileFailures().end() && FileFailures().size() > kProcessCacheLimit) FileFailures().clear();
    FileFailures()[key] = now;
    return nullptr;
  }
  // A success after a retry removes the old failure.
  FileFailures().erase(key);
  return CacheAdd(f, key, bmp);
}

// Lays out and draws in one pass, recording the header, row and button rectangles that the hit
// tests use until the next paint. What is drawn and what can be clicked therefore come from the
// same numbers.
void ZemSidebarPaint() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemFrameState* f = ZemFrameOf(w);
  if (!f) return;
  const ZemRect s = ZemRectOf(w->layout.sidebarRect);
  if (s.right - s.left <= 1) {
    // A hidden strip must not leave rectangles behind from when it was visible.
    f->sidebarHeaders.clear();
    f->sidebarRows.clear();
    return;
  }
  ZemFrameDraw d;
  if (!ZemFramePaintBegin()) return;
  if (!ZemFrameDrawBegin(&d)) {
    // The begun paint has to be ended here too, with an empty rectangle because nothing was drawn.
    ZemFramePaintEnd(ZemRect{0, 0, 0, 0});
    return;
  }
  // Before the layout, since groups may have shrunk since the last paint and the positions below
  // depend on the scroll.
  ZemSidebarClampScroll();
  const float u = ZemU(1);
  const float T = s.top, B = s.bottom, L = s.left, R = s.right;
  ZemFrameFill(d, s, d.Palette(kZemBrushPanel));
  ZemFrameFill(d, ZemRect{R - 1, T, R, B}, d.Palette(kZemBrushBorder));
  f->sidebarHeaders.clear();
  f->sidebarRows.clear();
  // Set again only by PaintEmpty, so the button can't be hit while groups are shown.
  f->sidebarEmptyButtonRect = ZemRect{0, 0, 0, 0};
  // Rows stop below the band of the pinned header, while headers get a clip of their own that
  // starts 24 units higher.
  const ZemRect rowsClip{L, T + 28 * u, R, B};
  ZemActiveOps->PushClip(d.target, &rowsClip, 0);
  float y = T + 4 * u - static_cast<float>(f->sidebarScroll);
  const int n = zem::frame_up::PluginSidebarGroupCount();
  int groups = 0;
  for (int i = 0; i < n; ++i) {
    const int g = zem::frame_up::SidebarGroupOrderAt(i);
    const ZemSidebarGroup* rec = nullptr;
    if (g < 0 || !zem::frame_up::PluginSidebarGroupAt(g, nullptr, &rec) || !rec) continue;
    ++groups;
    if (!rec->title.empty()) {
      // A header is kept while some of its group is still below the list top, and sticks there
      // once it would scroll past. With T at 0, a scroll of 50 and a group 120 high, y is -46 and
      // the group ends at 74, so the header is pinned at 4.
      if (T + 4 * u < y + ZemSidebarGroupHeight(g, rec)) {
        const float hy = std::max(y, T + 4 * u);
        if (hy < B) f->sidebarHeaders.push_back({g, ZemRect{L + 6 * u, hy, R - 10 * u, hy + 24 * u}, T + 4 * u > y});
      }
      y += 24 * u;
    }
    if (ZemSidebarGroupCollapsed(g, rec)) continue;
    const bool droppable = zem::frame_up::PluginSidebarGroupDroppable(g);
    for (size_t k = 0; k < rec->items.size() && k < 64; ++k) {
      // Rows out of view are neither recorded nor drawn, but y still advances. In that example the
      // rows start at -22, 10 and 42: the first ends at 8, above the clip at 28, and is skipped,
      // and the second is drawn in part.
      if (!(y + 30 * u < T + 28 * u) && !(y > B)) {
        f->sidebarRows.push_back({g, static_cast<int32_t>(k), ZemRect{L + 6 * u, y, R - 10 * u, y + 30 * u}});
        // The row is recorded first, because its index in sidebarRows is what the hover state
        // refers to.
        PaintRow(d, f, static_cast<int>(f->sidebarRows.size()) - 1, f->sidebarRows.back(), rec->items[k], droppable);
      }
      y += 32 * u;
    }
  }
  // Counts the groups that resolve, so a collapsed group still keeps the empty state away.
  if (groups == 0) PaintEmpty(d, f);
  // The log keeps one rectangle per item id for the whole process, so only the main window
  // reports.
  if (w->isMain) LogItemRects(f);
  ZemActiveOps->PopClip(d.target);
  const ZemRect headClip{L, T + 4 * u, R, B};
  ZemActiveOps->PushClip(d.target, &headClip, 0);
  // After the rows and in display order, so that a following header covers the pinned one, as
  // ZemSidebarHeaderAt assumes.
  for (const ZemSidebarHeaderRect& h : f->sidebarHeaders) PaintHeader(d, f, h);
  ZemActiveOps->PopClip(d.target);
  const ZemRect thumb = ZemSidebarThumbRect();
  if (thumb.right - thumb.left > 1)
    ZemFrameFillRound(d, thumb, 2 * u,
                      d.Palette(f->sidebarThumbHover || f->sidebarThumbDrag ? kZemBrushTextFaint : kZemBrushBorderStrong));
  if (f->sidebarResizing) ZemFrameFill(d, ZemRect{R - 3 * u, T, R, B}, d.Palette(kZemBrushAccent));
  if (ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect).right - ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect).left > 1)
    ZemFrameText(L"\u2715", ZemFmtText, ZemRectOf(ZemSearchWindow::Cur()->layout.sidebarButtonRect),
                 d.Palette(f->sidebarClosePressed ? kZemBrushText
                           : f->sidebarCloseHover ? kZemBrushTextDim
                                                  : kZemBrushTextFaint));
  // Last, so that the insertion line and the dragged header lie above everything else in the
  // strip.
  PaintDrag(d, f);
  ZemFramePaintEnd(s);
}
