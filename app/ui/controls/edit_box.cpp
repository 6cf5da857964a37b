// The edit box's text operations, layouts, hit tests, scrolling and painting.
// Nothing is cached: each operation splits the text into lines and builds (and
// frees) the layouts it needs. The Win32 side (keyboard state, IME, system
// caret, routing) is in edit_box_routing_win32.cpp.
#include "app/ui/controls/edit_box.h"

#include <algorithm>
#include <cmath>
#include <cwctype>

#include "app/base/localisation.h"
#include "app/base/scale.h"
#include "app/ui/controls/clipboard.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"

namespace {

constexpr float kDefaultFontSize = 12.5f;
constexpr float kLayoutWidth = 100000.0f;
constexpr float kCaretWidth = 2.0f;

bool IsHigh(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLow(wchar_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
bool IsWordChar(wchar_t c) { return c >= 0x80 || c == L'_' || std::iswalnum(c); }

struct Line { int32_t start, length; };

std::vector<Line> SplitLines(const std::wstring& text) {
  std::vector<Line> lines;
  int32_t start = 0;
  for (int32_t i = 0; i < static_cast<int32_t>(text.size()); ++i) {
    if (text[i] == L'\n') {
      lines.push_back({start, i - start});
      start = i + 1;
    }
  }
  lines.push_back({start, static_cast<int32_t>(text.size()) - start});
  return lines;
}

int32_t CaretLine(const std::vector<Line>& lines, int32_t caret) {
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].start + lines[i].length >= caret) return static_cast<int32_t>(i);
  return static_cast<int32_t>(lines.size()) - 1;
}

// A layout that frees itself; null when there is nothing to lay out.
class Layout {
 public:
  Layout(const wchar_t* text, int32_t length, ZemTextFormat* fmt, float height, float lineHeight) {
    if (length <= 0 || !fmt || !ZemActiveOps || !ZemTextFactory) return;
    ZemActiveOps->CreateTextLayout(text, static_cast<uint32_t>(length), fmt, kLayoutWidth, height, &layout_);
    if (layout_ && lineHeight > 0)
      ZemActiveOps->SetLayoutLineSpacing(layout_, kZemLineSpacingUniform, lineHeight, 0.68f * lineHeight);
  }
  ~Layout() { ZemCachedLayoutFree(layout_); }
  Layout(const Layout&) = delete;
  Layout& operator=(const Layout&) = delete;
  ZemTextLayout* get() const { return layout_; }
  explicit operator bool() const { return layout_ != nullptr; }
  float X(int32_t position) const {
    if (!layout_) return 0;
    float x = 0, y = 0;
    ZemHitTestMetrics m{};
    ZemActiveOps->HitTestPosition(layout_, static_cast<uint32_t>(position), false, &x, &y, &m);
    return x;
  }
  float Width() const {
    if (!layout_) return 0;
    ZemTextMetrics m{};
    if (ZemActiveOps->GetLayoutMetrics(layout_, &m) < 0) return 0;
    return m.width;
  }
  // Text position under x (plus the hit's length on its trailing side).
  int32_t PositionAt(float x) const {
    int32_t trailing = 0, inside = 0;
    ZemHitTestMetrics m{};
    ZemActiveOps->HitTestPoint(layout_, x, 0, &trailing, &inside, &m);
    return static_cast<int32_t>(m.textPosition + (trailing ? m.length : 0));
  }

