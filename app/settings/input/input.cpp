// The settings window's mouse, keyboard, input-method and timer messages.
// A press arms what lies under it (a command, a category, a link, a tile
// row, a dialog region); the release runs it only when it lands on the same
// control of the same row and the layout still holds.
#include "app/settings/input/input.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

#include "app/config/config_model.h"
#include "app/settings/commands/commands.h"
#include "app/settings/layout/layout.h"
#include "app/settings/settings_internal.h"
#include "app/settings/paint/paint.h"
#include "app/settings/settings.h"
#include "app/settings/shell/state.h"
#include "app/base/localisation.h"
#include "app/base/debug_switches.h"
#include "app/core/tray_hotkeys.h"
#include "app/ui/controls/caret.h"
#include "app/ui/controls/edit_box.h"
#include "app/ui/controls/notices.h"

namespace {

// Turns window messages into changes of the shared settings state and into commands.
// ZemSetHandleInput is the entry: it sends each message to a handler and tells the caller whether
// default processing is still needed. Moves keep the hover fields current, a press fills the
// pressed fields, and the release clears them and looks the target up again before running it.
// Overlays such as notices and the rebuild dialog get the mouse before the page does, and the
// hotkey recorder gets keys before edit boxes. Hit tests read rectangles made by layout, so move,
// wheel and press call ZemSetLayout first.
constexpr UINT_PTR kTimerCaret = 4, kTimerNotices = 6, kTimerPerf = 10, kTimerTooltip = 16;
constexpr UINT kInputDialogResult = WM_USER + 108;

// Null means the real keyboard is read; the test setters further down replace these sources.
int (*g_modifierSource)() = nullptr;
std::wstring (*g_keyNameSource)(int) = nullptr;

void RepaintWindow(HWND hwnd) { InvalidateRect(hwnd, nullptr, FALSE); }

struct Client {
  float width = 0, height = 0;
};

Client ClientOf() {
  Client c;
  ZemSetClientSize(&c.width, &c.height);
  return c;
}

// The hit tests take off another 18 for the control, so at scale 1 a row's control ends 46 from
// the window's right edge.
float ContentRight(const Client& c) { return c.width - ZemSetScale(28); }

// The first row with a command whose span holds the page y.
struct RowRef {
  int card = -1, row = -1;
  ZemSetRow* r = nullptr;
};

// The returned pointer goes straight into s.sections and must not be kept past a change to those
// vectors. Hover passes false so that disabled rows still react to the pointer, while a press
// passes true and skips them.
RowRef RowAt(float pageY, bool enabledOnly) {
  ZemSettingsState& s = ZemSettings();
  for (size_t k = 0; k < s.sections.size(); ++k) {
    auto& rows = s.sections[k].rows;
    for (size_t i = 0; i < rows.size(); ++i) {
      ZemSetRow& r = rows[i];
      if (r.id == 0 && r.secondaryId == 0) continue;
      if (enabledOnly && r.disabled) continue;
      if (r.y <= pageY && pageY < r.y + r.height) return {static_cast<int>(k), static_cast<int>(i), &r};
    }
  }
  return {};
}

// Position of the visible sidebar row holding the content y, -1 when none.
int SidebarRowAt(float y, ZemSidebarRow* rows, int n) {
  for (int p = 0; p < n; ++p)
    if (rows[p].top <= y && y < rows[p].top + ZemSetScale(34)) return p;
  return -1;
}

// Packs the list, the action and the chip index into one command id. Chip 3 of list 1 gives 4715
// on its delete part and 5739 elsewhere. The four bases lie 512 apart, so ids stay distinct only
// for indexes below 512. Press and release both use this, so a press on delete released on the
// chip's body does not match.
int RuleChipCommand(const ZemSetRow& r, int chip, float x) {
  const bool onDelete = ZemRuleChipOnDelete(r, chip, x);
  if (r.chipList == 1) return onDelete ? 4712 + chip : 5736 + chip;
  return onDelete ? 4200 + chip : 5224 + chip;
}

// These must be the kinds that ZemSetRowControlHit knows; a kind added only here would never
// register a hit on its control.
bool OnControlKind(int kind) {
  return kind == kZemSetSwitch || kind == kZemSetButton || kind == kZemSetHotkeyButton || kind == kZemSetTableEntry;
}

// Hides the tooltip and cancels one that is still waiting. It does not repaint; that is left to
// the caller.
void StopTooltip(HWND hwnd) {
  ZemSettingsState& s = ZemSettings();
  s.tooltipShown = false;
  KillTimer(hwnd, kTimerTooltip);
}

bool AnyEditFocused(HWND hwnd) { return ZemEditBoxFocused(hwnd) != nullptr; }

void SetCursorFor(HWND hwnd, ZemPoint p) {
  SetCursor(LoadCursorW(nullptr, ZemSetClickableRowAt(hwnd, p) ? IDC_HAND : IDC_ARROW));
}

// ---- Hover and drags ----

void OnMouseMove(HWND hwnd, ZemPoint p) {
  ZemSettingsState& s = ZemSettings();
  const Client c = ClientOf();
  if (s.draggingPageThumb || s.draggingSidebarThumb) {
    const bool page = s.draggingPageThumb;
    float top = 0, th = 0, range = 0;
    const bool exists = page ? ZemSetPageScrollbar(c.height, &top, &th, &range)
                             : ZemSetSidebarScrollbar(c.height, &top, &th, &range);
    // The drag also ends here when the button is no longer down or the scrollbar has gone, so a
    // lost button-up message cannot leave the thumb stuck to the pointer.
    if (!(GetKeyState(VK_LBUTTON) & 0x8000) || !exists) {
      s.draggingPageThumb = s.draggingSidebarThumb = false;
      ReleaseCapture();
      return;
    }
    // The track has a margin of 4 at each end, and the thumb's own height is not travel. At scale
    // 1 with height 600, thumb 92 and range 1000 the travel is 500; a pointer at 264 that grabbed
    // the thumb 10 below its top gives (264 - 10 - 4) / 500 * 1000 = 500.
    const float length = c.height - ZemSetScale(8) - th;
    // Guards the division when the thumb nearly fills the track.
    if (length > 1) {
      const float grab = page ? s.pageThumbGrab : s.sidebarThumbGrab;
      const float offset = std::clamp((p.y - grab - ZemSetScale(4)) / length * range, 0.0f, range);
      float& target = page ? s.scrollY : s.sidebarScrollY;
      if (offset != target) {
        target = offset;
        RepaintWindow(hwnd);
      }
    }
    return;
  }
  // An edit box comes first, then notices, then the open dialog; whichever takes the move ends it,
  // and the page's hover fields stay as they were.
  if (ZemEditBoxOnMouseMove(hwnd, p)) return;
  if (ZemNoticeHover(hwnd, ZemSetScale(1), c.width, c.height, p)) return;
  if (s.rebuildDialog.open) {
    int32_t id = 0;
    for (const ZemHitRegion& r : s.rebuildDialog.regions)
      if (r.Contains(p.x, p.y)) {
        id = r.id;
        break;
      }
    if (id != s.rebuildDialog.hoveredId) {
      s.rebuildDialog.hoveredId = id;
      RepaintWindow(hwnd);
    }
    return;
  }
  ZemSetLayout();
  // -1 means nothing for the indexes, 0 means nothing for part and scrollbar. All start that way,
  // so whatever the pointer has left is reset by the comparison below.
  int widget = -1, category = -1, listRow = -1, part = 0, scrollbar = 0, hoveredList = -1;
  bool rowButton = false;
  const float sidebarWidth = ZemSetSidebarWidth();
  const float pageY = p.y + s.scrollY;
  if (p.x >= sidebarWidth || p.x < 0) {
    const RowRef ref = RowAt(pageY, false);
    if (ref.r) {
      const ZemSetRow& r = *ref.r;
      // Card and row in one number: card 2, row 5 gives 2005. It is unique while a card has fewer
      // than 1000 rows; the press and release of gallery rows use the same form.
      widget = ref.card * 1000 + ref.row;
      if (r.kind == kZemSetRuleChips) {
        listRow = ZemRuleChipAt(r, p.x, pageY);
        if (listRow >= 0) {
          rowButton = ZemRuleChipOnDelete(r, listRow, p.x);
          // Only rule chips set the list. Tabs and tiles share listRow but leave the list at -1,
          // which keeps them from matching an armed chip or showing a chip tooltip.
          hoveredList = r.chipList;
        }
      } else if (r.kind == kZemSetTabs) {
        listRow = ZemSetTabAt(r, p.x, pageY);
      } else if (r.kind == kZemSetGallery) {
        listRow = ZemGalleryTileAt(r, p.x, pageY);
      }
      if (ZemSetRowSecondaryHit(r, p.x, pageY, ContentRight(c)))
        part = 2;
      else if (OnControlKind(r.kind) && ZemSetRowControlHit(r, p.x, pageY, ContentRight(c)))
        part = 1;
    }
  } else {
    ZemSidebarRow rows[16];
    const int n = ZemSetSidebarRows(rows, 16);
    category = SidebarRowAt(p.y + s.sidebarScrollY, rows, n);
  }
  float top = 0, th = 0;
  // The thumb is highlighted only in the narrow band 3 to 6 from the edge, although a press
  // accepts a strip of 10.
  if (c.width - ZemSetScale(6) <= p.x && p.x <= c.width - ZemSetScale(3) && ZemSetPageScrollbar(c.height, &top, &th, nullptr) &&
      top <= p.y && p.y <= top + th)
    scrollbar = 1;
  else if (sidebarWidth - ZemSetScale(6) <= p.x && p.x <= sidebarWidth - ZemSetScale(3) &&
           ZemSetSidebarScrollbar(c.height, &top, &th, nullptr) && top <= p.y && p.y <= top + th)
    scrollbar = 2;
  bool disarmed = false;
  // A chip whose deletion is armed is disarmed as soon as the pointer is on anything but that
  // chip.
  if (s.armedDelete.Set() && !(s.armedDelete.list == hoveredList && s.armedDelete.chip == listRow)) {
    s.armedDelete = ZemChipRef{};
    disarmed = true;
  }
  // Repaints only when something differs, so moves within one widget cost no paint.
  if (category != s.hoverCategory || widget != s.hoverWidget || scrollbar != s.hoverScrollbar ||
      listRow != s.hoverListRow || rowButton != s.hoverRowButton || part != s.hoverPart || disarmed) {
    const bool listRowChanged = listRow != s.hoverListRow;
    s.hoverCategory = category;
    s.hoverWidget = widget;
    s.hoverScrollbar = scrollbar;
    s.hoverListRow = listRow;
    s.hoverRowButton = rowButton;
    s.hoverPart = part;
    if (listRowChanged) {
      // Remembers what the delay was started for; OnTimer compares it with the hover state before
      // showing anything. Each change of chip starts the 450 ms again.
      s.tooltipRow = ZemChipRef{hoveredList, listRow};
      StopTooltip(hwnd);
      if (listRow >= 0) SetTimer(hwnd, kTimerTooltip, 450, nullptr);
    }
    RepaintWindow(hwnd);
  }
  // Windows drops a leave request once it has sent WM_MOUSELEAVE, so the flag stays set until
  // OnMouseLeave clears it and the next move asks again. If the call fails, the next move retries.
  if (!s.trackingMouseLeave) {
    TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
    if (TrackMouseEvent(&track)) s.trackingMouseLeave = true;
  }
  SetCursorFor(hwnd, p);
}

void OnMouseLeave(HWND hwnd) {
  ZemSettingsState& s = ZemSettings();
  s.trackingMouseLeave = false;
  ZemNoticeMouseLeave(hwnd);
  if (s.hoverCategory >= 0 || s.hoverWidget >= 0 || s.hoverScrollbar || s.hoverPart || s.hoverListRow >= 0 ||
      s.armedDelete.Set()) {
    // The same "nothing" values OnMouseMove starts from, so coming back over the same widget
    // counts as a change and is painted.
    s.hoverWidget = s.hoverCategory = s.hoverListRow = -1;
    s.armedDelete = ZemChipRef{};
    s.hoverRowButton = false;
    s.hoverScrollbar = s.hoverPart = 0;
    RepaintWindow(hwnd);
  }
}

void OnWheel(HWND hwnd, int wheelDelta, POINT screen) {
  ZemSettingsState& s = ZemSettings();
  StopTooltip(hwnd);
  // One notch is 120, and turning towards the user is negative: -120 scrolls down by 3 * 34 = 102
  // at scale 1. Smaller deltas scroll in proportion.
  const float delta = ZemSetScale(34) * 3 * (-static_cast<float>(wheelDelta) / 120);
  // The wheel message carries screen coordinates, unlike the other mouse messages handled here.
  ScreenToClient(hwnd, &screen);
  const Client c = ClientOf();
  ZemSetLayout();
  float content, *offset;
  if (screen.x < ZemSetSidebarWidth()) {
    ZemSidebarRow rows[16];
    content = ZemSetSidebarContentHeight(ZemSetSidebarRows(rows, 16));
    offset = &s.sidebarScrollY;
  } else {
    content = s.contentHeight;
    offset = &s.scrollY;
  }
  // The inner maximum makes the limit 0 when the content is shorter than the window. With content
  // 1000, height 600 and offset 350, a step of 102 stops at 400.
  const float next = std::min(std::max(0.0f, content - c.height), std::max(0.0f, *offset + delta));
  if (next != *offset) {
    // Taken before the offset is overwritten, because ZemSetPageScrolled needs the old position.
    const float from = *offset;
    *offset = next;
    ZemDebugLog("settings-scroll %s=%d", offset == &s.scrollY ? "page" : "sidebar", static_cast<int>(next));
    if (offset == &s.scrollY)
      ZemSetPageScrolled(hwnd, from);
    else
      RepaintWindow(hwnd);
  }
}

// ---- Press and release ----

bool ChipsModifierHeld() {
  const ZemKeyModifiers m = ZemCurrentKeyModifiers();
  return m.ctrl || m.shift;
}

// The first part that claims the point ends the press, so the order of the checks decides who wins
// where things overlap. Nothing is run for page rows here; their command id is only stored for
// OnRelease.
void OnPress(HWND hwnd, ZemPoint p) {
  ZemSettingsState& s = ZemSettings();
  SetFocus(hwnd);
  const Client c = ClientOf();
  if (ZemNoticeHitTest(hwnd, ZemSetScale(1), c.width, c.height, p)) return;
  const float pageY = p.y + s.scrollY;
  // An armed deletion survives only a press on the delete part of that same chip. Any other press
  // that gets this far disarms it.
  if (s.armedDelete.Set()) {
    bool keep = false;
    for (ZemSetCard& card : s.sections)
      for (ZemSetRow& r : card.rows) {
        // Once keep is true the remaining rows are skipped, so a later row cannot overwrite it.
        if (keep || r.kind != kZemSetRuleChips || r.chipList != s.armedDelete.list) continue;
        if (pageY < r.y || pageY >= r.y + r.height) continue;
        const int chip = ZemRuleChipAt(r, p.x, pageY);
        keep = chip == s.armedDelete.chip && ZemRuleChipOnDelete(r, chip, p.x);
      }
    if (!keep) s.armedDelete = ZemChipRef{};
  }
  // A press without Ctrl or Shift drops the chip selection, wherever it lands below the notices.
  // With either key held the selection stays, so the click can extend it.
  if (!s.selectedRules.empty() && !ChipsModifierHeld()) {
    s.selectedRules.clear();
    s.selectionAnchor = ZemChipRef{};
    RepaintWindow(hwnd);
  }
  // While open, the dialog takes the whole press: a region with an id is armed, a press outside
  // the card closes the dialog, and one on the bare card does nothing.
  if (s.rebuildDialog.open) {
    for (const ZemHitRegion& r : s.rebuildDialog.regions)
      if (r.id != 0 && r.Contains(p.x, p.y)) {
        s.rebuildDialog.pressedId = r.id;
        RepaintWindow(hwnd);
        return;
      }
    const ZemRect& card = s.rebuildDialog.card;
    if (!(card.left <= p.x && p.x <= card.right && card.top <= p.y && p.y <= card.bottom)) ZemRebuildDialogClose();
    RepaintWindow(hwnd);
    return;
  }
  ZemSetLayout();
  if (ZemSetCategoryTypeClick(hwnd, p)) return;
  if (ZemEditBoxOnMouseDown(hwnd, p)) return;
  const float sidebarWidth = ZemSetSidebarWidth();
  float top = 0, th = 0;
  // The whole strip belongs to the scrollbar while there is one. A press beside the thumb is
  // swallowed and does not reach the rows.
  if (p.x >= c.width - ZemSetScale(10) && ZemSetPageScrollbar(c.height, &top, &th, nullptr)) {
    if (top - ZemSetScale(2) <= p.y && p.y <= top + th + ZemSetScale(2)) {
      s.draggingPageThumb = true;
      // Keeping the distance from the thumb's top stops the thumb from jumping to the pointer on
      // the first move.
      s.pageThumbGrab = p.y - top;
      // Capture keeps the moves coming when the pointer leaves the window during the drag.
      SetCapture(hwnd);
    }
    return;
  }
  if (sidebarWidth - ZemSetScale(10) <= p.x && p.x < sidebarWidth && ZemSetSidebarScrollbar(c.height, &top, &th, nullptr)) {
    if (top - ZemSetScale(2) <= p.y && p.y <= top + th + ZemSetScale(2)) {
      s.draggingSidebarThumb = true;
      s.sidebarThumbGrab = p.y - top;
      SetCapture(hwnd);
    }
    return;
  }
  if (p.x < sidebarWidth) {
    ZemSidebarRow rows[16];
    const int n = ZemSetSidebarRows(rows, 16);
    const int at = SidebarRowAt(p.y + s.sidebarScrollY, rows, n);
    // Stores the category, not the position in the visible list, since OnRelease fetches that list
    // afresh.
    if (at >= 0) s.pressedCategory = rows[at].category;
    return;
  }
  // Links lie inside rows, so they are tested before the row can claim the press.
  if (ZemSetLinkAt(hwnd, p)) {
    s.pressedLink = true;
    return;
  }
  const RowRef ref = RowAt(pageY, true);
  if (!ref.r) return;
  const ZemSetRow& r = *ref.r;
  const float right = ContentRight(c);
  switch (r.kind) {
    case kZemSetNote:
      // A note without a secondary button is clickable over its whole area; with one, only the
      // button counts.
      if (r.secondaryId == 0 || r.secondaryWidth <= 0)
        s.pressedCommand = r.id;
      else if (ZemSetRowSecondaryHit(r, p.x, pageY, right))
        s.pressedCommand = r.secondaryId;
      break;
    case kZemSetSwitch:
    case kZemSetButton:
    case kZemSetHotkeyButton:
    case kZemSetTableEntry:
      // On these kinds a press beside the controls arms nothing, even though it is inside the row.
      if (r.secondaryId != 0 && ZemSetRowSecondaryHit(r, p.x, pageY, right))
        s.pressedCommand = r.secondaryId;
      else if (ZemSetRowControlHit(r, p.x, pageY, right))
        s.pressedCommand = r.id;
      break;
    case kZemSetRuleChips: {
      const int chip = ZemRuleChipAt(r, p.x, pageY);
      if (chip >= 0) s.pressedCommand = RuleChipCommand(r, chip, p.x);
      break;
    }
    case kZemSetTabs: {
      const int tab = ZemSetTabAt(r, p.x, pageY);
      // Tab commands are 6300 plus the index; 0 means nothing is armed.
      s.pressedCommand = tab >= 0 ? 6300 + tab : 0;
      break;
    }
    case kZemSetGallery: {
      const int tile = ZemGalleryTileAt(r, p.x, pageY);
      s.pressedCommand = tile >= 0 ? 3600 + tile : 0;
      // Tile commands repeat between galleries, so the row is stored as well: tile 2 in card 1,
      // row 4 arms command 3602 with row 1004.
      s.pressedGalleryRow = ref.card * 1000 + ref.row;
      break;
    }
    default:
      s.pressedCommand = r.id;
      break;
  }
}

// The row under the page y that still yields the command, and runs it.
void RunReleased(ZemPoint p, int command, int galleryRow, const Client& c) {
  ZemSettingsState& s = ZemSettings();
  const float pageY = p.y + s.scrollY, right = ContentRight(c);
  for (size_t k = 0; k < s.sections.size(); ++k) {
    auto& rows = s.sections[k].rows;
    for (size_t i = 0; i < rows.size(); ++i) {
      ZemSetRow& r = rows[i];
      if (r.disabled || pageY < r.y || pageY >= r.y + r.height) continue;
      switch (r.kind) {
        case kZemSetRuleChips: {
          const int chip = ZemRuleChipAt(r, p.x, pageY);
          // The id is built again from the release point, so another chip, or the other part of
          // the same chip, gives a different number and runs nothing.
          if (chip >= 0 && RuleChipCommand(r, chip, p.x) == command) {
            ZemRuleChipClick(r, command);
            return;
          }
          continue;
        }
        case kZemSetTabs: {
          const int tab = ZemSetTabAt(r, p.x, pageY);
          if (tab >= 0 && 6300 + tab == command) {
            ZemSetCommand(&r, command);
            return;
          }
          continue;
        }
        case kZemSetGallery: {
          // Without this check a press on one gallery could be completed on the tile with the same
          // index in another.
          if (static_cast<int>(k * 1000 + i) != galleryRow) continue;
          const int tile = ZemGalleryTileAt(r, p.x, pageY);
          if (tile >= 0 && 3600 + tile == command) {
            // The command gets a copy, so its row stays intact whatever happens to the sections
            // meanwhile.
            const ZemSetRow copy = r;
            ZemSetCommand(&copy, command);
            return;
          }
          continue;
        }
        default:
          break;
      }
      if (r.id != command && r.secondaryId != command) continue;
      const bool onSecondary = ZemSetRowSecondaryHit(r, p.x, pageY, right);
      if (r.kind == kZemSetNote) {
        if (r.secondaryId != 0 && r.secondaryWidth > 0) {
          if (onSecondary && r.secondaryId == command) ZemSetCommand(&r, command);
        } else if (r.id == command) {
          ZemSetCommand(&r, command);
        }
        return;
      }
      // Repeats the test made at the press. A release beside the control still returns, which is
      // how the user cancels by sliding off.
      if (OnControlKind(r.kind)) {
        if (onSecondary && r.secondaryId == command) {
          ZemSetCommand(&r, command);
        } else if (!onSecondary && r.id == command && ZemSetRowControlHit(r, p.x, pageY, right)) {
          ZemSetCommand(&r, command);
        }
        return;
      }
      // Kinds without a control of their own react over their whole height.
      ZemSetCommand(&r, command);
      return;
    }
  }
}

void OnRelease(HWND hwnd, ZemPoint p) {
  ZemSettingsState& s = ZemSettings();
  if (s.draggingPageThumb || s.draggingSidebarThumb) {
    s.draggingPageThumb = s.draggingSidebarThumb = false;
    ReleaseCapture();
  }
  ZemEditBoxOnMouseUp(hwnd);
  const Client c = ClientOf();
  ZemNoticeClick(hwnd, ZemSetScale(1), c.width, c.height, p);
  // The link is looked up again at the release point; let go away from a link, nothing opens.
  if (s.pressedLink) {
    s.pressedLink = false;
    if (const ZemSetRow* r = ZemSetLinkAt(hwnd, p))
      if (r->linkTarget) ZemSetOpenLink(r->linkTarget);
    return;
  }
  if (s.rebuildDialog.open) {
    int32_t under = 0;
    for (const ZemHitRegion& r : s.rebuildDialog.regions)
      if (r.id != 0 && r.Contains(p.x, p.y)) {
        under = r.id;
        break;
      }
    const int32_t pressed = s.rebuildDialog.pressedId;
    // Cleared before acting, so the dialog's action never sees a stale press.
    s.rebuildDialog.pressedId = 0;
    if (pressed != 0 && pressed == under) ZemRebuildDialogAct(pressed);
    RepaintWindow(hwnd);
    return;
  }
  const float sidebarWidth = ZemSetSidebarWidth();
  if (s.pressedCategory >= 0 && p.x < sidebarWidth) {
    const int pressed = s.pressedCategory;
    s.pressedCategory = -1;
    ZemSidebarRow rows[16];
    const int n = ZemSetSidebarRows(rows, 16);
    const float y = p.y + s.sidebarScrollY;
    for (int i = 0; i < n; ++i) {
      if (rows[i].category != pressed) continue;
      // Let go on another sidebar row, the press is cancelled.
      if (!(rows[i].top <= y && y < rows[i].top + ZemSetScale(34))) break;
      const ZemSettingsCategory& cat = ZemSettingsCategories()[pressed];
      // A group header has no page to switch to; it folds or unfolds its group. A click on the
      // current page's category changes nothing.
      if (cat.groupHeader) {
        s.windowGroupExpanded = !s.windowGroupExpanded;
        RepaintWindow(hwnd);
      } else if (cat.pageId != s.pageId) {
        ZemSetSwitchPage(hwnd, cat.pageId);
      }
      break;
    }
    return;
  }
  // Letting go outside the sidebar cancels the armed category.
  s.pressedCategory = -1;
  const int command = s.pressedCommand, galleryRow = s.pressedGalleryRow;
  // Both fields are emptied before anything runs, so an early return or a command that pumps
  // messages leaves nothing armed.
  s.pressedCommand = 0;
  s.pressedGalleryRow = -1;
  // A dirty layout means the rows may no longer be where they were drawn, so the click is dropped
  // and does not hit the wrong one.
  if (command == 0 || s.layoutDirty || p.x < sidebarWidth || p.x >= c.width - ZemSetScale(10)) return;
  RunReleased(p, command, galleryRow, c);
}

void OnRightPress(HWND hwnd, ZemPoint p) {
  ZemSettingsState& s = ZemSettings();
  if (s.rebuildDialog.open) return;
  if (ZemEditBoxOnContextMenu(hwnd, p)) return;
  ZemRuleChipContextMenu(p);
}

// ---- Keys and the recorder ----

void OnRecorderKey(HWND hwnd, int vk) {
  ZemSettingsState& s = ZemSettings();
  ZemDebugLog("settings-recorder key=%d modifiers=%d", vk, ZemSetHeldModifiers());
  // Shift, Ctrl, Alt and the Windows keys, in plain and left/right forms, do not finish a
  // recording. The layout is only marked dirty so that the held keys show up in the recording
  // text.
  if (vk == 16 || vk == 17 || vk == 18 || (vk >= 160 && vk <= 165) || vk == 91 || vk == 92) {
    s.layoutDirty = true;
  } else if (vk == VK_ESCAPE) {
    s.recordingHotkey = false;
    s.layoutDirty = true;
  } else if (vk == VK_DELETE) {
    ZemSearchWindow* target = ZemSettingsTargetWindow();
    ZemSearchWindow* main = ZemSearchWindow::Main();
    if (target && main) {
      // UnregisterHotKey needs the window and id used at registration: the main window and the
      // profile index plus 1.
      if (main->hwnd) UnregisterHotKey(main->hwnd, target->profileIndex + 1);
      target->hotKeyModifiers = target->hotKeyVirtualKey = 0;
      target->hotKeyRegistered = false;
      ZemSaveConfig();
      ZemSetNotice(L"「" + target->name + ZemTr(L"提示.模式快捷键已清除"), 1);
    }
    s.recordingHotkey = false;
    s.layoutDirty = true;
  } else {
    const int modifiers = ZemSetHeldModifiers();
    // A key without a modifier is refused, but recording stays on for another try.
    if (modifiers == 0) {
      ZemSetNotice(ZemTr(L"提示.快捷键需修饰键"), 2);
    } else {
      // Recording ends whether or not the combination can be had; a taken one only gives a notice.
      s.recordingHotkey = false;
      s.layoutDirty = true;
      if (ZemSearchWindow* target = ZemSettingsTargetWindow()) {
        if (ZemSetHotKey(target, modifiers, vk))
          ZemSetNotice(L"「" + target->name + ZemTr(L"提示.模式快捷键已更新") + ZemHotkeyText(modifiers, vk), 1);
        else
          ZemSetNotice(ZemTr(L"提示.快捷键被占用"), 2);
      }
    }
  }
  RepaintWindow(hwnd);
}

// The recorder sees keys first, then the focused edit box, then the window. False leaves the key
// to default processing. While recording, system keys are consumed too, so Alt + F4 is recorded
// and doesn't close the window.
bool OnKeyDown(HWND hwnd, UINT message, WPARAM wParam) {
  ZemSettingsState& s = ZemSettings();
  const int vk = static_cast<int>(wParam);
  if (s.recordingHotkey) {
    OnRecorderKey(hwnd, vk);
    return true;
  }
  if (ZemEditBox* box = ZemEditBoxFocused(hwnd)) {
    // Enter in the exclude box adds the folder and leaves the focus there; in other boxes Enter
    // only drops the focus.
    if (vk == VK_RETURN && box == &s.excludeEdit) {
      ZemAddExcludedDir(box->text);
      return true;
    }
    // Escape in a box is used up by leaving it, so closing the dialog or the window takes another
    // press.
    if (vk == VK_RETURN || vk == VK_ESCAPE) {
      ZemEditBox::SetFocused(box, hwnd, false);
      RepaintWindow(hwnd);
      return true;
    }
    return ZemEditBoxOnKey(hwnd, message, wParam);
  }
  if (vk == VK_ESCAPE) {
    if (s.rebuildDialog.open) {
      ZemRebuildDialogClose();
      RepaintWindow(hwnd);
    } else {
      DestroyWindow(hwnd);
    }
    return true;
  }
  return false;
}

// ---- Timers ----

void OnTimer(HWND hwnd, UINT_PTR id) {
  ZemSettingsState& s = ZemSettings();
  switch (id) {
    case kTimerCaret:
      ZemCaretBlinkTick(hwnd);
      break;
    case kTimerNotices:
      // The notices' timer ends itself once a tick reports nothing left to do.
      if (!ZemNoticeTick(hwnd, ZemSetScale(1))) KillTimer(hwnd, kTimerNotices);
      break;
    case kTimerPerf:
      if (s.pageId == 12 && !s.rebuildDialog.open) {
        std::wstring signature = ZemPerfSignature();
        // Comparing signatures avoids a new layout and paint on ticks where the displayed figures
        // have not changed.
        if (signature != s.perfSignature) {
          s.perfSignature = std::move(signature);
          s.layoutDirty = true;
          RepaintWindow(hwnd);
        }
      }
      break;
    case kTimerTooltip:
      // Windows timers repeat, so this one is stopped by hand to fire once.
      KillTimer(hwnd, kTimerTooltip);
      // Shown only if the pointer is still on the index the delay began with. The list is -1 for
      // tabs and tiles, so they never show it.
      if (s.hoverListRow >= 0 && s.hoverListRow == s.tooltipRow.chip && s.tooltipRow.list >= 0) {
        s.tooltipShown = true;
        RepaintWindow(hwnd);
      }
      break;
    default:
      break;
  }
}

ZemPoint PointOf(LPARAM lParam) {
  // These macros keep the sign. During a captured drag the pointer can be left of or above the
  // window, and -1 must not become 65535.
  return {static_cast<float>(GET_X_LPARAM(lParam)), static_cast<float>(GET_Y_LPARAM(lParam))};
}

std::wstring LayoutKeyName(int vk) {
  // GetKeyNameTextW takes a scan code in bits 16 and up, not a virtual key. The 33 characters hold
  // 32 plus the terminator; an empty result means the key has no name.
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(vk), MAPVK_VK_TO_VSC);
  if (scan == 0) return {};
  wchar_t name[33] = {};
  const int n = GetKeyNameTextW(static_cast<LONG>(scan << 16), name, 33);
  return n > 0 ? std::wstring(name, static_cast<size_t>(std::min(n, 32))) : std::wstring();
}

}  // namespace

