// Answers of preview plug-ins: which window an answer lands in, the picture
// limits (strides, sides, the 256 MiB product in 64 bits) and the text limits.
#include "app/preview/plugins/answers.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/localisation.h"

namespace {

// Each case starts with file 1 offered to a plug-in that takes it. no_ is the number of that
// request, which an answer must quote to be accepted.
class PluginAnswers : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    AddFile(1, "a.raw");
    Fakes().pluginAvailable = Fakes().pluginTakes = true;
    Focus(1);
    ZemPreviewRequest();
    ASSERT_EQ(P()->pluginPreviewTarget, 1);
    no_ = P()->previewRequestNo;
  }
  int32_t no_ = 0;
};

TEST_F(PluginAnswers, PictureStridesAndSides) {
  // 4496 bytes times 50 rows: enough for the widest stride the table expects to be taken.
  std::vector<uint8_t> px(100 * 4 + 4096);
  px.resize(px.size() * 50);
  struct Case {
    int32_t width, height, stride;
    bool taken;
  };
  // A row of 100 pixels needs 400 bytes and may carry up to 4096 more, so 400 and 4496 are the two
  // edges. In the last case the stride fits the width exactly (32769 x 4), which leaves the side
  // limit of 32768 as the reason for the refusal.
  const Case cases[] = {
      {100, 50, 400, true},  {100, 50, 399, false}, {100, 50, 4496, true}, {100, 50, 4497, false},
      {100, 50, -400, false}, {0, 50, 400, false},  {100, 0, 400, false},  {32769, 1, 131076, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ZemPluginAnswerPicture(no_, c.width, c.height, px.data(), c.stride), c.taken)
        << c.width << "x" << c.height << " stride " << c.stride;
  EXPECT_FALSE(ZemPluginAnswerPicture(no_, 100, 50, nullptr, 400));
  // The refused answers changed nothing: the picture is still the last one taken, with stride
  // 4496.
  EXPECT_EQ(P()->pluginPictureWidth, 100);
  EXPECT_EQ(P()->pluginPictureStride, 4496);
  EXPECT_EQ(P()->pluginPicture.size(), 50u * 4496);
}

TEST_F(PluginAnswers, TheProductIsCheckedIn64Bits) {
  // 32,768 x 32,768 at stride 135,168 wraps to 128 MiB in 32 bits.
  EXPECT_FALSE(ZemPluginAnswerPicture(no_, 32768, 32768, "x", 135168));
  // One row past the limit: 131072 x 2049 is 268,566,528 bytes, while 131072 x 2048 is exactly 256
  // MiB and is taken below. The one-byte buffer also means that a refusal has to come before any
  // pixel is read.
  EXPECT_FALSE(ZemPluginAnswerPicture(no_, 32768, 2049, "x", 131072));
  std::vector<uint8_t> big(static_cast<size_t>(131072) * 2048);
  EXPECT_TRUE(ZemPluginAnswerPicture(no_, 32768, 2048, big.data(), 131072));
  EXPECT_EQ(P()->pluginPicture.size(), big.size());
}

TEST_F(PluginAnswers, TextLimits) {
  EXPECT_FALSE(ZemPluginAnswerText(no_, nullptr));
  // The limit is 5 MiB, 5,242,880 bytes without the terminator; one byte more is refused.
  EXPECT_FALSE(ZemPluginAnswerText(no_, std::string(5242881, 'a').c_str()));
  EXPECT_TRUE(ZemPluginAnswerText(no_, std::string(5242880, 'a').c_str()));
  std::string many;
  for (int i = 0; i < 30000; ++i) many += "line\r\n";
  EXPECT_TRUE(ZemPluginAnswerText(no_, many.c_str()));
  ASSERT_EQ(P()->textLines.size(), 20001u);
  EXPECT_EQ(P()->textLines[0], L"line");
  EXPECT_EQ(P()->textLines.back(), ZemTr(L"对话框.截断提示"));
  EXPECT_EQ(P()->textLinesTarget, 1);
  EXPECT_TRUE(ZemPluginAnswerText(no_, "ok \xff\xfe bad"));  // invalid UTF-8 is no crash
  EXPECT_EQ(P()->textLines.size(), 1u);
  EXPECT_TRUE(ZemTextPreviewShowing());
}

TEST_F(PluginAnswers, AnAnswerLandsInItsOwnWindowAndNowhereAfterTheFocusMoved) {
  ZemSearchWindow* b = ZemSearchWindow::Create(false, 0);
  ASSERT_NE(b, nullptr);
  b->result = FakeResult();
  // The other window is current when the answer arrives, so only the request number can lead it
  // back to w_.
  ZemSearchWindow::SetCur(b);
  EXPECT_EQ(ZemPluginAnswerWindow(no_), w_);
  EXPECT_TRUE(ZemPluginAnswerText(no_, "for a"));
  EXPECT_EQ(ZemSearchWindow::Cur(), b);  // restored afterwards
  EXPECT_EQ(P()->textLines, std::vector<std::wstring>{L"for a"});
  EXPECT_TRUE(ZemPreviewOf(b)->textLines.empty());
  // A's focus moves: its request number changes and the late answer is refused.
  ZemSearchWindow::SetCur(w_);
  AddFile(2, "b.raw");
  Focus(2);
  ZemPreviewRequest();
  EXPECT_EQ(ZemPluginAnswerWindow(no_), nullptr);
  EXPECT_FALSE(ZemPluginAnswerPicture(no_, 1, 1, "abcd", 4));
  // TearDown does these two steps for w_ only, so the second window is released here.
  ZemPreviewForget(b);
  b->result = nullptr;
}

TEST_F(PluginAnswers, ClearForgetsTheAnswer) {
  ASSERT_TRUE(ZemPluginAnswerPicture(no_, 1, 1, "abcd", 4));
  ZemPluginAnswerClear();
  EXPECT_EQ(P()->pluginPreviewTarget, -1);
  EXPECT_TRUE(P()->pluginPicture.empty());
  EXPECT_EQ(P()->pluginPictureWidth, 0);
  EXPECT_EQ(ZemPluginPictureBitmap(1), nullptr);
  // The number that was accepted at the start of the case is refused once the answer has been
  // cleared.
  EXPECT_FALSE(ZemPluginAnswerPicture(no_, 1, 1, "abcd", 4));
}

}  // namespace
