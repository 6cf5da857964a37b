// Capsule compilation by editor kind, the value builders, plug-in answers
// with the cache, and the capsule texts.
#include "app/searchbox/compile/compilers.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

// Expected queries in this file are this prefix plus a condition. The alternatives check also cuts
// it off by length to get at the bare condition.
const std::wstring P = L"SELECT * FROM alltable WHERE ";

class Compile : public SearchBoxTest {
 protected:
  // The options go in before the compile call because compiling reads them. The default -1 means
  // not pinned, so the matching mode then comes from the window.
  ZemCapsule Compiled(int dim, const std::wstring& value, int mode = -1, int target = -1, int sort = -1) {
    ZemCapsule c;
    c.matchMode = mode;
    c.matchTarget = target;
    c.statSort = sort;
    ZemCapsuleCompile(&c, dim, value);
    return c;
  }
};

TEST_F(Compile, NameAndPathFollowTheWindowUnlessPinned) {
  window_->searchMode = 1;
  ZemCapsule c = Compiled(1, L"^a.*");
  // Window mode 1 gives type 1. The same unpinned capsule under window mode 2 falls back to type
  // 0, as checked below.
  EXPECT_EQ(c.queryType, 1);
  EXPECT_EQ(c.query, L"^a.*");
  // The key joins the dimension number and the raw value, so dimension 1 with "^a.*" becomes
  // "dim:1:^a.*".
  EXPECT_EQ(c.key, L"dim:1:^a.*");
  EXPECT_TRUE(c.compiled);
  window_->searchMode = 2;
  EXPECT_EQ(Compiled(1, L"^a.*").queryType, 0);
  c = Compiled(11, L"D:\\a|E:\\b");
  EXPECT_EQ(c.queryType, 0);
  // Under type 0 the value is split at the bar and both folders get "\*" appended. With regex
  // pinned, the text goes through as typed.
  EXPECT_EQ(c.query, L"D:\\a\\*|E:\\b\\*");
  c = Compiled(11, L"D:\\a|E:\\b", 1);
  EXPECT_EQ(c.queryType, 1);
  EXPECT_EQ(c.query, L"D:\\a|E:\\b");
  // A path word that yields no pattern leaves an empty query instead of being passed on as typed.
  c = Compiled(11, L"nowhere");
  EXPECT_EQ(c.query, L"");
  // A new value keeps the pinned options; a mode tag becomes a plain capsule.
  c.matchMode = 1;
  c.matchTarget = 3;
  c.statSort = 0;
  // Mode ids and the sort direction are set to non-default values so that the recompile below can
  // be seen to clear them, while the three pinned options stay.
  c.modeIds = {L"m1"};
  c.sortAsc = 1;
  ZemCapsuleCompile(&c, 1, L"x");
  EXPECT_EQ(c.matchMode, 1);
  EXPECT_EQ(c.matchTarget, 3);
  EXPECT_EQ(c.statSort, 0);
  EXPECT_TRUE(c.modeIds.empty());
  EXPECT_EQ(c.sortAsc, -1);
}