// The bits are those RegisterHotKey uses: Alt 1, Ctrl 2, Shift 4, Win 8, so Ctrl with Shift gives
// 6. The high bit of GetKeyState tells that a key is down.
int ZemSetHeldModifiers() {
  if (g_modifierSource) return g_modifierSource();
  int m = 0;
  if (GetKeyState(VK_CONTROL) & 0x8000) m |= 2;
  if (GetKeyState(VK_MENU) & 0x8000) m |= 1;
  if (GetKeyState(VK_SHIFT) & 0x8000) m |= 4;
  if ((GetKeyState(VK_LWIN) & 0x8000) || (GetKeyState(VK_RWIN) & 0x8000)) m |= 8;
  return m;
}
void ZemSetHeldModifiersSourceForTests(int (*source)()) { g_modifierSource = source; }
void ZemSetKeyNameSourceForTests(std::wstring (*source)(int)) { g_keyNameSource = source; }

namespace {
// The order is fixed and does not follow the bit values: 3 gives "Ctrl + Alt + ".
std::wstring ModifierPrefix(int modifiers) {
  std::wstring text;
  if (modifiers & 2) text += L"Ctrl + ";
  if (modifiers & 1) text += L"Alt + ";
  if (modifiers & 4) text += L"Shift + ";
  if (modifiers & 8) text += L"Win + ";
  return text;
}
}  // namespace

