/*
 * Carries what the engine reports on its own threads over to the windows. A callback packs its
 * data into a posted message, counted in flight for the window and in total until the handler
 * calls ZemEngineMsgDone; past a cap, ordinary messages are dropped. Search endings that were
 * dropped wait in the window's shared state, and ZemRefreshTick delivers them and also turns
 * change flags into list refreshes. ZemEnsureResult gives a window its result and callbacks once
 * an engine is set and the index is ready, and ZemReleaseResult takes them back in reverse.
 */
#include "app/core/bridge/bridge.h"

#include <cstring>
#include <vector>

#include "app/base/debug_switches.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "app/config/config_model.h"
#include "zemlok.h"

namespace {

zem_engine* g_engine = nullptr;
// The total over the windows. Each window also counts its own share, so that
// ZemForgetWindowMessages can take exactly that share out when a window goes.
std::atomic<int32_t> g_inFlight{0};
std::atomic<bool> g_indexReady{false};
// Raised on engine threads when files change, or when a changed result has no window to flag;
// lowered by ZemRefreshTick.
std::atomic<bool> g_dbChanged{false};
// From a drive's begin (event 3) to the end of all drives (event 5) or a
// stop (event 6): a rescan walks drives while the engine answers searches.
std::atomic<bool> g_indexing{false};
// One time for all windows, so the 200 ms pause between refreshes is shared by them.
uint64_t g_lastRefresh = 0;
ZemBridgeRoutes g_routes;

// An error text travelling inside a posted message. The window is noted so that texts it has not
// yet taken can be freed when it goes.
struct PendingText {
  HWND hwnd;
  std::string* text;
};
std::mutex g_pendingMutex;
std::vector<PendingText> g_pending;

ZemWindowShared* MainShared() {
  ZemSearchWindow* m = ZemSearchWindow::Main();
  return m ? m->shared.get() : nullptr;
}

// The result callbacks carry the window's token as their user value, which
// spares the engine's handle lookup; a caller without one names the result.
ZemSharedRef WindowOf(void* user, zem_result* result) {
  return user ? ZemSearchWindow::OfToken(user) : ZemSearchWindow::OfResult(result);
}

// A posted message counted in flight until its handler is done with it; past
// the cap only when uncapped.
bool Post(ZemWindowShared* window, unsigned message, uintptr_t wParam, intptr_t lParam, bool capped) {
  if (!window) return false;
  HWND hwnd = window->hwnd.load();
  if (!hwnd) return false;
  // Counted before the message is posted, because its handler may run and count down before
  // PostMessageW even returns. The failing exits below take the count back.
  window->inFlight.fetch_add(1);
  // Check and increment must be one step: with a plain add after the check, two threads could both
  // see one free place and both take it. A failed exchange reloads seen, and the cap is tested
  // again.
  int32_t seen = g_inFlight.load();
  for (;;) {
    if (capped && seen >= kZemMaxInFlight) {
      window->inFlight.fetch_sub(1);
      return false;
    }
    if (g_inFlight.compare_exchange_weak(seen, seen + 1)) break;
  }
  // Windows can refuse a post, for instance when the queue is full. Both counters are undone, and
  // whatever the parameters point to still belongs to the caller.
  if (!PostMessageW(hwnd, message, wParam, lParam)) {
    g_inFlight.fetch_sub(1);
    window->inFlight.fetch_sub(1);
    return false;
  }
  return true;
}

// Engine events: posted to the main window. The end of a load or of a build
// comes once and nothing polls for it: it passes the cap.
void __stdcall OnDbLoaded(void*, zem_engine*, int32_t rowSlots) {
  Post(MainShared(), kZemWmDbLoaded, static_cast<uintptr_t>(rowSlots), 0, false);
}

void __stdcall OnDbLoadFailed(void*, zem_engine*, int32_t code) {
  // Going through the unsigned type keeps a negative code at 32 bits: -1 arrives as 0xFFFFFFFF and
  // is not widened with further ones.
  Post(MainShared(), kZemWmDbLoadFailed, static_cast<uintptr_t>(static_cast<uint32_t>(code)), 0, false);
}

void __stdcall OnScanDrive(void*, zem_engine*, const char* drive) {
  g_indexing.store(true);
  // The letter plus a terminator, or '?' when no drive is given. The unsigned cast keeps a byte
  // above 127 from turning negative. The handler owns the array once the post succeeds; otherwise
  // it is freed here.
  auto* text = new wchar_t[2]{static_cast<wchar_t>(drive && *drive ? static_cast<unsigned char>(*drive) : '?'), 0};
  if (!ZemPostToWindow(MainShared(), kZemWmScanDrive, reinterpret_cast<uintptr_t>(text), 0)) delete[] text;
}

int32_t __stdcall OnScanProgress(void*, zem_engine*, const char* drive, int32_t total, int32_t processed) {
  // Owned by the message once posted. This one obeys the cap, so under load single progress steps
  // may be lost.
  auto* m = new ZemScanProgressMsg{drive && *drive ? static_cast<unsigned char>(*drive) : '?', processed, total};
  if (!ZemPostToWindow(MainShared(), kZemWmScanProgress, reinterpret_cast<uintptr_t>(m), 0)) delete m;
  return 0;
}

void __stdcall OnScanStopped(void*, zem_engine*, int32_t) { g_indexing.store(false); }

// On the sync thread, no engine lock held: only logged.
void __stdcall OnDriveRemoved(void*, zem_engine*, const char* drive) {
  ZemDebugLog("drive-removed %s", drive ? drive : "");
}

void __stdcall OnAllDrivesDone(void*, zem_engine* engine, uint32_t elapsedMs) {
  g_indexing.store(false);
  // The file count is taken here, on the engine's thread, so the handler gets the count as it
  // stood when the drives were done.
  auto* m = new ZemScanDoneMsg{zem_db_GetFileCount(engine), static_cast<int32_t>(elapsedMs)};
  if (!Post(MainShared(), kZemWmScanDone, reinterpret_cast<uintptr_t>(m), 0, false)) delete m;
}

int32_t __stdcall OnFileChanged(void*, zem_engine*, const char*) {
  // Nothing is posted: a burst of changes folds into one flag, and the next due refresh handles
  // them together.
  g_dbChanged.exchange(true);
  return 0;
}

int32_t __stdcall OnResultDirty(void* user, zem_engine*, zem_result* result, int32_t) {
  // Flags the one window concerned if it can be found. Otherwise the general flag stands in, so
  // the change still leads to a refresh.
  if (auto w = WindowOf(user, result)) w->dirty.exchange(true);
  else g_dbChanged.exchange(true);
  return 0;
}

// An SQL aggregate shows one row per group, so its row count is the number of groups, not of
// files.
int32_t ResultCount(zem_result* result) {
  return zem_result_IsSQLAggregate(result) ? zem_result_GetSQLGroupCount(result) : zem_result_GetCount(result);
}

}  // namespace

