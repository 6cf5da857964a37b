// The pane following the focused row, opening and closing, what is showing,
// zoom and scroll steps, facts and icon, and the drive card's searches.
#include <wincodec.h>
#include <windows.h>

#include <algorithm>
#include <atomic>

#include "app/preview/loaders/page_loader.h"
#include "app/preview/loaders/text_reader.h"
#include "app/preview/markdown/md_view.h"
#include "app/preview/model/engine_calls.h"
#include "app/preview/loaders/picture_header.h"
#include "app/config/config_model.h"
#include "app/preview/media/player.h"
#include "app/searchbox/box/search_box.h"
#include "app/views/paint/list_mouse.h"
#include "app/views/views.h"
#include "app/preview/plugins/panel_host.h"
#include "app/preview/plugins/answers.h"
#include "app/preview/preview.h"
#include "app/core/bridge/bridge.h"
#include "app/searchbox/compile/submission.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/debug_switches.h"
#include "app/ui/draw_helpers.h"
#include "app/core/model/list_state.h"

namespace {

uint64_t DefaultTicks() { return GetTickCount64(); }
uint64_t (*g_ticks)() = DefaultTicks;
uint64_t g_lastPassed = 0;
bool g_anyPassed = false;
std::atomic<int32_t> g_requestNo{0};
ZemPreviewPluginRoutes g_pluginRoutes;

std::wstring Wide(const char* utf8) { return ZemUtf8ToWide(utf8 ? utf8 : ""); }

// Frame 0's size read from the file's header on the UI thread; 0 x 0 when
// WIC cannot. JPEG, PNG, GIF and BMP headers are read directly: Wine's JPEG
// decoder decodes the whole picture when it is made.
void MeasurePicture(const std::wstring& path, int32_t* width, int32_t* height) {
  *width = *height = 0;
  if (ZemPictureHeaderSize(path, width, height)) return;
  *width = *height = 0;
  if (!ZemImagingFactory || path.empty()) return;
  IWICBitmapDecoder* decoder = nullptr;
  if (FAILED(ZemImagingFactory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                                          WICDecodeMetadataCacheOnDemand, &decoder)) ||
      !decoder)
    return;
  IWICBitmapFrameDecode* frame = nullptr;
  UINT w = 0, h = 0;
  if (SUCCEEDED(decoder->GetFrame(0, &frame)) && frame && SUCCEEDED(frame->GetSize(&w, &h)) && w > 0 && h > 0 &&
      w <= INT32_MAX && h <= INT32_MAX) {
    *width = static_cast<int32_t>(w);
    *height = static_cast<int32_t>(h);
  }
  if (frame) frame->Release();
  decoder->Release();
}

// The size the index stores, else (field off) the file system's.
int64_t TextSize(zem_engine* engine, int32_t id, const std::wstring& path) {
  const ZemPreviewEngineCalls& e = ZemPreviewEngine();
  if (e.db_IsFieldEnabled(engine, "文件大小")) return e.db_GetFileSize(engine, id);
  const int64_t size = ZemPreviewFileSystemSize(path);
  return size >= 0 ? size : 0;
}

}  // namespace

uint64_t ZemPreviewTicks() { return g_ticks(); }

void ZemSetPreviewTicksForTests(uint64_t (*ticks)()) {
  g_ticks = ticks ? ticks : DefaultTicks;
  g_anyPassed = false;
}

int32_t ZemPreviewNextRequestNo() { return ++g_requestNo; }

