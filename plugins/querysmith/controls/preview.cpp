// The editable SQL preview: caret, selection, typing, clipboard and keys over
// the preview's lines. Every edit ends by joining the lines back into the
// model's sqlText, which Copy and Run use.
#include <algorithm>

#include "plugins/querysmith/controls/controls.h"

namespace querysmith {

namespace {

// XOf and NearestBoundary both get this font, which is what lets a column turn into an x and back
// into the same column.
FontSpec CodeFont(const BuilderPage& p) { return FontSpec{12 * p.layout.scale, false, true}; }

struct Pos {
  int32_t line, col;
  bool operator<(const Pos& o) const { return line < o.line || (line == o.line && col < o.col); }
  bool operator==(const Pos& o) const { return line == o.line && col == o.col; }
};

Pos Caret(const PreviewState& e) { return {e.caretLine, e.caretCol}; }
Pos Anchor(const PreviewState& e) { return {e.anchorLine, e.anchorCol}; }

int32_t LineCount(const PreviewState& e) { return static_cast<int32_t>(e.lines.size()); }
int32_t LineLen(const PreviewState& e, int32_t line) { return static_cast<int32_t>(e.lines[line].size()); }

// A plain press leaves selecting on with the anchor at the caret. Turning it off here keeps the
// movement keys from treating that as a real selection.
void DropEmptySelection(PreviewState* e) {
  if (e->selecting && Anchor(*e) == Caret(*e)) e->selecting = false;
}

// `before` is the caret ahead of the move. Shift starts a selection there, or keeps the anchor of
// one already under way; without Shift the selection ends.
void ApplyAnchor(PreviewState* e, bool shift, Pos before) {
  if (!shift) {
    e->selecting = false;
  } else if (!e->selecting) {
    e->selecting = true;
    e->anchorLine = before.line;
    e->anchorCol = before.col;
  }
}

// Distance from the start of the line, with no scroll or box margin in it. The line must exist.
float XOf(BuilderPage* p, int32_t line, int32_t col) {
  const PreviewState& e = p->S().preview;
  return p->measure->Width(e.lines[line].substr(0, static_cast<size_t>(col)), CodeFont(*p));
}

// Restores what the edits rely on: at least one line, and a caret inside the text. The line is
// clamped first because the limit of the column depends on it.
void ClampCaret(PreviewState* e) {
  if (e->lines.empty()) e->lines.push_back(L"");
  e->caretLine = std::clamp(e->caretLine, 0, LineCount(*e) - 1);
  e->caretCol = std::clamp(e->caretCol, 0, LineLen(*e, e->caretLine));
}

}  // namespace

// The flag alone is not enough, since a press sets it before anything is selected.
bool PreviewHasSelection(const SqlBuilderState& s) {
  return s.preview.selecting && !(Anchor(s.preview) == Caret(s.preview));
}

// Puts line feeds between lines but none after the last: "a" and "b" become "a\nb".
// DeletePreviewSelection does not call this, so whoever uses it must, or sqlText keeps the deleted
// text.
void JoinPreviewLines(BuilderPage* p) {
  SqlBuilderState& s = p->S();
  s.sqlText.clear();
  for (size_t i = 0; i < s.preview.lines.size(); ++i) s.sqlText += (i ? L"\n" : L"") + s.preview.lines[i];
}

void EnsurePreviewCaretVisible(BuilderPage* p) {
  PreviewState& e = p->S().preview;
  const BuilderLayout& l = p->layout;
  const float s = l.scale, lineH = kPreviewLineHeight * s;
  // Shows the caret at once instead of leaving it in the hidden half of its blink.
  p->ui.caretPhase = true;
  ClampCaret(&e);
  const float top = e.caretLine * lineH, view = l.previewBox.h - 24 * s;
  if (e.scrollY > top) e.scrollY = top;
  if (top + lineH > e.scrollY + view) e.scrollY = top + lineH - view;
  e.scrollY = std::max(0.0f, e.scrollY);
  const float x = XOf(p, e.caretLine, e.caretCol), w = l.previewBox.w - 28 * s;
  // A reference into the layout, so the value used after Relayout is the one the layout has
  // settled on.
  float& sx = p->layout.previewScrollX;
  // Keeps 20 units free to the right of the caret and, below, 8 to its left, so it does not stick
  // to the edge.
  if (x - sx > w - 20 * s) sx = x - w + 20 * s;
  if (x - sx < 8 * s) sx = x - 8 * s;
  sx = std::max(0.0f, sx);
  // The layout keeps the scroll within the widest line, which can take back
  // the margin past a caret at that line's end: the composition window goes
  // where the caret will be painted.
  Relayout(p);
  if (p->host) {
    p->host->PlaceComposition(l.previewBox.x + 14 * s - sx + x,
                              l.previewBox.y + 12 * s - e.scrollY + e.caretLine * lineH + lineH / 2);
  }
  RepaintPage(p);
}

// Moves the caret alone; the selection is the caller's business.
void PlacePreviewCaretAt(BuilderPage* p, float x, float y) {
  PreviewState& e = p->S().preview;
  const BuilderLayout& l = p->layout;
  const float s = l.scale;
  const float rel = (y - l.previewBox.y - 12 * s + e.scrollY) / (kPreviewLineHeight * s);
  // A point above or below the text goes to the first or last line, so a drag may leave the box.
  e.caretLine = std::clamp(rel < 0 ? 0 : static_cast<int32_t>(rel), 0, LineCount(e) - 1);
  e.caretCol = NearestBoundary(e.lines[e.caretLine], x - l.previewBox.x - 14 * s + l.previewScrollX, CodeFont(*p),
                               p->measure);
}

void PressPreview(BuilderPage* p, float x, float y) {
  BuilderUiState& ui = p->ui;
  ui.previewFocused = true;
  // Focus is in one place at a time: taking it for the preview releases the text field, or keys
  // would have two targets.
  ui.focusedFieldKind = kHitNone;
  ui.focusedRow = -1;
  ui.fieldAnchor = -1;
  ui.caretPhase = true;
  PreviewState& e = p->S().preview;
  PlacePreviewCaretAt(p, x, y);
  // The anchor starts at the caret, and a drag then moves just the caret to stretch the selection.
  e.selecting = true;
  e.anchorLine = e.caretLine;
  e.anchorCol = e.caretCol;
}

void DeletePreviewSelection(BuilderPage* p) {
  PreviewState& e = p->S().preview;
  if (!PreviewHasSelection(p->S())) {
    e.selecting = false;
    return;
  }
  Pos a = Anchor(e), b = Caret(e);
  // A selection made backwards has its caret before the anchor.
  if (b < a) std::swap(a, b);
  if (a.line == b.line) {
    e.lines[a.line].erase(static_cast<size_t>(a.col), static_cast<size_t>(b.col - a.col));
  } else {
    e.lines[a.line] = e.lines[a.line].substr(0, static_cast<size_t>(a.col)) + e.lines[b.line].substr(b.col);
    e.lines.erase(e.lines.begin() + a.line + 1, e.lines.begin() + b.line + 1);
  }
  e.caretLine = a.line;
  e.caretCol = a.col;
  e.selecting = false;
}

void InsertPreviewText(BuilderPage* p, const std::wstring& t) {
  PreviewState& e = p->S().preview;
  ClampCaret(&e);
  // Before the tail is cut, because this moves the caret to the start of the selection.
  DeletePreviewSelection(p);
  // Whole runs between line feeds go in at once: a paste of 100,000 lines
  // stays linear.
  std::wstring tail = e.lines[e.caretLine].substr(static_cast<size_t>(e.caretCol));
  e.lines[e.caretLine].erase(static_cast<size_t>(e.caretCol));
  std::vector<std::wstring> added;
  // Points at the line being filled: first the caret's own, then the newest in `added`. It is set
  // again after each emplace_back, which may move the vector's strings.
  std::wstring* cur = &e.lines[e.caretLine];
  std::wstring run;
  for (wchar_t c : t) {
    // Carriage returns are dropped, not turned into breaks; PastePreviewText converts them
    // beforehand.
    if (c == L'\t' || c == L'\r') continue;
    if (c == L'\n') {
      *cur += run;
      run.clear();
      added.emplace_back();
      cur = &added.back();
      continue;
    }
    run += c;
  }
  *cur += run;
  // Taken before the tail goes back on, so the caret ends right after the inserted text. Inserting
  // "a\nb" at column 7 of "SELECT x" gives "SELECT a" and "bx", with the caret at column 1 of the
  // second.
  const int32_t col = static_cast<int32_t>(cur->size());
  if (added.empty()) {
    e.caretCol = col;
    e.lines[e.caretLine] += tail;
  } else {
    added.back() += tail;
    e.lines.insert(e.lines.begin() + e.caretLine + 1, added.begin(), added.end());
    e.caretLine += static_cast<int32_t>(added.size());
    e.caretCol = col;
  }
  JoinPreviewLines(p);
  EnsurePreviewCaretVisible(p);
}

void CopyPreviewSelection(BuilderPage* p, bool cut) {
  PreviewState& e = p->S().preview;
  if (!PreviewHasSelection(p->S())) return;
  Pos a = Anchor(e), b = Caret(e);
  if (b < a) std::swap(a, b);
  std::wstring text;
  if (a.line == b.line) {
    text = e.lines[a.line].substr(a.col, b.col - a.col);
  } else {
    text = e.lines[a.line].substr(a.col) + L"\n";
    for (int32_t i = a.line + 1; i < b.line; ++i) text += e.lines[i] + L"\n";
    text += e.lines[b.line].substr(0, b.col);
  }
  // A failed copy leaves the selection in place even for a cut.
  if (!PutSelectionOnClipboard(p, text) || !cut) return;
  DeletePreviewSelection(p);
  JoinPreviewLines(p);
  EnsurePreviewCaretVisible(p);
}

void PastePreviewText(BuilderPage* p) {
  std::wstring clip;
  if (!p->host || !p->host->ReadClipboard(&clip)) return;
  std::wstring t;
  t.reserve(clip.size());
  for (size_t i = 0; i < clip.size(); ++i) {
    // Both a CR LF pair and a lone CR become one line feed: "a\r\nb\rc" pastes as three lines.
    if (clip[i] == L'\r') {
      t += L'\n';
      if (i + 1 < clip.size() && clip[i + 1] == L'\n') ++i;
    } else {
      t += clip[i];
    }
  }
  InsertPreviewText(p, t);
}

void PreviewKeyDown(BuilderPage* p, int32_t key, bool ctrl, bool shift) {
  PreviewState& e = p->S().preview;
  // The key handling below indexes lines by the caret, so it must be valid first.
  ClampCaret(&e);
  const Pos before = Caret(e);
  const int32_t last = LineCount(e) - 1;
  if (ctrl && key == 'A') {
    e.selecting = true;
    e.anchorLine = 0;
    e.anchorCol = 0;
    e.caretLine = last;
    e.caretCol = LineLen(e, last);
    EnsurePreviewCaretVisible(p);
    return;
  }
  if (ctrl && (key == 'C' || key == 'X')) {
    CopyPreviewSelection(p, key == 'X');
    return;
  }
  if (ctrl && key == 'V') {
    PastePreviewText(p);
    return;
  }
  switch (key) {
    case kKeyLeft:
    case kKeyRight: {
      DropEmptySelection(&e);
      p->ui.preferredX = 0;
      if (!shift && e.selecting) {
        Pos a = Anchor(e), b = Caret(e);
        if (b < a) std::swap(a, b);
        const Pos to = key == kKeyLeft ? a : b;
        e.caretLine = to.line;
        e.caretCol = to.col;
      }
      const Pos from = shift ? before : Caret(e);
      if (key == kKeyLeft) {
        // At either end of a line the caret steps over to the neighbouring line; at the ends of
        // the text it stays.
        if (e.caretCol > 0)
          --e.caretCol;
        else if (e.caretLine > 0)
          --e.caretLine, e.caretCol = LineLen(e, e.caretLine);
      } else {
        if (e.caretCol < LineLen(e, e.caretLine))
          ++e.caretCol;
        else if (e.caretLine < last)
          ++e.caretLine, e.caretCol = 0;
      }
      ApplyAnchor(&e, shift, from);
      break;
    }
    case kKeyUp:
    case kKeyDown: {
      DropEmptySelection(&e);
      ApplyAnchor(&e, shift, before);
      // Zero means no remembered x. It is taken on the first Up or Down and kept for the next, so
      // passing a short line does not pull the caret left for good.
      if (p->ui.preferredX == 0) p->ui.preferredX = XOf(p, e.caretLine, e.caretCol);
      e.caretLine = std::clamp(e.caretLine + (key == kKeyUp ? -1 : 1), 0, last);
      e.caretCol = NearestBoundary(e.lines[e.caretLine], p->ui.preferredX, CodeFont(*p), p->measure);
      break;
    }
    case kKeyHome:
    case kKeyEnd:
      DropEmptySelection(&e);
      p->ui.preferredX = 0;
      if (ctrl) e.caretLine = key == kKeyHome ? 0 : last;
      e.caretCol = key == kKeyHome ? 0 : LineLen(e, e.caretLine);
      ApplyAnchor(&e, shift, before);
      break;
    case kKeyPageUp:
    case kKeyPageDown: {
      p->ui.preferredX = 0;
      const float s = p->layout.scale;
      // Whole lines that fit between the margins; a box too low for one line gives 0 and the caret
      // stays put.
      const int32_t n = std::max(0, static_cast<int32_t>((p->layout.previewBox.h - 24 * s) / (kPreviewLineHeight * s)));
      e.caretLine = std::clamp(e.caretLine + (key == kKeyPageUp ? -n : n), 0, last);
      e.caretCol = std::min(e.caretCol, LineLen(e, e.caretLine));
      if (!shift) e.selecting = false;
      break;
    }
    case kKeyBack:
      if (PreviewHasSelection(p->S())) {
        DeletePreviewSelection(p);
      } else {
        e.selecting = false;
        if (e.caretCol > 0) {
          e.lines[e.caretLine].erase(static_cast<size_t>(e.caretCol - 1), 1);
          --e.caretCol;
        } else if (e.caretLine > 0) {
          // The join column is read before the append: Backspace at the start of "cd" below "ab"
          // gives "abcd" with the caret at column 2.
          const int32_t col = LineLen(e, e.caretLine - 1);
          e.lines[e.caretLine - 1] += e.lines[e.caretLine];
          e.lines.erase(e.lines.begin() + e.caretLine);
          --e.caretLine;
          e.caretCol = col;
        }
      }
      JoinPreviewLines(p);
      break;
    case kKeyDelete:
      if (PreviewHasSelection(p->S())) {
        DeletePreviewSelection(p);
      } else {
        e.selecting = false;
        if (e.caretCol < LineLen(e, e.caretLine)) {
          e.lines[e.caretLine].erase(static_cast<size_t>(e.caretCol), 1);
        } else if (e.caretLine < last) {
          // Delete at the end of a line pulls up the next one, and the caret does not move.
          e.lines[e.caretLine] += e.lines[e.caretLine + 1];
          e.lines.erase(e.lines.begin() + e.caretLine + 1);
        }
      }
      JoinPreviewLines(p);
      break;
    // Other keys leave caret and scroll alone; typed characters come through PageChar.
    default: return;
  }
  EnsurePreviewCaretVisible(p);
}

}  // namespace querysmith
