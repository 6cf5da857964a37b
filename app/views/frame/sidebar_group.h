// A sidebar group as the frame paints it: its items with their glyph or
// icon, badge and capacity bar. Plug-ins declare them; the frame draws them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ZemSidebarItem {
  std::wstring id, title, glyph, glyphColor, iconPath, iconFile, badge;
  int32_t capacity = -1;  // -1 none, else 0..100
  std::wstring capacityColor;
  bool selected = false;
};
struct ZemSidebarGroup {
  std::wstring id, title;
  std::vector<ZemSidebarItem> items;  // at most 64
};
