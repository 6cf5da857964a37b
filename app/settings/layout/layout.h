// Laying out the current settings page: page builders add cards and rows,
// each row is measured as it is added, then the positioning pass places
// them and the link words get their rectangles. Tabs, rule chips and
// galleries have composite layouts of their own. The layout holds until the
// relayout flag is set or the scale changes. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/settings/layout/model.h"

struct HWND__;
typedef HWND__* HWND;

// Rebuilds the cards of the current page when needed; true when it rebuilt.
bool ZemSetLayout();
// Rebuilds made since the program started (a frame drawn over an older
// layout is stale).
int64_t ZemSetLayoutBuilds();
void ZemSetAddCard(float y, const std::wstring& title);

struct ZemSetRowInit {
  int32_t id = 0;
  int32_t kind = kZemSetNote;
  std::wstring label, explanation, value;
  bool on = false, danger = false, disabled = false;
  int32_t secondaryId = 0;
  std::wstring secondaryText;
  bool secondaryDanger = false;
  int32_t chipList = -1;
  const std::vector<std::wstring>* tabTitles = nullptr;
  int32_t tabSelected = -1;
  int32_t galleryKind = -1;
  int32_t galleryRow = -1;
};
// Builds a row, measures it and appends it to the last card; returns it
// (valid until the next row is added) or null when there is no card.
ZemSetRow* ZemSetAddRow(const ZemSetRowInit& init);
ZemSetRow* ZemSetAddGalleryRow(int32_t id, const std::wstring& label, const std::wstring& explanation,
                               int32_t galleryKind, int32_t galleryRow);
float ZemSetControlWidth(int32_t kind, int32_t id, const std::wstring& text);
float ZemSetTextHeight(const std::wstring& text, float width);
void ZemSetSwitchPage(HWND hwnd, int page);
// Content left and right of the page band (client pixels).
float ZemSetContentLeft();
float ZemSetContentRight();

// Page builders by page id (the pages register theirs; tests add fixtures).
using ZemSetPageBuilder = void (*)();
void ZemSetRegisterPage(int pageId, ZemSetPageBuilder builder);
ZemSetPageBuilder ZemSetPageBuilderOf(int pageId);

// Composite layouts over [left, right]; each returns the row's height.
float ZemSetLayoutTabs(ZemSetRow* row, float left, float right);
float ZemSetLayoutChips(ZemSetRow* row, float left, float right);
void ZemSetFillGallery(ZemSetRow* row);
float ZemSetLayoutGallery(ZemSetRow* row, float left, float right);
// The skin names the appearance page read last (the skins gallery's options).
std::vector<std::wstring>& ZemSetSkinList();
// Where skins are listed and loaded (the skin folders unless a test serves them).
struct ZemSetSkinSource {
  std::vector<std::wstring> (*list)() = nullptr;
  bool (*load)(const std::wstring& name, ZemPalette* palette) = nullptr;
};
void ZemSetSkinSourceForTests(const ZemSetSkinSource* source);
std::vector<std::wstring> ZemSetListSkins();
bool ZemSetLoadSkin(const std::wstring& name, ZemPalette* palette);