 private:
  ZemTextLayout* layout_ = nullptr;
};

Layout LineLayout(const std::wstring& text, const Line& line, ZemTextFormat* fmt, float lh) {
  return Layout(text.data() + line.start, line.length, fmt, lh, lh);
}

// The current search window's own target draws text through its colour-font path.
bool IsCurrentWindowTarget(ZemRenderTarget* target) {
  ZemDrawWindow w;
  return ZemCurrentDrawWindow(&w) && w.resources->drawingSurface == target;
}

void DrawLayoutOn(ZemRenderTarget* target, ZemPoint origin, ZemTextLayout* layout, ZemBrush* brush) {
  if (IsCurrentWindowTarget(target)) ZemDrawLayout(&origin, layout, brush, kZemTextColorFonts);
  else ZemActiveOps->DrawTextLayout(target, origin, layout, brush, 0);
}

void DrawPlaceholder(ZemRenderTarget* target, const ZemRect& box, ZemTextFormat* fmt, const wchar_t* text,
                     ZemBrush* brush) {
  const uint32_t n = static_cast<uint32_t>(wcslen(text));
  if (IsCurrentWindowTarget(target)) {
    ZemDrawText(text, n, fmt, &box, brush, kZemTextColorFonts);
    return;
  }
  Layout l(text, static_cast<int32_t>(n), fmt, box.bottom - box.top, 0);
  if (l) ZemActiveOps->DrawTextLayout(target, {box.left, box.top}, l.get(), brush, 0);
}

}  // namespace

ZemEditBox::~ZemEditBox() {
  extern void ZemEditBoxUnregister(ZemEditBox* box);
  ZemEditBoxUnregister(this);
  caretState.Detach();
}

float ZemEditBox::LineHeight(ZemTextFormat* fmt) const {
  float size = kDefaultFontSize;
  if (fmt && ZemActiveOps) size = ZemActiveOps->GetFontSize(fmt);
  return 1.5f * size;
}

void ZemEditBox::EndMouse() {
  selecting = false;
  draggingVThumb = draggingHThumb = false;
  pressIndex = -1;
  if (anchor >= 0 && anchor == caret) anchor = -1;
}

void ZemEditBox::SetText(const std::wstring& value, bool selectAll) {
  EndMouse();
  text = value;
  caret = static_cast<int32_t>(text.size());
  anchor = selectAll ? 0 : -1;
  scrollX = scrollY = 0;
  undoValid = false;
}

void ZemEditBox::Clear() {
  SaveUndo();
  text.clear();
  caret = 0;
  anchor = -1;
  scrollX = scrollY = 0;
  changed = true;
}

void ZemEditBox::SaveUndo() {
  EndMouse();
  undoText = text;
  undoCaret = caret;
  undoValid = true;
}

bool ZemEditBox::DeleteSelection() {
  if (!HasSelection()) return false;
  const int32_t len = static_cast<int32_t>(text.size());
  const int32_t s = std::clamp(std::min(anchor, caret), 0, len);
  const int32_t e = std::clamp(std::max(anchor, caret), 0, len);
  text.erase(s, e - s);
  caret = s;
  anchor = -1;
  return e > s;
}

int32_t ZemEditBox::SnapToCodePoint(int32_t p, int direction) const {
  const int32_t len = static_cast<int32_t>(text.size());
  if (p > 0 && p < len && IsHigh(text[p - 1]) && IsLow(text[p])) return direction > 0 ? p + 1 : p - 1;
  return p;
}

int32_t ZemEditBox::WordLeft(int32_t p) const {
  p = std::clamp(p, 0, static_cast<int32_t>(text.size()));
  while (p > 0 && !IsWordChar(text[p - 1])) --p;
  while (p > 0 && IsWordChar(text[p - 1])) --p;
  return p;
}

int32_t ZemEditBox::WordRight(int32_t p) const {
  const int32_t len = static_cast<int32_t>(text.size());
  p = std::clamp(p, 0, len);
  while (p < len && !IsWordChar(text[p])) ++p;
  while (p < len && IsWordChar(text[p])) ++p;
  return p;
}

