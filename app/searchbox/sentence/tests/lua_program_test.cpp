// Contains and statistics programs over a scripted chip maker (the real
// extension parser compiles its extension chips), and child conditions in Lua.
#include "app/plainspeech/extension.h"
#include "app/searchbox/sentence/lua_program.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

class LuaProgram : public SearchBoxTest {
 protected:
  void SetUp() override {
    SearchBoxTest::SetUp();
    // 视频 and 文档 become extension chips; 文件夹 a folder chip; 报告 a name chip;
    // 快捷方式 an extension chip; 大于5M a size chip.
    Host().innerChips = [](const ZemContainsTerm& t, ZemChipList* chips) {
      auto add = [&](int dim, const std::wstring& v, int mode = -1, int target = -1) {
        ZemChip c;
        c.dim = dim;
        c.value = v;
        c.mode = mode;
        c.target = target;
        chips->push_back(c);
      };
      const std::wstring& s = t.subject;
      if (s == L"视频" || s == L"文档" || s == L"快捷方式") add(kZemDimExtension, s);
      else if (s == L"文件夹") add(kZemDimSql, L"SELECT * FROM alltable WHERE IsDir = 1");
      else if (s == L"报告") add(kZemDimName, L"报告", 1);
      else if (s == L"文件") add(kZemDimSql, L"SELECT * FROM alltable WHERE IsDir = 0");
      else if (s.find(L"体积大于5M") != std::wstring::npos) add(kZemDimSql, L"SELECT * FROM alltable WHERE Size > 5242880");
      else return false;
      return true;
    };
  }
};

TEST_F(LuaProgram, TheContainsExampleByteForByte) {
  std::wstring p = ZemContainsCapsuleLua(L"3个视频和4个文档", false);
  ASSERT_FALSE(p.empty());
  std::string ext1, ext2;
  ZemExtValueToSql(ext1, "Ext", L"视频", true);
  ZemExtValueToSql(ext2, "Ext", L"文档", true);
  ASSERT_FALSE(ext1.empty());
  // The header lists every extension of the parser's list, one per line.
  EXPECT_EQ(p.find(L"local pos1 = {\n    "), 0u) << U8(p);
  size_t body = p.find(L"\n\nreturn function(f)\n");
  ASSERT_NE(body, std::wstring::npos) << U8(p);
  EXPECT_EQ(p.substr(body),
            L"\n\nreturn function(f)\n"
            L"    if not f.isdir() then return false end\n"
            L"    local cnt1, cnt2 = 0, 0\n"
            L"    for _, c in ipairs(f.children()) do\n"
            L"        local e = db.ext(c, 1)\n"
            L"        if not db.isdir(c) and e and pos1[e] then cnt1 = cnt1 + 1 end\n"
            L"        if not db.isdir(c) and e and pos2[e] then cnt2 = cnt2 + 1 end\n"
            L"    end\n"
            L"    return ((cnt1 >= 3) and (cnt2 >= 4))\n"
            L"end");
  EXPECT_NE(p.find(L"    mp4 = true,\n"), std::wstring::npos);
  EXPECT_NE(p.find(L"local pos2 = {\n"), std::wstring::npos);
}

TEST_F(LuaProgram, TheStatisticsExample) {
  std::wstring p = ZemContainsCapsuleLua(L"视频", true);
  ASSERT_FALSE(p.empty());
  EXPECT_EQ(p.find(L"local k1 = output.GetKeyIndex('视频数量')\n"), 0u) << U8(p);
  EXPECT_NE(p.find(L"    output.SetValue(k1, f.id(), cnt1)\n    return ((cnt1 >= 1))\nend"), std::wstring::npos);
  ZemCapsule c;
  c.statSort = 1;
  ZemCapsuleCompile(&c, kZemDimStatistics, L"视频");
  std::wstring column;
  int32_t order = -1;
  ASSERT_TRUE(ZemCapsuleStatSortColumn(c, &column, &order));
  EXPECT_EQ(column, L"视频数量");
  EXPECT_EQ(order, 1);
  c.statSort = -1;
  EXPECT_FALSE(ZemCapsuleStatSortColumn(c, &column, &order));
}

TEST_F(LuaProgram, ValuesAndResultExpressions) {
  struct Case {
    const wchar_t* value;
    bool statistics;
    const wchar_t* expect;  // in the program; null: refused
  } cases[] = {
      {L"3个视频", true, nullptr},
      {L"多少视频", false, nullptr},
      {L"视频总大小", true, nullptr},  // no size field... only with an engine lacking it
      {L"没有视频", false, L"return ((cnt1 == 0))"},
      {L"三个视频或者4个快捷方式", false, L"return ((cnt1 >= 3)) or ((cnt2 >= 4))"},
      {L"3个文件夹", false, L"        if db.isdir(c) then cnt1 = cnt1 + 1 end"},
      {L"里面有报告", false, L"not db.isdir(c) and (db.match(c, '报告'))"},
      {L"5个文件,每个文件体积大于5M", false, L"and (sz1 and sz1 > 5242880)"},
  };
  for (const Case& c : cases) {
    std::wstring p = ZemContainsCapsuleLua(c.value, c.statistics);
    if (!c.expect) {
      if (std::wstring(c.value) == L"视频总大小") continue;  // checked with an engine below
      EXPECT_EQ(p, L"") << U8(c.value);
      continue;
    }
    EXPECT_NE(p.find(c.expect), std::wstring::npos) << U8(c.value) << "\n" << U8(p);
  }
  EXPECT_EQ(ZemContainsCapsuleLua(L"5个文件,每个文件体积大于5M", false).find(L"cnt2"), std::wstring::npos);
  zem_engine* engine = zem_Create();
  ZemSetEngine(engine);
  EXPECT_EQ(ZemContainsCapsuleLua(L"视频总大小", true), L"");
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
}

