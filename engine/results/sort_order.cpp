// The sort order of a result: binding, field changes with the parallel
// sort, and the single-id patches the database's mutations apply.
#include "engine/results/sort_order.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/results/order_search.h"
#include "engine/search/engine.h"

namespace rg_Zemlok_SouSuoJieGuo1 {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;

namespace {
constexpr wchar_t kOrderBoxCaption[] = L"{5B1E7C3A-92D4-4F68-A0B7-3C8E1D6F2A94}";
// Milliseconds on the steady clock, which wall-clock changes don't move. Its starting point is
// arbitrary, so only differences between ticks mean anything.
uint64_t NowTick() {
  return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}
}  // namespace

rg_WenJianShuJuKu* rg_SouSuoJieGuoPaiXuShunXu::Database() const { return engine_ ? &engine_->database : nullptr; }

// This one number serves as both the field and the direction of the default order: (0, 0) when the
// database has the known rating field, (1, 1) when it doesn't or there is no engine.
int32_t rg_SouSuoJieGuoPaiXuShunXu::DefaultValue() const {
  const rg_WenJianShuJuKu* db = Database();
  return db && db->KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownRating) >= 0 ? 0 : 1;
}

bool rg_SouSuoJieGuoPaiXuShunXu::EngineLockHeld() const { return engine_ && engine_->lock.IsHeld(); }

void rg_SouSuoJieGuoPaiXuShunXu::Init(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine,
                                      rg_Zemlok_WenJianSouSuo::EngineResult* owner, int32_t field,
                                      int32_t ascending) {
  ZEM_FUNCTION_TAG(L"{0C6A2E91-7B5D-4F38-9E14-A2D7C5B3F860}");
  engine_ = engine;
  owner_ = owner;
  // The message does not end the call. SetSortField makes the same test again and returns 0
  // without touching field or direction.
  if (!EngineLockHeld()) zem::ShowErrorOfferUpdate(L"当前线程并没有读权限!", kOrderBoxCaption);
  SetSortFieldUser(field, ascending);
}

int32_t rg_SouSuoJieGuoPaiXuShunXu::SetSortFieldUser(int32_t field, int32_t ascending) {
  int32_t direction = ascending != 0 ? 1 : 0;
  // Name and alias are stored with the direction reversed, so a user's ascending 1 becomes 0 for
  // them and stays 1 for other fields. UserAscending undoes this; the two conditions must change
  // together.
  if (field == order::kFieldName || field == order::kFieldAlias) direction = 1 - direction;
  return SetSortField(field, direction);
}

int32_t rg_SouSuoJieGuoPaiXuShunXu::UserAscending() const {
  const int32_t f = field_.load(), d = direction_.load() != 0 ? 1 : 0;
  return (f == order::kFieldName || f == order::kFieldAlias) ? 1 - d : d;
}

// Takes the stored direction, not the user's. The caller must already hold the engine's lock, and
// this order's own write lock is taken after it. Returns 0 when either is missing, otherwise the
// result of the sort, or 1 for the default order, which needs none.
int32_t rg_SouSuoJieGuoPaiXuShunXu::SetSortField(int32_t field, int32_t direction) {
  ZEM_FUNCTION_TAG(L"{7E3B9D14-C6A2-4B05-8F71-D0E4A9C2B536}");
  if (!EngineLockHeld()) return 0;
  if (!lock_.WriteLock(60000, L"3F8A1C6E-0D92-4B7E-A5C3-E61B4D8F2079")) return 0;
  direction_.store(direction);
  field_.store(field);
  lastChange_.exchange(NowTick());
  if (owner_) owner_->queryOrdered.exchange(1);
  // The old ids are dropped before the new sort. In the default order the list stays empty,
  // because the database keeps that order itself.
  ids_.Release();
  const int32_t c = DefaultValue();
  int32_t result = 1;
  if (!(field == c && direction == c)) {
    int32_t f = field;
    // Database() can't be null here, since EngineLockHeld already required an engine. f is a
    // separate variable stored back afterwards, so if the sort changes it, field_ follows.
    result = order::SortAllIds(*Database(), ids_, f, direction);
    field_.store(f);
  }
  lock_.WriteUnlock();
  return result;
}

int32_t rg_SouSuoJieGuoPaiXuShunXu::IsDatabaseDefaultOrder() const {
  if (!engine_) return 0;
  // Both values must match: without the rating field, field 1 with direction 0 is a sorted list of
  // its own and not the default order.
  const int32_t c = DefaultValue();
  return field_.load() == c && direction_.load() == c ? 1 : 0;
}