bool ZemEditBox::OnKeyDown(uint32_t vk, ZemTextFormat* fmt) {
  const ZemKeyModifiers mods = ZemCurrentKeyModifiers();
  const int32_t len = static_cast<int32_t>(text.size());
  if (vk != 0x26 && vk != 0x28) preferredX = -1.0f;
  auto startShift = [&] {
    if (mods.shift && anchor < 0) anchor = caret;
  };
  switch (vk) {
    case 0x08: {  // Backspace
      SaveUndo();
      const size_t before = text.size();
      if (!DeleteSelection() && caret > 0) {
        int32_t c = std::min(caret, len);
        int32_t s = c - 1, e = c;
        if (c >= 2 && IsHigh(text[c - 2]) && IsLow(text[c - 1])) s = c - 2;
        else if (c < len && IsHigh(text[c - 1]) && IsLow(text[c])) e = c + 1;
        text.erase(s, e - s);
        caret = s;
      }
      anchor = -1;
      if (text.size() != before) changed = true;
      return true;
    }
    case 0x2E: {  // Delete
      SaveUndo();
      const size_t before = text.size();
      if (!DeleteSelection() && caret < len) {
        const int32_t e = std::min(SnapToCodePoint(caret + 1, +1), len);
        text.erase(caret, e - caret);
      }
      anchor = -1;
      if (text.size() != before) changed = true;
      return true;
    }
    case 0x0D:  // Enter
      if (!multiLine) return false;
      ReplaceSelection(L"\n");
      return true;
    case 0x24:  // Home
    case 0x23: {  // End
      startShift();
      if (!multiLine) {
        caret = vk == 0x24 ? 0 : len;
      } else {
        const auto lines = SplitLines(text);
        const Line& l = lines[CaretLine(lines, caret)];
        caret = vk == 0x24 ? l.start : l.start + l.length;
      }
      if (!mods.shift) anchor = -1;
      return true;
    }
    case 0x25:  // Left
    case 0x27: {  // Right
      const int dir = vk == 0x27 ? 1 : -1;
      if (mods.ctrl) {
        startShift();
        caret = dir > 0 ? WordRight(caret) : WordLeft(caret);
        if (!mods.shift) anchor = -1;
      } else if (mods.shift) {
        if (anchor < 0) anchor = caret;
        const int32_t p = caret + dir;
        if (p >= 0 && p <= len) caret = SnapToCodePoint(p, dir);
      } else if (anchor >= 0) {
        caret = dir < 0 ? std::min(caret, anchor) : std::max(caret, anchor);
        anchor = -1;
      } else {
        const int32_t p = caret + dir;
        if (p >= 0 && p <= len) caret = SnapToCodePoint(p, dir);
        anchor = -1;
      }
      return true;
    }
    case 0x26:  // Up
    case 0x28: {  // Down
      if (!multiLine) return false;
      const float lh = LineHeight(fmt);
      const auto lines = SplitLines(text);
      const int32_t i = CaretLine(lines, caret);
      if (preferredX < 0) preferredX = LineLayout(text, lines[i], fmt, lh).X(caret - lines[i].start);
      startShift();
      const int32_t target = vk == 0x26 ? i - 1 : i + 1;
      if (target < 0) {
        caret = 0;
      } else if (target >= static_cast<int32_t>(lines.size())) {
        caret = len;
      } else {
        const Line& t = lines[target];
        const Layout l = LineLayout(text, t, fmt, lh);
        const int32_t pos = l ? std::min(l.PositionAt(preferredX), t.length) : t.length;
        caret = t.start + pos;
      }
      if (!mods.shift) anchor = -1;
      return true;
    }
    case 0x2D:  // Insert
      if (mods.ctrl) Copy();
      else if (mods.shift) Paste();
      else return false;
      return true;
    case 0x41:
    case 0x43:
    case 0x56:
    case 0x58:
    case 0x5A:
      if (!mods.ctrl) return false;
      if (vk == 0x41) {
        anchor = 0;
        caret = len;
      } else if (vk == 0x43) {
        Copy();
      } else if (vk == 0x56) {
        Paste();
      } else if (vk == 0x58) {
        Cut();
      } else if (undoValid) {
        EndMouse();
        text = undoText;
        caret = std::min(undoCaret, static_cast<int32_t>(text.size()));
        anchor = -1;
        undoValid = false;
        changed = true;
      }
      return true;
    default:
      return false;
  }
}

bool ZemEditBox::OnChar(wchar_t unit) {
  if (unit < 32 || unit == 127) return false;
  preferredX = -1.0f;
  ReplaceSelection(std::wstring(1, unit));
  return true;
}

