/*
 * Computes the window's rectangles and the nested treemap, and finds which of them lies under a
 * point. ComputeGeometry places panels and controls from the client size, the scale and text
 * widths measured beforehand, and HitTestControl searches the result. BuildTiles passes a folder
 * list to SquarifyChildren and each placement to TreemapLayout, which uses SquarifyChildren again
 * inside open folders and calls itself for their children. Tiles are appended parent before child,
 * and HitTestTile depends on that order. Tiles point into the node lists, so those lists must not
 * be resized or freed while the tiles are in use.
 */
#include "plugins/diskatlas/layout/layout.h"

#include <algorithm>
#include <cmath>

namespace diskatlas {

namespace {

Rect4 R(float x, float y, float w, float h) { return Rect4{x, y, w, h}; }

// Nearest integer, halves away from zero.
double Nearest(double v) { return std::round(v); }

}  // namespace

// Two rectangles that share an edge at x = 100 never both claim it: the point at 100 belongs to
// the right one only.
bool Contains(const Rect4& r, int x, int y) {
  float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return fx >= r.x && fx < r.x + r.w && fy >= r.y && fy < r.y + r.h;
}

void ComputeGeometry(float W, float H, float s, bool sideCollapsed, float sideBarWidth, const ToolbarTexts& t,
                     ViewGeometry* g) {
  // The painters write these five rectangles, so a recomputation has to carry them over.
  // Everything else starts empty, which leaves sideOpen or sideClose at zero width when it does
  // not apply.
  ViewGeometry keep = *g;
  *g = ViewGeometry();
  g->back = keep.back;
  g->agree = keep.agree;
  g->decline = keep.decline;
  g->link = keep.link;
  g->spinner = keep.spinner;
  g->s = s;
  float F = sideCollapsed ? 0 : sideBarWidth * s;
  float gap = sideCollapsed ? 0 : 3 * s;
  g->title = R(0, 0, W, 40 * s);
  g->pin = R(W - 158 * s, 6 * s, 30 * s, 28 * s);
  g->minimize = R(W - 118 * s, 6 * s, 30 * s, 28 * s);
  g->maximize = R(W - 78 * s, 6 * s, 30 * s, 28 * s);
  g->close = R(W - 38 * s, 6 * s, 30 * s, 28 * s);
  g->toolbar = R(12 * s, 50 * s, W - 24 * s, 44 * s);
  float chip = t.chip + 36 * s;
  g->chip = R(26 * s, 59 * s, chip, 26 * s);
  float cursor = 26 * s + chip + 16 * s;
  float sortWidth = t.sortLabel + 28 * s;
  float totalWidth = std::max(t.totalSize, t.totalCaption) + 4 * s;
  // The x where the path box must end, counted back from the toolbar's right edge. With s = 1, W =
  // 1000, an open side bar, a total of 84 and a sort button of 100 it is 988 - 14 - 84 - 16 - 100
  // - 16 = 758. A chip 60 wide puts the cursor at 102, so the path box gets 656.
  float room = (W - 12 * s) - 14 * s - totalWidth - (sideCollapsed ? 42 * s : 0) - 16 * s - sortWidth - 16 * s;
  float pathWidth = cursor < room ? room - cursor : 40 * s;
  g->pathBox = R(cursor, 59 * s, pathWidth, 26 * s);
  g->sortButton = R(cursor + pathWidth + 16 * s, 59 * s, sortWidth, 26 * s);
  g->totalBlock = R(g->sortButton.x + sortWidth + 16 * s, 56 * s, totalWidth, 32 * s);
  if (sideCollapsed) g->sideOpen = R(W - 12 * s - 14 * s - 26 * s, 59 * s, 26 * s, 26 * s);
  g->content = R(12 * s, 104 * s, W - 24 * s, H - 160 * s);
  // The map runs from 104s down to H - 56s, 10s above the status bar. Its width gives up the side
  // bar and the splitter gap, which are both 0 when collapsed.
  g->map = R(12 * s, 104 * s, W - 24 * s - gap - F, H - 160 * s);
  g->splitter = R(W - 12 * s - F - gap, 104 * s, gap, H - 160 * s);
  g->sideBar = R(W - 12 * s - F, 104 * s, F, H - 160 * s);
  g->sideHeader = R(g->sideBar.x, 104 * s, F, 40 * s);
  g->sideBody = R(g->sideBar.x, 144 * s, F, F > 0 ? H - 200 * s : 0);
  if (!sideCollapsed) g->sideClose = R(g->sideBar.x + F - 32 * s, 112 * s, 24 * s, 24 * s);
  g->status = R(12 * s, H - 46 * s, W - 24 * s, 34 * s);
}

int32_t HitTestControl(const ViewGeometry& g, bool sideOpen, int x, int y) {
  auto in = [x, y](const Rect4& r) { return r.w > 0 && Contains(r, x, y); };
  // The code returned is the index plus one, so this order must follow the enum from kPin to
  // kSplitter. Controls that are not shown have zero width and are passed over.
  const Rect4* ordered[] = {&g.pin,       &g.minimize, &g.maximize,  &g.close,     &g.chip,
                            &g.sortButton, &g.pathBox,  &g.sideOpen,  &g.sideClose, &g.splitter};
  for (int32_t i = 0; i < 10; ++i) {
    if (in(*ordered[i])) return i + 1;
  }
  // The cards' controls answer only inside the side body, even if their rectangles reach beyond
  // it.
  if (sideOpen && in(g.sideBody)) {
    if (in(g.agree)) return kAgree;
    if (in(g.decline)) return kDecline;
    if (in(g.link)) return kLink;
  }
  if (in(g.back)) return kBackButton;
  return kNoControl;
}

void SquarifyChildren(const std::vector<N*>& children, double x, double y, double w, double h, int32_t mode,
                      std::vector<Placement>* out) {
  if (children.empty() || w < 2 || h < 2) return;
  double sum = 0;
  for (N* n : children) sum += static_cast<double>(SortWeight(*n, mode));
  if (sum <= 0) return;
  std::vector<N*> items(children);
  // Stable, so equal weights keep their list order and do not swap places between layouts. The
  // sort works on a copy, and the caller's list stays as it was.
  std::stable_sort(items.begin(), items.end(),
                   [mode](N* a, N* b) { return SortWeight(*a, mode) > SortWeight(*b, mode); });
  double scale = w * h / sum;
  std::vector<double> area(items.size());
  for (size_t i = 0; i < items.size(); ++i) area[i] = static_cast<double>(SortWeight(*items[i], mode)) * scale;
  // The worst side ratio in a row of the given total area laid along `side`; 1 is a square. The
  // largest and smallest areas are enough, because the extreme ratio belongs to one of them.
  auto worst = [](double rowSum, double maxArea, double minArea, double side) {
    if (rowSum <= 0 || minArea <= 0) return 1e18;
    double s2 = side * side, r2 = rowSum * rowSum;
    return std::max(maxArea * s2 / r2, r2 / (minArea * s2));
  };
  size_t next = 0;
  while (next < items.size()) {
    double side = std::min(w, h);
    size_t end = next + 1;
    double rowSum = area[next], maxA = area[next], minA = area[next];
    double current = worst(rowSum, maxA, minA, side);
    while (end < items.size()) {
      double a = area[end];
      double trial = worst(rowSum + a, std::max(maxA, a), std::min(minA, a), side);
      // Weights 3, 2, 1 in 60 x 40 become areas 1200, 800, 400. The first alone scores 1.33 along
      // the side of 40; adding the second gives 3.125, so the row closes with one tile of 30 x 40
      // and a new row starts in the remaining 30 x 40.
      if (trial > current) break;
      rowSum += a;
      maxA = std::max(maxA, a);
      minA = std::min(minA, a);
      current = trial;
      ++end;
    }
    if (h <= w) {
      double thickness = rowSum / h;
      double cy = y;
      for (size_t i = next; i < end; ++i) {
        double ih = area[i] / thickness;
        out->push_back(Placement{items[i], static_cast<float>(x), static_cast<float>(cy), static_cast<float>(thickness),
                                 static_cast<float>(ih)});
        cy += ih;
      }
      x += thickness;
      w -= thickness;
    } else {
      double thickness = rowSum / w;
      double cx = x;
      for (size_t i = next; i < end; ++i) {
        double iw = area[i] / thickness;
        out->push_back(Placement{items[i], static_cast<float>(cx), static_cast<float>(y), static_cast<float>(iw),
                                 static_cast<float>(thickness)});
        cx += iw;
      }
      y += thickness;
      h -= thickness;
    }
    next = end;
  }
}

void TreemapLayout(N* node, const Rect4& rect, uint64_t siblingTotal, int32_t depth, float s, int32_t mode,
                   std::vector<MapTile>* tiles) {
  // Only an open folder with children and enough room for a header is subdivided.
  bool qualifies = node->isDir && node->expanded && !node->children.empty() && rect.w >= 52 * s && rect.h >= 34 * s;
  MapTile tile;
  tile.node = node;
  tile.rect = rect;
  tile.depth = depth;
  tile.siblingTotal = siblingTotal;
  if (qualifies) {
    tile.headerHeight = std::min(22 * s, std::max(12 * s, static_cast<float>(Nearest(static_cast<double>(rect.h) * 0.18))));
    tile.hasHeader = true;
  } else if (node->isDir && node->expanded) {
    // The layout changes the node here: an open folder that cannot show its contents is closed. It
    // stays closed when the window grows, and ExpandedPaths no longer reports it.
    node->expanded = false;
  }
  tiles->push_back(tile);
  if (!qualifies) return;
  float header = tile.headerHeight;
  float pad = std::min(4 * s, std::max(s, static_cast<float>(Nearest(std::min(rect.w, rect.h) * 0.06))));
  uint64_t childTotal = 0;
  for (const N& c : node->children) childTotal += SortWeight(c, mode);
  if (childTotal == 0) childTotal = 1;
  std::vector<N*> list;
  // At most 50 children get tiles, while childTotal counts them all, so siblingTotal still stands
  // for the whole folder.
  for (size_t i = 0; i < node->children.size() && i < 50; ++i) list.push_back(&node->children[i]);
  std::vector<Placement> placed;
  SquarifyChildren(list, pad, header + pad, std::max(4.0f, rect.w - 2 * pad), std::max(4.0f, rect.h - header - 2 * pad),
                   mode, &placed);
  for (const Placement& p : placed) {
    // Edges are rounded, not sizes, so neighbours meet without a gap: x = 10.4 with width 20.3
    // covers 10 to 31, and the next tile starts at 30.7, also 31.
    double x0 = Nearest(p.x), y0 = Nearest(p.y), x1 = Nearest(static_cast<double>(p.x) + p.w),
           y1 = Nearest(static_cast<double>(p.y) + p.h);
    if (x1 - x0 >= 1 && y1 - y0 >= 1) {
      TreemapLayout(p.node,
                    Rect4{rect.x + static_cast<float>(x0), rect.y + static_cast<float>(y0), static_cast<float>(x1 - x0),
                          static_cast<float>(y1 - y0)},
                    childTotal, depth + 1, s, mode, tiles);
    }
  }
}

void BuildTiles(std::vector<N>* list, const Rect4& map, float s, bool band, int32_t mode, std::vector<MapTile>* tiles) {
  tiles->clear();
  if (!list || list->empty()) return;
  int ix = static_cast<int>(map.x), iy = static_cast<int>(map.y);
  int iw = static_cast<int>(map.x + map.w) - ix, ih = static_cast<int>(map.y + map.h) - iy;
  if (iw < 10 || ih < 10) return;
  double bandHeight = band ? 24 * s : 0;
  std::vector<N*> top;
  uint64_t total = 0;
  // Unlike childTotal in TreemapLayout, this total covers just the first 200 entries that are laid
  // out.
  for (size_t i = 0; i < list->size() && i < 200; ++i) {
    top.push_back(&(*list)[i]);
    total += SortWeight((*list)[i], mode);
  }
  if (total == 0) total = 1;
  std::vector<Placement> placed;
  SquarifyChildren(top, ix, iy + bandHeight, iw, ih - bandHeight, mode, &placed);
  double right = ix + iw, bottom = iy + ih;
  for (const Placement& p : placed) {
    double x0 = Nearest(p.x), y0 = Nearest(p.y), x1 = Nearest(static_cast<double>(p.x) + p.w),
           y1 = Nearest(static_cast<double>(p.y) + p.h);
    // An edge within two pixels of the map's border is pulled onto it, so rounding leaves no
    // strip: with right = 800, a tile ending at 799 is widened to 800.
    double w = x1 < right - 2 ? x1 - x0 : right - x0;
    double h = y1 < bottom - 2 ? y1 - y0 : bottom - y0;
    if (w >= 1 && h >= 1) {
      TreemapLayout(p.node, Rect4{static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(w), static_cast<float>(h)},
                    total, 0, s, mode, tiles);
    }
  }
}

int32_t HitTestTile(const std::vector<MapTile>& tiles, int x, int y) {
  int32_t found = -1;
  for (size_t i = 0; i < tiles.size(); ++i) {
    if (Contains(tiles[i].rect, x, y)) found = static_cast<int32_t>(i);
  }
  return found;
}

namespace {
void CollectExpanded(const std::vector<N>& list, std::set<std::wstring>* out) {
  for (const N& n : list) {
    if (n.expanded) out->insert(n.path);
    // Closed folders are searched too, so an open folder below a closed one is still recorded.
    CollectExpanded(n.children, out);
  }
}
}  // namespace

std::set<std::wstring> ExpandedPaths(const std::vector<N>& list) {
  std::set<std::wstring> out;
  CollectExpanded(list, &out);
  return out;
}

}  // namespace diskatlas