zem_engine* ZemEngine() { return g_engine; }
void ZemSetEngine(zem_engine* engine) { g_engine = engine; }
std::atomic<int32_t>& ZemInFlightMessages() { return g_inFlight; }
std::atomic<bool>& ZemIndexReady() { return g_indexReady; }
std::atomic<bool>& ZemDatabaseChanged() { return g_dbChanged; }

// The functions are passed as void*, so the compiler cannot check them against the event number. A
// callback's signature has to match its number by hand.
void ZemRegisterEngineCallbacks(zem_engine* engine) {
  zem_SetCallback(engine, 2, reinterpret_cast<void*>(&OnDbLoaded), nullptr);
  zem_SetCallback(engine, 8, reinterpret_cast<void*>(&OnDbLoadFailed), nullptr);
  zem_SetCallback(engine, 3, reinterpret_cast<void*>(&OnScanDrive), nullptr);
  zem_SetCallback(engine, 4, reinterpret_cast<void*>(&OnScanProgress), nullptr);
  zem_SetCallback(engine, 5, reinterpret_cast<void*>(&OnAllDrivesDone), nullptr);
  zem_SetCallback(engine, 6, reinterpret_cast<void*>(&OnScanStopped), nullptr);
  zem_SetCallback(engine, 17, reinterpret_cast<void*>(&OnDriveRemoved), nullptr);
  for (int type : {10, 11, 13, 12}) zem_SetCallback(engine, type, reinterpret_cast<void*>(&OnFileChanged), nullptr);
}