void ZemEditBox::RunCommand(int op) {
  switch (op) {
    case 0: Cut(); break;
    case 1: Copy(); break;
    case 2: Paste(); break;
    case 3:
      caret = static_cast<int32_t>(text.size());
      anchor = 0;
      break;
    case 4:
      if (HasSelection()) {
        SaveUndo();
        DeleteSelection();
        changed = true;
      }
      break;
    default: break;
  }
}

std::wstring ZemEditBox::Shown() const {
  if (!masked || multiLine) return text;
  return std::wstring(text.size(), L'\u2022');
}

void ZemEditBox::Copy() {
  if (!HasSelection() || masked) return;
  const int32_t len = static_cast<int32_t>(text.size());
  const int32_t s = std::clamp(std::min(anchor, caret), 0, len);
  const int32_t e = std::clamp(std::max(anchor, caret), 0, len);
  ZemClipboardSetText(text.substr(s, e - s));
}

void ZemEditBox::Cut() {
  if (!HasSelection() || masked) return;
  Copy();
  SaveUndo();
  DeleteSelection();
  changed = true;
}

void ZemEditBox::Paste() {
  std::wstring pasted;
  if (!ZemClipboardGetText(&pasted)) return;
  PasteText(pasted);
}

void ZemEditBox::PasteText(const std::wstring& raw) {
  if (raw.empty()) return;
  std::wstring pasted;
  pasted.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    const wchar_t c = raw[i];
    if (multiLine) {
      if (c == L'\r') {
        pasted += L'\n';
        if (i + 1 < raw.size() && raw[i + 1] == L'\n') ++i;
      } else {
        pasted += c;
      }
    } else {
      pasted += (c == L'\r' || c == L'\n') ? L' ' : c;
    }
  }
  ReplaceSelection(pasted);
}

void ZemEditBox::ReplaceSelection(const std::wstring& inserted) {
  SaveUndo();
  DeleteSelection();
  caret = std::min(caret, static_cast<int32_t>(text.size()));
  text.insert(static_cast<size_t>(caret), inserted);
  caret += static_cast<int32_t>(inserted.size());
  anchor = -1;
  changed = true;
}

void ZemEditBox::BuildContextMenu(std::vector<ZemMenuItem>* items, int32_t base) const {
  auto add = [&](int32_t id, const wchar_t* key, const wchar_t* keyText, int32_t glyph, bool disabled) {
    ZemMenuItem item;
    item.id = id;
    item.label = ZemTr(key);
    item.keyText = keyText;
    item.glyph = glyph;
    item.disabled = disabled;
    items->push_back(std::move(item));
  };
  const bool noAnchor = anchor < 0;
  add(base + 0, L"编辑菜单.剪切", L"Ctrl+X", 5, noAnchor || masked);
  add(base + 1, L"通用词.复制", L"Ctrl+C", 6, noAnchor || masked);
  add(base + 2, L"编辑菜单.粘贴", L"Ctrl+V", 7, !ZemClipboardHasText());
  ZemMenuItem sep;
  sep.separator = true;
  items->push_back(sep);
  add(base + 3, L"编辑菜单.全选", L"Ctrl+A", 8, text.empty());
  add(base + 4, L"通用词.删除", L"Del", 9, noAnchor);
}

int32_t ZemEditBox::HitTest(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt) const {
  if (multiLine) {
    const float lh = LineHeight(fmt);
    const auto lines = SplitLines(text);
    const int32_t row = std::clamp(static_cast<int32_t>((point.y - r.top + scrollY) / lh), 0,
                                   static_cast<int32_t>(lines.size()) - 1);
    const Line& l = lines[row];
    const Layout layout = LineLayout(text, l, fmt, lh);
    if (!layout) return l.start + l.length;
    return l.start + std::min(layout.PositionAt(point.x - r.left + scrollX), l.length);
  }
  if (text.empty()) return 0;
  const std::wstring shown = Shown();
  const Layout layout(shown.data(), static_cast<int32_t>(shown.size()), fmt, r.bottom - r.top, 0);
  if (!layout) return caret;
  return std::min(layout.PositionAt(point.x - r.left + scrollX), static_cast<int32_t>(text.size()));
}

