// The "@" token grammar, the chain reader and the writer: tables of tokens,
// chain texts and written capsules, a round trip of random chains, and
// hostile input.
#include <random>

#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

using CapsuleText = SearchBoxTest;

// Checks both directions between text and capsules: single words and whole chains are parsed into
// tokens, tokens become capsules, and capsules are written out as text again. The fixture supplies
// the scripted folders in places_, which decide where a path value ends, and window_, whose chain
// is what the writers without a chain argument put into text. A test that depends on a folder must
// therefore insert it before reading, and one that writes the window's chain must fill that chain
// first.
TEST_F(CapsuleText, TokenParse) {
  struct Case {
    const wchar_t* word;
    int result, dim;
    const wchar_t* value;
    int mode, target, sort;
  } cases[] = {
      {L"@文件名[REGEX]:x", 0},
      {L"@文件名[正则,]:x", 0},
      {L"@文件名[]:x", 0},
      {L"@文件名[正则,通配]:x", 0},
      {L"@文件名[路径,主名]:x", 0},
      {L"@大小[数量]:1G", 0},
      {L"@:", 0},
      {L"@:abc", 0},
      {L"@[", 0},
      {L"@文件名[正则:x", 0},
      {L"@文件名]:x", 0},
      {L"@nosuch:x", 0},
      {L"文件名:报告", 0},
      {L"@文件名", 0},
      {L"@文件名[Path]:x", 1, 1, L"x", -1, 1, -2},
      {L"@统计[数量]:视频", 1, 16, L"视频", -1, -1, 0},
      {L"@统计[数量升]:视频", 1, 16, L"视频", -1, -1, 1},
      {L"@统计[NONE]:视频", 1, 16, L"视频", -1, -1, -1},
      {L"@文件名[正则,主文件名]:^readme$", 1, 1, L"^readme$", 1, 3, -2},
      {L"@文件名[通配，base]:a", 1, 1, L"a", 0, 3, -2},
      {L"@文件名[ 通配 ]:a", 0},
      {L"＠大小：>100MB", 1, 6, L">100MB", -1, -1, -2},
      {L"@大小:", 2, 6, L"", -1, -1, -2},
      {L"@文件名:a:b", 1, 1, L"a:b", -1, -1, -2},
      {L"@路径:C:\\Windows", 1, 11, L"C:\\Windows", -1, -1, -2},
      {L"@SQL:", 2, 14, L"", -1, -1, -2},
      {L"@sql:x", 1, 14, L"x", -1, -1, -2},
      {L"@时间:昨天", 1, 4, L"昨天", -1, -1, -2},
      {L"@按:大小", 1, 10, L"大小", -1, -1, -2},
      {L"@FileName:x", 1, 1, L"x", -1, -1, -2},
  };
  // Result 0 is a rejected word, 1 a token with a value and 2 a dimension with nothing after the
  // colon. Mode or target -1 means not given, and sort -2 no sort word: @统计[数量升]:视频 gives dim 16
  // and sort 1, while [NONE] gives sort -1. The first colon divides, so @文件名:a:b has the value
  // a:b.
  for (const Case& c : cases) {
    int32_t dim = -9, mode = -9, target = -9, sort = -9;
    std::wstring value = L"untouched";
    int r = ZemCapsuleTokenParse(c.word, &dim, &value, &mode, &target, &sort);
    EXPECT_EQ(r, c.result) << U8(c.word);
    if (r == 0) {
      // The odd starting values prove that a rejected word leaves the outputs untouched.
      EXPECT_EQ(dim, -9) << U8(c.word);
      EXPECT_EQ(value, L"untouched");
      // Rows with result 0 have a null value in the table, so going on would compare a string with
      // a null pointer.
      continue;
    }
    EXPECT_EQ(dim, c.dim) << U8(c.word);
    EXPECT_EQ(value, c.value) << U8(c.word);
    EXPECT_EQ(mode, c.mode) << U8(c.word);
    EXPECT_EQ(target, c.target) << U8(c.word);
    EXPECT_EQ(sort, c.sort) << U8(c.word);
  }
}

