// The engine bridge: engine callbacks (raised on engine threads) become
// messages for the UI thread under a cap of 20000 in flight; the one
// synchronous question (is this icon still wanted?) is answered at once.
// Payloads belong to the message once posted and are freed by its handler.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "app/core/model/search_window.h"
#include "app/ui/controls/menu_item.h"

typedef struct zem_engine zem_engine;

// Bridge messages (WM_USER = 0x400).
constexpr unsigned kZemWmScanProgress = 0x400 + 100;
constexpr unsigned kZemWmScanDone = 0x400 + 101;
constexpr unsigned kZemWmSearchDone = 0x400 + 102;
constexpr unsigned kZemWmScanDrive = 0x400 + 103;
constexpr unsigned kZemWmResultRepaint = 0x400 + 104;
constexpr unsigned kZemWmDbLoaded = 0x400 + 105;
constexpr unsigned kZemWmTray = 0x400 + 106;
constexpr unsigned kZemWmSearchFailed = 0x400 + 107;
constexpr unsigned kZemWmInputResult = 0x400 + 108;
constexpr unsigned kZemWmSearchProgress = 0x400 + 109;
// An index load on the engine's thread failed (wParam: the load's code).
constexpr unsigned kZemWmDbLoadFailed = 0x400 + 110;
// Program messages (WM_APP = 0x8000).
// kZemWmMenuCommand (WM_APP + 1) is the popup menus' (app/ui/controls/menu_item.h).
constexpr unsigned kZemWmDoubleCtrl = 0x8000 + 2;
constexpr unsigned kZemWmHotkeyFailed = 0x8000 + 3;
constexpr unsigned kZemWmActivate = 0x8000 + 4;

constexpr int32_t kZemMaxInFlight = 20000;
constexpr int kZemMaxSnippets = 4096;

struct ZemScanProgressMsg {
  int32_t driveLetter;
  int32_t processed;
  int32_t total;
};
struct ZemScanDoneMsg {
  int32_t fileCount;
  int32_t elapsedMs;
};

// The process's engine (null before the main window's creation and after shutdown).
zem_engine* ZemEngine();
void ZemSetEngine(zem_engine* engine);
// The engine's state is not idle (engine_busy.cpp).
bool ZemEngineBusy();

std::atomic<int32_t>& ZemInFlightMessages();
std::atomic<bool>& ZemIndexReady();
std::atomic<bool>& ZemDatabaseChanged();

// Registers the engine callbacks (types 2, 8, 3, 4, 5, 6, 10, 11, 13, 12); the
// ends of a load and of a build (2, 8, 5) are posted past the cap.
void ZemRegisterEngineCallbacks(zem_engine* engine);

// Posting rule: counts the message in flight on the window and the process,
// drops it at the cap; false when not posted (the caller frees its payload).
bool ZemPostToWindow(ZemWindowShared* window, unsigned message, uintptr_t wParam, intptr_t lParam);
// Handler side: one call per bridge message handled, on the receiving window.
void ZemEngineMsgDone();
// A window's destruction: its in-flight count and pending texts go.
void ZemForgetWindowMessages(ZemSearchWindow* window);

// Error texts of posted search-failed messages not yet handled.
std::string* ZemPendingTextRemove(std::string* text);
size_t ZemPendingTextCount();

bool ZemEnsureResult(ZemSearchWindow* window);
bool ZemEnsureResultCur();
void ZemEnsureResultAll();
// Clears a window's result callbacks, withdraws its token and destroys the result.
void ZemReleaseResult(ZemSearchWindow* window);

void ZemRefreshTick();
void ZemResetResultView();
void ZemClearRowCache(ZemSearchWindow* window);
void ZemClearRowCaches();
void ZemRefreshAllLists();
// A load or scan runs, or a rescan walks drives (searches are answered
// meanwhile: the search box asks zem_IsScanning itself).
bool ZemEngineIsScanning();
bool ZemEngineIsLoading();
// A rescan walks drives aside: the engine is not busy, the live rows stay.
bool ZemEngineIsWalkingAside();

// The result callbacks, exposed for the bridge tests.
int32_t ZemOnSearchDone(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint,
                        const char* keyword, int32_t superseded);
int32_t ZemOnSearchFailed(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint,
                          const char* errorJson);
int32_t ZemOnSearchProgress(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint,
                            int32_t batch, int32_t found, int32_t processed, int32_t total);
int32_t ZemOnSnippet(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint,
                     int32_t fileId, const char* text, int32_t length, int32_t keywordOffset,
                     int32_t keywordLength, int32_t line);
// Event 11 (an icon was drawn), on the drawing thread: a drawing that
// brought no bytes posts nothing (the row already shows its default icon);
// otherwise ZEM_WM_RESULT_REPAINT goes to the result's window with the row
// (the request's hint) as wParam and the file id as lParam; nothing when
// that window is gone.
int32_t ZemOnIconReady(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint, int32_t fileId,
                       int32_t row, const uint8_t* png, int32_t length, const char* tag);
int32_t ZemIsIconWanted(void* user, zem_engine* engine, zem_result* result, int32_t fingerprint,
                        int32_t id, int32_t row, int32_t pixelSize, const char* kind);
// The icon-size rule of ZemIsIconWanted.
bool ZemIconSizeWanted(int32_t view, float dpiScale, int32_t zoomTenths, int32_t pixelSize);

// Hands the window's match options to its result; nothing without one.
void ZemApplySearchSettings(ZemSearchWindow* w);

// What the bridge tells the program's higher folders, installed by the
// program at start (tests install their own); an empty slot does nothing.
struct ZemBridgeRoutes {
  // Before the lists are refreshed on a changed result or index (the plug-ins' list event).
  void (*listRefreshing)() = nullptr;
  // A completion or failure whose message was dropped, delivered by the refresh tick
  // (the main window's handlers of the bridge's messages).
  void (*searchDone)(ZemSearchWindow* w, int32_t count, int32_t fingerprint) = nullptr;
  void (*searchFailed)(ZemSearchWindow* w, const std::string& text, int32_t fingerprint) = nullptr;
};
void ZemSetBridgeRoutes(const ZemBridgeRoutes& routes);
const ZemBridgeRoutes& ZemBridgeRoutesInstalled();