void ZemEditBox::OnMouseDown(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt) {
  preferredX = -1.0f;
  auto inside = [&](const ZemRect& t) {
    return point.x >= t.left && point.x <= t.right && point.y >= t.top && point.y <= t.bottom;
  };
  if (multiLine) {
    const ZemEditBoxThumbs m = Measure(r, fmt);
    if (m.maxScrollY > 0 && inside(m.vertical)) {
      draggingVThumb = true;
      grabOffset = point.y - m.vertical.top;
      return;
    }
    if (m.maxScrollX > 0 && inside(m.horizontal)) {
      draggingHThumb = true;
      grabOffset = point.x - m.horizontal.left;
      return;
    }
  }
  const int32_t p = HitTest(point, r, fmt);
  if (!ZemCurrentKeyModifiers().shift) {
    anchor = -1;
    pressIndex = p;
  } else if (anchor < 0) {
    anchor = caret;
  }
  caret = p;
  selecting = true;
}

void ZemEditBox::OnMouseDrag(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt) {
  if (draggingVThumb || draggingHThumb) {
    const ZemEditBoxThumbs m = Measure(r, fmt);
    if (draggingVThumb && m.maxScrollY > 0) {
      const float track = (r.bottom - r.top) - 2 * ZemScale(1) - (m.vertical.bottom - m.vertical.top);
      const float ratio = track <= 0 ? 0 : (point.y - grabOffset - (r.top + ZemScale(1))) / track;
      scrollY = std::clamp(ratio * m.maxScrollY, 0.0f, m.maxScrollY);
    } else if (draggingHThumb && m.maxScrollX > 0) {
      const float track = (r.right - r.left) - 2 * ZemScale(1) - (m.horizontal.right - m.horizontal.left);
      const float ratio = track <= 0 ? 0 : (point.x - grabOffset - (r.left + ZemScale(1))) / track;
      scrollX = std::clamp(ratio * m.maxScrollX, 0.0f, m.maxScrollX);
    }
    return;
  }
  if (!selecting) return;
  const int32_t p = HitTest(point, r, fmt);
  caret = p;
  if (anchor < 0 && pressIndex >= 0 && p != pressIndex) anchor = pressIndex;
}

bool ZemEditBox::SelectWordAt(ZemPoint point, const ZemRect& r, ZemTextFormat* fmt) {
  if (text.empty()) return false;
  const int32_t p = HitTest(point, r, fmt);
  const int32_t s = WordLeft(p), e = WordRight(p);
  if (s >= e) return false;
  anchor = s;
  caret = e;
  return true;
}

void ZemEditBox::ScrollCaretIntoView(const ZemRect& r, ZemTextFormat* fmt) {
  const float w = r.right - r.left;
  if (w <= ZemScale(16)) return;
  float cx = 0, textW = 0;
  const auto lines = SplitLines(text);
  const int32_t li = CaretLine(lines, caret);
  const float lh = LineHeight(fmt);
  if (!multiLine) {
    const std::wstring shown = Shown();
    const Layout l(shown.data(), static_cast<int32_t>(shown.size()), fmt, r.bottom - r.top, 0);
    cx = l.X(caret);
    textW = l.Width();
  } else {
    textW = MaxLineWidth(fmt);
    cx = LineLayout(text, lines[li], fmt, lh).X(caret - lines[li].start);
  }
  if (cx - scrollX > w - ZemScale(6)) scrollX = cx - w + ZemScale(6);
  if (cx - scrollX < ZemScale(2)) scrollX = cx - ZemScale(2);
  scrollX = std::clamp(scrollX, 0.0f, std::max(0.0f, textW + ZemScale(4) - w));
  if (multiLine) {
    const float h = r.bottom - r.top;
    const float top = li * lh;
    float y = scrollY;
    if (top - scrollY < 0) y = top;
    if (top - scrollY + lh > h) y = top + lh - h;
    scrollY = std::clamp(y, 0.0f, std::max(0.0f, lines.size() * lh - h));
  }
}

