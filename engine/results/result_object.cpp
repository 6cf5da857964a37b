// The result object: construction and handles, callback slots, the events
// of a search run, publishing and emptying. The id-list operations
// (id_list.cpp) call into this file, not the other way round.
#include "engine/results/result_object.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "engine/results/order_search.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/threads/engine_startup.h"
#include "engine/search/engine.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

namespace {

using Ev1 = int32_t(__stdcall*)(void*, void*, void*, int32_t, const char*);
using Ev2 = int32_t(__stdcall*)(void*, void*, void*, int32_t, const char*, int32_t, int32_t);
using Ev4 = int32_t(__stdcall*)(void*, void*, void*, int32_t, const char*, int32_t);
using Ev10 = int32_t(__stdcall*)(void*, void*, void*, int32_t);
using Ev12 = int32_t(__stdcall*)(void*, void*, void*, int32_t, const char*);
using Ev14 = int32_t(__stdcall*)(void*, void*, void*, int32_t, int32_t, int32_t, int32_t, int32_t);
// (user, engine, result, fingerprint, file id, text, byte length, keyword offset, keyword length, line)
using Ev15 = int32_t(__stdcall*)(void*, void*, void*, int32_t, int32_t, const char*, int32_t, int32_t, int32_t,
                                 int32_t);

// Both maps go from the handle pointer to the full object and are read and changed under `mutex`.
// TakeHandleForDeletion moves an entry from `live` to `dying` and RestoreHandle moves it back,
// each in one locked step, so no other thread finds a handle in both or, during the move, in
// neither.
struct HandleSets {
  std::mutex mutex;
  std::unordered_map<const void*, rg_WenJianSouSuoJieGuo*> live;
  std::unordered_map<const void*, rg_WenJianSouSuoJieGuo*> dying;
};
HandleSets& Handles() {
  static HandleSets* sets = new HandleSets();  // never freed: results may outlive static destruction
  return *sets;
}

// The keyword of the current query in UTF-8; empty when there is none.
std::string KeywordUtf8(const rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::rg_SouSuoShuRuGuanLiQi& input) {
  return zem::Utf16ToUtf8(input.GetKeyword());
}
// The pointer borrows the string's own buffer, so the string has to outlive the callback. That is
// why the callers keep the converted keyword in a named local instead of passing a temporary.
const char* OrNull(const std::string& s) { return s.empty() ? nullptr : s.c_str(); }

}  // namespace

// The numbers index `slots_`, so they must stay below kResultSlotCount, and a new event type needs
// a new slot and a larger count. Types in the gap, such as 5, give -1, which SetCallback and
// GetCallback test before they index.
int32_t ResultEventSlot(int32_t type) {
  switch (type) {
    case 10: return 0;
    case 1: return 1;
    case 4: return 2;
    case 11: return 3;
    case 2: return 4;
    case 3: return 5;
    case 12: return 6;
    case 13: return 7;
    case 14: return 8;
    case 15: return 9;
    default: return -1;
  }
}

// ---- Construction and handles ----

rg_WenJianSouSuoJieGuo::rg_WenJianSouSuoJieGuo()
    : defaultOrderMode(*new std::atomic<int32_t>(0)),
      noAdditions(*new std::atomic<int32_t>(0)),
      syncFileChanges(*new std::atomic<int32_t>(1)) {
  // The flags must be set before the handle is entered below: from then on another thread can
  // acquire the result and read `effective`.
  Init();
  std::lock_guard<std::mutex> g(Handles().mutex);
  Handles().live[Handle()] = this;
}

// The handle leaves both sets before any storage goes, so AcquireHandle and WithDyingHandle can no
// longer reach the object once the mutex is released. The three flags are references to heap cells
// made in the constructor, so they are freed by hand here.
rg_WenJianSouSuoJieGuo::~rg_WenJianSouSuoJieGuo() {
  {
    std::lock_guard<std::mutex> g(Handles().mutex);
    Handles().live.erase(Handle());
    Handles().dying.erase(Handle());
  }
  delete &defaultOrderMode;
  delete &noAdditions;
  delete &syncFileChanges;
}