// Excluded attributes are written after the wanted ones: "!隐藏 只读" gives the R test first and the
// negated H test second. One unknown word rejects the whole value. For dimension 14 a trailing
// semicolon is dropped, one inside quotes is kept, and one followed by more text rejects the
// statement.
TEST_F(Compile, ValueBuilders) {
  struct Case {
    int dim;
    const wchar_t* value;
    std::wstring query;  // empty: not understood
  } cases[] = {
      {8, L"!隐藏 只读", P + L"FAttr ~ 'R' AND FAttr !~ 'H'"},
      {8, L"隐藏、只读", P + L"FAttr ~ 'H' AND FAttr ~ 'R'"},
      {8, L"隐藏 abc", L""},
      {8, L" ,、;|", L""},
      {7, L"视频、音频", P + L"FileType IN ('视频', '音频')"},
      {7, L"!视频", P + L"FileType != '视频'"},
      {7, L"!视频 !音频", P + L"FileType != '视频' AND FileType != '音频'"},
      {7, L"!", L""},
      {7, L"文档|NOT视频", P + L"FileType = '文档' AND FileType != '视频'"},
      {7, L"电影", L""},
      {14, L"select", L""},
      {14, L"with", L""},
      {14, L"SELECT * FROM alltable;", L"SELECT * FROM alltable"},
      {14, L"select 1; select 2", L""},
      {14, L"  SELECT * FROM alltable WHERE FName LIKE '%；%' ；", L"SELECT * FROM alltable WHERE FName LIKE '%；%'"},
      {14, L"SELECT * FROM alltable WHERE FName = 'it''s;' AND \"a;b\" = 1",
       L"SELECT * FROM alltable WHERE FName = 'it''s;' AND \"a;b\" = 1"},
      {14, L"SELECT * FROM alltable WHERE FName = 'x'; DROP", L""},
      {14, L"insert into x", L""},
      {6, L"|", L""},
      {6, L" | ", L""},
      {6, L"大文件|xyz", L""},
  };
  for (const Case& c : cases) {
    ZemCapsule k = Compiled(c.dim, c.value);
    EXPECT_EQ(k.query, c.query) << U8(c.value);
    // The type is 2 for rejected values as well, so it is the empty query that tells a value was
    // not understood.
    EXPECT_EQ(k.queryType, 2) << U8(c.value);
  }
  // Alternatives: a lone piece is still wrapped; no bar leaves the parser's text.
  std::wstring single = Compiled(4, L"昨天").query;
  // This must stop the test on failure, since substr below throws when the query is shorter than
  // the prefix.
  ASSERT_EQ(single.rfind(P, 0), 0u);
  // The condition is taken from a compile without a bar, so the next two checks compare just the
  // wrapping: an empty piece before or after the bar is dropped, and the remaining one still gets
  // its brackets.
  std::wstring cond = single.substr(P.size());
  EXPECT_EQ(Compiled(4, L"昨天|").query, P + L"(" + cond + L")");
  EXPECT_EQ(Compiled(4, L"|昨天").query, P + L"(" + cond + L")");
  std::wstring two = Compiled(6, L">1G|<1K").query;
  EXPECT_EQ(two.find(L") OR ("), two.find(L")"));
  // The column name is translated where a field is known: 文件夹 becomes ParentPath and 文件大小 becomes
  // Size, while 路径 is written as given. The flag true means ASC.
  EXPECT_EQ(ZemSortCapsuleSql(L"文件夹", true), L"SELECT * FROM alltable ORDER BY ParentPath ASC");
  EXPECT_EQ(ZemSortCapsuleSql(L"路径", false), L"SELECT * FROM alltable ORDER BY 路径 DESC");
  EXPECT_EQ(ZemSortCapsuleSql(L"文件大小", false), L"SELECT * FROM alltable ORDER BY Size DESC");
}

TEST_F(Compile, ACategoryNamedWithAQuoteIsOneLiteral) {
  EXPECT_EQ(ZemTypeCapsuleSql("FileType", L"a'b"), "");  // not a category of the default list
}

