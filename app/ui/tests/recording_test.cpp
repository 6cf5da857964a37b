// The recording back end: the table, its log, faults and its text model.
#include <gtest/gtest.h>

#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/render/text_model.h"

namespace {

// Reads the table as a plain array of pointers, so the struct must hold nothing but pointer-sized
// slots and kZemRenderSlotCount must cover all of them; a slot beyond the count would go
// unchecked.
void ExpectComplete(const ZemRenderOps& ops) {
  const void* const* slots = reinterpret_cast<const void* const*>(&ops);
  for (int i = 0; i < kZemRenderSlotCount; ++i) EXPECT_NE(slots[i], nullptr) << "slot " << i;
}

class Recording : public ::testing::Test {
 protected:
  void SetUp() override { ZemUseRecordingBackEnd(); }
  void TearDown() override {
    for (ZemHandle* h : made) delete h;
  }
  // The fixture keeps the format and releases it in its destructor, so a test must not release it
  // too.
  ZemTextFormat* Format(float size, int32_t wrapping = kZemWrap) {
    ZemTextFormat* f = nullptr;
    ZemActiveOps->CreateTextFormat(L"Segoe UI", nullptr, 400, 0, 5, size, L"zh-cn", &f);
    ZemActiveOps->SetFormatWrapping(f, wrapping);
    formats.push_back(f);
    return f;
  }
  // The text goes over with its length, so a line break or an empty string needs no special
  // handling here. The layout belongs to the fixture, as formats do.
  ZemTextLayout* Layout(const std::wstring& text, ZemTextFormat* f, float width, float height = 1000) {
    ZemTextLayout* l = nullptr;
    ZemActiveOps->CreateTextLayout(text.data(), static_cast<uint32_t>(text.size()), f, width, height, &l);
    layouts.push_back(l);
    return l;
  }
  // googletest runs this after TearDown. Layouts go before the formats they were made from.
  ~Recording() override {
    for (auto* l : layouts) ZemCachedLayoutFree(l);
    for (auto* f : formats) ZemReleaseTextFormat(f);
  }
  std::vector<ZemHandle*> made;
  std::vector<ZemTextFormat*> formats;
  std::vector<ZemTextLayout*> layouts;
};

TEST_F(Recording, TableIsCompleteAndLogsCalls) {
  ExpectComplete(ZemRecordingRenderOps);
  ZemRenderTarget* t = nullptr;
  // The log keeps the size as it was passed, 0 by -3, while the target itself reports a width of
  // 1.
  ZemActiveOps->CreateTarget(nullptr, 0, -3, &t);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(ZemActiveOps->GetPixelSize(t).width, 1u);
  ZemBrush* b = nullptr;
  // These values probe how the log prints floats: two decimals at most and no trailing zeros, so
  // 0.123 becomes 0.12, 1.006 becomes 1.01 and 0.5 stays 0.5.
  const ZemColor c{0.123f, 1, 0, 0.5f};
  ZemActiveOps->CreateSolidBrush(t, &c, &b);
  EXPECT_EQ(b->Kind(), 1);
  const ZemRect r{1.006f, 2, 3.333f, 4};
  ZemActiveOps->FillRect(t, &r, b);
  const auto calls = ZemRecordingCalls();
  // The ids are turned into text while the objects live, because the last check needs the target's
  // id after its release.
  const std::string tid = "#" + std::to_string(ZemRecordingId(t->native));
  const std::string bid = "#" + std::to_string(ZemRecordingId(b->native));
  // Index 0 requires that the log starts empty for each test. GetPixelSize is the one table call
  // between the two creates, which is why the brush is looked for at index 2.
  EXPECT_EQ(calls[0], "CreateTarget(null,0,-3) -> " + tid);
  EXPECT_EQ(calls[2], "CreateSolidBrush(" + tid + ",rgba(0.12,1,0,0.5)) -> " + bid);
  EXPECT_EQ(calls[3], "FillRect(" + tid + ",[1.01,2,3.33,4]," + bid + ")");
  ZemReleaseBrush(b);
  ZemReleaseTarget(t);
  EXPECT_EQ(ZemRecordingCalls().back(), "FreeTarget(" + tid + ")");
}

TEST_F(Recording, FailsTheNthCreateAndEndDraw) {
  // Counting starts here: the target is create 1 and succeeds, the brush is create 2 and fails,
  // and the same brush call then works again, so the failure strikes once.
  ZemRecordingFailCreate(2);
  ZemRenderTarget* t = nullptr;
  EXPECT_EQ(ZemActiveOps->CreateTarget(nullptr, 5, 5, &t), 0);
  ZemBrush* b = nullptr;
  const ZemColor c{1, 1, 1, 1};
  EXPECT_LT(ZemActiveOps->CreateSolidBrush(t, &c, &b), 0);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(ZemRecordingCalls().back().substr(ZemRecordingCalls().back().size() - 4), "fail");
  EXPECT_EQ(ZemActiveOps->CreateSolidBrush(t, &c, &b), 0);
  EXPECT_EQ(ZemActiveOps->EndDraw(t), 0);
  ZemRecordingFailEndDraw(true);
  EXPECT_EQ(ZemActiveOps->EndDraw(t), kZemRecreateTarget);
  ZemReleaseBrush(b);
  ZemReleaseTarget(t);
  // Polygons need three points.
  ZemGeometry* g = nullptr;
  const ZemPoint pts[3] = {{0, 0}, {1, 0}, {0, 1}};
  // With two points the out pointer must stay null; the same call with three fills it.
  ZemActiveOps->CreatePolygonGeometry(pts, 2, &g);
  EXPECT_EQ(g, nullptr);
  ZemActiveOps->CreatePolygonGeometry(pts, 3, &g);
  EXPECT_NE(g, nullptr);
  ZemReleaseGeometry(g);
  // Reaches zero only if the failed brush and the refused polygon were never counted as live.
  EXPECT_EQ(ZemRecordingLiveObjects(), 0);
}

TEST_F(Recording, MeasuresHalfAndWholeEms) {
  ZemTextFormat* f = Format(10, kZemNoWrap);
  ZemTextMetrics m{};
  // At size 10 a narrow character is half an em and a wide one a whole em: 5 + 5 + 10 + 10 = 30.
  // The height of one line is 1.25 times the size, 12.5.
  ZemActiveOps->GetLayoutMetrics(Layout(L"ab中文", f, 1000), &m);
  EXPECT_FLOAT_EQ(m.width, 30);
  EXPECT_FLOAT_EQ(m.height, 12.5f);
  // Uniform spacing replaces the 12.5 with the given 20. The layout measured next is made after
  // this call, so it starts out with the new spacing.
  ZemActiveOps->SetFormatLineSpacing(f, kZemLineSpacingUniform, 20, 15);
  ZemActiveOps->GetLayoutMetrics(Layout(L"a", f, 1000), &m);
  EXPECT_FLOAT_EQ(m.height, 20);
}

struct WrapCase {
  const wchar_t* text;
  float width;
  std::vector<std::wstring> lines;
};

TEST_F(Recording, WrapsAtBlanksAndBetweenWideCharacters) {
  // In the cases below, "aa" fills a width of 10, so the blank falls on the break; a width of 15
  // has room for it. Width 0 still puts one character on each line. "\r\n" is one break, a lone
  // "\r" is ordinary text, and a final "\n" opens an empty last line.
  ZemTextFormat* f = Format(10);
  // Narrow characters are 5 wide, wide ones 10.
  const WrapCase cases[] = {
      {L"aa bb", 10, {L"aa", L"bb"}},         // the blank at the break is dropped
      {L"aa bb", 15, {L"aa ", L"bb"}},        // a blank that fits stays
      {L"abcdef", 10, {L"ab", L"cd", L"ef"}}, // a word wider than the line breaks between characters
      {L"a中文字", 25, {L"a中文", L"字"}},    // between wide characters
      {L"ab", 0, {L"a", L"b"}},
      {L"a\n", 100, {L"a", L""}},
      {L"a\r\nb", 100, {L"a", L"b"}},
      {L"a\rb", 100, {L"a\rb"}},
      {L"", 100, {L""}},
  };
  for (const WrapCase& c : cases) {
    const std::wstring text = c.text;
    // Repeats the recording back end's numbers for size 10, so the direct split and the layout
    // below can be held to the same expected lines.
    class M : public ZemTextMeasurer {
     public:
      float Width(const wchar_t* s, uint32_t n) const override {
        float w = 0;
        for (uint32_t i = 0; i < n; ++i) w += ZemIsWideChar(s[i]) ? 10 : 5;
        return w;
      }
      float LineHeight() const override { return 12.5f; }
      float SingleLineHeight() const override { return 12.5f; }
      bool WideRunIsOneToken() const override { return false; }
    } measurer;
    std::vector<std::wstring> got;
    // Lines are start and length pairs into the text; dropped blanks and line breaks belong to
    // none of them.
    for (const auto& l : ZemSplitTextLines(text, c.width, measurer)) got.push_back(text.substr(l.start, l.length));
    EXPECT_EQ(got, c.lines) << testing::PrintToString(std::vector<std::wstring>{text});
    ZemTextMetrics m{};
    ZemActiveOps->GetLayoutMetrics(Layout(text, f, c.width), &m);
    EXPECT_FLOAT_EQ(m.height, 12.5f * c.lines.size());
  }
}

TEST_F(Recording, HitTestsOverLines) {
  ZemTextFormat* f = Format(10);
  // Twelve letters and eleven blanks make 23 characters. A width of 5 holds one letter and the
  // blank after it is dropped, so line k starts at position 2k, the last at 22.
  ZemTextLayout* l = Layout(L"a b c d e f g h i j k l", f, 5);  // 12 lines
  ZemHitTestMetrics buf[8];
  uint32_t count = 0;
  // Twelve results don't fit in eight: the call fails but still reports 12, which lets a caller
  // grow its buffer and ask again. The length 100 runs past the text and is accepted.
  EXPECT_EQ(ZemActiveOps->HitTestRange(l, 0, 100, 0, 0, buf, 8, &count), kZemEInvalidArg);
  EXPECT_EQ(count, 12u);
  ZemHitTestMetrics all[12];
  EXPECT_EQ(ZemActiveOps->HitTestRange(l, 0, 100, 1, 2, all, 12, &count), 0);
  EXPECT_FLOAT_EQ(all[11].top, 2 + 11 * 12.5f);
  EXPECT_FLOAT_EQ(all[11].left, 1);
  EXPECT_EQ(all[11].textPosition, 22u);
  // A capacity of zero gives a different error from a buffer that is merely too small.
  EXPECT_EQ(ZemActiveOps->HitTestRange(l, 0, 1, 0, 0, buf, 0, &count), kZemEFail);

  ZemTextLayout* one = Layout(L"abc", Format(10, kZemNoWrap), 100);
  int32_t trailing = 7, inside = 7;
  ZemHitTestMetrics m{};
  ASSERT_TRUE(ZemActiveOps->HitTestPoint(one, -4, 0, &trailing, &inside, &m));
  EXPECT_EQ(m.textPosition, 0u);
  EXPECT_EQ(trailing, 0);
  // The second letter covers 5 to 10, so 8 is in its right half and counts as trailing.
  ASSERT_TRUE(ZemActiveOps->HitTestPoint(one, 8, 0, &trailing, &inside, &m));
  EXPECT_EQ(m.textPosition, 1u);
  EXPECT_EQ(trailing, 1);
  // Past the text's 15 but within the layout's width of 100: the hit lands on the end position 3
  // and still counts as inside.
  ASSERT_TRUE(ZemActiveOps->HitTestPoint(one, 99, 0, &trailing, &inside, &m));
  EXPECT_EQ(m.textPosition, 3u);
  EXPECT_EQ(inside, 1);
  EXPECT_FLOAT_EQ(m.left, 15);
  float x = -1, y = -1;
  // A position beyond the end is pulled back to the text length.
  ASSERT_TRUE(ZemActiveOps->HitTestPosition(one, 99, false, &x, &y, &m));
  EXPECT_FLOAT_EQ(x, 15);
  EXPECT_EQ(m.textPosition, 3u);
}

}  // namespace
