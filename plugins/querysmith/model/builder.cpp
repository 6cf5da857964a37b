// The form's model and its SQL text: defaults, the six lines of the SELECT,
// the preview's lines, and the Copy and Run actions.
#include <algorithm>
#include <cwchar>

#include "plugins/querysmith/model/model.h"

namespace querysmith {

// Entry i belongs to the flag columns[i], so reordering the names changes what a stored tick
// selects. The last entry is an expression, not a plain column; SelectList pastes the texts
// unquoted.
const wchar_t* const kColumnNames[kColumnCount] = {L"Path", L"ParentPath", L"AnyParent", L"FName",
                                                   L"Ext",  L"Size",       L"ModTime",   L"FileType",
                                                   L"IsDir", L"FAttr",     L"FileContent", L"MD5(FileContent)"};

// Entry 0 goes out in aggregate mode whatever aggregates[0] holds, so the list there cannot be
// empty. The other entries follow their flags.
const wchar_t* const kAggregateExprs[kAggregateCount] = {L"COUNT(*)",     L"SUM(Size)", L"AVG(Size)",
                                                         L"MIN(ModTime)", L"MAX(Size)", L"COUNT(DISTINCT Ext)"};

// groupBy is an index into this table. Row 0 has a null SQL text, which must not reach a
// std::wstring, so BuildSqlText tests for groupBy > 0 first.
const LabelledItem kGroupRows[6] = {
    {"GroupNone", L"(不分组)", nullptr},          {"GroupFileType", L"FileType 类型", L"FileType"},
    {"GroupExt", L"Ext 扩展名", L"Ext"},           {"GroupIsDir", L"IsDir 目录标记", L"IsDir"},
    {"GroupParent", L"ParentPath 父目录", L"ParentPath"}, {"GroupFName", L"FName 文件名", L"FName"},
};

// Both orderBy and thenBy index this table, and row 0 again has no SQL text.
const LabelledItem kOrderRows[7] = {
    {"None", L"(无)", nullptr},
    {"OrderSize", L"Size 大小", L"Size"},
    {"OrderModTime", L"ModTime 修改时间", L"ModTime"},
    {"OrderFName", L"FName 文件名", L"FName"},
    {"OrderExt", L"Ext 扩展名", L"Ext"},
    {"OrderPath", L"Path 路径", L"Path"},
    {"OrderFileType", L"FileType 类型", L"FileType"},
};

const LabelledItem kModeRows[3] = {
    {"ModeStar", L"SELECT * (全部字段)", nullptr},
    {"ModeCols", L"指定字段", nullptr},
    {"ModeAgg", L"聚合统计", nullptr},
};

namespace {

// Builds what stands between SELECT and FROM. In mode 1, ticks at 0 and 5 give "Path, Size", in
// table order and not in the order of ticking.
std::wstring SelectList(const SqlBuilderState& s) {
  std::wstring list;
  if (s.selectMode == 1) {
    for (int i = 0; i < kColumnCount; ++i) {
      if (!s.columns[i]) continue;
      if (!list.empty()) list += L", ";
      list += kColumnNames[i];
    }
    // With nothing ticked the list falls back to the star, since "SELECT  FROM alltable" would not
    // parse.
    return list.empty() ? L"*" : list;
  }
  if (s.selectMode == 2) {
    list = kAggregateExprs[0];
    for (int i = 1; i < kAggregateCount; ++i)
      if (s.aggregates[i]) list += std::wstring(L", ") + kAggregateExprs[i];
    return list;
  }
  return L"*";
}

// Works in two passes: first it collects the rows that yield SQL, then it joins them. A row left
// out thus leaves no dangling AND or OR, and items.size() counts just the rows in use. Rows A and
// "OR B" with the hidden filter on give "WHERE (A OR B) AND FAttr !~ '[SH]'".
std::wstring WhereLine(const SqlBuilderState& s) {
  struct Item {
    std::wstring sql;
    bool joinOr;
    bool custom;
  };
  std::vector<Item> items;
  for (const SqlCondition& c : s.conditions) {
    std::wstring sql = ConditionToSql(c);
    // A field outside the known range counts as Custom here, as it does in ConditionToSql, because
    // its value is then SQL as typed and needs the same parentheses.
    if (!sql.empty()) items.push_back({std::move(sql), c.joinOr != 0, c.field < 0 || c.field >= kFieldCustom});
  }
  std::wstring rows;
  bool anyOr = false, anyCustom = false;
  for (const Item& item : items) {
    // The first row in use has nothing before it, so its own joinOr is ignored and does not set
    // anyOr.
    if (!rows.empty()) {
      rows += item.joinOr ? L" OR " : L" AND ";
      anyOr = anyOr || item.joinOr;
    }
    anyCustom = anyCustom || item.custom;
    // A Custom row's own OR must not reach past it to the rows beside it.
    rows += item.custom && items.size() > 1 ? L"(" + item.sql + L")" : item.sql;
  }
  if (!s.hideSystemHidden) return rows.empty() ? L"" : L"WHERE " + rows;
  // AND binds tighter than OR: without the parentheses a hidden file that
  // matches the row after an OR (or a Custom row's own OR) would get through.
  if ((anyOr || anyCustom) && !rows.empty()) rows = L"(" + rows + L")";
  return L"WHERE " + (rows.empty() ? std::wstring() : rows + L" AND ") + L"FAttr !~ '[SH]'";
}

// The row must be 1 to 6: row 0 would build a string from a null pointer. BuildSqlText checks the
// range before calling.
std::wstring OrderItem(int32_t row, bool asc) {
  return std::wstring(kOrderRows[row].sql) + (asc ? L" ASC" : L" DESC");
}

}  // namespace

std::wstring TrimSqlText(const std::wstring& text) {
  const wchar_t* blanks = L" \t\r\n";
  size_t a = text.find_first_not_of(blanks);
  if (a == std::wstring::npos) return L"";
  size_t b = text.find_last_not_of(blanks);
  return text.substr(a, b - a + 1);
}

// Reads the state without changing it, so RunSqlInHost can call it again to compare. The clauses
// are pushed in the order SQL demands, one to a line, and an empty clause adds no line.
std::wstring BuildSqlText(const SqlBuilderState& s) {
  std::vector<std::wstring> lines;
  lines.push_back(L"SELECT " + SelectList(s) + L" FROM alltable");
  std::wstring where = WhereLine(s);
  if (!where.empty()) lines.push_back(where);
  if (s.selectMode == 2 && s.groupBy > 0 && s.groupBy < 6) lines.push_back(std::wstring(L"GROUP BY ") + kGroupRows[s.groupBy].sql);
  // HAVING is laid out only in aggregate mode; elsewhere the engine refuses
  // it and the user could neither see nor clear it.
  std::wstring having = TrimSqlText(s.having);
  if (s.selectMode == 2 && !having.empty()) lines.push_back(L"HAVING " + having);
  std::wstring order;
  if (s.orderBy > 0 && s.orderBy < 7) order = OrderItem(s.orderBy, s.orderAsc);
  // The second key also works without the first: orderBy 0 and thenBy 1 descending give "ORDER BY
  // Size DESC", with no comma.
  if (s.thenBy > 0 && s.thenBy < 7) order += (order.empty() ? L"" : L", ") + OrderItem(s.thenBy, s.thenAsc);
  if (!order.empty()) lines.push_back(L"ORDER BY " + order);
  std::wstring limit = TrimSqlText(s.limit);
  if (!limit.empty()) lines.push_back(L"LIMIT " + limit);
  std::wstring out;
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? L"\n" : L"") + lines[i];
  return out;
}

