// Stage-list parser: every refusal message, the stage numbers, and the words
// it accepts.
#include "engine/search/query/stage_list.h"

#include <gtest/gtest.h>

namespace {

using namespace rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun;
using rg_TolvarMoKuai_json::rg_HaXiBiao7;

// Stage numbers count from 1: the case whose second element is {} expects 2. The stage of an
// accepted row is not read.
struct StageCase {
  const wchar_t* text;
  const wchar_t* message;  // null: accepted
  int32_t stage;           // 0: no "阶段"
};

// Puts a comma before each element except the first, so n = 2 gives [e,e] and n = 0 gives [].
zem::Text Repeat(const zem::Text& element, int n) {
  zem::Text t = L"[";
  for (int i = 0; i < n; ++i) t += (i ? L"," : L"") + element;
  return t + L"]";
}

TEST(StageList, MessagesAndStageNumbers) {
  const StageCase cases[] = {
      {L"{\"搜索模式\":\"通配符\"}", L"JSON解析失败, 应为数组: [{\"搜索模式\":\"通配符\",\"搜索词\":\"你好\"}, ...]", 0},
      {L"not json", L"JSON解析失败, 应为数组: [{\"搜索模式\":\"通配符\",\"搜索词\":\"你好\"}, ...]", 0},
      {L"[]", L"阶段列表为空, 至少需要一个搜索阶段", 0},
      {L"[\"abc\"]", L"阶段元素必须是对象: {\"搜索模式\":\"..\",\"搜索词\":\"..\"}", 1},
      {L"[{\"搜索模式\":\"正则\",\"搜索词\":\"a\"},{}]", L"阶段元素必须是对象: {\"搜索模式\":\"..\",\"搜索词\":\"..\"}", 2},
      {L"[{\"搜索模式\":\"多重搜索\",\"搜索词\":\"a\"}]", L"多重搜索里面不允许嵌套多重搜索", 1},
      {L"[{\"搜索模式\":\"xx\",\"搜索词\":\"a\"}]",
       L"未知的搜索模式: \"xx\" (支持: 通配符/正则/SQL/SQL语句/Lua/Lua过滤/脚本)", 1},
      {L"[{\"搜索词\":\"a\"}]", L"未知的搜索模式: \"\" (支持: 通配符/正则/SQL/SQL语句/Lua/Lua过滤/脚本)", 1},
      {L"[{\"搜索模式\":\"通配符\",\"搜索词\":\"   \"}]", L"搜索词不能为空", 1},
      {L"[{\"搜索模式\":\"通配符\",\"搜索词\":\"a\",\"匹配目标\":\"xx\"}]",
       L"未知的匹配目标: \"xx\" (支持: 自动/路径/完整文件名/主文件名/扩展名)", 1},
      {L"[{\"搜索模式\":\"SQL\",\"搜索词\":\"Size>1\",\"匹配目标\":\"路径\"}]",
       L"匹配目标只支持 通配符/正则 阶段(SQL用WHERE列、Lua用脚本字段自选比对文本)", 1},
      {L"[{\"搜索模式\":\"Lua\",\"搜索词\":\"x\",\"排序升序\":true}]", L"排序升序 要配非空的 排序字段 才有意义", 1},
      {L"[{\"搜索模式\":\"通配符\",\"搜索词\":\"a\",\"排序字段\":\"n\"}]",
       L"排序字段 只支持 Lua过滤 阶段(统计列由该阶段脚本 output.GetKeyIndex 建): \"n\"", 1},
      // Accepted forms.
      {L"[{\"搜索模式\":\"sql\",\"搜索词\":\"Size>1\",\"匹配目标\":\"自动\"},{\"搜索模式\":\" Lua \",\"搜索词\":\"x\"},"
       L"{\"搜索模式\":\"脚本\",\"搜索词\":\"y\",\"排序字段\":\"n\",\"排序升序\":\"true\"}]",
       nullptr, 0},
      {L"\xFF3B\xFF5B\"搜索模式\"\xFF1A\"正则\"\xFF0C\"搜索词\"\xFF1A\"a\"\xFF5D\xFF3D", nullptr, 0},
  };
  for (const StageCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "case " << (&c - cases));
    // Both results are made anew for each case, so stages or error members from one text cannot
    // affect the checks of the next.
    std::vector<rg_DuoChongSouSuoJieDuan> stages;
    rg_HaXiBiao7 error;
    const int32_t n = ParseStageList(c.text, stages, &error);
    // An accepted text must return a positive count and also leave the error table without
    // members.
    if (!c.message) {
      EXPECT_GT(n, 0) << error.ToText();
      EXPECT_EQ(error.Count(), 0);
      continue;
    }
    EXPECT_EQ(n, -1);
    SCOPED_TRACE(error.ToText());
    EXPECT_EQ(error.GetText(L"错误类型"), L"多重搜索错误");
    EXPECT_EQ(error.GetText(L"错误信息"), c.message);
    // Compares presence, not value: a refusal of the whole list, such as [] or text that is no
    // array, must lack the stage member altogether rather than carry 0.
    EXPECT_EQ(error.HasMember(L"阶段") != 0, c.stage != 0);
    if (c.stage) EXPECT_EQ(error.GetInt(L"阶段"), c.stage);
  }
}