void rg_WenJianSouSuoJieGuo::Init() {
  uint8_t types[32] = {};
  types[0] = 1;  // 全部
  selectedTypes.SetValues(types);
  // AcquireHandle and the event methods treat 0 as a result that is going away, so a new result
  // has to start at 1.
  effective.store(1);
  searching.store(0);
  aggregate.store(0);
  queryOrdered.store(0);
  defaultOrderMode.store(0);
  syncFileChanges.store(1);
  noAdditions.store(0);
  lock.SetPriorityThreadId(zem::MainThreadId());
  cancelContext.reset();
}

std::mutex& rg_WenJianSouSuoJieGuo::HandleMutex() { return Handles().mutex; }

// The caller must hold HandleMutex, and the pointer is good only while it does; WithDyingHandle
// keeps the mutex for the whole of its function call for this reason.
rg_WenJianSouSuoJieGuo* rg_WenJianSouSuoJieGuo::FindDying(const void* handle) {
  auto it = Handles().dying.find(handle);
  return it == Handles().dying.end() ? nullptr : it->second;
}

rg_WenJianSouSuoJieGuo* rg_WenJianSouSuoJieGuo::AcquireHandle(const void* handle) {
  if (!handle) return nullptr;
  std::lock_guard<std::mutex> g(Handles().mutex);
  // The handle is only compared as a map key and never dereferenced, so a foreign or already freed
  // pointer simply isn't found.
  auto it = Handles().live.find(handle);
  if (it == Handles().live.end()) return nullptr;
  rg_WenJianSouSuoJieGuo* r = it->second;
  // The engine's teardown clears `alive` and then deletes results nobody
  // uses: a use counted after that check must not start. The count comes
  // first, so one of the two sides sees the other; the destructor takes
  // this mutex before the object goes.
  r->useCount.fetch_add(1);
  // Teardown has begun, so the count just taken is given back and the caller gets null, as for an
  // unknown handle.
  if (r->effective.load() == 0) {
    r->useCount.fetch_sub(1);
    return nullptr;
  }
  return r;
}

// A lone atomic decrement, without the handle mutex. After it the caller's use no longer keeps the
// object allocated, so the pointer must not be touched again.
void rg_WenJianSouSuoJieGuo::ReleaseHandle(rg_WenJianSouSuoJieGuo* result) {
  if (result) result->useCount.fetch_sub(1);
}

int32_t rg_WenJianSouSuoJieGuo::TakeHandleForDeletion(const void* handle) {
  if (!handle) return -1;
  std::lock_guard<std::mutex> g(Handles().mutex);
  auto it = Handles().live.find(handle);
  if (it == Handles().live.end()) return Handles().dying.count(handle) ? 0 : -1;
  // `it` belongs to the other map and stays valid through this insertion; it is erased last
  // because the two steps before it still read the entry.
  Handles().dying[handle] = it->second;
  // This takes slotMutex_ and then eventCopyMutex while the handle mutex is held, so code that
  // holds either of them must not go on to take the handle mutex.
  it->second->SilenceCallbacks(true);
  Handles().live.erase(it);
  return 1;
}

void rg_WenJianSouSuoJieGuo::RestoreHandle(rg_WenJianSouSuoJieGuo* result) {
  std::lock_guard<std::mutex> g(Handles().mutex);
  // Only a handle found in `dying` is put back, so a second call does nothing. The result must
  // still be allocated, since its handle is computed from the object.
  if (Handles().dying.erase(result->Handle())) {
    Handles().live[result->Handle()] = result;
    result->SilenceCallbacks(false);
  }
}