// Leaves at least one line even for an empty text, and RegenerateSql relies on that when it
// indexes lines. "a\nb" gives two lines; a text ending in a line feed gets an empty last one.
void SplitPreviewLines(SqlBuilderState* s) {
  std::vector<std::wstring>& lines = s->preview.lines;
  lines.clear();
  size_t start = 0;
  for (;;) {
    size_t lf = s->sqlText.find(L'\n', start);
    if (lf == std::wstring::npos) break;
    lines.push_back(s->sqlText.substr(start, lf - start));
    start = lf + 1;
  }
  lines.push_back(s->sqlText.substr(start));
}

void Repaint(SqlBuilder* b) {
  if (b->view) b->view->Repaint();
}

// Rebuilds the preview from the form, which overwrites a template or hand edit held in sqlText.
// Caret and selection are kept but pulled back inside the new, perhaps shorter, text.
void RegenerateSql(SqlBuilder* b) {
  SqlBuilderState& s = b->state;
  s.sqlText = BuildSqlText(s);
  SplitPreviewLines(&s);
  PreviewState& p = s.preview;
  const int32_t last = static_cast<int32_t>(p.lines.size()) - 1;
  // The line is clamped before the column, because the column's limit is the length of the line
  // the caret ends up on.
  if (p.caretLine > last) p.caretLine = last;
  if (p.caretLine < 0) p.caretLine = 0;
  const int32_t len = static_cast<int32_t>(p.lines[p.caretLine].size());
  if (p.caretCol > len) p.caretCol = len;
  if (p.caretCol < 0) p.caretCol = 0;
  if (p.selecting) {
    if (p.anchorLine > last) p.anchorLine = last, p.anchorCol = static_cast<int32_t>(p.lines[last].size());
    p.anchorCol = std::min<int32_t>(p.anchorCol, static_cast<int32_t>(p.lines[p.anchorLine].size()));
  }
  Repaint(b);
}

