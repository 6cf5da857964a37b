// The one-sentence capsule over a scripted splitter: the capsules after it,
// duplicates, notices, fields that are off, and the path probe cache.
#include "app/searchbox/box/search_box.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

uint64_t g_now = 100000;
uint64_t Now() { return g_now; }

class OneSentence : public SearchBoxTest {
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
      if (s == L"大于1G的报告") {
        add(kZemDimSize, L">1G");
        add(kZemDimName, L"报告");
        return true;
      }
      if (s == L"昨天建的报告") {
        add(kZemDimCreateTime, L"昨天");
        add(kZemDimName, L"报告");
        return true;
      }
      if (s == L"大于1G的报告，还有很多") {  // read in part: the rest left as text
        add(kZemDimSize, L">1G");
        *error = L"还有很多";
        *code = kZemNlSentenceCut;
        return true;
      }
      *error = L"看不懂";
      *code = 0;
      return false;
    };
  }
  void Sentence(const std::wstring& s) {
    ZemCapsule c;
    ZemCapsuleCompile(&c, kZemDimSentence, s);
    window_->chain.capsules = {c};
  }
  int Notices() { return Calls("ZemShowNotice"); }
};

TEST_F(OneSentence, TheSentenceOwnsTheCapsulesAfterIt) {
  ZemCapsule manual;
  ZemCapsuleCompile(&manual, kZemDimName, L"报告");
  Sentence(L"大于1G的报告");
  window_->chain.capsules.insert(window_->chain.capsules.begin(), manual);  // left of the sentence
  ZemCapsule right;
  ZemCapsuleCompile(&right, kZemDimExtension, L"pdf");
  window_->chain.capsules.push_back(right);
  EXPECT_EQ(ZemOneSentenceRebuild(1, true), 1);
  const auto& caps = window_->chain.capsules;
  ASSERT_EQ(caps.size(), 3u);  // the manual capsule on the right went; 报告 is not added twice
  EXPECT_EQ(caps[2].dim, kZemDimSize);
  EXPECT_EQ(caps[2].value, L">1G");
  EXPECT_EQ(ZemOneSentenceRebuild(1, true), 0);  // unchanged
  // Clearing the sentence removes its capsules and the notice.
  window_->chain.capsules[1].value.clear();
  EXPECT_EQ(ZemOneSentenceRebuild(1, true), 1);
  EXPECT_EQ(window_->chain.capsules.size(), 2u);
  EXPECT_TRUE(window_->chain.sentenceNotice.empty());
  // Out of range, not a sentence, or a capsule right of it being edited: nothing.
  EXPECT_EQ(ZemOneSentenceRebuild(7, true), 0);
  EXPECT_EQ(ZemOneSentenceRebuild(0, true), 0);
  window_->chain.capsules[1].value = L"大于1G的报告";
  window_->chain.editIndex = 2;
  EXPECT_EQ(ZemOneSentenceRebuild(1, true), 0);
}

TEST_F(OneSentence, AnUnreadableSentenceIsAnnouncedOnce) {
  Sentence(L"胡言乱语");
  EXPECT_EQ(ZemOneSentenceRebuild(0, true), 1);
  EXPECT_EQ(Notices(), 1);
  EXPECT_EQ(window_->chain.sentenceNotice, L"看不懂");
  EXPECT_TRUE(ZemCapsuleIsRed(window_->chain.capsules[0]));
  EXPECT_EQ(ZemOneSentenceRebuild(0, true), -1);
  ZemOneSentenceSync();
  EXPECT_EQ(Notices(), 1);
  std::wstring status;
  EXPECT_EQ(ZemCapsuleStatusText(window_->chain.capsules[0], &status), 2);
  EXPECT_EQ(status, L"状态栏.胶囊查询错误.一句话");
}