// The slots themselves keep their registrations. Switching silence off therefore brings back the
// callbacks as they are then, including those SetCallback stored in the meantime.
void rg_WenJianSouSuoJieGuo::SilenceCallbacks(bool on) {
  std::lock_guard<std::mutex> g(slotMutex_);
  silenced_ = on;
  // The copies the engine's threads read (events 3, 11, 13), under their
  // own mutex: only the function is cleared.
  const rg_HuiDiaoXinXi2 poll = slots_[ResultEventSlot(kEventWaiting)];
  const rg_HuiDiaoXinXi2 ready = slots_[ResultEventSlot(kEventIconReady)];
  const rg_HuiDiaoXinXi2 wanted = slots_[ResultEventSlot(kEventIconWanted)];
  std::lock_guard<std::mutex> copies(eventCopyMutex);
  if (on) {
    pollEvent.callback = nullptr;
    iconReadyEvent.callback = nullptr;
    iconWantedEvent.callback = nullptr;
  } else {
    pollEvent = poll;
    iconReadyEvent = ready;
    iconWantedEvent = wanted;
  }
}

// ---- Binding and callbacks ----

void rg_WenJianSouSuoJieGuo::BindEngine(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner) {
  ZEM_FUNCTION_TAG(L"{2F6B8D41-A7C3-4E95-B0D2-8E1C5A9F3B67}");
  EngineResult::BindEngine(owner);
  // Binding to null clears the database pointer and leaves the sort order as it was.
  database = owner ? &owner->database : nullptr;
  if (!owner) return;
  if (!owner->lock.IsHeld())
    zem::ShowErrorOfferUpdate(L"当前线程并没有读权限!", L"{8D2A6F19-C4B7-4E30-A5E1-9B3F7C0D2E84}");
  // A field index of 0 or more gives 0 and a negative one gives 1, and the same number fills both
  // last arguments. InitSortOrder does the same from a flag its caller already has.
  const int32_t c = owner->database.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) >= 0 ? 0 : 1;
  sortOrder.Init(owner, this, c, c);
}

void rg_WenJianSouSuoJieGuo::InitSortOrder(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* owner, bool noRatingField) {
  const int32_t c = noRatingField ? 1 : 0;
  sortOrder.Init(owner, this, c, c);
}

// A null function empties the slot and still counts as success. An unknown type leaves the slots
// alone and sets the engine's last error if an engine is bound.
int32_t rg_WenJianSouSuoJieGuo::SetCallback(int32_t type, void* function, void* user) {
  ZEM_FUNCTION_TAG(L"{B7E1C2D9-5A48-4F06-93C1-D6A2E8F4B035}");
  const int32_t slot = ResultEventSlot(type);
  if (slot < 0) {
    if (engine) engine->SetLastError(rg_Zemlok_WenJianSouSuo::kErrorUnknownCallback);
    return 0;
  }
  std::lock_guard<std::mutex> g(slotMutex_);
  if (function) slots_[slot].Set(function, user);
  else slots_[slot].Reset();
  // The engine's own readers of these three (the waiting submission, the
  // icon thread); a result handed to deletion publishes none.
  if (silenced_) return 1;
  std::lock_guard<std::mutex> copies(eventCopyMutex);
  if (type == kEventWaiting) pollEvent = slots_[slot];
  if (type == kEventIconReady) iconReadyEvent = slots_[slot];
  if (type == kEventIconWanted) iconWantedEvent = slots_[slot];
  return 1;
}

// Returns a copy, so the event methods call the host after slotMutex_ is released and a callback
// may itself call SetCallback without a deadlock.
rg_HuiDiaoXinXi2 rg_WenJianSouSuoJieGuo::GetCallback(int32_t type) const {
  const int32_t slot = ResultEventSlot(type);
  if (slot < 0) return {};
  std::lock_guard<std::mutex> g(slotMutex_);
  if (silenced_) return {};
  return slots_[slot];
}

// ---- Search runs ----

void rg_WenJianSouSuoJieGuo::UpdateElapsed() {
  const int64_t now = zem::PerformanceStampNs();
  // Whole milliseconds, rounded down: 2,999,999 ns give 2. A negative difference is stored as 0.
  const int64_t ms = (now - int64_t(searchStartNs)) / 1000000;
  elapsedMs.store(int32_t(ms < 0 ? 0 : ms));
}