void ResetSqlBuilder(SqlBuilder* b) {
  // The file types come first because NewConditionRow picks the new row's value from them.
  LoadFileTypeList(b);
  SqlBuilderState& s = b->state;
  s.selectMode = 0;
  for (bool& c : s.columns) c = false;
  for (int i = 0; i < kAggregateCount; ++i) s.aggregates[i] = i == 0;
  s.groupBy = 0;
  s.having.clear();
  s.conditions.clear();
  s.conditions.push_back(NewConditionRow(s.fileTypes));
  s.orderBy = 0;
  s.orderAsc = false;
  s.thenBy = 0;
  s.thenAsc = false;
  s.limit.clear();
  s.hideSystemHidden = true;
  // The fresh preview state goes in before RegenerateSql, which fills its lines and clamps its
  // caret.
  s.preview = PreviewState();
  if (b->view) b->view->ResetInteraction();
  RegenerateSql(b);
  s.statusText = SgText("StatusInit", L"配置条件或选择模板生成 SQL, 点\"填入搜索框执行\"");
}

// Replaces the text and leaves the form's rows alone, so the two differ until the next
// RegenerateSql. It does not repaint; that is left to the caller.
void SetPreviewSql(SqlBuilder* b, const std::wstring& sql) {
  SqlBuilderState& s = b->state;
  s.sqlText = sql;
  SplitPreviewLines(&s);
  s.preview.caretLine = 0;
  s.preview.caretCol = 0;
  s.preview.selecting = false;
}

// Copies the trimmed text. Without a platform no branch applies and the status text stays as it
// was.
void CopySqlToClipboard(SqlBuilder* b) {
  const std::wstring t = TrimSqlText(b->state.sqlText);
  if (t.empty())
    b->state.statusText = SgText("StatusEmpty", L"SQL 为空");
  else if (b->platform && b->platform->WriteClipboard(t))
    b->state.statusText = SgText("StatusCopied", L"SQL 已复制到剪贴板");
  else if (b->platform)
    b->state.statusText = SgText("StatusCopyFailed", L"复制失败: 剪贴板正被占用, 请稍后再试");
  Repaint(b);
}

// Gives a zero-based index, or -1 when no row has a problem.
int32_t FirstMarkedRow(const SqlBuilderState& s) {
  for (size_t i = 0; i < s.conditions.size(); ++i)
    if (!ConditionProblem(s.conditions[i]).empty()) return static_cast<int32_t>(i);
  return -1;
}