TEST_F(CapsuleText, OptionWordsAndFolding) {
  EXPECT_EQ(ZemStatSortWord(L"COUNT"), 0);
  EXPECT_EQ(ZemStatSortWord(L"数量升序"), 1);
  // For sort words -1 is a real answer, so an unknown word needs its own -2; mode words use -1 for
  // unknown.
  EXPECT_EQ(ZemStatSortWord(L"取消"), -1);
  EXPECT_EQ(ZemStatSortWord(L"x"), -2);
  EXPECT_EQ(ZemMatchModeWord(L"RE"), -1);  // mode words are exact
  EXPECT_EQ(ZemMatchTargetWord(L"FullPath"), 1);
  // One folding for the whole subsystem: the runtime's, ASCII only.
  EXPECT_TRUE(ZemEqualsIgnoreCase(L"ReadMe", L"rEADmE"));
  EXPECT_FALSE(ZemEqualsIgnoreCase(L"\u00C9t\u00E9", L"\u00E9t\u00E9"));
  EXPECT_EQ(ZemFoldLower(L"AB\u00C9"), L"ab\u00C9");
  int32_t id = 0;
  EXPECT_FALSE(ZemDimByAlias(L"\u00C9", &id));
}

struct Read {
  const wchar_t* text;
  std::vector<std::pair<int, std::wstring>> tokens;  // dim, value
  const wchar_t* words;
};

TEST_F(CapsuleText, ChainReading) {
  // These folders decide the path rows: D:\x exists, so 测试 after it becomes a search word, while
  // D:\nope does not and the whole rest stays the value.
  places_.dirs.insert(L"D:\\x");
  places_.dirs.insert(L"C:\\Users\\me\\My Docs");
  // Sizes and categories end at the first blank unless quoted, whereas a file name runs on to the
  // next token. An opening quote that is never closed stays part of the value, and an @ word
  // naming no dimension stays among the words.
  Read cases[] = {
      {L"@文件名: 报告 总结", {{1, L"报告 总结"}}, L""},
      {L"@分类:视频 大片", {{7, L"视频"}}, L"大片"},
      {L"@分类:\"我的 分类\"", {{7, L"我的 分类"}}, L""},
      {L"＠分类：\u201C我的 分类\u201D 尾", {{7, L"我的 分类"}}, L"尾"},
      {L"@大小:\"1 G @文件名:x", {{6, L"\"1 G"}, {1, L"x"}}, L""},
      {L"@大小:\u201C1G", {{6, L"\u201C1G"}}, L""},
      {L"@路径:D:\\x 测试", {{11, L"D:\\x"}}, L"测试"},
      {L"@路径:D:\\x *.pdf", {{11, L"D:\\x *.pdf"}}, L""},
      {L"@路径:C:\\Users\\me\\My Docs 报告 总结", {{11, L"C:\\Users\\me\\My Docs"}}, L"报告 总结"},
      {L"@路径:D:\\nope 测试", {{11, L"D:\\nope 测试"}}, L""},
      // The rest after a value is trimmed of space, tab, CR and LF only.
      {L"@大小:>1G\u3000报告", {{6, L">1G"}}, L"\u3000报告"},
      {L"@文件名:报告\u3000", {{1, L"报告\u3000"}}, L""},
      {L"  报告 @大小:>1G 中间  @分类:视频 尾巴 ", {{6, L">1G"}, {7, L"视频"}}, L"报告 中间 尾巴"},
      {L"@文件名:报表 @大小:大文件", {{1, L"报表"}, {6, L"大文件"}}, L""},
      {L"报告 @模式名 文件名:x", {}, L"报告 @模式名 文件名:x"},
      {L"@大小:", {{6, L""}}, L""},
  };
  for (const Read& c : cases) {
    ZemChainReading r = ZemChainTextRead(c.text);
    // Must stop the test on a mismatch, because the loop below indexes r.tokens by the expected
    // count.
    ASSERT_EQ(r.tokens.size(), c.tokens.size()) << U8(c.text);
    for (size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ(r.tokens[i].dim, c.tokens[i].first) << U8(c.text);
      EXPECT_EQ(r.tokens[i].value, c.tokens[i].second) << U8(c.text);
    }
    EXPECT_EQ(r.Words(), c.words) << U8(c.text);
  }
}

ZemCapsule Cap(int dim, const std::wstring& value, int mode = -1, int target = -1, int sort = -1) {
  ZemCapsule c;
  c.dim = dim;
  c.value = value;
  c.matchMode = mode;
  c.matchTarget = target;
  c.statSort = sort;
  return c;
}

