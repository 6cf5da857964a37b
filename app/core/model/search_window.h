// The search-window model: one record per search window (at most 16), the
// table of live records, and the accessors through which the program finds
// "its" window. Everything here belongs to the UI thread except the shared
// block (ZemWindowShared): engine threads reach a window only through
// ZemSearchWindow::OfResult, which resolves the result's token to that block
// without a lock and keeps the block from being freed while its answer lives,
// so a block is never freed under a running engine callback.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/config/config_model.h"
#include "app/core/model/capsule.h"
#include "app/ui/render/device_resources.h"
#include "app/core/model/list_state.h"

struct HWND__;
typedef HWND__* HWND;
struct HFONT__;
typedef HFONT__* HFONT;
typedef struct zem_result zem_result;

constexpr int kZemMaxWindows = 16;
constexpr int kZemSlotGenerations = 128;

// One content-search snippet (text copied from the engine's buffer).
struct ZemSnippet {
  std::string text;
  int32_t keywordOffset = 0;
  int32_t keywordLength = 0;
  int32_t line = 0;
};

// The fields engine threads read or write. Plain fields are UI-only.
struct ZemWindowShared : std::enable_shared_from_this<ZemWindowShared> {
  std::atomic<HWND> hwnd{nullptr};
  std::atomic<int32_t> searchId{-1};
  std::atomic<bool> searching{false};
  std::atomic<int32_t> inFlight{0};
  std::atomic<bool> dirty{false};
  // Progress of the latest search, and the tick of the last progress post.
  std::atomic<int32_t> progressId{-1};
  std::atomic<int32_t> progressFound{0};
  std::atomic<int32_t> progressProcessed{0};
  std::atomic<int32_t> progressTotal{0};
  std::atomic<uint64_t> progressTick{0};
  // What the icon question reads.
  std::atomic<int32_t> view{1};
  std::atomic<float> dpiScale{1.0f};
  std::atomic<int32_t> zoomTenths{10};
  std::atomic<bool> previewVisible{true};
  std::atomic<int32_t> previewFileId{-1};
  std::atomic<int32_t> firstVisibleRow{0};
  std::atomic<int32_t> lastVisibleRow{-1};
  // A completion whose message was dropped, delivered by the refresh timer.
  std::atomic<bool> lostDone{false};
  std::atomic<int32_t> lostDoneId{-1};
  std::atomic<int32_t> lostDoneCount{0};
  // Snippets of the current search, at most 4096; and a dropped failure text.
  std::mutex snippetLock;
  std::map<int32_t, std::shared_ptr<const ZemSnippet>> snippets;
  // snippets.size() as the bridge last left it, for a check without the lock.
  std::atomic<int32_t> snippetCount{0};
  bool lostFailed = false;
  int32_t lostFailedId = -1;
  std::string lostFailedText;
};

// The answer of ZemSearchWindow::OfResult: the window's shared block, kept
// from being freed while this lives (one per call; not to be kept).
class ZemSharedRef {
 public:
  ZemSharedRef() = default;
  ZemSharedRef(ZemSharedRef&& o) noexcept : reader_(o.reader_), block_(o.block_) {
    o.reader_ = nullptr;
    o.block_ = nullptr;
  }
  ZemSharedRef& operator=(ZemSharedRef&&) = delete;
  ZemSharedRef(const ZemSharedRef&) = delete;
  ~ZemSharedRef() {
    if (reader_) Release();
  }
  ZemWindowShared* get() const { return block_; }
  ZemWindowShared* operator->() const { return block_; }
  explicit operator bool() const { return block_ != nullptr; }
  // A lasting reference, for callers that keep the block.
  operator std::shared_ptr<ZemWindowShared>() const { return block_ ? block_->shared_from_this() : nullptr; }
  friend bool operator==(const ZemSharedRef& a, std::nullptr_t) { return !a.block_; }
  friend bool operator==(const ZemSharedRef& a, const std::shared_ptr<ZemWindowShared>& b) {
    return a.block_ == b.get();
  }

 private:
  friend struct ZemSearchWindow;
  ZemSharedRef(void* reader, ZemWindowShared* block) : reader_(reader), block_(block) {}
  void Release();
  void* reader_ = nullptr;
  ZemWindowShared* block_ = nullptr;
};

struct ZemRectF {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool Empty() const { return right <= left || bottom <= top; }
};

// Rectangles of the window's areas in client pixels, recomputed as a whole by
// ZemLayoutWindow (app/searchbox/layout). A cleared rectangle counts as absent.
struct ZemWindowLayout {
  float clientWidth = 0, clientHeight = 0;
  ZemRectF titleBarRect, menuButtonRect, searchBoxRect, modeButtonRect, boxTextRect, clearButtonRect,
      historyButtonRect, filterButtonRect;
  bool compactMenu = false;
  bool compactFilter = false;
  bool minimalControls = false;
  ZemRectF minimalButtonRect, listHeaderRect, listRect, listScrollBarRect, statusBarRect, sidebarRect,
      sidebarButtonRect, sidebarScratchRect, previewRect;
  // Pin on top, minimise, maximise/restore, close.
  ZemRectF captionButtonRects[4];
};

// The search box's own state (app/searchbox), made by the box on first use.
struct ZemSearchBoxState;

// The first-run guide over the window (app/shell/guide).
struct ZemGuideState {
  bool active = false;
  int position = 0;
  int count = 0;
  int steps[10] = {};  // indexes into the guide's step table
  double stepStart = 0;  // tick count (ms) of the step's start
  int pressed = 0;
  int hovered = 0;
};

