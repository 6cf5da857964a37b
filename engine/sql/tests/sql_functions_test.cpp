// Function operands as output texts and as conditions on hand-made rows.
#include <gtest/gtest.h>

#include "engine/database/database.h"
#include "engine/sql/front/sql_compile.h"
#include "engine/sql/conditions/sql_evaluate.h"
#include "engine/sql/conditions/sql_where.h"
#include "engine/sql/tests/sql_fixture.h"

namespace {

using namespace rg_Zemlok_SQL;
using namespace rg_Zemlok_SQLShuJuLeiXing;

// Checks function operands from two sides: operands filled in by hand are evaluated to text on a
// few rows, and operands built from parsed SQL are compared field by field. Fn supplies the common
// leaf, with the value class derived from the column, and each test then sets just the fields its
// function kind reads.
rg_SQLBianYiBiaoDaShi Fn(int32_t kind, int32_t column) {
  rg_SQLBianYiBiaoDaShi n;
  n.kind = kNodeLeaf;
  n.exprKind = kind;
  n.columnId = column;
  n.valueClass = SqlColumnValueClass(column);
  return n;
}

TEST(SqlFunctions, OutputTexts) {
  rg_WenJianShuJuKu db;
  db.AddField(L"文件大小", L"");
  db.AddField(L"别名", L"");
  db.ResetFieldTable();
  const FileId root = sqltest::AddFixtureRow(db, {"C:", -1, true}, 1);
  const FileId chinese = sqltest::AddFixtureRow(db, {"报告.txt", root, false, 257}, 2);
  const FileId digits = sqltest::AddFixtureRow(db, {"12abc", root, false}, 3);
  const FileId negative = sqltest::AddFixtureRow(db, {"-3", root, false}, 4);
  const FileId letters = sqltest::AddFixtureRow(db, {"abc", root, false}, 5);
  SqlNodeArray none;
  auto text = [&](const rg_SQLBianYiBiaoDaShi& n, FileId id) { return SqlFunctionValueText(db, id, n, none, nullptr); };
  // Length counts characters and octet length counts UTF-8 bytes: 报告.txt has 2 + 4 = 6 characters
  // but 3 + 3 + 4 = 10 bytes.
  EXPECT_EQ(text(Fn(kFnLength, kColFName), chinese), "6");
  EXPECT_EQ(text(Fn(kFnOctetLength, kColFName), chinese), "10");
  auto sub = Fn(kFnSubstring, kColFName);
  // The start is zero-based and the length counts bytes, so a cut can split a character: two bytes
  // of 报 (E6 8A A5) leave E6 8A.
  sub.intValue = 0;
  sub.substrLength = 2;
  EXPECT_EQ(text(sub, chinese), "\xE6\x8A");  // half of 报
  EXPECT_EQ(text(sub, letters), "ab");
  // A negative length gives empty text, not the rest of the string.
  sub.substrLength = -1;
  EXPECT_EQ(text(sub, letters), "");
  sub.substrLength = 0;
  // Start 99 lies past the three bytes of "abc" and yields empty text.
  sub.intValue = 99;
  EXPECT_EQ(text(sub, letters), "");
  auto coalesce = Fn(kFnCoalesce, kColAlias);
  coalesce.textValue = "none";
  EXPECT_EQ(text(coalesce, letters), "none");
  // The row has no alias, so the second column is used, and it wins over the literal "none" still
  // set above.
  coalesce.argColumnId = kColFName;
  EXPECT_EQ(text(coalesce, letters), "abc");
  // Both results are empty for different reasons: the first extension equals "txt", while "abc"
  // has no extension at all.
  auto nullif = Fn(kFnNullIf, kColExt);
  nullif.textValue = "txt";
  EXPECT_EQ(text(nullif, chinese), "");
  EXPECT_EQ(text(nullif, letters), "");
  auto cast = Fn(kFnCast, kColFName);
  // The cast to a number keeps a sign and the leading digits, so "12abc" gives 12; text without
  // leading digits gives 0.
  cast.castTarget = kColSize;
  EXPECT_EQ(text(cast, digits), "12");
  EXPECT_EQ(text(cast, negative), "-3");
  EXPECT_EQ(text(cast, letters), "0");
  auto castText = Fn(kFnCast, kColSize);
  castText.castTarget = kColFName;
  EXPECT_EQ(text(castText, chinese), "257");
  // The digest is taken over the column's text, not over file contents, and is written in
  // upper-case hex.
  EXPECT_EQ(text(Fn(kFnMd5, kColFName), letters), "900150983CD24FB0D6963F7D28E17F72");
  EXPECT_EQ(text(Fn(kFnUpper, kColFName), letters), "ABC");
  auto trunc = Fn(kFnDateTrunc, kColModTime);
  trunc.intValue = 0;
  EXPECT_EQ(text(trunc, letters), "0");
  EXPECT_EQ(text(Fn(42, kColFName), letters), "");
  // CASE: the condition lives in the same node array.
  SqlNodeArray nodes;
  auto& cond = nodes.AppendNew();
  cond.kind = kNodeLeaf;
  cond.columnId = kColIsDir;
  cond.valueClass = 3;
  cond.op = kOpEq;
  cond.boolValue = 1;
  auto kase = Fn(kFnCase, 0);
  // An index into the node array passed at evaluation, so these calls need nodes instead of none.
  kase.conditionNode = 0;
  kase.thenText = "d";
  kase.elseText = "f";
  EXPECT_EQ(SqlFunctionValueText(db, root, kase, nodes, nullptr), "d");
  EXPECT_EQ(SqlFunctionValueText(db, letters, kase, nodes, nullptr), "f");
  kase.conditionNode = -1;  // no usable condition: THEN
  EXPECT_EQ(SqlFunctionValueText(db, letters, kase, nodes, nullptr), "d");
}

TEST(SqlFunctions, OutputOperandBuilders) {
  PgQueryParseResult result{};
  rg_HaXiBiao7 tree;
  // The quotes around "coalesce" make the parser treat it as an ordinary function name; the bare
  // keyword would give a CoalesceExpr node, not the FuncCall path used below.
  ASSERT_EQ(ParsePgSqlToJson(result,
                             "SELECT SUBSTRING(Path, 1, 10), \"coalesce\"(Alias, 'none'), CASE WHEN Size > 5 THEN 'big' "
                             "END FROM alltable",
                             tree),
            1);
  rg_SQLPGChaXunJiHua plan;
  rg_SQLBianYiBiaoDaShi sub, coalesce, kase;
  const std::wstring t = L"stmts[0].stmt.SelectStmt.targetList";
  EXPECT_TRUE(BuildFunctionOperand(plan, tree, t + L"[0].ResTarget.val.FuncCall", kFnSubstring, sub));
  // SQL positions start at 1 and the operand's at 0, so SUBSTRING(Path, 1, 10) is stored as start
  // 0, length 10.
  EXPECT_EQ(sub.intValue, 0);
  EXPECT_EQ(sub.substrLength, 10);
  EXPECT_EQ(sub.columnId, kColPath);
  EXPECT_TRUE(BuildFunctionOperand(plan, tree, t + L"[1].ResTarget.val.FuncCall", kFnCoalesce, coalesce));
  EXPECT_EQ(coalesce.textValue, "none");
  EXPECT_TRUE(BuildCaseOperand(plan, tree, t + L"[2].ResTarget.val.CaseExpr", kase));
  // The WHEN condition is appended to the plan's where nodes. It is the first one there, hence
  // index 0.
  EXPECT_EQ(plan.whereNodes.count(), 1);
  EXPECT_EQ(kase.conditionNode, 0);
  EXPECT_EQ(kase.thenText, "big");
  // A CASE without ELSE falls back to empty text.
  EXPECT_EQ(kase.elseText, "");
  pg_query_free_parse_result(result);
}

}  // namespace