int32_t rg_WenJianSouSuoJieGuo::FireBeforeSearch(int32_t fingerprint) {
  ZEM_FUNCTION_TAG(L"{4C9E0A73-D1B6-4F82-8A5C-3E7B2D9F1064}");
  if (effective.load() == 0) return 0;
  if (input.searchType.load() == -4) {
    // A Lua program reads and rewrites the current ids.
    if (defaultOrderMode.load() != 0 && database) {
      lock.WriteLock(0, L"1E5A9C3D-7B2F-4806-B4E1-C9D3A6F8E270");
      const order::IdSpan def = order::DefaultOrderIds(*database);
      // The default order is copied into `ids` before the mode flag drops, because in that mode
      // the ids come from the database and not from `ids`. Negative entries are left out of the
      // copy.
      ids.SetCount(0);
      for (int32_t i = 0; i < def.count(); ++i)
        if (def[i] >= 0) ids.Push(def[i]);
      defaultOrderMode.store(0);
      lock.WriteUnlock();
    }
  } else {
    // ClearResult takes the write lock itself, so this branch must not hold it.
    ClearResult(0);
  }
  defaultOrderMode.store(0);
  queryOrdered.store(0);
  noAdditions.store(0);
  // The clock starts after the old result is emptied, so elapsedMs leaves that time out.
  // UpdateElapsed measures from this stamp.
  searchStartNs = uint64_t(zem::PerformanceStampNs());
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventBeforeSearch);
  if (!s.callback) return 0;
  const std::string keyword = KeywordUtf8(input);
  return reinterpret_cast<Ev1>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, OrNull(keyword));
}

// Gives -1 for a result that is going away, 0 when no handler is set and otherwise the handler's
// own answer. The elapsed time is refreshed even without a handler.
int32_t rg_WenJianSouSuoJieGuo::FireProgress(int32_t fingerprint, const zem::Text& keyword, int32_t done,
                                             int32_t total) {
  if (effective.load() == 0) return -1;
  UpdateElapsed();
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventProgress);
  if (!s.callback) return 0;
  ZEM_FUNCTION_TAG(L"{9A1D5E37-2C8F-4B60-A7E3-F0B4C6D2E918}");
  const std::string k = zem::Utf16ToUtf8(keyword);
  return reinterpret_cast<Ev2>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, OrNull(k), done,
                                           total);
}

int32_t rg_WenJianSouSuoJieGuo::AppendFound(const int32_t* batch, int32_t count, int32_t fingerprint,
                                            int32_t scanned, int32_t toScan) {
  if (effective.load() == 0 || defaultOrderMode.load() != 0 || fingerprint != input.fingerprint.load()) return 0;
  if (!lock.WriteLock(0, L"5F2C8A1E-9D43-4B7A-B6E0-2A8D4C7F1B53")) return 0;
  // A newer search may have changed the fingerprint while this thread waited for the lock, so the
  // test is repeated; otherwise ids of the old query would land in the new list.
  if (fingerprint != input.fingerprint.load()) {
    lock.WriteUnlock();
    return 0;
  }
  if (batch && count > 0) {
    // The sum is made in 64 bits so that it cannot overflow. Room is asked for in large steps to
    // keep regrowth rare: with 5000 ids and a batch of 200 that no longer fits, 15000 are
    // reserved.
    if (int64_t(ids.count()) + count > ids.capacity()) ids.Reserve(ids.count() + 10000 > count ? ids.count() + 10000 : count);
    // Tested again because the reservation may not have given enough room; AppendExact runs only
    // when the whole batch fits.
    if (int64_t(ids.count()) + count <= ids.capacity()) {
      ids.AppendExact(batch, count);
    } else {
      for (int32_t i = 0; i < count; ++i) ids.Push(batch[i]);  // a failed growth drops that id only
    }
  }
  // Read under the lock, so the event reports the total as it stood right after this batch. The
  // event is raised for an empty batch too.
  const int32_t now = ids.count();
  lock.WriteUnlock();
  if (effective.load() != 0) {
    const rg_HuiDiaoXinXi2 s = GetCallback(kEventAppended);
    if (s.callback) {
      ZEM_FUNCTION_TAG(L"{E3B7F0C2-6A19-4D85-9C4B-1D8E5A2F7C60}");
      reinterpret_cast<Ev14>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, count, now, scanned,
                                         toScan);
    }
  }
  return 1;
}