// The capped form. On false the message was not posted, and a payload passed in the parameters
// remains the caller's to free.
bool ZemPostToWindow(ZemWindowShared* window, unsigned message, uintptr_t wParam, intptr_t lParam) {
  return Post(window, message, wParam, lParam, true);
}

// Ends one counted message: a handler that skips it leaves a place under the cap taken. The
// window's share goes down in a loop that stops at zero, and without a current window only the
// total changes.
void ZemEngineMsgDone() {
  g_inFlight.fetch_sub(1);
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  int32_t n = w->shared->inFlight.load();
  while (n > 0 && !w->shared->inFlight.compare_exchange_weak(n, n - 1)) {
  }
}

void ZemForgetWindowMessages(ZemSearchWindow* window) {
  // The exchange takes the whole share in one step, so the total falls by just what this window
  // still had outstanding.
  int32_t n = window->shared->inFlight.exchange(0);
  if (n > 0) g_inFlight.fetch_sub(n);
  std::lock_guard<std::mutex> g(g_pendingMutex);
  for (size_t i = 0; i < g_pending.size();) {
    if (g_pending[i].hwnd == window->hwnd) {
      delete g_pending[i].text;
      // The index stays where it is after an erase, as the next entry has moved into this place.
      g_pending.erase(g_pending.begin() + static_cast<ptrdiff_t>(i));
    } else {
      ++i;
    }
  }
}

// From here on the caller owns the text, and ZemForgetWindowMessages can no longer free it. The
// pointer comes back even if it was not in the list.
std::string* ZemPendingTextRemove(std::string* text) {
  std::lock_guard<std::mutex> g(g_pendingMutex);
  for (size_t i = 0; i < g_pending.size(); ++i) {
    if (g_pending[i].text == text) {
      g_pending.erase(g_pending.begin() + static_cast<ptrdiff_t>(i));
      break;
    }
  }
  return text;
}

size_t ZemPendingTextCount() {
  std::lock_guard<std::mutex> g(g_pendingMutex);
  return g_pending.size();
}

// ---- Result callbacks (engine threads) ----

int32_t ZemOnSearchDone(void* user, zem_engine*, zem_result* result, int32_t fingerprint, const char*,
                        int32_t superseded) {
  // A search replaced by a newer one reports nothing, so its count cannot overwrite that of its
  // successor.
  if (superseded) return 0;
  auto w = WindowOf(user, result);
  if (!w || !w->hwnd.load()) return 0;
  int32_t count = ResultCount(result);
  // Stored before the post: when the post is dropped, the refresh timer delivers it.
  w->lostDoneId.store(fingerprint);
  w->lostDoneCount.store(count);
  // The flag goes up after the id and the count are stored, so a tick that sees it finds both in
  // place.
  if (!ZemPostToWindow(w.get(), kZemWmSearchDone, static_cast<uintptr_t>(count), fingerprint))
    w->lostDone.store(true);
  return 0;
}