TEST_F(CapsuleText, Writing) {
  struct Case {
    ZemCapsule cap;
    const wchar_t* text;
  } cases[] = {
      {Cap(6, L"1 G"), L"@大小:\"1 G\""},
      {Cap(1, L"1 G"), L"@文件名:1 G"},
      {Cap(6, L""), L"@大小:"},
      {Cap(7, L"a\"b c"), L"@分类:\u201Ca\"b c\u201D"},
      {Cap(7, L"a\u3000b"), L"@分类:\"a\u3000b\""},
      {Cap(11, L"x", 0, -1), L"@路径[通配]:x"},
      {Cap(11, L"x", 0, 1), L"@路径[通配]:x"},
      {Cap(11, L"x", 0, 0), L"@路径[通配,自动]:x"},
      {Cap(11, L"x", -1, 0), L"@路径:x"},
      {Cap(1, L"^r$", 1, 3), L"@文件名[正则,主文件名]:^r$"},
      {Cap(6, L"1", 1, 3, 1), L"@大小:1"},
      {Cap(16, L"视频", -1, -1, 1), L"@统计[数量升]:视频"},
      {Cap(16, L"视频", -1, -1, 0), L"@统计[数量]:视频"},
      {Cap(99, L"x"), L""},
  };
  // A capsule of an unknown dimension must clear out and return false, hence the junk. The rows
  // show that only dimensions without blanks get quotes, curly ones if the value holds a straight
  // quote, and that options a dimension does not have are dropped: size 1 with mode, target and
  // sort set is written as @大小:1.
  for (const Case& c : cases) {
    std::wstring out = L"junk";
    bool ok = ZemCapsulePlainForm(c.cap, &out);
    EXPECT_EQ(out, c.text);
    EXPECT_EQ(ok, *c.text != 0) << U8(c.text);
  }
  // Two capsules without a dimension: the tag is written as @ and its key, the compiled stage as
  // its bare key. The capsule of dimension 99 leaves no trace in the chain text.
  ZemCapsule tag;
  tag.key = L"我的模式";
  tag.modeIds = {L"m1"};
  ZemCapsule stage;
  stage.key = L"raw stage";
  stage.compiled = true;
  window_->chain.capsules = {Cap(1, L"a"), Cap(99, L"x"), Cap(6, L">1G"), tag, stage};
  EXPECT_EQ(ZemChainToText(L"  报告 \t"), L"报告 @文件名:a @大小:>1G @我的模式 raw stage");
  EXPECT_EQ(ZemChainToText(L" \r\n"), L"@文件名:a @大小:>1G @我的模式 raw stage");
  window_->chain.capsules.resize(4);
  // Range ends may come in either order and beyond the chain: with four capsules, 5 and 2 become 2
  // to 3, and -3 to 0 becomes the first capsule alone.
  EXPECT_EQ(ZemCapsuleRangeToText(5, 2), ZemCapsuleRangeToText(2, 3));
  EXPECT_EQ(ZemCapsuleRangeToText(5, 2), L"@大小:>1G @我的模式");
  EXPECT_EQ(ZemCapsuleRangeToText(-3, 0), L"@文件名:a");
  window_->chain.capsules.clear();
  EXPECT_EQ(ZemChainToText(L" 报告 "), L"报告");
  EXPECT_EQ(ZemCapsuleRangeToText(0, 3), L"");
}

