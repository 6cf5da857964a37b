// The sentence-to-capsules JSON: the whole object for every input, and calls
// from other threads that read only published snapshots.
#include <atomic>
#include <mutex>
#include <thread>

#include "app/plainspeech/split/options.h"
#include "app/searchbox/sentence/nl_json.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/searchbox/sentence/snapshot.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

class NlJson : public SearchBoxTest {
 protected:
  void SetUp() override {
    SearchBoxTest::SetUp();
    Host().split = [](const std::wstring& s, ZemChipList* chips, std::wstring* error, int32_t* code,
                      const ZemSplitOptions&) {
      auto add = [&](int dim, const std::wstring& v) {
        ZemChip c;
        c.dim = dim;
        c.value = v;
        chips->push_back(c);
      };
      if (s == L"报告里写着预算的大文件") {
        add(kZemDimContent, L"预算");
        add(kZemDimName, L"报告");
        add(kZemDimSize, L"看不懂的大小");
        return true;
      }
      if (s == L"报告里写着预算的大文件，还有很多") {  // read in part: the rest left as text
        add(kZemDimName, L"报告");
        *error = L"还有很多";
        *code = kZemNlSentenceCut;
        return true;
      }
      if (s.rfind(L"大于1G的，", 0) == 0) {  // a later clause fails, its kind the last digit
        add(kZemDimSize, L"大于1G");
        *error = s.substr(6);
        *code = s.back() - L'0';
        return false;
      }
      *error = s.empty() ? L"" : L"读不懂";
      *code = 0;
      return false;
    };
  }
  static picojson::object Parse(const std::string& json) {
    std::string error;
    picojson::value v = ZemParseJson(json, &error);
    EXPECT_TRUE(error.empty()) << json;
    return v.is<picojson::object>() ? v.get<picojson::object>() : picojson::object();
  }
};

TEST_F(NlJson, TheWholeObject) {
  std::string json = ZemNlSentenceJson(L"报告里写着预算的大文件");
  picojson::object o = Parse(json);
  EXPECT_EQ(picojson::value(o).serialize(), json);  // compact, keys in byte order
  EXPECT_EQ(o["原句"].get<std::string>(), "报告里写着预算的大文件");
  EXPECT_EQ(o["条件数"].get<int64_t>(), 3);
  EXPECT_EQ(o["成型数"].get<int64_t>(), 2);
  EXPECT_EQ(o["查询类型"].get<int64_t>(), -2);
  EXPECT_TRUE(o["可查询"].get<bool>());
  EXPECT_TRUE(o["成功"].get<bool>());
  const auto& caps = o["胶囊"].get<picojson::array>();
  ASSERT_EQ(caps.size(), 3u);
  EXPECT_FALSE(caps[2].get("成型").get<bool>());
  EXPECT_EQ(caps[1].get("档").get<std::string>(), "文件名");
  EXPECT_EQ(caps[1].get("模式").get<std::string>(), "通配符");
  const auto& stages = o["阶段"].get<picojson::array>();
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(stages[0].get("搜索词").get<std::string>(), "报告");  // the name stage before the content stage
  EXPECT_EQ(o["多重搜索"].get<std::string>(), o["阶段"].serialize());
  EXPECT_EQ(o["整链人话形"].get<std::string>(),
            "@一句话:报告里写着预算的大文件 @文件内容:预算 @文件名:报告 @大小:看不懂的大小");
  EXPECT_FALSE(o["错误"].get("有无").get<bool>());
}

TEST_F(NlJson, PreparationEmptyAndUnreadable) {
  std::string bare = ZemNlSentenceJson(L"报告里写着预算的大文件");
  EXPECT_EQ(ZemNlSentenceJson(L"  @一句话：\"报告里写着预算的大文件\" "), bare);
  picojson::object quoted = Parse(ZemNlSentenceJson(L"\"报告\""));
  EXPECT_EQ(quoted["原句"].get<std::string>(), "\"报告\"");
  picojson::object empty = Parse(ZemNlSentenceJson(L""));
  EXPECT_FALSE(empty["成功"].get<bool>());
  EXPECT_FALSE(empty["可查询"].get<bool>());
  EXPECT_EQ(empty["条件数"].get<int64_t>(), 0);
  EXPECT_EQ(empty["成型数"].get<int64_t>(), 0);
  EXPECT_EQ(empty["整链人话形"].get<std::string>(), "@一句话:");
  EXPECT_FALSE(empty["错误"].get("有无").get<bool>());
  EXPECT_EQ(empty["多重搜索"].get<std::string>(), "[]");
  picojson::object bad = Parse(ZemNlSentenceJson(L"胡言乱语"));
  EXPECT_TRUE(bad["错误"].get("有无").get<bool>());
  EXPECT_EQ(bad["错误"].get("文本").get<std::string>(), "读不懂");
  EXPECT_EQ(bad["错误"].get("种类").get<int64_t>(), 0);
  EXPECT_TRUE(bad["胶囊"].get<picojson::array>().empty());
  std::string huge = ZemNlSentenceJson(std::wstring(100000, L'字'));
  EXPECT_FALSE(Parse(huge).empty());
}

