// ZemEditBox: the program's one text-entry control. Not a system edit window:
// a record an owner keeps, lays out, paints through the drawing interface and
// feeds with its window messages. One UTF-16 text, single-line or
// multi-line (lines at LF), with a caret, a selection, one undo step, the
// clipboard, IME results, word movement, mouse selection, horizontal
// scrolling and, multi-line, scroll bars. Positions are UTF-16 code units.
// Owners learn of edits through `changed`, which they read and clear.
// UI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/ui/controls/caret.h"
#include "app/ui/controls/menu_item.h"
#include "app/ui/render/render_ops.h"

struct HWND__;
typedef HWND__* HWND;

struct ZemEditBoxThumbs {
  ZemRect vertical{0, 0, 0, 0};
  ZemRect horizontal{0, 0, 0, 0};
  float maxScrollX = 0, maxScrollY = 0;
};

struct ZemEditBox {
  std::wstring text;
  int32_t caret = 0;
  int32_t anchor = -1;        // -1: no selection; equal to caret: empty selection
  float scrollX = 0;
  float scrollY = 0;          // multi-line only
  float preferredX = -1.0f;   // column kept by Up/Down; negative = not measured
  bool draggingVThumb = false;
  bool draggingHThumb = false;
  int32_t hoverThumb = 0;     // 0 none, 1 vertical, 2 horizontal
  float grabOffset = 0;
  bool selecting = false;
  int32_t pressIndex = -1;
  bool changed = false;
  bool multiLine = false;
  // Single-line: drawn, measured and hit-tested as one bullet per code unit;
  // copy and cut do nothing (the plain text is what the box holds).
  bool masked = false;
  std::wstring undoText;
  int32_t undoCaret = 0;
  bool undoValid = false;
  ZemCaret caretState;
  bool focused = false;
  ZemRect rect{0, 0, 0, 0};          // as last painted
  ZemTextFormat* format = nullptr;   // null: not laid out, ignored by hit-testing routing

  ZemEditBox() = default;
  ~ZemEditBox();
  ZemEditBox(const ZemEditBox&) = delete;
  ZemEditBox& operator=(const ZemEditBox&) = delete;

  void SetText(const std::wstring& value, bool selectAll);
  void Clear();
  void SaveUndo();
  bool OnKeyDown(uint32_t vk, ZemTextFormat* fmt);
  bool OnChar(wchar_t unit);
  bool OnImeComposition(HWND window, uint32_t flags);
  void RunCommand(int op);
  void Copy();
  void Cut();
  void Paste();
  // Inserts text as a paste does (line breaks converted); for Paste and tests.
  void PasteText(const std::wstring& pasted);
  void BuildContextMenu(std::vector<ZemMenuItem>* items, int32_t base) const;
  int32_t WordLeft(int32_t p) const;
  int32_t WordRight(int32_t p) const;
  int32_t SnapToCodePoint(int32_t p, int direction) const;
  int32_t HitTest(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt) const;
  void OnMouseDown(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt);
  void OnMouseDrag(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt);
  bool SelectWordAt(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt);
  void ScrollCaretIntoView(const ZemRect& r, ZemTextFormat* fmt);
  ZemEditBoxThumbs Measure(const ZemRect& r, ZemTextFormat* fmt) const;
  bool UpdateThumbHover(ZemPoint point);
  void UpdateImeWindow(HWND window, const ZemRect& r, ZemTextFormat* fmt);
  void Draw(ZemRenderTarget* target, const ZemRect& r, ZemTextFormat* fmt, ZemBrush* textBrush,
            ZemBrush* selectionBrush, ZemBrush* caretBrush, const wchar_t* placeholder,
            ZemBrush* placeholderBrush, bool showCaret, ZemBrush* thumbBrush, ZemBrush* thumbHoverBrush);

  // Routing (window-attached boxes).
  static void Attach(ZemEditBox* box, HWND window, std::function<void()> repaint);
  static void SetFocused(ZemEditBox* box, HWND window, bool value);

  // Helpers shared with the routing functions.
  float LineHeight(ZemTextFormat* fmt) const;
  // Ends a mouse selection or thumb drag; an empty selection is dropped.
  void EndMouse();
  bool DeleteSelection();
  // Undo snapshot, the selection deleted, the text inserted at the caret, the caret after it.
  void ReplaceSelection(const std::wstring& inserted);
  bool HasSelection() const { return anchor >= 0 && anchor != caret; }
  // The text as laid out: bullets while masked.
  std::wstring Shown() const;
  // Widest line of a multi-line text in the format (line widths are cached by
  // line text for the format last used, so a keystroke in a long text does not
  // lay out every line again).
  float MaxLineWidth(ZemTextFormat* fmt) const;

 private:
  mutable ZemTextFormat* widthCacheFormat_ = nullptr;
  mutable float widthCacheSize_ = 0;
  mutable std::unordered_map<std::wstring, float> widthCache_;
};

// Window routing: the focused box is the first registered box of the window
// with `focused`; the box under a point the first laid-out one whose rect
// holds it (edges included).
ZemEditBox* ZemEditBoxFocused(HWND window);
bool ZemEditBoxHitTest(HWND window, ZemPoint point);
bool ZemEditBoxOnMouseDown(HWND window, ZemPoint point);
bool ZemEditBoxOnMouseMove(HWND window, ZemPoint point);
bool ZemEditBoxOnMouseUp(HWND window);
bool ZemEditBoxOnDoubleClick(HWND window, ZemPoint point);
bool ZemEditBoxOnWheel(HWND window, int32_t delta, bool horizontal, ZemPoint point);
bool ZemEditBoxOnContextMenu(HWND window, ZemPoint point);
void ZemEditBoxCommand(HWND window, int op);
bool ZemEditBoxOnKey(HWND window, uint32_t message, uintptr_t wParam);
bool ZemEditBoxOnChar(HWND window, uint32_t compositionFlags);
bool ZemEditBoxUpdateIme(HWND window);
void ZemEditBoxDetachWindow(HWND window);
// Boxes registered for a window, in registry order (tests, dialogs).
std::vector<ZemEditBox*> ZemEditBoxesOf(HWND window);

constexpr int32_t kZemEditMenuBase = 9000;

// Modifier state as the keys read it (GetKeyState unless a test sets another).
struct ZemKeyModifiers { bool ctrl = false, shift = false; };
void ZemSetKeyModifierSourceForTests(ZemKeyModifiers (*source)());
ZemKeyModifiers ZemCurrentKeyModifiers();

// What the controls need of the window model, installed by it: the current
// search window's font (for the IME) and, at window destruction, the
// forgetting of its drop target. Unset hooks do nothing.
struct ZemControlsHost {
  void* (*currentFont)() = nullptr;  // HFONT
  // The context menu (ZemShowPopupMenu unless a test records it).
  int (*showMenu)(HWND owner, ZemPoint screen, const std::vector<ZemMenuItem>& items, float width) = nullptr;
  // The popup menu: the owner's skin applied before its palette is copied;
  // the owner's search window made current while the menu handles a message
  // (enter returns a token that leave restores); the owner told the menu closed
  // (it clears its menu-open marks).
  void (*applyOwnerSkin)(HWND owner) = nullptr;
  void* (*enterOwner)(HWND owner) = nullptr;
  void (*leaveOwner)(void* token) = nullptr;
  void (*menuClosed)(HWND owner) = nullptr;
  // An input dialog opens: the search box gives up the keyboard focus.
  void (*inputOpening)() = nullptr;
};
void ZemSetControlsHost(const ZemControlsHost& host);
const ZemControlsHost& ZemControlsHostHooks();
