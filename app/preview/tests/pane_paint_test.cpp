// The pane's painter on the recording back end: what a closed, empty, file
// and drive pane draw, the hit rectangles of each paint, the picture box's
// fit and zoom, page renders at the drawn size, the text and Markdown scroll
// clamps, the usage bar, and the same geometry at scale 1.5.
#include <cmath>
#include <string>

#include "app/preview/loaders/page_loader.h"
#include "app/preview/markdown/md_view.h"
#include "app/preview/paint/pane_paint.h"
#include "app/preview/tests/preview_fixture.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/ui/draw_helpers.h"
#include "app/ui/render/device_resources.h"
#include "app/ui/render/recording/recording_ops.h"
#include "app/ui/skin/palette.h"

namespace {

// Paints the pane on a back end that records each drawing call as a string, then checks those
// strings and the values the paint leaves in the pane's state. Tests first fill the state or the
// fake row data, because a paint reads them and writes back hit rectangles, clamped scroll
// positions and page requests. Page requests are taken by a separate thread, so the PDF tests wait
// for it with a time limit. Expected coordinates come from the pane of 583 to 1014 by 538 that
// SetUp fixes.
class PanePaint : public RecordingPaintTest {
 protected:
  void SetUp() override {
    RecordingPaintTest::SetUp();
    // Content width 414 (x0 = 600 + 17), so the picture box is 400 wide.
    Pane(583, 0, 1014, 538);
  }
  // The request takes no id, so the focus has to be set before it. Tests that must avoid the
  // request's own work call Focus and write previewTarget themselves.
  void Show(int32_t id) {
    Focus(id);
    ZemPreviewRequest();
  }
};

TEST_F(PanePaint, ClosedPaneDrawsNothingAndAnEmptyPaneShowsTheHint) {
  w_->previewVisible = false;
  EXPECT_TRUE(Paint().empty());
  EXPECT_FALSE(P()->previewPainted);

  w_->previewVisible = true;
  // A stale rectangle is planted so that the reset checked below can be told from a value that was
  // never set.
  P()->locateRect = ZemRect{1, 1, 2, 2};
  const auto calls = Paint();
  EXPECT_TRUE(P()->previewPainted);
  EXPECT_EQ(Count(calls, "\"通用词.预览\""), 1);
  EXPECT_EQ(Count(calls, "\"预览.单击预览\""), 1);
  EXPECT_EQ(Count(calls, "DrawBitmap("), 0) << "no icon without a row";
  EXPECT_EQ(Rect(P()->locateRect), "0,0,0,0") << "parts not drawn are reset";
  // The buttons are laid out from the right: 1014 - 16 = 998 ends the close button, each is 24
  // wide with 4 between them, so the other two end at 970 and 942.
  EXPECT_EQ(Rect(P()->closeButtonRect), "974,8,998,32");
  EXPECT_EQ(Rect(P()->widenButtonRect), "946,8,970,32");
  EXPECT_EQ(Rect(P()->lockButtonRect), "918,8,942,32");
  // The hint sits under the header, centred across the pane.
  bool hint = false;
  // Text and rectangle must be found in the same call. Its left side is 583 + 3 = 586, past the
  // pane's edge strip.
  for (const std::string& c : calls)
    hint = hint || (c.find("DrawText(") == 0 && c.find("预览.单击预览") != std::string::npos &&
                    c.find("586,40,1014,160") != std::string::npos);
  EXPECT_TRUE(hint);
}

TEST_F(PanePaint, PictureBoxFitsCapsAtFourAndFollowsTheZoom) {
  AddFile(1, "a.png");
  Show(1);
  // A zoom of 0 means fit: 100 x 50 at scale 4 fills 400 x 200. Any other zoom is a factor on the
  // natural size, so 0.5 puts the left side at 600 + (400 - 50) / 2 = 775, while the fit scale
  // still reports 4.
  struct Case {
    float zoom;
    const char* rect;
    float fit;
  } cases[] = {
      {0, "600,54,1000,254", 4},   // min(400 / 100, 300 / 50) = 4
      {0.5f, "775,54,825,79", 4},  // 50 x 25, centred in 400
  };
  for (const Case& c : cases) {
    P()->imageNaturalWidth = 100;
    P()->imageNaturalHeight = 50;
    P()->imageZoom = c.zoom;
    Paint();
    EXPECT_EQ(Rect(P()->pictureRect), c.rect) << c.zoom;
    EXPECT_FLOAT_EQ(P()->imageFitScale, c.fit);
  }
  // A quarter turn swaps the natural sides.
  P()->imageZoom = 0;
  // The turned picture counts as 50 x 100, and at scale 3 it is 150 x 300. Its left side is 600 +
  // (400 - 150) / 2 = 725.
  P()->imageRotation = 1;
  Paint();
  EXPECT_FLOAT_EQ(P()->imageFitScale, 3.0f) << "min(400 / 50, 300 / 100, 4)";
  EXPECT_EQ(Rect(P()->pictureRect), "725,54,875,354");
}

TEST_F(PanePaint, HeldPagesWithinFivePercentAreReused) {
  // The rows agree with a margin of 5 percent of the held side: 421 allows 21.05, so a difference
  // of 21 passes, while 380 allows 19 and a difference of 20 fails.
  struct Case {
    int wanted, held;
    bool close;
  } cases[] = {{390, 380, true}, {410, 380, false}, {400, 421, true}, {400, 422, false},
               {400, 381, true}, {400, 380, false}, {1, 1, true}, {1, 2, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZemPageSizeClose(c.wanted, 100, c.held, 100), c.close) << c.wanted << " " << c.held;
    // The same numbers are tried as heights with equal widths, since one side out of range is
    // enough to refuse the held page.
    EXPECT_EQ(ZemPageSizeClose(100, c.wanted, 100, c.held), c.close) << c.wanted << " " << c.held;
  }
}

TEST_F(PanePaint, UnmeasuredPdfAsksForItsSizeOnceAndShowsTheIconCard) {
  AddFile(2, "doc.pdf");
  Focus(2);
  P()->previewTarget = 2;  // the request's own measurement left out
  Paint();
  EXPECT_EQ(P()->pageMeasureTarget, 2);
  EXPECT_TRUE(P()->pages[0].pending);
  EXPECT_EQ(P()->pages[0].width, 0);
  EXPECT_EQ(Rect(P()->pictureRect), "0,0,0,0") << "the icon card until the size arrives";
  Paint();
  EXPECT_EQ(P()->pageMeasureTarget, 2);
  // The page thread takes the measurement (its window is gone: nothing is measured).
  for (int i = 0; i < 500 && ZemPageRequestPending(0, 2); ++i) Sleep(10);
  // The wait ends after 500 rounds of 10 ms, so a page thread that never takes the request fails
  // the test here instead of hanging it.
  ASSERT_FALSE(ZemPageRequestPending(0, 2));
  // The size arrives: the page is asked for at the drawn size.
  P()->pages[0].pending = false;
  // The size and the cleared flag are written by hand in place of the thread's answer.
  P()->imageNaturalWidth = 612;
  P()->imageNaturalHeight = 792;
  const auto calls = Paint();
  EXPECT_FALSE(Rect(P()->pictureRect) == "0,0,0,0");
  // The expected width is rounded to the nearest pixel as the request's is; cutting the fraction
  // off could come out one lower.
  EXPECT_EQ(P()->pages[0].width, static_cast<int>(std::lround(P()->pictureRect.right - P()->pictureRect.left)));
  EXPECT_TRUE(P()->pages[0].pending);
}

TEST_F(PanePaint, APdfMeasuredByItsRequestIsNotMeasuredAgainBeforeTheAnswerIsReceived) {
  AddFile(2, "doc.pdf");
  Show(2);
  EXPECT_TRUE(P()->pages[0].pending);
  // The page thread has answered; the answer waits in the message queue.
  for (int i = 0; i < 500 && ZemPageRequestPending(0, 2); ++i) Sleep(10);
  ASSERT_FALSE(ZemPageRequestPending(0, 2));
  // Nothing here handles messages, so the pane has no size yet although the thread's queue is
  // empty. A paint that went by the queue alone would ask again, and the request would show up as
  // pending.
  Paint();
  EXPECT_FALSE(ZemPageRequestPending(0, 2)) << "measured once";
}

TEST_F(PanePaint, TextAndMarkdownScrollAreClampedToTheirContent) {
  AddFile(3, "notes.txt");
  Focus(3);
  ZemPreviewState* p = P();
  p->previewTarget = 3;
  // The lines carry the id of the row they were read from, which has to match the preview target
  // for them to be this file's text.
  p->textLinesTarget = 3;
  for (int i = 0; i < 10; ++i) p->textLines.push_back(L"line " + std::to_wstring(i));
  p->textScroll = 7;
  auto calls = Paint();
  EXPECT_EQ(p->textScroll, 0) << "10 lines fit";
  EXPECT_EQ(Count(calls, "\"line 9\""), 1);
  EXPECT_EQ(Count(calls, "预览.继续滚动"), 0);

  // More lines than fit: the last screen is the furthest, and the status line shows.
  p->textLines.clear();
  for (int i = 0; i < 1000; ++i) p->textLines.push_back(L"row " + std::to_wstring(i));
  p->textMore = true;
  p->textScroll = 0;
  calls = Paint();
  EXPECT_FALSE(p->textLoading) << "far from the end: no early read";
  EXPECT_EQ(Count(calls, "预览.继续滚动"), 1);
  EXPECT_EQ(Count(calls, "\"row 0\""), 1);
  p->textScroll = 5000;
  calls = Paint();
  // This is 414 / 17 = 24.35, cut to 24 whole rows, so the furthest scroll is 976 and row 999 is
  // the last one drawn.
  const int visible = static_cast<int>((538 - 52 - 18 - 54) / 17);
  EXPECT_EQ(p->textScroll, 1000 - visible);
  EXPECT_TRUE(p->textLoading) << "within 300 lines of the end: the next chunk is read";
  EXPECT_EQ(Count(calls, "预览.文本加载中"), 1);
  EXPECT_EQ(Count(calls, "\"row 999\""), 1);
  EXPECT_EQ(Count(calls, "\"row 0\""), 0);

  // A short Markdown document never scrolls.
  AddFile(4, "a.md");
  Focus(4);
  p->previewTarget = 4;
  p->textLines = {L"# Title", L"", L"text"};
  p->textLinesTarget = 4;
  // The part above left both flags set. They are cleared so that the text counts as complete,
  // which the Markdown view waits for.
  p->textMore = false;
  p->textLoading = false;
  p->renderAsMarkdown = true;
  p->markdownScroll = 300;
  Paint();
  ASSERT_NE(p->markdownView, nullptr) << "built once the text is in";
  EXPECT_EQ(p->markdownTarget, 4);
  EXPECT_EQ(p->markdownScroll, 0);
}

TEST_F(PanePaint, DriveCardUsageBarAndButtons) {
  // One percent still gives a fill wider than 3 px, so it draws as many shapes as a full drive; at
  // 0 only the track is left.
  struct Case {
    int percent;
    int glows;  // the three glows and the fill are drawn only beyond 3 px
    bool gradient;
  } cases[] = {{100, 3, true}, {37, 3, true}, {1, 3, true}, {0, 0, false}};
  AddFile(5, "C:");
  ZemRowDetails d;
  d.fileId = 5;
  d.isDriveRoot = true;
  d.name = L"C:";
  d.volumeLabel = L"System";
  d.fileSystem = L"NTFS";
  d.totalBytes = 1000;
  d.volumeSerial = 0x1A2B3C4D;
  Fakes().rowDetails[5] = d;
  Show(5);
  for (const Case& c : cases) {
    // The fake is changed after the request, and the new value shows because each paint reads the
    // row details again.
    Fakes().rowDetails[5].usedPercent = c.percent;
    const auto calls = Paint();
    // The gradient brush is made only for the fill. The sum below is 13 rounded rectangles for the
    // first three rows and 9 for 0 percent.
    EXPECT_EQ(Count(calls, "CreateLinearBrush("), c.gradient ? 1 : 0) << c.percent;
    // Track, glows, fill, tiles (3), copy button, two drive buttons and two action buttons.
    EXPECT_EQ(Count(calls, "FillRoundRect("), 1 + c.glows + (c.gradient ? 1 : 0) + 3 + 1 + 2 + 2) << c.percent;
    EXPECT_EQ(Count(calls, "\"1A2B-3C4D\""), 1);
    EXPECT_EQ(Count(calls, "\"C:\\\""), 1) << "the drive's name with a backslash";
  }
  EXPECT_FALSE(Rect(P()->copySerialRect) == "0,0,0,0");
  EXPECT_FALSE(Rect(P()->bigFoldersRect) == "0,0,0,0");
  // The two buttons share the content width of 414 with a gap of 8, so each is (414 - 8) / 2 = 203
  // wide.
  EXPECT_EQ(Rect(P()->locateRect), "600,494,803,528");
  EXPECT_EQ(Rect(P()->openRect), "811,494,1014,528");
}

TEST_F(PanePaint, FileFactsAndGeometryAtOneAndAHalf) {
  AddFile(6, "report.bin", 2048);
  Fakes().files[6].rating = 3;
  Fakes().files[6].children = 12345;
  Show(6);
  auto calls = Paint();
  EXPECT_EQ(Count(calls, "\"2048 B\""), 1);
  EXPECT_EQ(Count(calls, "\"12,345\""), 1);
  EXPECT_EQ(Count(calls, "\"3\""), 1);
  EXPECT_EQ(Fakes().Count("ZemRowIcon preview 32"), 1);

  SetScale(1.5f);
  calls = Paint();
  EXPECT_EQ(Fakes().Count("ZemRowIcon preview 48"), 1);
  // Margins and sizes all grow by 1.5: the right side is 1014 - 24 = 990, a button is 36 wide and
  // the gap is 6, which puts the lock button's right side at 990 - 2 * 42 = 906.
  EXPECT_EQ(Rect(P()->closeButtonRect), "954,12,990,48");
  EXPECT_EQ(Rect(P()->lockButtonRect), "870,12,906,48");
  // The edge strip of 3 and the padding of 14 become 4.5 and 21 and are not rounded, so the
  // content starts at 608.5.
  const float x0 = 583 + 4.5f + 21;
  EXPECT_FLOAT_EQ(P()->locateRect.left, x0);
  EXPECT_FLOAT_EQ(P()->locateRect.top, 538 - 66);
}

TEST_F(PanePaint, PanelAndGroupBodiesGoToTheirPainters) {
  P()->panel.panelOpen = true;
  const auto panel = Paint();
  EXPECT_EQ(Count(panel, "DrawText"), 0) << "the panel takes the whole body and the header";
  EXPECT_EQ(Rect(P()->closeButtonRect), "0,0,0,0");
  // An open panel would take the body again, so it is closed before the group view is tried.
  P()->panel.panelOpen = false;

  Fakes().aggregate = true;
  w_->listView.aggregate.groupCount = 3;
  const auto calls = Paint();
  EXPECT_GE(Fakes().Count("ZemAggChartBuild"), 1) << "the chart data is built when missing";
  EXPECT_EQ(Count(calls, "\"预览.分组统计\""), 1);
  EXPECT_EQ(Count(calls, "预览.共N组"), 1);
  EXPECT_EQ(Count(calls, "预览.分组统计无数据"), 1) << "no metric available";
  EXPECT_EQ(Count(calls, "预览.单击预览"), 0);
}

TEST_F(PanePaint, SerialNumbersAreTwoGroupsOfFourHexDigits) {
  // The high 16 bits come first, and each half keeps its leading zeros: 0x000A00B0 gives
  // 000A-00B0.
  const std::pair<uint32_t, const wchar_t*> cases[] = {
      {0x1A2B3C4D, L"1A2B-3C4D"}, {0, L"0000-0000"}, {0xFFFFFFFF, L"FFFF-FFFF"}, {0x000A00B0, L"000A-00B0"}};
  for (const auto& [serial, text] : cases) EXPECT_EQ(ZemFormatVolumeSerial(serial), text);
}

}  // namespace

TEST_F(PanePaint, LabelsAreMeasuredOncePerBuildOfTheTextFormats) {
  AddFile(6, "report.bin", 2048);
  Show(6);
  // A recorded text layout for this label marks one measurement, so counting it per paint tells a
  // fresh measurement from a remembered width. The label is converted because the recorded calls
  // are narrow strings.
  const std::string measured = "CreateTextLayout(\"" + ZemWideToUtf8(ZemTr(L"预览.定位文件")) + "\"";
  EXPECT_EQ(Count(Paint(), measured), 1) << "the action button centres its label";
  EXPECT_EQ(Count(Paint(), measured), 0);
  EXPECT_EQ(Count(Paint(), measured), 0);
  SetScale(1.5f);  // the formats are made again: new widths
  EXPECT_EQ(Count(Paint(), measured), 1);
  EXPECT_EQ(Count(Paint(), measured), 0);
}