void rg_WenJianSouSuoJieGuo::PublishResults(IdList& newIds, int32_t fingerprint, SqlOutputList* newSql) {
  ZEM_FUNCTION_TAG(L"{6D0A3F8B-B5E2-4C17-8F9D-4A1C7E3B2D05}");
  if (effective.load() == 0) return;
  const int32_t current = input.fingerprint.load();
  UpdateElapsed();
  // With fingerprint 7 and the input already at 8, the lists stay untouched, but the completed
  // event still goes out, with 1 as its last argument instead of 0.
  const bool latest = fingerprint == current;
  if (latest && lock.WriteLock(0, L"0B8E4D2A-3C71-4F59-A2D6-E7F1B9C5A384")) {
    // The swap hands the old list to the caller through `newIds`. In default-order mode `ids` is
    // not in use and stays as it is.
    if (defaultOrderMode.load() == 0) ids.swap(newIds);
    // The kept positions and cells refer to the list just replaced and would put rows back in the
    // wrong place.
    withdrawn.clear();
    if (!newSql) {
      aggregate.store(0);
      ClearSqlLocked();
    } else if (&newSql->cells != &sqlOutput) {
      std::swap(sqlOutput.columnNames, newSql->cells.columnNames);
      std::swap(sqlOutput.columns, newSql->cells.columns);
      std::swap(sqlOutput.groups, newSql->cells.groups);
    }
    lock.WriteUnlock();
  }
  searching.store(0);
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventCompleted);
  if (!s.callback) return;
  const std::string keyword = KeywordUtf8(input);
  reinterpret_cast<Ev4>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, OrNull(keyword),
                                    latest ? 0 : 1);
}

// Only reports: the ids, the SQL output and the `searching` flag are left alone. An empty error
// text reaches the host as null.
void rg_WenJianSouSuoJieGuo::FireFailed(int32_t fingerprint, const std::string& errorJson) {
  if (effective.load() == 0) return;
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventFailed);
  if (!s.callback) return;
  ZEM_FUNCTION_TAG(L"{C8F2A6D4-1E93-4B07-A5C8-6B2D0F9E3A71}");
  reinterpret_cast<Ev12>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, OrNull(errorJson));
}

bool rg_WenJianSouSuoJieGuo::HasSnippetHandler() const {
  return effective.load() != 0 && GetCallback(kEventSnippet).callback != nullptr;
}

void rg_WenJianSouSuoJieGuo::FireSnippet(int32_t fingerprint, int32_t fileId, std::string_view utf8,
                                         int32_t keywordOffset, int32_t keywordLength, int32_t line) {
  // A snippet of a superseded search is dropped here, so the host gets no passage for a query it
  // has already replaced.
  if (utf8.empty() || effective.load() == 0 || fingerprint != input.fingerprint.load()) return;
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventSnippet);
  if (!s.callback) return;
  ZEM_FUNCTION_TAG(L"{5B3E9D17-C4A2-4F68-9E0B-7D1A3C6F2E84}");
  // The host gets a terminated copy: the content buffer is not.
  const std::string text(utf8);
  // The pointer is good only during the call, since the copy is a local; a host that wants the
  // text later must copy it.
  reinterpret_cast<Ev15>(s.callback)(s.userData, EngineHandle(), Handle(), fingerprint, fileId, text.c_str(),
                                     int32_t(text.size()), keywordOffset, keywordLength, line);
}

void rg_WenJianSouSuoJieGuo::FireChanged(int32_t kind) {
  if (effective.load() == 0) return;
  const rg_HuiDiaoXinXi2 s = GetCallback(kEventChanged);
  if (!s.callback) return;
  ZEM_FUNCTION_TAG(L"{7A4E1B9C-D2F6-4038-8B5A-C1E9D3F7A026}");
  reinterpret_cast<Ev10>(s.callback)(s.userData, EngineHandle(), Handle(), kind);
}

