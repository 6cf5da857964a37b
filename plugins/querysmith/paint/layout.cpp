// The layout pass of the builder page and the texts its drop-downs list.
#include "plugins/querysmith/paint/layout.h"

#include <algorithm>

namespace querysmith {

namespace {

// Computes where everything on the builder page sits and which texts its drop-downs show.
// LayoutSqlBuilderPage rebuilds the region and label lists from the form state, the window size
// and measured text widths; hit testing and lookup then read those lists, so a layout must have
// run first. Form regions are stored in unscrolled content coordinates and moved to the window by
// WindowRect, while the fixed ones are already in window coordinates. Pointers returned by HitTest
// and Find last until the next layout clears the list.
std::vector<std::wstring> Labels(const LabelledItem* items, int n) {
  std::vector<std::wstring> out;
  for (int i = 0; i < n; ++i) out.push_back(SgText(items[i].key, items[i].label));
  return out;
}

// Keeps table order, so a position in this list is the op value stored in the row.
std::vector<std::wstring> OperatorLabels(int32_t field) {
  std::vector<std::wstring> out;
  const SqlOperatorTable t = OperatorsOf(field);
  for (int32_t i = 0; i < t.count; ++i) out.push_back(OperatorLabel(field, i));
  return out;
}

// The pointer goes into the conditions vector and is valid until rows are added or removed.
const SqlCondition* Row(const SqlBuilderState& s, int32_t row) {
  return row >= 0 && row < static_cast<int32_t>(s.conditions.size()) ? &s.conditions[row] : nullptr;
}

// Carries the arguments of one layout run. px and Ui take unscaled design sizes and return scaled
// ones, whereas Region and Label expect numbers that are scaled already.
struct Pass {
  SqlBuilderState* s;
  float scale;
  TextMeasure* m;
  BuilderLayout* out;
  float px(float v) const { return v * scale; }
  float Ui(const std::wstring& t, float size, bool bold = false) {
    return m->Width(t, FontSpec{size * scale, bold, false});
  }
  // Marks the region as scrolling with the form; fixed regions are pushed separately at the end of
  // the layout.
  void Region(BuilderHitKind kind, float x, float y, float w, float h, int32_t index = -1, int32_t sub = -1) {
    out->regions.push_back({kind, {x, y, w, h}, index, sub, true});
  }
  void Label(float x, float y, float w, float h, const std::wstring& text) { out->labels.push_back({{x, y, w, h}, text}); }
};

}  // namespace

// Only y changes, as the form pane starts at x 0. A region at y 100 with the pane at 40 and a
// scroll of 30 lands at 110.
RectF BuilderLayout::WindowRect(const BuilderHitRegion& r) const {
  if (!r.scrollsWithForm) return r.rect;
  return {r.rect.x, r.rect.y + formPane.y - formScroll, r.rect.w, r.rect.h};
}

// Walks from the last region to the first, so where two overlap the one added later wins.
const BuilderHitRegion* BuilderLayout::HitTest(float x, float y) const {
  for (size_t i = regions.size(); i-- > 0;) {
    const BuilderHitRegion& r = regions[i];
    // Form regions answer only inside the form pane they scroll in.
    if (r.scrollsWithForm && !formPane.Contains(x, y)) continue;
    if (WindowRect(r).Contains(x, y)) return &r;
  }
  return nullptr;
}

// Returns the first match and does not look at sub: the column checks share index -1, so a search
// for that kind yields column 0.
const BuilderHitRegion* BuilderLayout::Find(BuilderHitKind kind, int32_t index) const {
  for (const BuilderHitRegion& r : regions)
    if (r.kind == kind && r.index == index) return &r;
  return nullptr;
}

// The field matters for kValueBox alone, which is a list for file types and time presets and a
// text field otherwise. IsTextFieldKind holds the opposite test, and the two must change together.
bool IsDropdownKind(BuilderHitKind kind, int32_t field) {
  switch (kind) {
    case kModeDropdown:
    case kGroupDropdown:
    case kJoinDropdown:
    case kFieldDropdown:
    case kOperatorDropdown:
    case kUnitDropdown:
    case kUnit2Dropdown:
    case kOrderDropdown:
    case kOrderDirDropdown:
    case kThenDropdown:
    case kThenDirDropdown:
    case kTemplateDropdown: return true;
    case kValueBox: return field == kFieldFileType || field == kFieldModTime;
    default: return false;
  }
}

bool IsTextFieldKind(BuilderHitKind kind, int32_t field) {
  switch (kind) {
    case kHavingField:
    case kValue2Field:
    case kValue3Field:
    case kLimitField: return true;
    case kValueBox: return field != kFieldFileType && field != kFieldModTime;
    default: return false;
  }
}

// The minimum is unscaled. At scale 1.5, with a minimum of 60 and a widest text of 100, the result
// is max(90, 139) = 139; no options give the scaled minimum.
float MeasureOptionsWidth(const std::vector<std::wstring>& options, float minimum, float scale, TextMeasure* m) {
  float widest = 0;
  for (const std::wstring& o : options) widest = std::max(widest, m->Width(o, FontSpec{12 * scale, false, false}));
  return std::max(minimum * scale, widest + 26 * scale);
}

// False means the kind has no list or needs a row that does not exist. The list position doubles
// as the stored value for most kinds, so items must stay in the order of the state's codes.
bool DropdownItems(const SqlBuilderState& s, BuilderHitKind kind, int32_t row, std::vector<std::wstring>* items,
                   int32_t* selected) {
  const SqlCondition* r = Row(s, row);
  *selected = -1;
  switch (kind) {
    case kModeDropdown: *items = Labels(kModeRows, 3), *selected = s.selectMode; break;
    case kGroupDropdown: *items = Labels(kGroupRows, 6), *selected = s.groupBy; break;
    case kOrderDropdown: *items = Labels(kOrderRows, 7), *selected = s.orderBy; break;
    case kThenDropdown: *items = Labels(kOrderRows, 7), *selected = s.thenBy; break;
    case kOrderDirDropdown:
    case kThenDirDropdown:
      *items = {SgText("Desc", L"降序"), SgText("Asc", L"升序")};
      *selected = (kind == kOrderDirDropdown ? s.orderAsc : s.thenAsc) ? 1 : 0;
      break;
    // Applying a template is an action and not a stored choice, so no item is selected.
    case kTemplateDropdown:
      items->clear();
      for (int i = 0; i < kTemplateCount; ++i) items->push_back(TemplateLabel(i));
      break;
    case kJoinDropdown:
      if (!r) return false;
      *items = {L"AND", L"OR"}, *selected = r->joinOr;
      break;
    case kFieldDropdown:
      if (!r) return false;
      items->clear();
      for (int32_t k = 0; k < kFieldKindCount; ++k) items->push_back(FieldKindLabel(k));
      *selected = r->field;
      break;
    case kOperatorDropdown:
      if (!r) return false;
      *items = OperatorLabels(r->field), *selected = r->op;
      break;
    case kUnitDropdown:
    case kUnit2Dropdown:
      if (!r) return false;
      *items = {kSizeUnitTexts[0], kSizeUnitTexts[1], kSizeUnitTexts[2], kSizeUnitTexts[3]};
      *selected = kind == kUnitDropdown ? r->unit : r->unit2;
      break;
    case kValueBox:
      if (!r) return false;
      if (r->field == kFieldFileType) {
        items->clear();
        // If two categories share a name, the first is selected; a value that is not in the list
        // leaves the selection at -1.
        for (size_t i = 0; i < s.fileTypes.size(); ++i) {
          items->push_back(s.fileTypes[i].name);
          if (*selected < 0 && s.fileTypes[i].name == r->value) *selected = static_cast<int32_t>(i);
        }
      } else if (r->field == kFieldModTime) {
        items->clear();
        for (int i = 0; i < 6; ++i) items->push_back(PresetLabel(i));
        *selected = r->preset;
      } else {
        return false;
      }
      break;
    default: return false;
  }
  // Guards against stored codes outside the list: a groupBy of 9 among six items becomes -1, which
  // lets callers index with a non-negative selection.
  if (*selected < -1 || *selected >= static_cast<int32_t>(items->size())) *selected = -1;
  return true;
}

// The text of the closed drop-down. A missing row gives an empty text.
std::wstring DropdownFaceText(const SqlBuilderState& s, BuilderHitKind kind, int32_t row) {
  const SqlCondition* r = Row(s, row);
  switch (kind) {
    case kTemplateDropdown: return SgText("TplPlaceholder", L"-- 常用模板 --");
    case kOrderDirDropdown: return s.orderAsc ? SgText("Asc", L"升序") : SgText("Desc", L"降序");
    case kThenDirDropdown: return s.thenAsc ? SgText("Asc", L"升序") : SgText("Desc", L"降序");
    case kJoinDropdown: return r ? (r->joinOr ? L"OR" : L"AND") : L"";
    case kFieldDropdown: return r ? FieldKindLabel(r->field) : L"";
    case kOperatorDropdown: return r ? OperatorLabel(r->field, r->op) : L"";
    case kUnitDropdown: return r && r->unit >= 0 && r->unit < 4 ? kSizeUnitTexts[r->unit] : L"";
    case kUnit2Dropdown: return r && r->unit2 >= 0 && r->unit2 < 4 ? kSizeUnitTexts[r->unit2] : L"";
    case kValueBox:
      if (!r) return L"";
      // A category is shown from the row itself, so it stays visible even when the loaded list
      // does not contain it.
      return r->field == kFieldModTime ? PresetLabel(r->preset) : r->value;
    default: break;
  }
  // Mode, grouping and the two order columns arrive here and take their text from the open list's
  // selected item.
  std::vector<std::wstring> items;
  int32_t selected = -1;
  if (!DropdownItems(s, kind, row, &items, &selected) || selected < 0) return L"";
  return items[selected];
}

// Sections are placed from top to bottom, each starting at the bottom of the one before, so their
// order here is fixed. The scroll offsets are read from the state and from the layout object and
// clamped in place, so the same layout object has to be passed from run to run.
void LayoutSqlBuilderPage(SqlBuilderState* s, float W, float H, float scale, TextMeasure* m, BuilderLayout* o) {
  Pass p{s, scale, m, o};
  o->scale = scale;
  o->regions.clear();
  o->labels.clear();
  // 1. Panes.
  float L = std::max(p.px(380), 0.54f * W);
  // Keeps 320 for the preview when the window allows it. At scale 1 a width of 1000 gives a form
  // of 540; a width of 600 first gives 380, leaving 220, so the form shrinks to 280.
  if (W - L < p.px(320) && W > p.px(320)) L = W - p.px(320);
  // 88 is the title bar's 40 plus the footer's 48.
  const float paneH = H - p.px(88);
  o->titleBar = {0, 0, W, p.px(40)};
  o->formPane = {0, p.px(40), L, paneH};
  o->previewPane = {L, p.px(40), W - L, paneH};
  o->footer = {0, H - p.px(48), W, p.px(48)};
  o->previewHeader = {L, p.px(40), W - L, p.px(34)};
  o->statusLine = {L, p.px(40) + paneH - p.px(25), W - L, p.px(25)};
  o->templateStrip = {L, o->statusLine.y - p.px(46), W - L, p.px(46)};
  // The box takes what the other strips leave. For a height of 600 at scale 1 the header ends at
  // 74, the status line starts at 527 and the template strip at 481, so the box is 407 high.
  o->previewBox = {L, o->previewHeader.Bottom(), W - L, o->templateStrip.y - o->previewHeader.Bottom()};

  // 2. Form geometry.
  const float cx = p.px(26), cr = L - p.px(26), boxX = p.px(14), boxW = L - p.px(28);
  float y = p.px(12);

  // 3. Output section.
  float y0 = y;
  // The 36 leaves room for the section's heading; y0 keeps the section's top until its height is
  // known.
  y = y0 + p.px(36);
  {
    const std::wstring mode = SgText("Mode", L"模式");
    const float lw = p.Ui(mode, 12);
    p.Label(cx, y, lw, p.px(28), mode);
    std::vector<std::wstring> modes = Labels(kModeRows, 3);
    p.Region(kModeDropdown, cx + lw + p.px(8), y, MeasureOptionsWidth(modes, 60, scale, m), p.px(28));
    y += p.px(35);
  }
  if (s->selectMode == 1) {
    // A third of the width between cx and cr. Twelve checks fill four lines, so column 7 sits in
    // the second place of the third line; its number goes into sub.
    const float F = (L - p.px(28) - p.px(24)) / 3;
    for (int i = 0; i < kColumnCount; ++i)
      p.Region(kColumnCheck, cx + (i % 3) * F, y + p.px(24) * (i / 3), F, p.px(20), -1, i);
    y += 4 * p.px(24) + p.px(7);
  } else if (s->selectMode == 2) {
    const std::wstring agg = SgText("Agg", L"聚合");
    const float lw = p.Ui(agg, 12);
    const float startX = cx + lw + p.px(8);
    float x = startX, lineTop = y;
    for (int i = 0; i < kAggregateCount; ++i) {
      const float w = p.Ui(kAggregateExprs[i], 11) + p.px(20);
      // The first chip of a line is never wrapped, so one wider than the line stays where it is
      // instead of leaving an empty line.
      if (x > startX && x + w > cr) {
        x = startX;
        lineTop += p.px(26);
      }
      p.Region(kAggregateChip, x, lineTop, w, p.px(22), -1, i);
      x += w + p.px(6);
    }
    // The label spans all chip lines: with two of them it is 26 + 22 = 48 high before scaling.
    p.Label(cx, y, lw, lineTop + p.px(22) - y, agg);
    y = lineTop + p.px(22) + p.px(7);
    const std::wstring group = SgText("GroupBy", L"分组");
    const float gw = p.Ui(group, 12);
    p.Label(cx, y, gw, p.px(28), group);
    p.Region(kGroupDropdown, cx + gw + p.px(8), y, MeasureOptionsWidth(Labels(kGroupRows, 6), 70, scale, m), p.px(28));
    y += p.px(35);
    const float hw = p.Ui(L"HAVING", 12);
    p.Label(cx, y, hw, p.px(28), L"HAVING");
    const float hx = cx + hw + p.px(8);
    // Avoids a negative width when the form is very narrow.
    p.Region(kHavingField, hx, y, std::max(0.0f, cr - hx), p.px(28));
    y += p.px(28);
  }
  o->sectionSelect = {boxX, y0, boxW, y + p.px(10) - y0};

  // 4. Conditions.
  y0 = o->sectionSelect.Bottom() + p.px(12);
  y = y0 + p.px(36);
  // Right limit of the value boxes: the delete button takes 24 and the gap before it 6.
  const float R = cr - p.px(30);
  for (int32_t i = 0; i < static_cast<int32_t>(s->conditions.size()); ++i) {
    const SqlCondition& c = s->conditions[i];
    float x = cx;
    // The first row has nothing to join to, so its controls start at the left edge.
    if (i > 0) {
      p.Region(kJoinDropdown, x, y, p.px(62), p.px(28), i);
      x += p.px(68);
    }
    p.Region(kFieldDropdown, x, y, p.px(96), p.px(28), i);
    x += p.px(96) + p.px(6);
    // Sized by the widest label of the kind, so choosing another operator does not shift the boxes
    // after it. A kind without operators still gets a region, of width 0.
    float P = 0;
    for (const std::wstring& label : OperatorLabels(c.field)) P = std::max(P, p.Ui(label, 12) + p.px(26));
    if (OperatorsOf(c.field).count > 0) P = std::max(P, p.px(40));
    // Captures x by reference: each call places a control at the current x and moves on by its
    // width plus a gap of 6.
    auto put = [&](BuilderHitKind kind, float w) {
      p.Region(kind, x, y, w, p.px(28), i);
      x += w + p.px(6);
    };
    put(kOperatorDropdown, P);
    // The value boxes depend on the operator's SQL text rather than its number. The comparisons
    // are case-sensitive: the size operator reads BETWEEN, the time one between.
    const std::wstring op = OperatorSql(c.field, c.op);
    const int32_t field = c.field >= 0 && c.field < kFieldKindCount ? c.field : kFieldCustom;
    switch (field) {
      case kFieldFileType: put(kValueBox, std::min(p.px(120), std::max(cr - x, p.px(60)))); break;
      case kFieldSize:
        put(kValueBox, p.px(90));
        put(kUnitDropdown, p.px(52));
        if (op == L"BETWEEN") {
          put(kValue2Field, p.px(90));
          put(kUnit2Dropdown, p.px(52));
        }
        break;
      case kFieldPath: {
        // Reserves 78 for the subfolder check and 6 for the gap. With R 484 and x 230 at scale 1
        // the box is 170 wide and the check starts at 406.
        const float w = std::max(R - x - p.px(84), p.px(60));
        put(kValueBox, w);
        p.Region(kSubfolderCheck, x, y, std::max(0.0f, R - x), p.px(28), i);
        break;
      }
      case kFieldModTime:
        if (op == L"preset") put(kValueBox, std::max(R - x, p.px(80)));
        // Typed dates use the second and third value fields, because the value box of a time row
        // is the preset list.
        if (op == L"after" || op == L"before") put(kValue2Field, p.px(128));
        if (op == L"between") {
          put(kValue2Field, p.px(128));
          put(kValue3Field, p.px(128));
        }
        break;
      case kFieldFAttr:
      case kFieldScore:
      case kFieldFileNumber: put(kValueBox, p.px(90)); break;
      case kFieldIsDir: break;
      default: put(kValueBox, std::max(R - x, p.px(60))); break;
    }
    // Anchored to the right edge whatever the row contains, and added after the row's other
    // regions, so HitTest tries it first.
    p.Region(kDeleteRowButton, cr - p.px(24), y + p.px(2), p.px(24), p.px(24), i);
    y += p.px(34);
  }
  p.Region(kAddConditionButton, cx, y + p.px(2), p.px(88), p.px(26));
  y += p.px(2) + p.px(26);
  o->sectionWhere = {boxX, y0, boxW, y + p.px(10) - y0};

  // 5. Ordering.
  y0 = o->sectionWhere.Bottom() + p.px(12);
  y = y0 + p.px(36);
  {
    float x = cx, lineY = y;
    bool lineEmpty = true;
    // Returns the x for an item of width w, moving to the next line when it would cross cr. The
    // first item of a line is placed even if it is too wide.
    auto flow = [&](float w) {
      if (!lineEmpty && x + w > cr) {
        x = cx;
        lineY += p.px(35);
      }
      const float at = x;
      x += w + p.px(8);
      lineEmpty = false;
      return at;
    };
    const std::wstring order = SgText("Order", L"排序"), then = SgText("Secondary", L"次级");
    const float ow = MeasureOptionsWidth(Labels(kOrderRows, 7), 60, scale, m);
    float w = p.Ui(order, 12);
    // The call stands in its own statement because it may change lineY; within one argument list
    // the order of evaluation would not be defined.
    float at = flow(w);
    p.Label(at, lineY, w, p.px(28), order);
    at = flow(ow);
    p.Region(kOrderDropdown, at, lineY, ow, p.px(28));
    at = flow(p.px(64));
    p.Region(kOrderDirDropdown, at, lineY, p.px(64), p.px(28));
    w = p.Ui(then, 12);
    at = flow(w);
    p.Label(at, lineY, w, p.px(28), then);
    at = flow(ow);
    p.Region(kThenDropdown, at, lineY, ow, p.px(28));
    at = flow(p.px(64));
    p.Region(kThenDirDropdown, at, lineY, p.px(64), p.px(28));
    y = lineY + p.px(35);
  }
  {
    const float lw = p.Ui(L"LIMIT", 12);
    p.Label(cx, y, lw, p.px(28), L"LIMIT");
    const float fx = cx + lw + p.px(8);
    p.Region(kLimitField, fx, y, p.px(120), p.px(28));
    // Stored in the layout so that the text drawn can be the very text measured here.
    o->noShLabel = SgText("NoSH", L"排除系统/隐藏文件 (FAttr !~ '[SH]')");
    const float cw = p.px(18) + p.Ui(o->noShLabel, 12);
    float chx = fx + p.px(120) + p.px(12);
    // The check moves under the LIMIT field when it does not fit beside it, and the section grows
    // by that line.
    if (chx + cw > cr) {
      chx = cx;
      y += p.px(35);
    }
    p.Region(kHideSystemCheck, chx, y + p.px(4), cw, p.px(20));
    o->sectionOrder = {boxX, y0, boxW, y + p.px(28) + p.px(10) - y0};
  }

  // 6. Hint.
  const std::wstring hint = SgText("Hint", L"搜索词原样交给Tolvar, 自动识别为 SQL 后按 SQL 执行 (无视通配符/正则设置); "
                                           L"匹配文件直接显示在主窗口文件列表。可手动修改右侧预览后执行。");
  // The height depends on the wrapping at boxW, so a narrower form makes the hint and the
  // scrollable content taller.
  o->hintRect = {boxX, o->sectionOrder.Bottom() + p.px(12), boxW,
                 m->WrappedHeight(hint, FontSpec{11 * scale, false, false}, boxW)};
  o->formContentHeight = o->hintRect.Bottom() + p.px(12);

  // 7. Scroll extents.
  o->formMaxScroll = std::max(0.0f, o->formContentHeight - o->formPane.h);
  // Removing rows can leave the old offset past the end: content of 700 in a pane of 512 allows
  // 188, so an offset of 250 becomes 188. The regions above hold unscrolled positions and need no
  // second pass.
  o->formScroll = std::clamp(o->formScroll, 0.0f, o->formMaxScroll);
  const float lineH = kPreviewLineHeight * scale;
  const float n = static_cast<float>(s->preview.lines.size());
  s->preview.scrollY = std::clamp(s->preview.scrollY, 0.0f, std::max(0.0f, n * lineH - (o->previewBox.h - p.px(24))));
  float widest = 0;
  for (const std::wstring& line : s->preview.lines)
    widest = std::max(widest, m->Width(line, FontSpec{12 * scale, false, true}));
  o->previewScrollX = std::clamp(o->previewScrollX, 0.0f, std::max(0.0f, widest - (o->previewBox.w - p.px(28))));

  // 8. Fixed regions.
  auto fixed = [&](BuilderHitKind kind, RectF r) { o->regions.push_back({kind, r, -1, -1, false}); };
  // Measured in bold at size 13; the copy button is placed from this width, so a longer
  // translation pushes it to the right.
  const float runW = p.Ui(SgText("Run", L"填入搜索框执行"), 13, true) + p.px(44);
  o->runRect = {p.px(14), o->footer.y + p.px(8), runW, p.px(32)};
  o->copyRect = {o->runRect.Right() + p.px(8), o->runRect.y, p.Ui(SgText("Copy", L"复制 SQL"), 12) + p.px(32), p.px(32)};
  // Fixed regions come after the form's, so HitTest meets them first.
  fixed(kRunButton, o->runRect);
  fixed(kCopyButton, o->copyRect);
  fixed(kCloseButton, {W - p.px(38), p.px(4), p.px(32), p.px(32)});
  fixed(kTemplateDropdown,
        {o->templateStrip.x + p.px(12), o->templateStrip.y + p.px(8), o->previewPane.w - p.px(24), p.px(30)});
  fixed(kPreviewBox, o->previewBox);
}

RectF PreviewLineRect(const BuilderLayout& l, const PreviewState& e, size_t line) {
  const float lineH = kPreviewLineHeight * l.scale;
  return {l.previewBox.x, l.previewBox.y + 12 * l.scale - e.scrollY + static_cast<float>(line) * lineH, l.previewBox.w,
          lineH};
}

}  // namespace querysmith