namespace {
// The text with every run of blanks and line breaks as one space, trimmed;
// inside quotes ('...', "...") every blank stays, for there it is searched.
std::wstring SqlWords(const std::wstring& text) {
  std::wstring out;
  bool blank = false;
  wchar_t quote = 0;
  for (wchar_t c : TrimSqlText(text)) {
    const bool b = !quote && (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n');
    // A blank is written when the next word begins, not when it is read, so a run of blanks
    // shrinks to one: "a \n b" becomes "a b".
    if (!b) out += blank ? std::wstring(L" ") + c : std::wstring(1, c);
    blank = b;
    // Just the mark that opened a quote closes it, so the apostrophe in "it's" is plain text. A
    // doubled '' closes and reopens at once, which leaves the blanks after it inside the quote.
    if (c == L'\'' || c == L'"') quote = !quote ? c : quote == c ? 0 : quote;
  }
  return out;
}

// Replaces the first occurrence. A translation that lacks the mark comes back unchanged.
std::wstring FillMark(std::wstring text, const wchar_t* mark, const std::wstring& value) {
  const size_t at = text.find(mark);
  if (at != std::wstring::npos) text.replace(at, wcslen(mark), value);
  return text;
}
}  // namespace

void RunSqlInHost(SqlBuilder* b) {
  // The rows' own SQL leaves a marked row out: run, it would search more (or
  // other files) than the rows say; so does a preview that only spaced it
  // out. A template or a hand edit in the preview runs as it is.
  const int32_t marked = FirstMarkedRow(b->state);
  // Equal words mean the preview is still the rows' own SQL, so the search is refused. A preview
  // whose words differ goes on to SendSqlToHost, marked row or not.
  if (marked >= 0 && SqlWords(b->state.sqlText) == SqlWords(BuildSqlText(b->state))) {
    const SqlCondition& row = b->state.conditions[static_cast<size_t>(marked)];
    std::wstring status = SgText("StatusRowInvalid", L"第 {0} 行 ({1}) 生成不了条件, 搜索未执行: {2}");
    // Rows are counted from 1 for the user.
    status = FillMark(status, L"{0}", std::to_wstring(marked + 1));
    status = FillMark(status, L"{1}", FieldKindLabel(row.field));
    b->state.statusText = FillMark(status, L"{2}", ConditionProblem(row));
    Repaint(b);
    return;
  }
  SendSqlToHost(b);
}

void SendSqlToHost(SqlBuilder* b) {
  const std::wstring t = TrimSqlText(b->state.sqlText);
  if (t.empty()) {
    b->state.statusText = SgText("StatusEmpty", L"SQL 为空");
    Repaint(b);
    return;
  }
  if (!b->platform || !b->platform->HasHost()) {
    Repaint(b);
    return;
  }
  const std::string u = WideToUtf8(t);
  ZemWindowToken target = b->state.windowToken;
  // Read before the text is set, so that it describes the search as it stood before this run;
  // CheckRunOutcome passes it back to SearchOutcome.
  int32_t since = b->platform->SearchFingerprint(target);
  int32_t r = b->platform->SetSearchText(target, u, "sql", 1);
  // On this result the call is repeated once with token 0. The fingerprint is read again for the
  // new target, since runCheck must hold a window and a fingerprint that belong together.
  if (r == -5) {
    target = 0;
    since = b->platform->SearchFingerprint(target);
    r = b->platform->SetSearchText(target, u, "sql", 1);
  }
  if (r == 0) {
    b->state.statusText = SgText("StatusRun", L"已填入主窗口搜索框并执行 (Tolvar自动识别 SQL)");
    // The engine answers an SQL error later: the window's timer looks for it.
    b->state.runCheck.active = since >= 0;
    b->state.runCheck.window = target;
    b->state.runCheck.since = since;
    // CheckRunOutcome uses up one tick for a negative answer and stops looking at the fortieth.
    b->state.runCheck.ticksLeft = 40;
  }
  Repaint(b);
}

// Meant to be called repeatedly while runCheck is active; once a check has ended, further calls
// return at once.
void CheckRunOutcome(SqlBuilder* b) {
  auto& check = b->state.runCheck;
  if (!check.active || !b->platform) return;
  std::string message;
  const int32_t outcome = b->platform->SearchOutcome(check.window, check.since, &message);
  // A negative outcome means no answer yet. The tick is counted down just in that case, because &&
  // skips its right side otherwise.
  if (outcome < 0 && --check.ticksLeft > 0) return;
  check.active = false;
  // Outcome 1 is the one that brings an error message; any other ending leaves the status text
  // alone.
  if (outcome != 1) return;
  std::wstring status = SgText("StatusRunFailed", L"SQL 有错误, 搜索未执行: {0}");
  const size_t at = status.find(L"{0}");
  if (at != std::wstring::npos) status.replace(at, 3, Utf8ToWide(message));
  b->state.statusText = status;
  Repaint(b);
}

}  // namespace querysmith