// Random chains written and read back: the same capsules and words, except
// a pinned target equal to the implicit one, which comes back as not given.
TEST_F(CapsuleText, RandomChainsReadBackAsWritten) {
  places_.dirs.insert(L"C:\\Users\\me\\My Docs");
  places_.dirs.insert(L"D:\\x y");
  const std::vector<std::wstring> pieces = {L"报告", L"a:b", L"x|y", L"\uFF1A", L"\uFF1E1G", L"\"q",
                                            L"q\"", L"1", L"CamelCase", L"\u2019s", L"\u201Dz", L"-", L"\u3001"};
  const std::vector<std::wstring> paths = {L"D:\\work", L"C:\\Users\\me\\My Docs",
                                           L"C:\\Users\\me\\My Docs|D:\\x y", L"桌面", L"*.pdf x", L"C盘|D:\\工作"};
  const wchar_t* blanks[] = {L" ", L"\u3000", L"\t", L"  "};
  // A fixed seed and a plain remainder, rather than a library distribution, give the same chains
  // on each run, so a failure can be repeated.
  std::mt19937 rng(20261216);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (int round = 0; round < 400; ++round) {
    std::vector<ZemCapsule> chain;
    int n = static_cast<int>(pick(5));
    for (int k = 0; k < n; ++k) {
      const ZemDimDef& d = ZEM_DIMS[pick(kZemDimCount)];
      ZemCapsule c = Cap(d.id, L"");
      if (d.id == kZemDimPath) {
        c.value = paths[pick(paths.size())];
      } else {
        int words = static_cast<int>(pick(3));
        for (int w = 0; w <= words; ++w) {
          std::wstring piece = pieces[pick(pieces.size())];
          // A leading quote would open a quoted value where blanks are not taken, so the first
          // piece "q becomes v"q.
          if (!d.blanks && c.value.empty() && (piece[0] == L'"' || piece[0] == 0x201D)) piece = L"v" + piece;
          if (!c.value.empty()) c.value += blanks[pick(4)];
          c.value += piece;
        }
        // The writer wraps in straight quotes, or in curly ones if the value holds a straight
        // quote; a value with both kinds would fit neither pair.
        if (!d.blanks && c.value.find(L'"') != std::wstring::npos && c.value.find(0x201D) != std::wstring::npos)
          c.value = L"plain";
      }
      // Subtracting 1 makes not given one of the choices: modes run from -1 to 1 and targets from
      // -1 to 4.
      if (ZemDimHasMatchModes(d.id)) c.matchMode = static_cast<int>(pick(3)) - 1;
      if (ZemDimHasMatchTargets(d.id)) c.matchTarget = static_cast<int>(pick(6)) - 1;
      if (d.id == kZemDimStatistics) c.statSort = static_cast<int>(pick(3)) - 1;
      chain.push_back(c);
    }
    std::wstring words = pick(2) ? L"报告 a:b" : L"";
    std::wstring text = ZemChainTextOf(words, chain);
    ZemChainReading r = ZemChainTextRead(text);
    ASSERT_EQ(r.tokens.size(), chain.size()) << U8(text);
    for (size_t i = 0; i < chain.size(); ++i) {
      const ZemCapsule& want = chain[i];
      ZemCapsule got = ZemCapsuleFromToken(r.tokens[i]);
      EXPECT_EQ(got.dim, want.dim) << U8(text);
      EXPECT_EQ(got.value, want.value) << U8(text);
      EXPECT_EQ(got.matchMode, want.matchMode) << U8(text);
      // A path capsule with mode 0 and target 1 is written as @路径[通配]:x, without its target, so it
      // reads back as -1.
      int wantTarget = want.matchTarget == ZemCapsuleImplicitTarget(want) ? -1 : want.matchTarget;
      EXPECT_EQ(got.matchTarget, wantTarget) << U8(text);
      EXPECT_EQ(got.statSort, want.statSort) << U8(text);
    }
    EXPECT_EQ(r.Words(), words) << U8(text);
  }
}

TEST_F(CapsuleText, HostileInputNeitherCrashesNorHangs) {
  std::wstring huge(100000, L'x');
  // The explicit length 6 keeps the zero character and the x after it; without it the string would
  // end at the zero.
  std::vector<std::wstring> texts = {
      L"@" + huge + L":v", L"@文件名[" + huge + L"]:v", L"@文件名:" + huge, L"@:", L"@[", L"@[[[]]]:",
      L"@文件名[正则", std::wstring(L"@大小:\0x", 6), L"@分类:\xD800 \xDC00", L"@文件名:\x01\x1F\x7F",
      L"@路径:" + std::wstring(2000, L'a') + L" " + std::wstring(2000, L'b')};
  for (const std::wstring& t : texts) {
    ZemChainReading r = ZemChainTextRead(t);
    for (const ZemChainToken& k : r.tokens) {
      EXPECT_LE(k.valueEnd, t.size());
      std::wstring written;
      EXPECT_TRUE(ZemCapsulePlainForm(ZemCapsuleFromToken(k), &written));
    }
  }
  // The outputs may be null. A huge unknown name is rejected, a huge value is accepted.
  EXPECT_EQ(ZemCapsuleTokenParse(L"@" + huge + L":v", nullptr, nullptr, nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(ZemCapsuleTokenParse(L"@文件名:" + huge, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
}

}  // namespace