int64_t ZemPreviewFileSystemSize(const std::wstring& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() || !GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return -1;
  return (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

void ZemPreviewPagesClear(ZemSearchWindow* w) {
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  for (ZemPageSlot& s : p->pages) {
    ZemBitmapRelease(s.bitmap);
    s = ZemPageSlot();
  }
}

void ZemPreviewReleaseDeviceObjects(ZemSearchWindow* w) {
  if (!ZemPreviewFind(w)) return;
  ZemPreviewPagesClear(w);
  ZemPluginPictureRelease(w);
  ZemPanelBitmapRelease(w);
}

void ZemMarkdownPreviewFree(ZemSearchWindow* w) {
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  ZemMdViewDestroy(p->markdownView);
  p->markdownView = nullptr;
  p->markdownTarget = -1;
  p->markdownScroll = 0;
}

void ZemSetPreviewPluginRoutes(const ZemPreviewPluginRoutes& routes) { g_pluginRoutes = routes; }
const ZemPreviewPluginRoutes& ZemPreviewPluginRoutesInstalled() { return g_pluginRoutes; }

void ZemPreviewRequest() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  // 1. While a box selection sweeps, one request per 60 ms.
  const uint64_t now = g_ticks();
  if (ZemListBoxSelecting() && g_anyPassed && now - g_lastPassed < 60) return;
  g_lastPassed = now;
  g_anyPassed = true;
  // 2.
  const ZemPreviewPluginRoutes& plugins = g_pluginRoutes;
  if (plugins.notifyCurrent) plugins.notifyCurrent();
  // 3.
  if (p->panel.panelOpen || (p->previewLocked && p->previewTarget >= 0)) return;
  // 4.
  int32_t id = -1;
  if (w->listFocusedRow >= 0 && w->result) id = ZemRowFileId(w->listFocusedRow);
  if (id == p->previewTarget) return;
  // 5. Nothing of the previous file survives.
  p->previewTarget = id;
  w->shared->previewFileId.store(id);
  p->imageNaturalWidth = p->imageNaturalHeight = 0;
  p->pageMeasureTarget = -1;
  p->imageZoom = 0;
  p->imageRotation = 0;
  p->lightboxOpen = false;
  ZemPreviewPagesClear(w);
  ZemPluginAnswerClear();
  p->previewRequestNo = ZemPreviewNextRequestNo();
  p->textLines.clear();
  p->textLinesTarget = -1;
  p->textScroll = 0;
  p->textLoading = p->textMore = false;
  p->renderAsMarkdown = false;
  ZemMarkdownPreviewFree(w);
  ZemMediaStop();
  // 6.
  zem_engine* engine = ZemEngine();
  if (id < 0 || !engine || !w->previewVisible) {
    w->Invalidate();
    return;
  }
  // 7.
  const ZemPreviewEngineCalls& e = ZemPreviewEngine();
  const std::wstring name = Wide(e.db_GetName(engine, id));
  const std::wstring path = Wide(e.db_GetPath(engine, id));
  // 8. Preview plug-ins first.
  if (plugins.previewAvailable && plugins.previewRequest && plugins.previewAvailable()) {
    p->previewRequestNo = ZemPreviewNextRequestNo();
    p->pluginPreviewTarget = -1;
    const uint64_t token = plugins.currentWindowToken ? plugins.currentWindowToken() : 0;
    if (plugins.previewRequest(id, p->previewRequestNo, token)) {
      p->pluginPreviewTarget = id;
      w->Invalidate();
      return;
    }
  }
  // 9. Built-in viewers, first match.
  if (ZemIsImageExt(name)) {
    int32_t iw = 0, ih = 0;
    MeasurePicture(path, &iw, &ih);
    if (iw > 0 && ih > 0) {
      p->imageNaturalWidth = iw;
      p->imageNaturalHeight = ih;
    }
    ZemDebugLog("preview picture %d %dx%d", id, p->imageNaturalWidth, p->imageNaturalHeight);
  } else if (ZemIsPdfExt(name) || ZemIsEmfExt(name)) {
    // The painter measures only what was not asked for: an answer already made but not yet
    // received is not pending any more.
    p->pageMeasureTarget = id;
    ZemPageRequest(0, id, 0, 0, 0);
  } else if (ZemIsTextFile(name)) {
    const int64_t size = TextSize(engine, id, path);
    p->renderAsMarkdown = size <= kZemMarkdownMax && ZemIsMarkdownExt(name);
    ZemTextRequest(id, path, size, true, 0);
  } else if (ZemIsMediaExt(name)) {
    ZemPreviewMediaOpen(w, id, path);
  }
  // 10.
  w->Invalidate();
}

void ZemPreviewToggle() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  if (w->previewVisible && p->panel.panelOpen) ZemPanelCloseCur();
  w->previewVisible = !w->previewVisible;
  w->shared->previewVisible.store(w->previewVisible);
  ZemDebugLog("preview %s", w->previewVisible ? "open" : "closed");
  if (!w->previewVisible) {
    p->paintedPaneRect = ZemRect{};
    p->lightboxOpen = false;
    ZemPreviewPagesClear(w);
    ZemMarkdownPreviewFree(w);
    ZemMediaStop();
  } else {
    p->previewTarget = -1;
    ZemPreviewRequest();
  }
  ZemSaveConfig();
  ZemListClampScroll();
  w->Invalidate();
}

bool ZemMarkdownPreviewShowing() {
  ZemPreviewState* p = ZemPreviewCur();
  return p && p->markdownView && p->previewTarget >= 0 && p->markdownTarget == p->previewTarget;
}

bool ZemTextPreviewShowing() {
  ZemPreviewState* p = ZemPreviewCur();
  if (!p || p->previewTarget < 0) return false;
  return ZemMarkdownPreviewShowing() || (p->textLinesTarget == p->previewTarget && !p->textLines.empty());
}

bool ZemImagePreviewShowing() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !w->previewVisible || p->previewTarget < 0) return false;
  return ZemPluginPictureBitmap(p->previewTarget) != nullptr || p->imageNaturalWidth > 0;
}