ZemEditBoxThumbs ZemEditBox::Measure(const ZemRect& r, ZemTextFormat* fmt) const {
  ZemEditBoxThumbs m;
  const float lh = LineHeight(fmt);
  const auto lines = SplitLines(text);
  const float contentH = lines.size() * lh;
  const float maxW = MaxLineWidth(fmt);
  const float rw = r.right - r.left, rh = r.bottom - r.top;
  m.maxScrollX = std::max(0.0f, ZemScale(4) + maxW - rw);
  m.maxScrollY = std::max(0.0f, contentH - rh);
  if (m.maxScrollY > 0) {
    const float track = rh - 2 * ZemScale(1);
    const float th = std::max(ZemScale(24), rh / contentH * track);
    const float top = r.top + ZemScale(1) + scrollY / m.maxScrollY * (track - th);
    m.vertical = {r.right - ZemScale(8) - ZemScale(1), top, r.right - ZemScale(1), top + th};
  }
  if (m.maxScrollX > 0) {
    const float track = rw - 2 * ZemScale(1);
    const float tw = std::max(ZemScale(24), rw / (ZemScale(4) + maxW) * track);
    const float left = r.left + ZemScale(1) + scrollX / m.maxScrollX * (track - tw);
    m.horizontal = {left, r.bottom - ZemScale(8) - ZemScale(1), left + tw, r.bottom - ZemScale(1)};
  }
  return m;
}

float ZemEditBox::MaxLineWidth(ZemTextFormat* fmt) const {
  const float size = fmt && ZemActiveOps ? ZemActiveOps->GetFontSize(fmt) : 0;
  if (fmt != widthCacheFormat_ || size != widthCacheSize_) {
    widthCache_.clear();
    widthCacheFormat_ = fmt;
    widthCacheSize_ = size;
  }
  const float lh = LineHeight(fmt);
  const auto lines = SplitLines(text);
  if (widthCache_.size() > 2 * lines.size() + 64) widthCache_.clear();
  float maxW = 0;
  for (const Line& l : lines) {
    std::wstring key = text.substr(l.start, l.length);
    auto it = widthCache_.find(key);
    float w;
    if (it != widthCache_.end()) {
      w = it->second;
    } else {
      w = LineLayout(text, l, fmt, lh).Width();
      if (fmt) widthCache_.emplace(std::move(key), w);
    }
    maxW = std::max(maxW, w);
  }
  return maxW;
}

bool ZemEditBox::UpdateThumbHover(ZemPoint point) {
  int32_t value = 0;
  if (multiLine) {
    const ZemEditBoxThumbs m = Measure(rect, format);
    auto inside = [&](const ZemRect& t) {
      return point.x >= t.left && point.x <= t.right && point.y >= t.top && point.y <= t.bottom;
    };
    if (m.maxScrollY > 0 && inside(m.vertical)) value = 1;
    else if (m.maxScrollX > 0 && inside(m.horizontal)) value = 2;
  }
  if (value == hoverThumb) return false;
  hoverThumb = value;
  return true;
}

// The caret point the IME windows and the system caret follow.
ZemPoint ZemEditBoxCaretPoint(const ZemEditBox& box, const ZemRect& r, ZemTextFormat* fmt) {
  if (!box.multiLine) {
    const std::wstring shown = box.Shown();
    const Layout l(shown.data(), static_cast<int32_t>(shown.size()), fmt, r.bottom - r.top, 0);
    return {static_cast<float>(static_cast<int>(r.left + l.X(box.caret) - box.scrollX)),
            static_cast<float>(static_cast<int>(r.top))};
  }
  const float lh = box.LineHeight(fmt);
  const auto lines = SplitLines(box.text);
  const int32_t li = CaretLine(lines, box.caret);
  const float x = LineLayout(box.text, lines[li], fmt, lh).X(box.caret - lines[li].start);
  return {static_cast<float>(static_cast<int>(r.left + x - box.scrollX)),
          static_cast<float>(static_cast<int>(r.top + li * lh - box.scrollY))};
}