// Position -1 with length 0 stands for no error span. The aggregate flag is not reset here, so
// both callers store 0 in it themselves.
void rg_WenJianSouSuoJieGuo::ClearSqlLocked() {
  sqlOutput.Clear();
  sqlSortColumns.clear();
  sqlSortDescending.clear();
  sqlErrorText.clear();
  sqlErrorPosition = -1;
  sqlErrorLength = 0;
}

void rg_WenJianSouSuoJieGuo::ClearLuaOutputLocked() {
  luaColumns.clear();  // keeps the reserved room: later records never move
  {
    // Taken while the caller holds the result's `lock`, which is the fixed order of the two. The
    // index holds numbers of pool entries, so both are emptied under one hold.
    std::lock_guard<std::mutex> g(*luaTextLock);
    luaTextIndex.clear();
    luaTextPool.clear();
  }
  luaSortKey.clear();
  luaSortAscending = 0;
}

// On false nothing was changed. No event is raised, so a caller that wants the host told must do
// it after this returns.
bool rg_WenJianSouSuoJieGuo::ClearResult(int32_t freeStorage) {
  ZEM_FUNCTION_TAG(L"{1B6D9F3A-8E24-4C70-B3A9-5F0E2C8D4B17}");
  if (!lock.WriteLock(0, L"8C3F1A6E-2D95-4B08-9E7C-A4B1D6F3C250")) return false;
  // Releasing gives the memory back; setting the count to 0 only empties the list, which suits a
  // search about to refill it.
  if (freeStorage) ids.Release();
  else ids.SetCount(0);
  aggregate.store(0);
  noAdditions.store(0);
  queryOrdered.store(0);
  defaultOrderMode.store(0);
  ClearSqlLocked();
  withdrawn.clear();
  selection.Release();
  ClearLuaOutputLocked();
  lock.WriteUnlock();
  return true;
}

void rg_WenJianSouSuoJieGuo::ClearLuaOutput() {
  if (!lock.WriteLock(0, L"D4A8E2C6-5B19-4F73-A0D8-3C6E9B1F7A42")) return;
  ClearLuaOutputLocked();
  lock.WriteUnlock();
}

void rg_WenJianSouSuoJieGuo::SetDefaultOrderMode(bool on) {
  if (on && lock.WriteLock(0, L"2E9B6C4F-A1D7-4853-B8E2-0F5C3A7D9E16")) {
    // The list is not read in this mode, so its memory is freed. Turning the mode off leaves `ids`
    // as it stands and does not copy the default order in.
    ids.Release();
    lock.WriteUnlock();
  }
  defaultOrderMode.exchange(on ? 1 : 0);
}

// The returned object works through pointers to this result's members, so it must not outlive the
// result.
SqlOutputReaders rg_WenJianSouSuoJieGuo::SqlOutput() {
  SqlResultMembers m;
  m.lock = &lock;
  m.output = &sqlOutput;
  m.aggregate = &aggregate;
  m.sortColumns = &sqlSortColumns;
  m.sortDescending = &sqlSortDescending;
  m.errorText = &sqlErrorText;
  m.errorPosition = &sqlErrorPosition;
  m.errorLength = &sqlErrorLength;
  return SqlOutputReaders(m);
}

void rg_WenJianSouSuoJieGuo::SetSqlErrorText(const std::string& text) { SqlOutput().SetSqlErrorText(text); }

void rg_WenJianSouSuoJieGuo::SetSqlErrorSpan(int32_t position, int32_t length) {
  SqlOutput().SetSqlErrorSpan(position, length);
}

void rg_WenJianSouSuoJieGuo::SetSortColumns(const std::vector<std::string>& columns,
                                               const std::vector<int32_t>& ascending) {
  std::vector<int32_t> descending;
  // Turns ascending flags into descending ones, one for each column. A column without a flag
  // counts as ascending: three columns with {1, 0} give {0, 1, 0}.
  for (size_t i = 0; i < columns.size(); ++i) descending.push_back(i < ascending.size() && ascending[i] == 0 ? 1 : 0);
  SqlOutput().SetSortColumnNames(columns, descending);
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