bool ZemMediaPreviewShowing() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p || !w->previewVisible || p->previewTarget < 0 || !w->result) return false;
  if (ZemMediaHolds(w, p->previewTarget)) return true;
  const ZemRowDetails* facts = ZemPreviewFacts(p->previewTarget);
  return facts && !facts->isDriveRoot && ZemIsMediaExt(facts->name);
}

void ZemMarkdownPreviewBuild() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  std::wstring text;
  size_t total = 0;
  for (const std::wstring& l : p->textLines) total += l.size() + 1;
  text.reserve(total);
  for (const std::wstring& l : p->textLines) {
    text += l;
    text += L'\n';
  }
  const std::string utf8 = ZemWideToUtf8(text);
  ZemMdView* view = ZemMdViewCreate();
  if (ZemMdViewParse(view, utf8.data(), utf8.size())) {
    ZemMdViewDestroy(p->markdownView);
    p->markdownView = view;
    p->markdownTarget = p->previewTarget;
    p->markdownScroll = 0;
    ZemDebugLog("preview markdown %d", p->markdownTarget);
  } else {
    ZemMdViewDestroy(view);
    p->renderAsMarkdown = false;
  }
}

void ZemPreviewZoomStep(int direction) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  float z = p->imageZoom > 0 ? p->imageZoom : p->imageFitScale > 0 ? p->imageFitScale : 1.0f;
  z = direction > 0 ? z * 1.25f : z / 1.25f;
  p->imageZoom = std::clamp(z, 0.05f, 4.0f);
  w->Invalidate();
}

void ZemPreviewScroll(int direction) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  ZemPreviewState* p = ZemPreviewOf(w);
  if (!p) return;
  if (ZemMarkdownPreviewShowing()) {
    p->markdownScroll = std::max(0.0, p->markdownScroll + ZemScale(60) * direction);
  } else {
    p->textScroll = std::max(0.0, p->textScroll + 3.0 * direction);
  }
  w->Invalidate();
}

const ZemRowDetails* ZemPreviewFacts(int32_t fileId) {
  zem_engine* engine = ZemEngine();
  if (fileId < 0 || !engine) return nullptr;
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  const ZemPreviewEngineCalls& e = ZemPreviewEngine();
  if (w && w->result && !ZemResultIsAggregate()) {
    const int32_t row = e.result_GetFileIdIndex(w->result, fileId);
    if (row >= 0)
      if (ZemRowDetails* d = ZemGetRowDetails(row)) return d;
  }
  static ZemRowDetails fallback;
  fallback = ZemRowDetails();
  fallback.fileId = fileId;
  fallback.name = Wide(e.db_GetName(engine, fileId));
  if (const char* parent = e.db_GetParentDirectory(engine, fileId)) fallback.parentPath = Wide(parent);
  fallback.size = e.db_GetFileSize(engine, fileId);
  fallback.modifyTime = e.db_GetModifyTime(engine, fileId);
  fallback.rating = e.db_GetRating(engine, fileId);
  return &fallback;
}

const ZemRowDetails* ZemPreviewFactsCur() {
  ZemPreviewState* p = ZemPreviewCur();
  return p ? ZemPreviewFacts(p->previewTarget) : nullptr;
}

ZemBitmap* ZemPreviewFileIcon(int32_t fileId) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result || fileId < 0) return nullptr;
  int length = 0;
  const char* bytes = ZemPreviewEngine().result_GetFileIco(w->result, fileId, -1, 128, &length, nullptr);
  if (!bytes || length <= 0) return nullptr;
  return ZemDecodeImageCur(bytes, length);
}

namespace {

void RunSql(const std::wstring& sql) {
  ZemSetSearchMode(2);
  ZemSetSearchTextAndRun(sql);
}
void (*g_runSql)(const std::wstring&) = RunSql;

void DriveQuery(const wchar_t* head, const wchar_t* tail) {
  const ZemRowDetails* facts = ZemPreviewFactsCur();
  if (!facts || !facts->isDriveRoot) return;
  g_runSql(head + ZemSqlQuote(facts->name) + tail);
}

}  // namespace

void ZemSetPreviewSqlSearchForTests(void (*run)(const std::wstring& sql)) { g_runSql = run ? run : RunSql; }

void ZemPreviewSubfolderQuery() {
  DriveQuery(L"SELECT ParentPath, COUNT(*) AS cnt FROM alltable WHERE ParentPath LIKE '",
             L"\\\\%' GROUP BY ParentPath ORDER BY cnt DESC;");
}

void ZemPreviewLargeFilesQuery() {
  DriveQuery(L"SELECT * FROM alltable WHERE IsDir=0 AND ParentPath LIKE '",
             L"\\\\%' AND Size > '100M' ORDER BY Size DESC;");
}