TEST_F(NlJson, ErrorKinds) {
  struct Case {
    int kind;
    const wchar_t* name;
  } cases[] = {{0, L"没读懂"}, {1, L"字段未开启"}, {2, L"索引无此列"}, {3, L"索引无此列"},
               {4, L"时间还没到"}, {5, L"路径不存在"}, {6, L"句子没读完"}, {9, L"未说明的错误"}};
  for (const Case& c : cases) EXPECT_EQ(ZemNlErrorName(c.kind), c.name) << c.kind;
  EXPECT_NE(ZemNlErrorExplain(2), ZemNlErrorExplain(3));
  EXPECT_EQ(ZemNlErrorExplain(9), L"拆句器没给出更具体的说明。");
}

// A sentence read in part is its own kind of error, with the clauses left
// as its text; its chain holds the clauses read, and it is no success.
TEST_F(NlJson, ASentenceReadInPartSaysSoAndNamesTheRest) {
  picojson::object o = Parse(ZemNlSentenceJson(L"报告里写着预算的大文件，还有很多"));
  const picojson::value& error = o["错误"];
  EXPECT_EQ(error.get("种类").get<int64_t>(), kZemNlSentenceCut);
  EXPECT_EQ(error.get("名称").get<std::string>(), ZemWideToUtf8(ZemNlErrorName(kZemNlSentenceCut)));
  EXPECT_EQ(error.get("说明").get<std::string>(), ZemWideToUtf8(ZemNlErrorExplain(kZemNlSentenceCut)));
  EXPECT_EQ(error.get("文本").get<std::string>(), "还有很多");
  EXPECT_TRUE(error.get("有无").get<bool>());
  EXPECT_FALSE(o["成功"].get<bool>());
  EXPECT_TRUE(o["可查询"].get<bool>());
  EXPECT_EQ(o["成型数"].get<int64_t>(), 1);
  for (int kind : {0, 1, 9}) EXPECT_NE(ZemNlErrorExplain(kZemNlSentenceCut), ZemNlErrorExplain(kind)) << kind;
}

// A sentence that fails in a later clause is no query: no capsules, no
// stages, whatever the clauses before it gave. The window's split keeps
// them (shown beside its notice).
TEST_F(NlJson, ASentenceThatFailsInALaterClauseGivesNoCapsules) {
  for (int kind : {0, 2, 3, 5}) {
    const std::wstring sentence = L"大于1G的，后面那句" + std::to_wstring(kind);
    SCOPED_TRACE(kind);
    picojson::object o = Parse(ZemNlSentenceJson(sentence));
    EXPECT_FALSE(o["成功"].get<bool>());
    EXPECT_FALSE(o["可查询"].get<bool>());
    EXPECT_TRUE(o["胶囊"].get<picojson::array>().empty());
    EXPECT_TRUE(o["阶段"].get<picojson::array>().empty());
    EXPECT_EQ(o["多重搜索"].get<std::string>(), "[]");
    EXPECT_EQ(o["条件数"].get<int64_t>(), 0);
    EXPECT_EQ(o["成型数"].get<int64_t>(), 0);
    EXPECT_EQ(o["整链人话形"].get<std::string>(), "@一句话:" + ZemWideToUtf8(sentence));
    const picojson::value& error = o["错误"];
    EXPECT_TRUE(error.get("有无").get<bool>());
    EXPECT_EQ(error.get("种类").get<int64_t>(), kind);
    EXPECT_EQ(error.get("文本").get<std::string>(), ZemWideToUtf8(sentence.substr(6)));
    ZemOneSentenceResult window;
    ASSERT_TRUE(ZemOneSentenceSplit(sentence, &window));
    EXPECT_EQ(window.capsules.size(), 1u);
  }
}

// Other threads read only published snapshots: every answer equals the
// answer of one of them while the UI thread switches modes and windows and
// rebuilds the plug-in dimensions.
TEST_F(NlJson, OtherThreadsReadPublishedSnapshots) {
  const std::wstring sentence = L"报告里写着预算的大文件";
  window_->searchMode = 0;
  std::string wild = ZemNlSentenceJson(sentence);
  window_->searchMode = 1;
  std::string regex = ZemNlSentenceJson(sentence);
  ZemSentenceSnapshotPublish();
  ASSERT_NE(wild, regex);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, calls{0};
  std::mutex firstBadLock;
  std::string firstBad;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        std::string a = ZemNlSentenceJson(sentence);
        if (a != wild && a != regex && bad.fetch_add(1) == 0) {
          std::lock_guard<std::mutex> g(firstBadLock);
          firstBad = a;
        }
        calls.fetch_add(1);
      }
    });
  }
  Host().plugins = {MakePlugin(L"p", {MakeTag(L"t", L"标")})};
  for (int i = 0; i < 300 || calls.load() < 200; ++i) {
    ZemSearchWindow* other = ZemSearchWindow::Create(false, 1);
    if (other) {
      ZemSearchWindow::SetCur(other);
      other->searchMode = i % 2;
      ZemSentenceSnapshotPublish();
      other->Destroy();
    }
    ZemSearchWindow::SetCur(window_);
    window_->searchMode = (i + 1) % 2;
    ZemSentenceSnapshotPublish();
    Host().plugins[0].info.enabled = i % 2 == 0;
    ZemPluginDimsRebuild();
    if (i > 5000) break;
  }
  stop.store(true);
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0) << firstBad << "\nwildcard: " << wild << "\nregex: " << regex;
  EXPECT_GT(calls.load(), 0);
}

}  // namespace