void ZemEditBox::Draw(ZemRenderTarget* target, const ZemRect& r, ZemTextFormat* fmt, ZemBrush* textBrush,
                      ZemBrush* selectionBrush, ZemBrush* caretBrush, const wchar_t* placeholder,
                      ZemBrush* placeholderBrush, bool showCaret, ZemBrush* thumbBrush,
                      ZemBrush* thumbHoverBrush) {
  if (!target || !ZemActiveOps || r.right - r.left <= 1) return;
  const auto* ops = ZemActiveOps;
  ops->PushClip(target, &r, 0);
  const int32_t selS = std::min(anchor, caret), selE = std::max(anchor, caret);
  if (!multiLine) {
    const std::wstring shown = Shown();
    const Layout l(shown.data(), static_cast<int32_t>(shown.size()), fmt, r.bottom - r.top, 0);
    const float cx = l.X(caret);
    if (anchor >= 0 && selectionBrush) {
      const float x1 = l.X(selS) - scrollX, x2 = l.X(selE) - scrollX;
      if (x1 < x2) {
        const ZemRect s{r.left + x1, r.top + ZemScale(2), r.left + x2, r.bottom - ZemScale(2)};
        ops->FillRect(target, &s, selectionBrush);
      }
    }
    if (l) DrawLayoutOn(target, {r.left - scrollX, r.top}, l.get(), textBrush);
    else if (placeholder && placeholderBrush)
      DrawPlaceholder(target, r, fmt, placeholder, placeholderBrush);
    if (showCaret && caretBrush) {
      const float cy = (r.top + r.bottom) / 2;
      const float x = r.left + cx - scrollX;
      const ZemRect c{x, cy - ZemScale(8), x + kCaretWidth, cy + ZemScale(8)};
      ops->FillRect(target, &c, caretBrush);
    }
  } else {
    const float lh = LineHeight(fmt);
    const auto lines = SplitLines(text);
    const int32_t li = CaretLine(lines, caret);
    float caretX = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      const Line& line = lines[i];
      const float rowTop = std::floor(i * lh - scrollY);
      // Rows wholly outside the rect would be clipped away: not laid out.
      if ((rowTop + lh < 0 || rowTop > r.bottom - r.top) && static_cast<int32_t>(i) != li) continue;
      const Layout l = LineLayout(text, line, fmt, lh);
      if (anchor >= 0 && selectionBrush) {
        const int32_t a = std::max(line.start, selS), b = std::min(line.start + line.length, selE);
        if (a < b) {
          const float x1 = l.X(a - line.start) - scrollX, x2 = l.X(b - line.start) - scrollX;
          if (x1 < x2) {
            const ZemRect s{r.left + x1, r.top + rowTop + ZemScale(1), r.left + x2,
                            r.top + std::floor((i + 1) * lh - scrollY) - ZemScale(1)};
            ops->FillRect(target, &s, selectionBrush);
          }
        }
      }
      if (l) DrawLayoutOn(target, {std::floor(r.left - scrollX), r.top + rowTop}, l.get(), textBrush);
      if (static_cast<int32_t>(i) == li) caretX = l.X(caret - line.start);
    }
    if (text.empty() && placeholder && placeholderBrush)
      DrawPlaceholder(target, {r.left, r.top, r.right, r.top + lh}, fmt, placeholder, placeholderBrush);
    if (showCaret && caretBrush) {
      const float top = r.top + std::floor(li * lh - scrollY);
      const float x = r.left + caretX - scrollX;
      const ZemRect c{x, top + ZemScale(2), x + kCaretWidth, top + lh - ZemScale(2)};
      ops->FillRect(target, &c, caretBrush);
    }
    if (thumbBrush) {
      const ZemEditBoxThumbs m = Measure(r, fmt);
      if (m.maxScrollY > 0) {
        const ZemRoundRect t{m.vertical, ZemScale(4), ZemScale(4)};
        ops->FillRoundRect(target, &t, hoverThumb == 1 && thumbHoverBrush ? thumbHoverBrush : thumbBrush);
      }
      if (m.maxScrollX > 0) {
        const ZemRoundRect t{m.horizontal, ZemScale(4), ZemScale(4)};
        ops->FillRoundRect(target, &t, hoverThumb == 2 && thumbHoverBrush ? thumbHoverBrush : thumbBrush);
      }
    }
  }
  ops->PopClip(target);
}
