// Window geometry, the nested squarified treemap and hit testing. Portable:
// text widths come in measured by the caller.
#pragma once
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plugins/diskatlas/data/node.h"

namespace diskatlas {

struct Rect4 {
  float x = 0, y = 0, w = 0, h = 0;
};

// Half-open on the right and bottom.
bool Contains(const Rect4& r, int x, int y);

// Widths measured in the window's fonts (pixels, already scaled).
struct ToolbarTexts {
  float chip = 0;          // the drive chip's text, 10.9s bold
  float sortLabel = 0;     // "按子文件夹数", 10.9s regular
  float totalSize = 0;     // the view's total size, 13.6s bold
  float totalCaption = 0;  // "总占用", 9s regular
};

struct ViewGeometry {
  float s = 1;
  Rect4 title, pin, minimize, maximize, close, toolbar, chip, pathBox, sortButton, totalBlock, sideOpen;
  Rect4 content, map, splitter, sideBar, sideHeader, sideBody, sideClose, status;
  // Set by the painters: the back button under the empty-folder message,
  // the side-bar cards' controls and the turning arc of the progress card
  // (all that changes with each frame).
  Rect4 back, agree, decline, link, spinner;
};

// The panels and controls for a client of W x H at scale s.
void ComputeGeometry(float W, float H, float s, bool sideCollapsed, float sideBarWidth, const ToolbarTexts& texts,
                     ViewGeometry* g);

// Control codes.
enum : int32_t {
  kNoControl = 0,
  kPin = 1,
  kMinimize = 2,
  kMaximize = 3,
  kClose = 4,
  kDriveChip = 5,
  kSortButton = 6,
  kPathBox = 7,
  kSideOpen = 8,
  kSideClose = 9,
  kSplitter = 10,
  kBackButton = 11,
  kAgree = 12,
  kDecline = 13,
  kLink = 14,
};
int32_t HitTestControl(const ViewGeometry& g, bool sideOpen, int x, int y);

struct MapTile {
  N* node = nullptr;
  Rect4 rect;
  int32_t depth = 0;
  float headerHeight = 0;
  bool hasHeader = false;
  uint64_t siblingTotal = 1;
};

struct Placement {
  N* node = nullptr;
  float x = 0, y = 0, w = 0, h = 0;
};

void SquarifyChildren(const std::vector<N*>& children, double x, double y, double w, double h, int32_t mode,
                      std::vector<Placement>* out);
void TreemapLayout(N* node, const Rect4& rect, uint64_t siblingTotal, int32_t depth, float s, int32_t mode,
                   std::vector<MapTile>* tiles);
// The tiles of a folder list in the map area; `band` below a drive root.
void BuildTiles(std::vector<N>* list, const Rect4& map, float s, bool band, int32_t mode, std::vector<MapTile>* tiles);
// The last (deepest) tile under the point, -1 for none.
int32_t HitTestTile(const std::vector<MapTile>& tiles, int x, int y);

// The paths of every expanded node of a loaded tree, depth first.
std::set<std::wstring> ExpandedPaths(const std::vector<N>& list);

}  // namespace diskatlas
