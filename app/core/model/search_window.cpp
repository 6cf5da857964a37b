/*
 * Keeps the registry of live search windows and the tokens through which engine threads reach a
 * window's shared block. Create puts a record in the slots as pending, BindHwnd gives it its
 * handle and makes it current, and Remove closes the gap, tears the record down and deletes it. An
 * engine callback goes from its result's user value through OfToken to the block, which stays
 * allocated until the readers inside at the withdrawal have left, even when the record is gone.
 * Language and scale are read from the current window, so code working for another one switches
 * Cur and restores it.
 */
#include "app/core/model/search_window.h"


#include "app/config/apply_settings.h"
#include "app/config/config_model.h"
#include "app/base/localisation.h"
#include "app/base/program_utils.h"
#include "app/base/scale.h"
#include "app/base/win32.h"
#include "app/core/tray_hotkeys.h"
#include "app/ui/skin/palette.h"
#include "zemlok.h"

namespace {

struct LiveWindows {
  ZemSearchWindow* slots[kZemMaxWindows] = {};
  int count = 0;
  ZemSearchWindow* main = nullptr;
  ZemSearchWindow* cur = nullptr;
  ZemSearchWindow* pending = nullptr;
  HWND mainHwnd = nullptr;
  uint64_t generations[kZemSlotGenerations] = {};
};

LiveWindows& Live() {
  static LiveWindows* l = new LiveWindows;
  return *l;
}

DWORD g_uiThread = 0;
std::atomic<int> g_offThreadReported{0};

// Tokens handed to the engine as result user values. A token names one of 16
// slots and carries a generation, so a withdrawn token resolves to nothing.
// Engine threads resolve it without a lock: a reader marks itself inside on
// its own counter (odd while inside) before reading the slot, and a withdrawn
// block is freed only once every reader inside at the withdrawal has left.
constexpr int kReaders = 64;

// One thread owns a reader at a time, so depth needs no atomic; a ZemSharedRef must therefore be
// released on the thread that took it. The alignment gives each reader its own 64 bytes, so
// entering threads do not contend.
struct alignas(64) Reader {
  std::atomic<uint64_t> seq{0};
  std::atomic<bool> owned{false};
  int depth = 0;  // the owning thread's nesting
};

struct TokenSlot {
  std::atomic<uint64_t> token{0};
  std::atomic<ZemWindowShared*> block{nullptr};
};

// Holds a reference to the block, so a callback still inside can use it after the record is
// deleted.
struct Retired {
  std::shared_ptr<ZemWindowShared> block;
  uint64_t inside[kReaders];  // odd counters seen at the withdrawal, else 0
  bool overflowInside;
};

// Threads beyond kReaders (or without a fiber-local slot) share one counter.
char g_overflowMarker;

struct TokenTable {
  Reader readers[kReaders];
  alignas(64) std::atomic<int> overflow{0};
  alignas(64) TokenSlot slots[kZemMaxWindows];
  DWORD fls = FLS_OUT_OF_INDEXES;
  std::mutex writer;
  uint64_t generation = 0;
  bool used[kZemMaxWindows] = {};
  std::vector<Retired> retired;
};

// Runs when a thread with a claimed reader ends. seq is left as it stands, so the next owner goes
// on counting and does not repeat a value noted in Retired.
void WINAPI ReleaseReader(void* value) {
  if (value && value != &g_overflowMarker) static_cast<Reader*>(value)->owned.store(false);
}

TokenTable& Tokens() {
  static TokenTable* t = [] {
    auto* table = new TokenTable;
    table->fls = FlsAlloc(&ReleaseReader);
    return table;
  }();
  return *t;
}

void* ClaimReader(TokenTable& t) {
  void* mine = &g_overflowMarker;
  if (t.fls == FLS_OUT_OF_INDEXES) return mine;
  for (Reader& r : t.readers) {
    bool expected = false;
    if (!r.owned.load(std::memory_order_relaxed) && r.owned.compare_exchange_strong(expected, true)) {
      mine = &r;
      break;
    }
  }
  FlsSetValue(t.fls, mine);
  return mine;
}

void* EnterReader(TokenTable& t) {
  void* v = t.fls == FLS_OUT_OF_INDEXES ? nullptr : FlsGetValue(t.fls);
  if (!v) v = ClaimReader(t);
  if (v == &g_overflowMarker) {
    t.overflow.fetch_add(1);
    return v;
  }
  auto* r = static_cast<Reader*>(v);
  // Only the outermost entry turns the counter odd. The store is sequentially consistent and comes
  // before the token is read, while DropToken clears the token before it reads the counters, so
  // either the reader finds no token or the writer sees it inside.
  if (r->depth++ == 0) r->seq.store(r->seq.load(std::memory_order_relaxed) + 1);
  return r;
}

void LeaveReader(void* v) {
  TokenTable& t = Tokens();
  if (v == &g_overflowMarker) {
    t.overflow.fetch_sub(1, std::memory_order_release);
    return;
  }
  auto* r = static_cast<Reader*>(v);
  if (--r->depth == 0) r->seq.store(r->seq.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

// Frees the withdrawn blocks no reader can still hold. Under the writer lock.
void Reclaim(TokenTable& t) {
  for (size_t i = 0; i < t.retired.size();) {
    Retired& r = t.retired[i];
    bool held = false;
    // A counter that differs from the noted one means that reader has left since; if it is inside
    // again, it entered after the token was cleared.
    for (int k = 0; k < kReaders && !held; ++k)
      held = r.inside[k] && t.readers[k].seq.load() == r.inside[k];
    // The shared counter cannot tell who is inside, so the block waits until the count has once
    // been seen at zero.
    if (r.overflowInside) r.overflowInside = t.overflow.load() > 0;
    if (held || r.overflowInside) {
      ++i;
    } else {
      t.retired[i] = std::move(t.retired.back());
      t.retired.pop_back();
    }
  }
}

uint64_t IssueToken(const std::shared_ptr<ZemWindowShared>& block) {
  TokenTable& t = Tokens();
  std::lock_guard<std::mutex> g(t.writer);
  Reclaim(t);
  int at = 0;
  while (at < kZemMaxWindows - 1 && t.used[at]) ++at;
  t.used[at] = true;
  // The slot is the remainder and the generation starts at 1, so the token is not 0: with 16
  // slots, generation 3 in slot 2 gives 50, and 50 % 16 is 2 again.
  uint64_t token = ++t.generation * kZemMaxWindows + static_cast<uint64_t>(at);
  // Block before token: a reader that sees the new token must find its block already in place.
  t.slots[at].block.store(block.get());
  t.slots[at].token.store(token);
  return token;
}

void DropToken(uint64_t token, const std::shared_ptr<ZemWindowShared>& block) {
  if (!token) return;
  TokenTable& t = Tokens();
  std::lock_guard<std::mutex> g(t.writer);
  TokenSlot& s = t.slots[token % kZemMaxWindows];
  if (s.token.load() != token) return;
  s.token.store(0);
  t.used[token % kZemMaxWindows] = false;
  Retired r{block, {}, t.overflow.load() > 0};
  for (int k = 0; k < kReaders; ++k) {
    uint64_t seq = t.readers[k].seq.load();
    r.inside[k] = (seq & 1) ? seq : 0;
  }
  t.retired.push_back(std::move(r));
  Reclaim(t);
}

void CheckUiThread() {
  if (g_uiThread == 0 || GetCurrentThreadId() == g_uiThread) return;
  int expected = 0;
  if (!g_offThreadReported.compare_exchange_strong(expected, 1)) return;
  if (IsDebuggerPresent()) {
    OutputDebugStringW(
        L"[Tolvar] ZemSearchWindow::Cur() 被非UI线程调用 (引擎线程禁 Cur() 红线 — 用 OfResult/Main(), 见 zem_app 宏节注释)\n");
    DebugBreak();
  }
}

int CurLanguage() {
  ZemSearchWindow* w = Live().cur;
  return w ? w->language : -1;
}

float CurScale() {
  ZemSearchWindow* w = Live().cur;
  if (!w) return 1.0f;
  return w->dpiScale * static_cast<float>(w->zoomTenths) / 10.0f;
}

void InvalidateTrunc(HWND hwnd, const ZemRectF& r, int extraBottom) {
  if (!hwnd) return;
  RECT rc{static_cast<LONG>(r.left), static_cast<LONG>(r.top), static_cast<LONG>(r.right),
          static_cast<LONG>(r.bottom)};
  // A rectangle with no height repaints the whole window. The test comes before extraBottom is
  // added, which would turn such a rectangle into a one-pixel strip.
  if (rc.top >= rc.bottom) {
    InvalidateRect(hwnd, nullptr, FALSE);
    return;
  }
  rc.bottom += extraBottom;
  InvalidateRect(hwnd, &rc, FALSE);
}

}  // namespace

struct ZemLiveWindowsAccess {
  static void Issue(ZemSearchWindow* w) { w->token_ = IssueToken(w->shared); }
  static void Drop(ZemSearchWindow* w) {
    DropToken(w->token_, w->shared);
    w->token_ = 0;
  }
};

void ZemSetUiThreadId(unsigned long id) {
  g_uiThread = id;
  ZemSetCurrentLanguageSource(&CurLanguage);
  ZemSetScaleSource(&CurScale);
}
unsigned long ZemUiThreadId() { return g_uiThread; }
HWND ZemMainHwnd() { return Live().mainHwnd; }

uint64_t ZemWindowSlotGeneration(int slot) {
  return slot >= 0 && slot < kZemSlotGenerations ? Live().generations[slot] : 0;
}

ZemSearchWindow* ZemSearchWindow::Cur() {
  CheckUiThread();
  return Live().cur;
}

ZemSearchWindow* ZemSearchWindow::Main() { return Live().main; }

ZemSharedRef ZemSearchWindow::OfResult(zem_result* result) {
  return result ? OfToken(zem_result_GetUserValue(result)) : ZemSharedRef();
}

ZemSharedRef ZemSearchWindow::OfToken(const void* value) {
  uint64_t token = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(value));
  if (!token) return {};
  TokenTable& t = Tokens();
  TokenSlot& s = t.slots[token % kZemMaxWindows];
  void* reader = EnterReader(t);
  // The token read again after the block: a slot re-issued in between fails it.
  if (s.token.load() == token) {
    ZemWindowShared* block = s.block.load();
    if (s.token.load() == token) return ZemSharedRef(reader, block);
  }
  LeaveReader(reader);
  return {};
}

void ZemSharedRef::Release() { LeaveReader(reader_); }

ZemSearchWindow* ZemSearchWindow::At(int index) {
  LiveWindows& l = Live();
  return index >= 0 && index < l.count ? l.slots[index] : nullptr;
}

int ZemSearchWindow::Count() { return Live().count; }

// Compares the pointer without reading through it, so a pointer to a deleted record may be passed.
bool ZemSearchWindow::IsAlive(const ZemSearchWindow* record) {
  if (!record) return false;
  LiveWindows& l = Live();
  for (int i = 0; i < l.count; ++i)
    if (l.slots[i] == record) return true;
  return false;
}

ZemSearchWindow* ZemSearchWindow::FromHwnd(HWND hwnd) {
  if (!hwnd) return nullptr;
  LiveWindows& l = Live();
  for (int i = 0; i < l.count; ++i)
    if (l.slots[i]->hwnd == hwnd) return l.slots[i];
  return nullptr;
}

ZemSearchWindow* ZemSearchWindow::FromHwndOrCur(HWND hwnd) {
  if (ZemSearchWindow* w = FromHwnd(hwnd)) return w;
  ZemSearchWindow* c = Live().cur;
  return IsAlive(c) ? c : Live().main;
}

ZemSearchWindow* ZemSearchWindow::OrMain(ZemSearchWindow* record) {
  return IsAlive(record) ? record : Live().main;
}

ZemSearchWindow* ZemSearchWindow::FromProfile(int profileIndex) {
  LiveWindows& l = Live();
  for (int i = 0; i < l.count; ++i)
    if (l.slots[i]->profileIndex == profileIndex && l.slots[i]->hwnd) return l.slots[i];
  return nullptr;
}

void ZemSearchWindow::ForEach(const std::function<void(ZemSearchWindow*)>& fn) {
  LiveWindows& l = Live();
  // A copy: the function may remove records.
  std::vector<ZemSearchWindow*> all(l.slots, l.slots + l.count);
  for (ZemSearchWindow* w : all)
    if (IsAlive(w)) fn(w);
}

namespace {
void (*g_removalLock)() = nullptr;
void (*g_removalUnlock)() = nullptr;
}  // namespace

void ZemSetWindowRemovalLock(void (*lock)(), void (*unlock)()) {
  g_removalLock = lock && unlock ? lock : nullptr;
  g_removalUnlock = lock && unlock ? unlock : nullptr;
}

bool ZemWindowRemovalLockInstalled() { return g_removalLock != nullptr; }

ZemSearchWindow* ZemSearchWindow::Create(bool isMain, int profileIndex) {
  LiveWindows& l = Live();
  if (l.count >= kZemMaxWindows) return nullptr;
  auto* w = new ZemSearchWindow;
  w->isMain = isMain;
  if (isMain) {
    l.main = w;
    w->profileIndex = 0;
    w->name = L"默认窗口";
  } else {
    w->profileIndex = profileIndex;
    GUID g{};
    CoCreateGuid(&g);
    wchar_t buf[64];
    _snwprintf(buf, 63, L"%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X",
               static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2],
               g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    buf[63] = 0;
    w->name = buf;
  }
  while (w->profileIndex >= ZemProfileCount()) ZemProfileAdd(L"");
  ZemLiveWindowsAccess::Issue(w);
  // The removal lock covers additions too, so a thread holding it sees slots and count agree.
  if (g_removalLock) g_removalLock();
  l.slots[l.count] = w;
  ++l.count;
  if (g_removalUnlock) g_removalUnlock();
  // BindHwnd gives its handle to this record. Being the newest, it stands last in the slots, so
  // the handles of bound records are matched first.
  l.pending = w;
  if (isMain) {
    l.mainHwnd = nullptr;
    l.cur = w;
  }
  return w;
}

void ZemSearchWindow::SetCur(ZemSearchWindow* record) { Live().cur = record; }

void ZemSearchWindow::BindHwnd(HWND hwnd) {
  LiveWindows& l = Live();
  for (int i = 0; i < l.count; ++i) {
    ZemSearchWindow* w = l.slots[i];
    if (w->hwnd == hwnd && hwnd) {
      l.cur = w;
      w->ApplySkin();
      return;
    }
    if (l.pending == w && !w->hwnd) {
      w->hwnd = hwnd;
      w->shared->hwnd.store(hwnd);
      if (w->isMain) l.mainHwnd = hwnd;
      l.cur = w;
      l.pending = nullptr;
      w->ApplySkin();
      return;
    }
  }
  // Unknown handle: no window is current, rather than the one left from the previous call.
  l.cur = nullptr;
}

// BindHwnd calls this on every match, so the palette is loaded only when the skin differs from the
// loaded one; an empty skin keeps whatever is loaded.
void ZemSearchWindow::ApplySkin() const {
  if (skin.empty() || skin == ZemLoadedSkinName) return;
  ZemLoadedSkinName = skin;
  ZemLoadSkin(skin, &ZemCurrentPalette);
  ++ZemPaletteGeneration;
}

// The block stays the same but gets a new token, so results still carrying the old one resolve to
// nothing until they are given the new one.
void ZemSearchWindow::WithdrawToken() {
  ZemLiveWindowsAccess::Drop(this);
  ZemLiveWindowsAccess::Issue(this);
}

// A record that is no longer in the slots is left alone. Otherwise it is deleted here, so the
// caller must not touch the pointer afterwards.
void ZemSearchWindow::Remove() {
  LiveWindows& l = Live();
  if (l.pending == this) l.pending = nullptr;
  int at = -1;
  for (int i = 0; i < l.count; ++i)
    if (l.slots[i] == this) at = i;
  if (at < 0) return;
  if (g_removalLock) g_removalLock();
  for (int i = at; i + 1 < l.count; ++i) l.slots[i] = l.slots[i + 1];
  l.slots[--l.count] = nullptr;
  // Slots from the gap upwards now name another record or none, so their generations move on; a
  // slot number remembered with its generation can thus be told stale.
  for (int i = at; i < kZemSlotGenerations; ++i) ++l.generations[i];
  if (l.cur == this) l.cur = nullptr;
  if (l.main == this) {
    l.main = nullptr;
    l.mainHwnd = nullptr;
  }
  if (g_removalUnlock) g_removalUnlock();
  // Runs after the record has left the slots, so the renumbering in ZemProfileRemove passes over
  // it.
  if (transient && profileIndex > 0) {
    ZemRemoveWindowModes(name);
    ZemProfileRemove(profileIndex);
  }
  Destroy();
  delete this;
}

bool ZemSearchWindow::LoadProfile() {
  ZemLoadWindowProfile(this);
  ApplySkin();
  return ZemRegisterHotKeys();
}

void ZemProfileRemove(int index) {
  const int before = ZemProfileCount();
  if (index < 1 || index >= before) return;
  ZemProfileErase(index);
  // Windows keep pointing at their own profile: when index 2 of five goes, windows on 3 and 4 move
  // to 2 and 3.
  ZemSearchWindow::ForEach([index](ZemSearchWindow* w) {
    if (!w->isMain && w->profileIndex > index) --w->profileIndex;
  });
  // Hot key ids follow profile indices: the highest one is no longer in use.
  if (HWND main = ZemMainHwnd()) {
    UnregisterHotKey(main, before);
    ZemRegisterHotKeys();
  }
}

void ZemSearchWindow::Destroy() {
  // The token goes first: no engine thread reaches the block through it
  // afterwards, and a callback already running keeps its own reference.
  ZemLiveWindowsAccess::Drop(this);
  if (font) {
    DeleteObject(font);
    font = nullptr;
  }
  if (result) {
    for (int type : {4, 10, 12, 11, 13, 14, 15}) zem_result_SetCallback(result, type, nullptr, nullptr);
    zem_result_SetUserValue(result, nullptr);
    zem_result_Destroy(result);
    result = nullptr;
  }
  shared->hwnd.store(nullptr);
  {
    // A callback that resolved its token earlier may still be using the block, hence the lock; the
    // block can outlive this record.
    std::lock_guard<std::mutex> g(shared->snippetLock);
    shared->snippets.clear();
    shared->snippetCount.store(0);
  }
}

void ZemSearchWindow::Invalidate() const {
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// Truncating the bottom edge loses a part pixel: 300.6 becomes 300, and the extra pixel makes it
// 301.
void ZemSearchWindow::InvalidateList() const { InvalidateTrunc(hwnd, layout.listRect, 1); }

void ZemSearchWindow::InvalidateStatusBar() const { InvalidateTrunc(hwnd, layout.statusBarRect, 0); }

void ZemInvalidateAllLists() {
  ZemSearchWindow::ForEach([](ZemSearchWindow* w) {
    if (w->hwnd) w->InvalidateList();
  });
}

ZemSearchWindow* ZemSwitchCur(ZemSearchWindow* window) {
  ZemSearchWindow* previous = ZemSearchWindow::Cur();
  ZemSearchWindow::SetCur(window);
  return previous;
}

// The saved window may have been removed between ZemSwitchCur and this call; then none is current.
void ZemRestoreCur(ZemSearchWindow* saved) {
  ZemSearchWindow::SetCur(saved && ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
}

void ZemSetStatusKey(ZemSearchWindow* w, const wchar_t* key, const std::wstring& a, const std::wstring& b) {
  if (!w) return;
  w->statusKey = key;
  w->statusArgs[0] = a;
  w->statusArgs[1] = b;
  ZemSearchWindow* saved = ZemSearchWindow::Cur();
  // The language source reads the current window, so w is made current while its text is built.
  ZemSearchWindow::SetCur(w);
  w->statusText = ZemFormat(ZemTr(key), a, b);
  ZemSearchWindow::SetCur(ZemSearchWindow::IsAlive(saved) ? saved : nullptr);
  // ZemRelocaliseStatus compares against this copy: a text set since by ZemSetStatusMessage
  // differs from it and is not translated anew.
  w->statusMade = w->statusText;
}

void ZemRelocaliseStatus(ZemSearchWindow* w) {
  if (!w || w->statusKey.empty() || w->statusText != w->statusMade) return;
  const std::wstring key = w->statusKey;
  ZemSetStatusKey(w, key.c_str(), w->statusArgs[0], w->statusArgs[1]);
}

void ZemResetWindowsForTests() {
  LiveWindows& l = Live();
  while (l.count > 0) l.slots[l.count - 1]->Remove();
  // Slot generations go back to 0, while the token table keeps counting, so tokens from before
  // stay dead.
  l = LiveWindows();
}

void ZemSetWindowTitle(ZemSearchWindow* w) {
  if (!w || !w->hwnd) return;
  std::wstring title = w->boxText.empty() ? ZemTr(L"应用.名称") : w->boxText + L" - " + ZemTr(L"应用.名称");
  SetWindowTextW(w->hwnd, title.c_str());
}
