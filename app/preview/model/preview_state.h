// The preview pane's block of a search window: what was loaded for the file
// shown (picture size, text lines, Markdown view, the two page slots), never
// what kind of preview it is (that is decided from the name each time). The
// open flag and the width are the record's own settings (预览, 预览宽度).
// One block per live record, made on first use. UI thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/preview/model/panel_state.h"
#include "app/ui/render/render_ops.h"

struct ZemSearchWindow;
struct ZemMdView;
struct ZemMediaPlayer;

struct ZemPageSlot {
  ZemBitmap* bitmap = nullptr;
  int32_t file = -1;
  int32_t width = 0, height = 0;
  int32_t rotation = 0;
  bool pending = false;
  bool failed = false;
};

struct ZemPreviewState {
  // ---- Pane and target ----
  bool previewLocked = false;
  int32_t previewTarget = -1;
  int32_t previewRequestNo = 0;

  // ---- Picture and page size ----
  int32_t imageNaturalWidth = 0, imageNaturalHeight = 0;
  int32_t pageMeasureTarget = -1;
  float imageZoom = 0;
  float imageFitScale = 1.0f;
  int32_t imageRotation = 0;

  // ---- Text and Markdown ----
  std::vector<std::wstring> textLines;
  int32_t textLinesTarget = -1;
  double textScroll = 0;
  bool textLoading = false;
  bool textMore = false;
  int64_t textFileSize = 0;
  int64_t textNextOffset = 0;
  bool renderAsMarkdown = false;
  ZemMdView* markdownView = nullptr;
  int32_t markdownTarget = -1;
  double markdownScroll = 0;

  // ---- Page slots: 0 the pane, 1 the lightbox ----
  ZemPageSlot pages[2];

  // ---- Plug-in answers, lightbox, panel ----
  int32_t pluginPreviewTarget = -1;
  std::vector<uint8_t> pluginPicture;
  int32_t pluginPictureWidth = 0, pluginPictureHeight = 0, pluginPictureStride = 0;
  ZemBitmap* pluginPictureBitmap = nullptr;
  ZemRenderTarget* pluginPictureBitmapTarget = nullptr;

  // ---- Plug-in panel: the host reads and writes `panel` (its locked part
  // under the panel lock); the rest is the UI thread's ----
  ZemPanelState panel;
  bool previewOpenBeforePanel = false;
  bool panelCapture = false;
  bool panelRelayoutPending = false;
  ZemBitmap* panelFrameBitmap = nullptr;
  ZemRenderTarget* panelFrameBitmapTarget = nullptr;
  uint64_t panelFrameBitmapGeneration = 0;
  bool panelFrameBitmapPremultiplied = false;  // takes frames with alpha in place

  // ---- Media player and its full view ----
  ZemMediaPlayer* mediaPlayer = nullptr;
  bool mediaFullView = false;
  ZemRect fullVideoRect{}, fullPlayRect{}, fullSeekRect{}, fullMuteRect{}, fullCloseRect{};

  // ---- Lightbox ----
  bool lightboxOpen = false;
  int32_t lightboxPressed = 0;  // 10-13 while held, 0 none
  float lightboxFitScale = 1.0f;
  float lightboxZoom = 0;  // 0 = fit
  float lightboxPanX = 0, lightboxPanY = 0;
  bool lightboxPanning = false;
  int32_t lightboxPanStart[2] = {0, 0};
  float lightboxPanOrigin[2] = {0, 0};
  ZemRect lightboxImageRect{};
  bool lightboxPannable = false;
  ZemRect rotateLeftRect{}, rotateRightRect{}, oneToOneRect{}, fitRect{};

  // ---- Group statistics ----
  int32_t chartMetric = -1;  // -1 automatic
  bool chartIncludeRest = false;
  int32_t chartHoverGroup = -1;
  int32_t chartHighlight = -1;
  float chartHighlightProgress = 0;
  double chartHighlightClock = 0;
  bool chartTimerOn = false;  // timer 19 runs the highlight
  int32_t chartNameGroup = -1;
  std::wstring chartName;
  struct StripCache {
    int32_t group = -2, metric = -2, position = -2;
    int64_t value = -1, total = -1;
    float width = 0;
    std::wstring text;
  } chartStrip;

  // ---- What the last paint drew: the parts the mouse can hit ----
  bool previewPainted = false;
  ZemRect paintedPaneRect{};  // the pane at the last paint; the debug log names each new one
  bool previewDragging = false;
  ZemRect closeButtonRect{}, widenButtonRect{}, lockButtonRect{};
  ZemRect copySerialRect{}, bigFoldersRect{}, bigFilesRect{}, locateRect{}, openRect{}, pictureRect{};
  // Drawn by the media view and the group statistics.
  ZemRect mediaPictureRect{}, mediaSeekRect{}, mediaPlayRect{}, mediaMuteRect{}, mediaExpandRect{};
  ZemRect chartLegendRect{}, chartPieRect{}, chartRestToggleRect{};
  ZemRect chartTabRects[4] = {};
  int32_t chartLegendRows = 0, chartSliceLimit = 0;
};

// The block of a record (made on first use, under the panel lock); null for null.
ZemPreviewState* ZemPreviewOf(const ZemSearchWindow* w);
// The block when it exists, never made: the one lookup other threads may do,
// under the panel lock.
ZemPreviewState* ZemPreviewFind(const ZemSearchWindow* w);
// The current window's block; null without a current window.
ZemPreviewState* ZemPreviewCur();
// Frees a record's block with its page bitmaps and Markdown view (removed
// from the table under the panel lock).
void ZemPreviewForget(const ZemSearchWindow* w);