int32_t ZemOnSearchFailed(void* user, zem_engine*, zem_result* result, int32_t fingerprint, const char* errorJson) {
  auto w = WindowOf(user, result);
  HWND hwnd = w ? w->hwnd.load() : nullptr;
  if (!hwnd || !errorJson) return 0;
  // The message is handled after this call has returned, so it carries its own copy of the text.
  auto* text = new std::string(errorJson);
  {
    std::lock_guard<std::mutex> g(g_pendingMutex);
    // Listed before the post, because the window may handle the message and look for the text
    // before the post returns.
    g_pending.push_back({hwnd, text});
  }
  if (!ZemPostToWindow(w.get(), kZemWmSearchFailed, reinterpret_cast<uintptr_t>(text), fingerprint)) {
    {
      // The dropped error is left for ZemRefreshTick. snippetLock guards these fields as well as
      // the snippets, since the text is no atomic value.
      std::lock_guard<std::mutex> g(w->snippetLock);
      w->lostFailed = true;
      w->lostFailedId = fingerprint;
      w->lostFailedText = *text;
    }
    delete ZemPendingTextRemove(text);
  }
  return 0;
}

int32_t ZemOnSearchProgress(void* user, zem_engine*, zem_result* result, int32_t fingerprint, int32_t, int32_t found,
                            int32_t processed, int32_t total) {
  auto w = WindowOf(user, result);
  // Progress of an earlier search is ignored, so its numbers do not mix with those of the current
  // one.
  if (!w || fingerprint != w->searchId.load()) return 0;
  w->progressId.store(fingerprint, std::memory_order_relaxed);
  w->progressFound.store(found, std::memory_order_relaxed);
  w->progressProcessed.store(processed, std::memory_order_relaxed);
  w->progressTotal.store(total, std::memory_order_relaxed);
  uint64_t now = GetTickCount64();
  uint64_t last = w->progressTick.load(std::memory_order_relaxed);
  // At most one message per 100 ms: after one at 1000, a call at 1050 just stores its numbers and
  // one at 1100 posts again. The message carries no data, as the numbers are in the shared state.
  if (last != 0 && now - last < 100) return 0;
  // Zero means that no message went out yet, so a tick of 0 is stored as 1.
  w->progressTick.store(now ? now : 1, std::memory_order_relaxed);
  ZemPostToWindow(w.get(), kZemWmSearchProgress, 0, 0);
  return 0;
}

int32_t ZemOnSnippet(void* user, zem_engine*, zem_result* result, int32_t fingerprint, int32_t fileId, const char* text,
                     int32_t length, int32_t keywordOffset, int32_t keywordLength, int32_t line) {
  if (!text || length <= 0) return 0;
  auto w = WindowOf(user, result);
  if (!w || fingerprint != w->searchId.load()) return 0;
  // A full map ignores every further snippet: no need for the lock.
  if (w->snippetCount.load(std::memory_order_relaxed) >= kZemMaxSnippets) return 0;
  {
    std::lock_guard<std::mutex> g(w->snippetLock);
    // A file keeps its first snippet. Finding that out here avoids copying a text that would be
    // thrown away.
    if (w->snippets.size() >= static_cast<size_t>(kZemMaxSnippets) || w->snippets.count(fileId)) return 0;
  }
  // Built with the lock released, so that copying a long text does not hold up other users of the
  // map.
  auto s = std::make_shared<ZemSnippet>();
  s->text.assign(text, static_cast<size_t>(length));
  s->keywordOffset = keywordOffset;
  s->keywordLength = keywordLength;
  s->line = line;
  std::lock_guard<std::mutex> g(w->snippetLock);
  // Tested again because another thread may have filled the map since the first look. emplace
  // leaves a snippet stored meanwhile for the same file in place.
  if (w->snippets.size() < static_cast<size_t>(kZemMaxSnippets)) w->snippets.emplace(fileId, std::move(s));
  w->snippetCount.store(static_cast<int32_t>(w->snippets.size()), std::memory_order_relaxed);
  return 0;
}