TEST(StageList, CountLimits) {
  const zem::Text element = L"{\"搜索模式\":\"通配符\",\"搜索词\":\"a\"}";
  std::vector<rg_DuoChongSouSuoJieDuan> stages;
  rg_HaXiBiao7 error;
  EXPECT_EQ(ParseStageList(Repeat(element, 32), stages, &error), 32);
  EXPECT_EQ(stages.size(), 32u);
  stages.clear();
  // The limit is inclusive: 32 elements parse, and 33 refuse the whole list, which is why the
  // error names no stage.
  EXPECT_EQ(ParseStageList(Repeat(element, 33), stages, &error), -1);
  EXPECT_EQ(error.GetText(L"错误信息"), L"阶段数量过多(最多32个阶段)");
  EXPECT_FALSE(error.HasMember(L"阶段"));
}

TEST(StageList, StageFieldsAreTrimmedAndTyped) {
  std::vector<rg_DuoChongSouSuoJieDuan> stages;
  const zem::Text text =
      L"[{\"搜索模式\":\"\x3000正则 \",\"搜索词\":\"  \\\\.txt$\\t\",\"匹配目标\":\" EXT \"},"
      L"{\"搜索模式\":\"Lua过滤\",\"搜索词\":\"return true\",\"排序字段\":\" 大小\",\"排序升序\":1},"
      L"{\"搜索模式\":\"SQL语句\",\"搜索词\":\"Size > 1\"}]";
  // A null error pointer is allowed here. ASSERT stops the test on a wrong count, since the lines
  // below index stages 0 to 2.
  ASSERT_EQ(ParseStageList(text, stages, nullptr), 3);
  EXPECT_EQ(stages[0].mode, 1);
  // Two escape layers apply: the JSON text holds two backslashes and \t, which decode to one
  // backslash and a tab. Trimming then removes the leading spaces and the tab.
  EXPECT_EQ(stages[0].keyword, L"\\.txt$");
  EXPECT_EQ(stages[0].matchTarget, 4);
  EXPECT_EQ(stages[1].mode, -3);
  EXPECT_EQ(stages[1].sortField, " \xE5\xA4\xA7\xE5\xB0\x8F");  // untrimmed " 大小"
  // The JSON number 1 switches ascending order on; a stage without the member gets 0, as stages[2]
  // shows.
  EXPECT_EQ(stages[1].ascending, 1);
  EXPECT_EQ(stages[2].mode, 2);
  EXPECT_EQ(stages[2].ascending, 0);
}

// The nested multi-search word has a code of its own, -2, so the parser can refuse it with a
// separate message. An empty mode is unknown, whereas an empty target gives 0, the same code as
// AUTO.
TEST(StageList, Words) {
  const std::pair<const wchar_t*, int32_t> modes[] = {
      {L"通配符", 0}, {L"正则", 1}, {L"sql", 2}, {L"SQL语句", 2}, {L"LUA", -3}, {L"lua过滤", -3}, {L"脚本", -3},
      {L"多重搜索", -2}, {L"", kUnknownWord}, {L"regex", kUnknownWord}};
  for (const auto& m : modes) EXPECT_EQ(StageModeFromText(m.first), m.second) << m.first;
  const std::pair<const wchar_t*, int32_t> targets[] = {
      {L"", 0}, {L"AUTO", 0}, {L"完整路径", 1}, {L"FullPath", 1}, {L"fullname", 2}, {L"不含扩展名", 3},
      {L"NameWithoutExt", 3}, {L"后缀", 4}, {L"Suffix", 4}, {L"name", kUnknownWord}};
  for (const auto& t : targets) EXPECT_EQ(StageTargetFromText(t.first), t.second) << t.first;
}

}  // namespace