int32_t rg_SouSuoJieGuoPaiXuShunXu::InsertId(FileId id) {
  ZEM_FUNCTION_TAG(L"{A4D2F817-3E6C-4A90-B5D1-7C2E8F0B4A63}");
  if (id == -1) {
    zem::ShowErrorOfferUpdate(L"为何要添加ID为-1的值??", kOrderBoxCaption);
    return 0;
  }
  rg_WenJianShuJuKu* db = Database();
  if (!db) return 0;
  // The default order has no entries in ids_, so the insertion goes to the database's order and
  // lock_ is not taken.
  if (IsDatabaseDefaultOrder()) return order::InsertIntoDefaultOrder(*db, id);
  if (!EngineLockHeld()) zem::ShowErrorOfferUpdate(L"当前线程并没有读权限!", kOrderBoxCaption);
  if (!lock_.WriteLock(0, L"9B6E2A1F-4C7D-4E83-A0F5-D2B8C6E1937A")) return 0;
  int32_t pos = order::FindIdOrInsertPosition(*db, ids_.data(), ids_.count(), id, field_.load(), direction_.load());
  // A negative position puts the id at the front.
  if (pos < 0) pos = 0;
  const int32_t r = ids_.Insert(pos, id);
  lock_.WriteUnlock();
  return r;
}

// Tries the sorted search first and falls back to a linear scan. Returns 1 only when an entry was
// taken out, and 0 also when the id was absent or the lock was not obtained.
int32_t rg_SouSuoJieGuoPaiXuShunXu::RemoveId(FileId id) {
  ZEM_FUNCTION_TAG(L"{C1F5A83E-6D2B-4097-8E4A-B3D9F7C0E521}");
  rg_WenJianShuJuKu* db = Database();
  if (!db) return 0;
  if (IsDatabaseDefaultOrder()) return order::RemoveFromDefaultOrder(*db, id);
  if (!lock_.WriteLock(60000, L"E2B7C4A9-1F63-4D08-9A5E-C7F0B2D8E416")) return 0;
  int32_t exact = -1, search = -1;
  int32_t removed = 0;
  // The slot found is compared with id before removal, so a search that ends on a neighbour can't
  // remove the wrong entry.
  if (order::FindSortedInsertPosition(*db, ids_.data(), ids_.count(), id, field_.load(), direction_.load(), &exact,
                                                  &search) == 1 &&
      exact >= 0 && exact < ids_.count() && ids_[exact] == id) {
    removed = ids_.RemoveAt(exact);
  } else {
    // The sorted search depends on the id's current sort value matching its place in the list; the
    // scan finds the id wherever it stands.
    const int32_t at = ids_.IndexOf(id);
    if (at >= 0) removed = ids_.RemoveAt(at);
  }
  lock_.WriteUnlock();
  return removed ? 1 : 0;
}

int32_t rg_SouSuoJieGuoPaiXuShunXu::RemoveIds(std::span<const FileId> ids) {
  ZEM_FUNCTION_TAG(L"{5D9C0B27-E84A-4F16-A3B2-1E6D7C9F8A04}");
  rg_WenJianShuJuKu* db = Database();
  if (!db) return 0;
  if (IsDatabaseDefaultOrder()) {
    zem::ShowErrorOfferUpdate(L"默认查询结果请走数据库侧维护, 不要调用本方法!", kOrderBoxCaption);
    return 0;
  }
  if (!lock_.WriteLock(0, L"6A3F8E1D-B2C9-4705-9D4E-0F7A2C5B8E93")) return 0;
  // Positions are gathered before anything is removed, so they all refer to the same unshifted
  // list. An id the sorted search does not confirm is skipped and not counted; there is no linear
  // scan here as in RemoveId.
  std::vector<int32_t> positions;
  for (FileId id : ids) {
    int32_t exact = -1, search = -1;
    if (order::FindSortedInsertPosition(*db, ids_.data(), ids_.count(), id, field_.load(), direction_.load(), &exact,
                                                    &search) == 1 &&
        exact >= 0 && exact < ids_.count() && ids_[exact] == id)
      positions.push_back(exact);
  }
  // Positions arrive in the order of the given ids, not of the list: ids found at slots 5 and 1
  // give {5, 1}, sorted here to {1, 5}.
  std::sort(positions.begin(), positions.end());  // the array's own sort is insertion sort
  const int32_t removed = ids_.RemoveIndices(positions);
  lock_.WriteUnlock();
  return removed;
}

}  // namespace rg_Zemlok_SouSuoJieGuo1