// Tells whether an icon size fits the view's large or small icons at the current scale. View 3 at
// scale 1.5 and zoom 10 has a factor of 1.5 and so wants 96 (64 * 1.5) or 72 (48 * 1.5). Adding
// 0.5 rounds to the nearest pixel, and an unknown view counts as 1.
bool ZemIconSizeWanted(int32_t view, float dpiScale, int32_t zoomTenths, int32_t pixelSize) {
  static const int kLarge[5] = {16, 16, 32, 64, 128};
  static const int kSmall[5] = {16, 16, 32, 48, 72};
  if (view < 0 || view > 4) view = 1;
  float f = dpiScale * (static_cast<float>(zoomTenths) / 10.0f);
  int l = static_cast<int>(static_cast<float>(kLarge[view]) * f + 0.5f);
  int s = static_cast<int>(static_cast<float>(kSmall[view]) * f + 0.5f);
  return pixelSize == l || pixelSize == s;
}

int32_t ZemOnIconReady(void* user, zem_engine*, zem_result* result, int32_t, int32_t fileId, int32_t row,
                       const uint8_t* png, int32_t length, const char*) {
  if (!png || length <= 0) return 0;
  // A result whose window is gone has no row to repaint.
  auto w = WindowOf(user, result);
  if (!w) return 0;
  // The image itself is not passed on; the message names just the row and the file to repaint.
  ZemPostToWindow(w.get(), kZemWmResultRepaint, static_cast<uintptr_t>(static_cast<uint32_t>(row)), fileId);
  return 0;
}

int32_t ZemIsIconWanted(void* user, zem_engine*, zem_result* result, int32_t fingerprint, int32_t id, int32_t row,
                        int32_t pixelSize, const char* kind) {
  auto w = WindowOf(user, result);
  // An icon for an earlier search, or for a window that is gone, is not wanted.
  if (!w || fingerprint != w->searchId.load(std::memory_order_relaxed)) return 0;
  // A preview request depends on the file shown in the preview, not on the visible rows or the
  // list's icon sizes.
  if (kind && std::strstr(kind, "preview"))
    return w->previewVisible.load(std::memory_order_relaxed) && id == w->previewFileId.load(std::memory_order_relaxed)
               ? 1
               : 0;
  if (row < w->firstVisibleRow.load(std::memory_order_relaxed) || row > w->lastVisibleRow.load(std::memory_order_relaxed))
    return 0;
  return ZemIconSizeWanted(w->view.load(std::memory_order_relaxed), w->dpiScale.load(std::memory_order_relaxed),
                           w->zoomTenths.load(std::memory_order_relaxed), pixelSize)
             ? 1
             : 0;
}

namespace {

// These wrappers have the __stdcall signatures under which ZemEnsureResult registers them and pass
// everything on unchanged. Registration casts them to void*, so a wrong parameter list would go
// unnoticed by the compiler.
int32_t __stdcall DoneThunk(void* u, zem_engine* e, zem_result* r, int32_t f, const char* k, int32_t s) {
  return ZemOnSearchDone(u, e, r, f, k, s);
}
int32_t __stdcall FailedThunk(void* u, zem_engine* e, zem_result* r, int32_t f, const char* t) {
  return ZemOnSearchFailed(u, e, r, f, t);
}
int32_t __stdcall ProgressThunk(void* u, zem_engine* e, zem_result* r, int32_t f, int32_t b, int32_t n, int32_t p,
                                int32_t t) {
  return ZemOnSearchProgress(u, e, r, f, b, n, p, t);
}
int32_t __stdcall SnippetThunk(void* u, zem_engine* e, zem_result* r, int32_t f, int32_t id, const char* t, int32_t n,
                               int32_t ko, int32_t kl, int32_t line) {
  return ZemOnSnippet(u, e, r, f, id, t, n, ko, kl, line);
}
int32_t __stdcall IconReadyThunk(void* u, zem_engine* e, zem_result* r, int32_t f, int32_t id, int32_t row,
                                 const uint8_t* png, int32_t length, const char* tag) {
  return ZemOnIconReady(u, e, r, f, id, row, png, length, tag);
}
int32_t __stdcall WantedThunk(void* u, zem_engine* e, zem_result* r, int32_t f, int32_t id, int32_t row, int32_t px,
                              const char* kind) {
  return ZemIsIconWanted(u, e, r, f, id, row, px, kind);
}

}  // namespace

