// Where every label and control of the builder page lies: the panes, the
// three form sections, the preview pane's parts and the list of regions that
// hit-testing walks. Pure geometry over the model; text widths come from a
// measurer so the formulas can be checked without GDI+.
#pragma once
#include <string>
#include <vector>

#include "plugins/querysmith/model/model.h"

namespace querysmith {

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  float Right() const { return x + w; }
  float Bottom() const { return y + h; }
  bool Contains(float px, float py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

enum BuilderHitKind : int32_t {
  kHitNone = 0,
  kCloseButton = 1,
  kModeDropdown,
  kColumnCheck,
  kAggregateChip,
  kGroupDropdown,
  kHavingField,
  kJoinDropdown,
  kFieldDropdown,
  kOperatorDropdown,
  kValueBox,
  kValue2Field,
  kValue3Field,
  kUnitDropdown,
  kUnit2Dropdown,
  kSubfolderCheck,
  kDeleteRowButton,
  kAddConditionButton,
  kOrderDropdown,
  kOrderDirDropdown,
  kThenDropdown,
  kThenDirDropdown,
  kLimitField,
  kHideSystemCheck,
  kPreviewBox,
  kTemplateDropdown,
  kRunButton,
  kCopyButton,
};

struct BuilderHitRegion {
  BuilderHitKind kind = kHitNone;
  RectF rect;  // form-content coordinates when scrollsWithForm
  int32_t index = -1;
  int32_t sub = -1;
  bool scrollsWithForm = false;
};

struct BuilderLabel {
  RectF rect;  // form-content coordinates
  std::wstring text;
};

// UI fonts are "Microsoft YaHei UI" regular or bold; the code font "Consolas".
struct FontSpec {
  float size = 12;  // 96-DPI pixels; whoever draws with it scales it
  bool bold = false;
  bool code = false;
};

class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  // Width of one unwrapped line, trailing spaces included; 0 for "".
  virtual float Width(const std::wstring& text, const FontSpec& font) = 0;
  // Height of the text wrapped in `width`.
  virtual float WrappedHeight(const std::wstring& text, const FontSpec& font, float width) = 0;
};

struct BuilderLayout {
  float scale = 1;
  RectF titleBar, formPane, previewPane, footer;
  RectF previewHeader, statusLine, templateStrip, previewBox;
  RectF runRect, copyRect;
  RectF sectionSelect, sectionWhere, sectionOrder, hintRect;
  float formContentHeight = 0;
  float formScroll = 0, formMaxScroll = 0;
  float previewScrollX = 0;
  std::vector<BuilderLabel> labels;
  std::vector<BuilderHitRegion> regions;
  std::wstring noShLabel;

  // A region's rectangle in window coordinates.
  RectF WindowRect(const BuilderHitRegion& r) const;
  // The last region whose window rectangle holds the point, or null.
  const BuilderHitRegion* HitTest(float x, float y) const;
  const BuilderHitRegion* Find(BuilderHitKind kind, int32_t index) const;
};

constexpr float kPreviewLineHeight = 20.4f;

// The band preview line `line` takes in the window, across the preview box
// (not clipped to it).
RectF PreviewLineRect(const BuilderLayout& l, const PreviewState& e, size_t line);

// The layout pass. Keeps formScroll and previewScrollX of `out` (clamped) and
// clamps the model's preview scroll.
void LayoutSqlBuilderPage(SqlBuilderState* state, float clientWidth, float clientHeight, float scale,
                          TextMeasure* measure, BuilderLayout* out);

// max(minimum, widest option at UI 12 px + 26 px), scaled.
float MeasureOptionsWidth(const std::vector<std::wstring>& options, float minimum, float scale, TextMeasure* m);

bool IsDropdownKind(BuilderHitKind kind, int32_t field);
bool IsTextFieldKind(BuilderHitKind kind, int32_t field);

}  // namespace querysmith

namespace querysmith {

// The items of a drop-down box and the one matching the current value (-1
// for none); false when the kind opens no list for that row.
bool DropdownItems(const SqlBuilderState& s, BuilderHitKind kind, int32_t row, std::vector<std::wstring>* items,
                   int32_t* selected);
// What a closed drop-down box shows.
std::wstring DropdownFaceText(const SqlBuilderState& s, BuilderHitKind kind, int32_t row);

}  // namespace querysmith

namespace querysmith {

// What the page shows beyond the model: focus, the open list, hover and
// press, the caret's blink phase. The controls change it; painting reads it.
struct BuilderUiState {
  // Text-field focus.
  BuilderHitKind focusedFieldKind = kHitNone;
  int32_t focusedRow = -1;
  int32_t fieldCaret = 0;
  int32_t fieldAnchor = -1;
  float fieldScroll = 0;
  // Preview focus (never together with a text field).
  bool previewFocused = false;
  float preferredX = 0;
  // The open drop-down list.
  bool dropdownOpen = false;
  BuilderHitKind dropdownOwnerKind = kHitNone;
  int32_t dropdownOwnerIndex = -1;
  RectF dropdownAnchor;
  std::vector<std::wstring> dropdownItems;
  int32_t dropdownSelected = -1;
  int32_t dropdownHot = -1;
  RectF dropdownRect;
  // Mouse.
  BuilderHitKind pressedKind = kHitNone;
  int32_t pressedIndex = -1;
  BuilderHitKind hoverKind = kHitNone;
  int32_t hoverIndex = -1;
  bool fieldDragging = false;
  bool previewDragging = false;
  bool caretPhase = true;
};

}  // namespace querysmith