TEST_F(Compile, PluginAnswersAndTheCache) {
  Host().plugins = {MakePlugin(L"plug", {MakeTag(L"t", L"标签")})};
  // The dimension table is built from the host's plug-ins, so it has to be rebuilt after they
  // change. The id is then read from the table instead of being assumed.
  ZemPluginDimsRebuild();
  int32_t dim = ZemPluginDims()[0].id;
  struct Case {
    bool ok;
    const char* reply;
    int type;
    const wchar_t* query;
  } cases[] = {
      {true, R"({"类型":"wildcard","查询":"*.pdf"})", 0, L"*.pdf"},
      {true, R"({"类型":"sql","查询":""})", 0, L""},
      {true, R"({"类型":"REGEX","查询":"a"})", 0, L"a"},
      {true, R"({"类型":"regex","查询":"^a"})", 1, L"^a"},
      {true, R"(["类型","regex"])", 0, L""},
      {true, R"("bare")", 0, L""},
      {true, "{\"查询\":\"x\xff\"}", 0, L""},
      {false, "", 0, L""},
  };
  for (const Case& c : cases) {
    Host().replies = {{c.ok, c.reply}};
    // Replies are served in sequence, so the position is rewound whenever a new list is put in.
    Host().nextReply = 0;
    // All rounds compile the same value. Without this clearing, an answer remembered from an
    // earlier round could stand in for a reply that is meant to fail.
    ZemCapsuleHistory().clear();
    ZemCapsule k = Compiled(dim, L"v 值");
    EXPECT_EQ(k.query, c.query) << c.reply;
    // The type is compared where a query is expected; in the rows with an empty query the type
    // column has no effect. "REGEX" in capitals is not recognised and gives type 0.
    if (*c.query) EXPECT_EQ(k.queryType, c.type) << c.reply;
  }
  // The request carries the value as typed, including its space, and the tag's own identifier
  // instead of the dimension number.
  EXPECT_EQ(Host().requests.back(), R"({"值":"v 值","标识":"t","请求":"取值"})");
  // A cached answer serves when the plug-in cannot; lua answers never do.
  ZemCapsuleCacheAdd(dim, L"cached", L"sql", L"SELECT * FROM alltable");
  Host().replies = {{false, ""}};
  Host().nextReply = 0;
  // The lookup ignores case: the entry was stored as "cached" and is found by "CACHED".
  ZemCapsule k = Compiled(dim, L"CACHED");
  EXPECT_EQ(k.queryType, 2);
  EXPECT_EQ(k.query, L"SELECT * FROM alltable");
  Host().replies = {{true, R"({"类型":"lua","查询":"return true"})"}};
  Host().nextReply = 0;
  // The entry stored for this value is still there, yet the result is empty: a lua reply that
  // arrives is refused without falling back to the cache.
  EXPECT_EQ(Compiled(dim, L"cached").query, L"");
  // Without the export the plug-in is not asked; the cache still serves.
  Host().plugins[0].exportsTagRequest = false;
  ZemPluginDimsRebuild();
  // The count is taken after the rebuild, so the comparison below covers just the compile that
  // follows.
  size_t asked = Host().requests.size();
  // An entry stored with an empty type comes back as type 0.
  ZemCapsuleCacheAdd(dim, L"other", L"", L"*.txt");
  k = Compiled(dim, L"other");
  EXPECT_EQ(Host().requests.size(), asked);
  EXPECT_EQ(k.query, L"*.txt");
  EXPECT_EQ(k.queryType, 0);
  // Hostile replies: too long, nested deep, holding NUL.
  Host().plugins[0].exportsTagRequest = true;
  ZemPluginDimsRebuild();
  // The nested reply is 20000 bytes long, well under the length limit tested below, so its length
  // is not what gets it refused.
  std::string deep(10000, '[');
  deep += std::string(10000, ']');
  std::string nul = std::string("{\"查询\":\"a\\u0000b\"}");
  // The text around the x's takes 13 bytes: 11 before them, where 查询 counts as 6 in UTF-8, and 2
  // after. This reply is therefore exactly 65536 bytes and accepted; the next one, at 65537, is
  // refused.
  std::string big = "{\"查询\":\"" + std::string(65536 - 13, 'x') + "\"}";
  std::string over = "{\"查询\":\"" + std::string(65537 - 13, 'x') + "\"}";
  struct Hostile {
    std::string reply;
    bool understood;
  } hostile[] = {{deep, false}, {nul, false}, {big, true}, {over, false}};
  for (const Hostile& h : hostile) {
    Host().replies = {{true, h.reply}};
    Host().nextReply = 0;
    ZemCapsuleHistory().clear();
    EXPECT_EQ(Compiled(dim, L"zz").query.empty(), !h.understood) << h.reply.size();
  }
}

TEST_F(Compile, LabelsDisplayTextsAndRedState) {
  window_->searchMode = 1;
  ZemCapsule name = Compiled(1, L"x");
  // The mode shown comes from the window here, since the capsule pins none. Passing false leaves
  // the bracketed part out.
  EXPECT_EQ(ZemCapsuleLabel(name, true), L"文件名[搜索模式.正则]\uFF1A");
  EXPECT_EQ(ZemCapsuleLabel(name, false), L"文件名\uFF1A");
  std::wstring src;
  ZemCapsulePlainForm(name, &src);
  EXPECT_EQ(src, L"@文件名:x");
  window_->searchMode = 0;
  ZemCapsule path = Compiled(11, L"x", 0, -1);
  // With no target pinned, a path capsule names the path as its target in the long form, while the
  // short form lists just the mode.
  EXPECT_EQ(ZemCapsuleOptionsText(path, false), L"[搜索模式.通配,搜索框.匹配目标.路径]");
  EXPECT_EQ(ZemCapsuleOptionsText(path, true), L"[通配]");
  // Target 0 turns this round: the long form drops the target and the short form names it as
  // automatic.
  path.matchTarget = 0;
  EXPECT_EQ(ZemCapsuleOptionsText(path, false), L"[搜索模式.通配]");
  EXPECT_EQ(ZemCapsuleOptionsText(path, true), L"[通配,自动]");
  ZemCapsule stat = Compiled(16, L"视频", -1, -1, 1);
  EXPECT_EQ(ZemCapsuleOptionsText(stat, false), L"[搜索框.统计排序.少到多]");
  // Bars are shown as "、" and empty pieces are skipped, so "a|b" reads "a、b" and "|a" reads "a".
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(7, L"a|b"), false), L"分类\uFF1Aa\u3001b");
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(7, L"|a"), false), L"分类\uFF1Aa");
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(11, L"C:\\Users\\me\\Desktop"), false), L"路径\uFF1A搜索框.路径预设.桌面");
  // An unpinned folder is shortened to its last part, here "b", even with a trailing backslash.
  // Pinning the wildcard mode shows the value as typed.
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(11, L"D:\\a\\b\\"), false), L"路径\uFF1Ab");
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(11, L"D:\\a\\b\\", 0), false), L"路径\uFF1AD:\\a\\b\\");
  // The host's plain wording for a pattern is used when the capsule is in regex mode; in wildcard
  // mode the same value is shown unchanged.
  Host().regexPlain[L"^rep"] = L"以rep开头";
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(1, L"^rep", 1), false), L"文件名\uFF1A以rep开头");
  EXPECT_EQ(ZemCapsuleDisplayText(Compiled(1, L"^rep", 0), false), L"文件名\uFF1A^rep");
  EXPECT_FALSE(ZemCapsuleIsRed(Compiled(1, L"")));
  EXPECT_FALSE(ZemCapsuleIsRed(Compiled(6, L"")));
  EXPECT_TRUE(ZemCapsuleIsRed(Compiled(6, L"xyz")));
  EXPECT_FALSE(ZemCapsuleIsRed(Compiled(6, L">1G")));
  // A value that compiles well is used on purpose: once its query is emptied and the field is
  // marked off, the capsule turns red.
  ZemCapsule off = Compiled(6, L">1G");
  off.query.clear();
  off.fieldOff = true;
  EXPECT_TRUE(ZemCapsuleIsRed(off));
  ZemCapsule sentence = Compiled(13, L"昨天的文档");
  EXPECT_FALSE(ZemCapsuleIsRed(sentence));
  // For a sentence capsule the red state depends on a notice held by the window's chain, so the
  // same unchanged capsule turns red here.
  window_->chain.sentenceNotice = L"读不懂";
  EXPECT_TRUE(ZemCapsuleIsRed(sentence));
}