TEST_F(LuaProgram, ChildConditions) {
  struct Case {
    const wchar_t* sql;
    bool ok;
    const wchar_t* condition;  // the last condition, or null
    const wchar_t* local;      // the last per-child local, or null
  } cases[] = {
      {L"(Ext IN ('mp4', 'mkv'))", true, nullptr, nullptr},
      {L"IsDir = 1", true, nullptr, nullptr},
      {L"IsDir != 1", false, nullptr, nullptr},
      {L"FileType != '视频'", false, nullptr, nullptr},
      {L"FileType = '视频'", true, L"ty1 == '视频'", L"local ty1 = db.filetype(c)"},
      {L"FileType IN ('视频', '音频')", true, L"ty1 and tySet1[ty1]", L"local ty1 = db.filetype(c)"},
      {L"FileType IN ('a''b', 'c')", true, L"ty1 and tySet1[ty1]", nullptr},
      {L"Score != 0", true, L"rt1 and rt1 ~= 0", L"local rt1 = db.rating(c)"},
      {L"Score = 0", true, L"rt1 and rt1 == 0", nullptr},
      {L"Score >= -5", true, L"rt1 and rt1 >= -5", nullptr},
      {L"Size >= '2GB'", true, L"sz1 and sz1 >= 2147483648", L"local sz1 = db.size(c)"},
      {L"FAttr ~ 'H'", true, L"at1 and at1 & 2 ~= 0", L"local at1 = db.attr(c)"},
      {L"FAttr !~ 'H'", true, L"not (at1 and at1 & 2 ~= 0)", nullptr},
      {L"FAttr ~ 'h'", true, L"at1 and at1 & 2 ~= 0", nullptr},
      {L"FAttr ~ 'U'", false, nullptr, nullptr},
      {L"ModTime >= '1969-12-31 23:00:00'", false, nullptr, nullptr},
      {L"\uFF33ize\u3000>= 10", true, L"sz1 and sz1 >= 10", nullptr},
      {L"Depth > 2", false, nullptr, nullptr},
      {L"", false, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    ZemLuaChildGroup g;
    EXPECT_EQ(ZemCapsuleLuaConditions(c.sql, &g, 1), c.ok) << U8(c.sql);
    if (c.condition) {
      ASSERT_FALSE(g.conditions.empty()) << U8(c.sql);
      EXPECT_EQ(g.conditions.back(), c.condition) << U8(c.sql);
    }
    if (c.local) {
      ASSERT_FALSE(g.locals.empty()) << U8(c.sql);
      EXPECT_EQ(g.locals.back(), c.local) << U8(c.sql);
    }
  }
  ZemLuaChildGroup g;
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"(Ext IN ('mp4', 'mkv'))", &g, 1));
  EXPECT_EQ(g.include, (std::vector<std::wstring>{L"mp4", L"mkv"}));
  EXPECT_TRUE(ZemCapsuleLuaConditions(L"Ext IN ()", &g, 1));
  ZemLuaChildGroup empty;
  EXPECT_FALSE(ZemCapsuleLuaConditions(L"Ext IN ()", &empty, 1));
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"IsDir = 1", &g, 1));
  EXPECT_TRUE(g.wantsFolders);
  ZemLuaChildGroup cat;
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"FileType IN ('视频', '音频')", &cat, 1));
  EXPECT_EQ(cat.declarations.back(), L"local tySet1 = {视频 = true, 音频 = true, }");
  ZemLuaChildGroup quoted;
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"FileType IN ('a''b', 'c')", &quoted, 1));
  EXPECT_EQ(quoted.declarations.back(), L"local tySet1 = {['a\\'b'] = true, c = true, }");
  ZemLuaChildGroup twice;
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"ModTime >= '2024-01-01'", &twice, 1));
  ASSERT_TRUE(ZemCapsuleLuaConditions(L"ModTime < '2024-02-01 10:00'", &twice, 1));
  EXPECT_EQ(twice.locals, std::vector<std::wstring>{L"local tmmtime1 = db.mtime(c)"});
  EXPECT_EQ(ZemLuaTableKey(L"3gp"), L"['3gp']");
  EXPECT_EQ(ZemLuaTableKey(L"do"), L"['do']");
  EXPECT_EQ(ZemLuaTableKey(L"mp4"), L"mp4");
  EXPECT_EQ(ZemLuaStringLiteral(L"a'b\\c]]\nd"), L"'a\\'b\\\\c]]\\nd'");
  // NUL is written with three digits: "\\0" before "12" would read as byte 12.
  EXPECT_EQ(ZemLuaStringLiteral(std::wstring(L"a\0" L"12", 4)), L"'a\\00012'");
  EXPECT_EQ(ZemLuaStringLiteral(std::wstring(L"\0", 1)), L"'\\000'");
}

}  // namespace