// The settings it shares with its profile (name, hot key, view, match
// options, language, ...) come from ZemWindowState.
struct ZemSearchWindow : ZemWindowState {
  // ---- Window-only state ----
  bool hotKeyRegistered = false;
  bool selectFirstPending = false;
  std::vector<std::wstring> backForward;
  int32_t backForwardPos = -1;
  bool navigating = false;

  // ---- Window and drawing ----
  HWND hwnd = nullptr;
  HFONT font = nullptr;
  int32_t failedFrames = 0;
  // The window's drawing surface and what was made on it; the paint makes them when there are none.
  ZemWindowDeviceResources deviceResources;
  ZemWindowLayout layout;
  std::shared_ptr<ZemSearchBoxState> searchBox;
  ZemGuideState guide;

  // ---- Engine result and search state ----
  zem_result* result = nullptr;
  int32_t rowCount = 0;
  int32_t lastCount = -1;
  bool searchStatusShown = false;
  // Visible-row cache: file ids and flag bytes of the visible rows.
  std::vector<int32_t> rowCacheIds;
  std::vector<uint8_t> rowCacheFlags;
  int32_t rowCacheFirst = 0;
  int32_t rowCacheCount = 0;
  std::wstring statusText = L"正在初始化Tolvar引擎…";
  std::wstring errorText;
  // The key and arguments statusText was made from (ZemSetStatusKey), so a
  // language change can make it again; statusMade is the text they gave.
  std::wstring statusKey, statusArgs[2], statusMade;
  int32_t selectedFilter = 0;
  bool searchBoxFocused = true;
  bool listFocused = false;

  // ---- Search box and result list (their own state blocks) ----
  std::wstring boxText;
  int32_t boxCaret = 0;
  int32_t listFocusedRow = -1;
  int32_t listAnchorRow = -1;
  // The search box's capsule chain and its cursor, selection, edit and
  // one-sentence state.
  ZemCapsuleState chain;
  // The result list's own block (offsets, focus, caches, group tree).
  ZemListViewState listView;

  std::shared_ptr<ZemWindowShared> shared = std::make_shared<ZemWindowShared>();

  // ---- Accessors ----
  static ZemSearchWindow* Cur();
  static ZemSearchWindow* Main();
  // The shared block of the result's window; null when the result has none
  // (or its window is gone). Any thread.
  static ZemSharedRef OfResult(zem_result* result);
  // The same from the token itself (the result callbacks' user value).
  static ZemSharedRef OfToken(const void* token);
  static ZemSearchWindow* At(int index);
  static int Count();
  static bool IsAlive(const ZemSearchWindow* record);
  static ZemSearchWindow* FromHwnd(HWND hwnd);
  static ZemSearchWindow* FromHwndOrCur(HWND hwnd);
  static ZemSearchWindow* OrMain(ZemSearchWindow* record);
  static ZemSearchWindow* FromProfile(int profileIndex);
  static void ForEach(const std::function<void(ZemSearchWindow*)>& fn);

  // ---- Records ----
  // Null with 16 live records.
  static ZemSearchWindow* Create(bool isMain, int profileIndex);
  // Makes the record of this HWND current (or binds the pending record to it)
  // and loads its skin; no record matching: none is current.
  static void BindHwnd(HWND hwnd);
  static void SetCur(ZemSearchWindow* record);
  // Out of the live table; a temporary window's private modes and profile go with it.
  void Remove();
  void Destroy();
  // At window creation: the profile's settings (the main window's when the
  // profile has no columns), the skin and the hot keys; false when the main
  // window's hot key could not be registered.
  bool LoadProfile();
  // Loads this window's skin into the palette when another one is loaded.
  void ApplySkin() const;

  // The result's user value: a token that OfResult resolves while the record lives.
  void* ResultToken() const { return reinterpret_cast<void*>(static_cast<uintptr_t>(token_)); }
  // Withdraws the token (and detaches the result's callbacks); a fresh token
  // is issued for the next result.
  void WithdrawToken();

  void Invalidate() const;
  void InvalidateList() const;
  void InvalidateStatusBar() const;

 private:
  uint64_t token_ = 0;
  friend struct ZemLiveWindowsAccess;
};

void ZemInvalidateAllLists();
// Makes the window current (null: none) and returns the window current before.
ZemSearchWindow* ZemSwitchCur(ZemSearchWindow* window);
// The saved window becomes current again when it is still live; else none is.
void ZemRestoreCur(ZemSearchWindow* saved);
// statusText = ZemFormat(ZemTr(key), a, b), remembered so ZemRelocaliseStatus can make it again.
void ZemSetStatusKey(ZemSearchWindow* w, const wchar_t* key, const std::wstring& a = {}, const std::wstring& b = {});
// Makes the window's status text again in its current language when it is still the one ZemSetStatusKey made.
void ZemRelocaliseStatus(ZemSearchWindow* w);
// The window's title: its box text before the program's name (the name alone for an empty box).
void ZemSetWindowTitle(ZemSearchWindow* w);
// Removes a saved window profile (never profile 0): the windows of later
// profiles move down one and the hot keys follow their new ids.
void ZemProfileRemove(int index);
// The UI thread id (recorded at program entry) and the test hook to set it.
void ZemSetUiThreadId(unsigned long id);
unsigned long ZemUiThreadId();
// The main HWND: owner of hot keys, tray icon and the engine-job timer.
HWND ZemMainHwnd();
uint64_t ZemWindowSlotGeneration(int slot);
// Taken around a record's entry into and removal from the live table (the preview's panel
// lock: plug-in threads resolve window tokens under it); none by default.
void ZemSetWindowRemovalLock(void (*lock)(), void (*unlock)());
bool ZemWindowRemovalLockInstalled();
// Test hook: removes every record (the main one included).
void ZemResetWindowsForTests();