// Letter and digit key codes equal their characters, so they are appended directly. F keys count
// from VK_F1, so modifiers 2 with VK_F5 give "Ctrl + F5". Other keys take the keyboard layout's
// name, cut to 32 characters, or "?" if there is none.
std::wstring ZemHotkeyText(int modifiers, int vk) {
  std::wstring text = ModifierPrefix(modifiers);
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) {
    text += static_cast<wchar_t>(vk);
  } else if (vk >= VK_F1 && vk <= VK_F12) {
    text += L"F" + std::to_wstring(vk - VK_F1 + 1);
  } else {
    const std::wstring name = g_keyNameSource ? g_keyNameSource(vk) : LayoutKeyName(vk);
    text += name.empty() ? L"?" : name.substr(0, 32);
  }
  return text;
}

// A placeholder while nothing is held, otherwise the held keys with an ellipsis, such as "Ctrl +
// …".
std::wstring ZemHotkeyRecordingText() {
  const int held = ZemSetHeldModifiers();
  if (held == 0) return ZemTr(L"设置.窗口.录制占位");
  return ModifierPrefix(held) + L"…";
}

// True means the message is finished and *result is its return value; false asks the caller for
// default processing, even where something was already done here.
bool ZemSetHandleInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  ZemSettingsState& s = ZemSettings();
  *result = 0;
  switch (message) {
    case WM_ACTIVATE:
      // Only the low word holds the activation state; the high word tells whether the window is
      // minimised.
      ZemCaretSetFocus(hwnd, LOWORD(wParam) != WA_INACTIVE);
      *result = DefWindowProcW(hwnd, message, wParam, lParam);
      return true;
    case WM_SETCURSOR: {
      // Outside the client area the default handling picks the cursor, such as the resize arrows
      // on the border.
      if (LOWORD(lParam) != HTCLIENT) return false;
      POINT pt;
      GetCursorPos(&pt);
      ScreenToClient(hwnd, &pt);
      const ZemPoint p{static_cast<float>(pt.x), static_cast<float>(pt.y)};
      if (ZemEditBoxHitTest(hwnd, p))
        SetCursor(LoadCursorW(nullptr, IDC_IBEAM));
      else if (ZemSetClickableRowAt(hwnd, p))
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
      else
        return false;
      *result = 1;
      return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (OnKeyDown(hwnd, message, wParam)) return true;
      return false;
    case WM_KEYUP:
    case WM_SYSKEYUP:
      // A released modifier must vanish from the recording text, so key-up matters only while
      // recording.
      if (!s.recordingHotkey) return false;
      s.layoutDirty = true;
      RepaintWindow(hwnd);
      return true;
    case WM_CHAR:
    case WM_IME_CHAR:
      if (!s.recordingHotkey) {
        // A character changes its box alone: with nothing else waiting to be
        // painted, only the box is drawn again.
        const bool clean = !GetUpdateRect(hwnd, nullptr, FALSE);
        ZemEditBox* box = ZemEditBoxFocused(hwnd);
        if (ZemEditBoxOnKey(hwnd, message, wParam) && clean && box && ZemEditBoxFocused(hwnd) == box) {
          // Drops the invalidation the key caused, then marks just the box. A focus that moved to
          // another box fails the test above and keeps the larger repaint.
          ValidateRect(hwnd, nullptr);
          ZemSetInvalidateEditBox(hwnd, box);
        }
      }
      return true;
    case WM_IME_STARTCOMPOSITION:
      ZemEditBoxUpdateIme(hwnd);
      // False lets the system go on to start the composition.
      return false;
    case WM_IME_COMPOSITION:
      // lParam holds the flags of what changed. When the box takes the text, default processing is
      // skipped, which would otherwise send the finished text again as characters.
      if (ZemEditBoxOnChar(hwnd, static_cast<uint32_t>(lParam))) {
        RepaintWindow(hwnd);
        return true;
      }
      return false;
    case WM_TIMER:
      if (wParam != kTimerCaret && wParam != kTimerNotices && wParam != kTimerPerf && wParam != kTimerTooltip)
        return false;
      OnTimer(hwnd, wParam);
      return true;
    case WM_MOUSEMOVE:
      OnMouseMove(hwnd, PointOf(lParam));
      return true;
    case WM_LBUTTONDOWN:
      OnPress(hwnd, PointOf(lParam));
      return true;
    case WM_LBUTTONDBLCLK:
      // The second press of a fast pair arrives as a double click, not a button-down. Passing it
      // on lets two quick clicks on a switch both count.
      if (!ZemEditBoxOnDoubleClick(hwnd, PointOf(lParam))) OnPress(hwnd, PointOf(lParam));
      return true;
    case WM_LBUTTONUP:
      OnRelease(hwnd, PointOf(lParam));
      return true;
    case WM_RBUTTONDOWN:
      OnRightPress(hwnd, PointOf(lParam));
      return true;
    case WM_MOUSEWHEEL:
      OnWheel(hwnd, GET_WHEEL_DELTA_WPARAM(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return true;
    case WM_MOUSELEAVE:
      OnMouseLeave(hwnd);
      return true;
    case kInputDialogResult: {
      // lParam: a new[]'d UTF-16 text on OK, null on Cancel.
      wchar_t* text = reinterpret_cast<wchar_t*>(lParam);
      // The text belongs to this handler: it is copied and freed before the answer is passed on,
      // so nothing done with the answer can leak it.
      if (text) {
        const std::wstring answer(text);
        delete[] text;
        ZemSetInputAnswer(static_cast<int32_t>(wParam), &answer);
      } else {
        ZemSetInputAnswer(static_cast<int32_t>(wParam), nullptr);
      }
      return true;
    }
    case kZemWmMenuCommand: {
      const uint32_t id = static_cast<uint32_t>(wParam);
      // The five ids from the edit menu's base go to the edit box as commands 0 to 4; other ids
      // are choices from the settings menus.
      if (id >= static_cast<uint32_t>(kZemEditMenuBase) && id <= static_cast<uint32_t>(kZemEditMenuBase) + 4)
        ZemEditBoxCommand(hwnd, static_cast<int>(id) - kZemEditMenuBase);
      else
        ZemSetMenuChoice(static_cast<int32_t>(id));
      return true;
    }
    default:
      return false;
  }
}