// A sentence read in part keeps the capsules of what was read and names the
// rest, left as text, in its notice and its status.
TEST_F(OneSentence, ASentenceReadInPartNamesTheTextLeft) {
  Sentence(L"大于1G的报告，还有很多");
  EXPECT_EQ(ZemOneSentenceRebuild(0, true), 1);
  ASSERT_EQ(window_->chain.capsules.size(), 2u);
  EXPECT_EQ(window_->chain.capsules[1].dim, kZemDimSize);
  EXPECT_EQ(Notices(), 1);
  EXPECT_EQ(window_->chain.sentenceNotice, L"还有很多");
  EXPECT_EQ(window_->chain.sentenceNoticeCode, kZemNlSentenceCut);
  std::wstring status;
  EXPECT_EQ(ZemCapsuleStatusText(window_->chain.capsules[0], &status), 2);
  EXPECT_EQ(status, L"状态栏.胶囊查询错误.一句话未读完");
  // What plug-ins read of the chain: the text left, only while that
  // sentence stands in the chain.
  EXPECT_EQ(ZemOneSentenceLeft(), L"还有很多");
  window_->chain.capsules[0].value = L"大于1G的报告";
  EXPECT_EQ(ZemOneSentenceLeft(), L"");
  ZemOneSentenceRebuild(0, false);
  EXPECT_EQ(ZemOneSentenceLeft(), L"");
}

TEST_F(OneSentence, AChipWhoseFieldIsOffMovesToASiblingOrIsDropped) {
  zem_engine* engine = zem_Create();
  zem_db_AddField(engine, "修改时间", nullptr);
  ASSERT_EQ(zem_db_ScanPath(engine, "[\"X:\\\\\"]", 0), 1);
  ZemSetEngine(engine);
  ZemOneSentenceResult r;
  ASSERT_TRUE(ZemOneSentenceSplit(L"昨天建的报告", &r));
  ASSERT_EQ(r.capsules.size(), 2u);
  EXPECT_EQ(r.capsules[0].dim, kZemDimModTime);  // the sibling whose field is on
  EXPECT_TRUE(r.disabledTitle.empty());
  // Without any time field the chip goes and the notice names its dimension.
  zem_engine* bare = zem_Create();
  ASSERT_EQ(zem_db_ScanPath(bare, "[\"X:\\\\\"]", 0), 1);
  ZemSetEngine(bare);
  ASSERT_TRUE(ZemOneSentenceSplit(L"昨天建的报告", &r));
  ASSERT_EQ(r.capsules.size(), 1u);
  EXPECT_EQ(r.capsules[0].dim, kZemDimName);
  EXPECT_EQ(r.disabledTitle, ZemDimTitle(kZemDimCreateTime));
  EXPECT_EQ(r.notice, r.disabledTitle);
  Sentence(L"昨天建的报告");
  ZemOneSentenceRebuild(0, true);
  EXPECT_EQ(window_->chain.sentenceNoticeCode, 1);
  EXPECT_EQ(Notices(), 1);
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
  zem_Destroy(bare);
  // The empty sentence splits to nothing, successfully.
  ASSERT_TRUE(ZemOneSentenceSplit(L"", &r));
  EXPECT_TRUE(r.ok);
  EXPECT_TRUE(r.capsules.empty());
  EXPECT_FALSE(ZemOneSentenceSplit(L"x", nullptr));
}

TEST_F(OneSentence, ThePathProbeCache) {
  EXPECT_EQ(ZemProbePath(L"C:\\x"), -1);  // no engine
  zem_engine* engine = zem_Create();
  ZemSetEngine(engine);
  ZemSetProbeClockForTests(Now);
  size_t before = ZemProbeCacheSizeForTests();
  EXPECT_EQ(ZemProbePath(L"Q:\\none"), 0);
  EXPECT_EQ(ZemProbeCacheSizeForTests(), before + 1);
  g_now += 2999;
  EXPECT_EQ(ZemProbePath(L"Q:\\none"), 0);
  EXPECT_EQ(ZemProbeCacheSizeForTests(), before + 1);  // one engine look-up within 2999 ms
  g_now += 1;
  ZemProbePath(L"Q:\\none");
  EXPECT_EQ(ZemProbeCacheSizeForTests(), before + 2);
  for (int i = 0; ZemProbeCacheSizeForTests() <= 255; ++i) ZemProbePath((L"Q:\\p" + std::to_wstring(i)).c_str());
  ZemProbePath(L"Q:\\the257th");
  EXPECT_EQ(ZemProbeCacheSizeForTests(), 1u);  // emptied first
  std::wstring longPath = L"Q:\\" + std::wstring(32764, L'a');
  EXPECT_EQ(ZemProbePath(longPath.c_str()), 0);
  ZemSetProbeClockForTests(nullptr);
  ZemSetEngine(nullptr);
  zem_Destroy(engine);
}

}  // namespace