// Can be called repeatedly: an existing result is kept. False while there is no engine or the
// index is not ready means that the caller may try again later.
bool ZemEnsureResult(ZemSearchWindow* window) {
  if (!window) return false;
  if (window->result) return true;
  if (!g_engine || !g_indexReady.load()) return false;
  zem_result* r = zem_result_Create(g_engine);
  if (!r) return false;
  // Set before the settings are applied below, since ZemApplySearchSettings does nothing for a
  // window without a result.
  window->result = r;
  // Goes along with the callbacks as their user value, from which WindowOf finds the window again.
  void* token = window->ResultToken();
  zem_result_SetUserValue(r, token);
  zem_result_SetCallback(r, 4, reinterpret_cast<void*>(&DoneThunk), token);
  zem_result_SetCallback(r, 10, reinterpret_cast<void*>(&OnResultDirty), token);
  zem_result_SetCallback(r, 12, reinterpret_cast<void*>(&FailedThunk), token);
  zem_result_SetCallback(r, 11, reinterpret_cast<void*>(&IconReadyThunk), token);
  zem_result_SetCallback(r, 13, reinterpret_cast<void*>(&WantedThunk), token);
  zem_result_SetCallback(r, 14, reinterpret_cast<void*>(&ProgressThunk), token);
  zem_result_SetCallback(r, 15, reinterpret_cast<void*>(&SnippetThunk), token);
  ZemApplySearchSettings(window);
  // The profile's default sort, on every new result (a restart, a rebuild).
  if (const ZemWindowProfile* p = ZemProfileAt(window->profileIndex); p && !p->sortField.empty())
    zem_result_SetSortField(r, ZemWideToUtf8(p->sortField).c_str(), p->sortAscending ? 1 : 0);
  return true;
}

bool ZemEnsureResultCur() { return ZemEnsureResult(ZemSearchWindow::Cur()); }

void ZemEnsureResultAll() {
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) { ZemEnsureResult(w); });
}

void ZemReleaseResult(ZemSearchWindow* w) {
  if (!w->result) return;
  // The token goes before the result: a callback already running holds its block.
  w->WithdrawToken();
  // The same types that ZemEnsureResult registers; a callback added there has to be added here
  // too. They are removed before the result is destroyed.
  for (int type : {4, 10, 12, 11, 13, 14, 15}) zem_result_SetCallback(w->result, type, nullptr, nullptr);
  zem_result_SetUserValue(w->result, nullptr);
  zem_result_Destroy(w->result);
  // Cleared so that ZemEnsureResult creates a new result for this window next time.
  w->result = nullptr;
}

void ZemClearRowCache(ZemSearchWindow* w) {
  w->rowCacheIds.clear();
  w->rowCacheFlags.clear();
  w->rowCacheFirst = 0;
}

void ZemClearRowCaches() {
  // Row numbers change meaning: the list's cached row details go.
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) { w->listView.rowDetailsCache.clear(); });
}

void ZemRefreshAllLists() {
  // The cached details go before the repaint, or the lists would be drawn from rows that no longer
  // match.
  ZemClearRowCaches();
  ZemInvalidateAllLists();
}

// Either sign is enough: the engine's own answer, or the flag held between the drive events, which
// also covers a rescan that the engine does not report as a scan.
bool ZemEngineIsScanning() { return g_engine && (zem_IsScanning(g_engine) != 0 || g_indexing.load()); }
bool ZemEngineIsWalkingAside() { return g_engine && g_indexing.load() && zem_IsScanning(g_engine) == 0; }
bool ZemEngineIsLoading() { return g_engine && zem_db_GetEngineState(g_engine) == 1; }