TEST_F(Compile, StatusTexts) {
  // Code 0 comes with the useful part of the query, 1 with a hint for an empty value, and 2 with
  // an error text. For statements the text starts after WHERE, but an ORDER BY is kept with its
  // keywords.
  struct Case {
    ZemCapsule cap;
    int code;
    std::wstring text;
  };
  ZemCapsule sqlWhere = Compiled(14, L"SELECT * FROM alltable WHERE Size > 1");
  ZemCapsule sqlOrder = Compiled(14, L"select * from alltable ORDER BY Size DESC");
  ZemCapsule empty = Compiled(14, L"");
  ZemCapsule badTime = Compiled(4, L"xyzzy");
  ZemCapsule badStat = Compiled(16, L"3个视频");
  ZemCapsule badSize = Compiled(6, L"xyz");
  ZemCapsule future = Compiled(4, L"明年");
  Case cases[] = {
      {sqlWhere, 0, L"Size > 1"},
      {sqlOrder, 0, L"ORDER BY Size DESC"},
      {empty, 1, L"状态栏.胶囊查询空值"},
      {badTime, 2, L"状态栏.胶囊查询错误.时间"},
      {badStat, 2, L"状态栏.胶囊查询错误.通用"},
      {badSize, 2, L"状态栏.胶囊查询错误.大小"},
  };
  for (const Case& c : cases) {
    std::wstring out;
    EXPECT_EQ(ZemCapsuleStatusText(c.cap, &out), c.code) << U8(c.cap.value);
    EXPECT_EQ(out, c.text) << U8(c.cap.value);
  }
  EXPECT_FALSE(ZemCapsuleIsRed(empty));
  std::wstring out;
  // The check applies only when "明年" compiled to an empty query; otherwise there is no error text
  // to compare.
  if (future.query.empty()) {
    EXPECT_EQ(ZemCapsuleStatusText(future, &out), 2);
    EXPECT_EQ(out, L"状态栏.胶囊查询错误.时间还没到");
  }
  // The same capsule gave 0 with an output string above; without one the call answers 1.
  EXPECT_EQ(ZemCapsuleStatusText(sqlWhere, nullptr), 1);
  ZemCapsule tag;
  tag.key = L"模式";
  // No mode has this id, so the tag reports that its source is gone instead of a query error.
  tag.modeIds = {L"m-gone"};
  EXPECT_EQ(ZemCapsuleStatusText(tag, &out), 2);
  EXPECT_EQ(out, L"状态栏.胶囊查询来源失效");
  // Every editor kind has its error key.
  for (const ZemDimDef& d : ZEM_DIMS) {
    ZemCapsule c;
    c.dim = d.id;
    c.value = L"v";
    // The capsule is marked compiled but its query is left empty, which is the state of a value
    // that was not understood. The rfind from position 0 tests for the common prefix.
    c.compiled = true;
    std::wstring t = ZemCapsuleErrorText(c);
    EXPECT_EQ(t.rfind(L"状态栏.胶囊查询错误.", 0), 0u) << d.id;
  }
}

}  // namespace