// Refills the current window's id cache for the rows on screen. The old cache is dropped first, so
// an early return leaves it empty rather than outdated.
void ZemResetResultView() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  ZemClearRowCache(w);
  w->rowCacheCount = w->rowCount;
  int32_t first = w->shared->firstVisibleRow.load();
  int32_t lastVisible = w->shared->lastVisibleRow.load();
  if (!w->result || w->rowCount <= 0 || first < 0 || lastVisible < first) return;
  // The visible range may reach past the end of the list: with 10 rows and rows 5 to 20 on screen,
  // last becomes 9 and 5 ids are fetched.
  int32_t last = lastVisible < w->rowCount - 1 ? lastVisible : w->rowCount - 1;
  if (last < first) return;
  w->rowCacheFirst = first;
  int32_t n = last - first + 1;
  w->rowCacheIds.resize(static_cast<size_t>(n));
  // Fewer ids than asked for means that the result no longer has those rows. A partly filled cache
  // would pair rows with wrong files, so it is dropped.
  if (zem_result_CopyFileIdsByRange(w->result, first, w->rowCacheIds.data(), n) < n) {
    ZemClearRowCache(w);
    return;
  }
  w->rowCacheFlags.assign(static_cast<size_t>(n), 0);
}

void ZemRefreshTick() {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w) return;
  // A completion whose message was dropped arrives here.
  if (w->shared->lostDone.exchange(false))
    if (g_routes.searchDone) g_routes.searchDone(w, w->shared->lostDoneCount.load(), w->shared->lostDoneId.load());
  {
    std::string text;
    int32_t id = -1;
    bool failed = false;
    {
      // The error is moved out under the lock and the route called after it is released, so the
      // handler may take the same lock and engine threads need not wait for it.
      std::lock_guard<std::mutex> g(w->shared->snippetLock);
      if (w->shared->lostFailed) {
        failed = true;
        id = w->shared->lostFailedId;
        text.swap(w->shared->lostFailedText);
        w->shared->lostFailed = false;
      }
    }
    if (failed && g_routes.searchFailed) g_routes.searchFailed(w, text, id);
  }
  // During a search the list is left alone. The flags stay up, so the refresh follows once the
  // search is over.
  if (w->shared->searching.load()) return;
  bool changed = false;
  int32_t n = 0;
  if (w->result) {
    n = ResultCount(w->result);
    // Also catches a result whose count moved without any flag being raised.
    changed = n != w->lastCount;
  }
  if (!w->shared->dirty.load() && !g_dbChanged.load() && !changed) return;
  uint64_t now = GetTickCount64();
  // Too soon after the last refresh. The flags are not lowered yet, so a later tick takes up the
  // change.
  if (now - g_lastRefresh < 200) return;
  g_lastRefresh = now;
  if (g_routes.listRefreshing) g_routes.listRefreshing();
  // Lowered before the lists are redrawn: a change that arrives during the redraw raises its flag
  // again and is not lost.
  w->shared->dirty.exchange(false);
  g_dbChanged.exchange(false);
  if (changed) {
    w->lastCount = n;
    w->rowCount = n;
    ZemDebugLog("list-refresh count=%d", n);
  }
  ZemRefreshAllLists();
}

void ZemSetBridgeRoutes(const ZemBridgeRoutes& routes) { g_routes = routes; }
const ZemBridgeRoutes& ZemBridgeRoutesInstalled() { return g_routes; }

void ZemApplySearchSettings(ZemSearchWindow* w) {
  if (!w || !w->result) return;
  zem_result_SetSearchSettings(w->result, ZemMatchOptionsJson(w->matchOptions).c_str());
}
