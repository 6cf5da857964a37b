// The sort order of one result: every live id of the file database, kept in
// the result's sort field and stored direction (non-zero: smaller keys
// first). When field and direction are the database's default order's, the
// order keeps no ids of its own and stands for that order, which the
// database keeps itself. The database's mutations keep the order current
// through InsertId and RemoveId; SetSortField rebuilds it with the parallel
// sort.
//
// The interface's ascending flag is inverted for 文件名 and 别名 before it is
// stored (SetSortFieldUser): the name index runs in descending name order.
//
// Locks: the caller holds a level of the engine lock; the order's own lock
// guards its ids and is never held together with the owner's lock.
#pragma once
#include <atomic>
#include <cstdint>
#include <span>

#include "engine/foundation/memory/large_array.h"
#include "engine/foundation/threads/rw_lock.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_WenJianSouSuo {
class rg_WenJianSouSuoLei;
class EngineResult;
}  // namespace rg_Zemlok_WenJianSouSuo
namespace rg_Zemlok_ShuJuKu {
class rg_WenJianShuJuKu;
}

namespace rg_Zemlok_SouSuoJieGuo1 {

using zem::FileId;

class rg_SouSuoJieGuoPaiXuShunXu {
 public:
  rg_SouSuoJieGuoPaiXuShunXu() = default;
  rg_SouSuoJieGuoPaiXuShunXu(const rg_SouSuoJieGuoPaiXuShunXu&) = delete;
  rg_SouSuoJieGuoPaiXuShunXu& operator=(const rg_SouSuoJieGuoPaiXuShunXu&) = delete;

  // Binds engine and owner (box "当前线程并没有读权限!" without an engine
  // lock level, then goes on) and sets the field by the interface's flag.
  void Init(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, rg_Zemlok_WenJianSouSuo::EngineResult* owner,
            int32_t field, int32_t ascending);
  // The interface's form: the flag inverted for 文件名 and 别名.
  int32_t SetSortFieldUser(int32_t field, int32_t ascending);
  // Stores field and direction, marks the owner orderFixed and rebuilds the
  // ids (none for the default order). 0: no engine lock level or the
  // order's lock timed out (nothing changed); else the sort's result.
  int32_t SetSortField(int32_t field, int32_t direction);
  // Field and direction are the database's default order's.
  int32_t IsDatabaseDefaultOrder() const;

  // Inserts id at its sorted place (no duplicate check). Box and 0 for -1.
  int32_t InsertId(FileId id);
  // 1 when an entry holding id was removed.
  int32_t RemoveId(FileId id);
  // Removes the listed ids found at their sorted place; the number removed.
  // Box and 0 on the default order.
  int32_t RemoveIds(std::span<const FileId> ids);

  int32_t Field() const { return field_.load(); }
  int32_t Direction() const { return direction_.load(); }
  // The interface's ascending flag of the stored direction.
  int32_t UserAscending() const;
  // The order's own ids (empty for the default order); read under the
  // engine lock, never while the database changes them.
  const zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int& Ids() const { return ids_; }
  uint64_t lastChangeTick() const { return lastChange_.load(); }
  zem::duo_xian_cheng::rg_DouXieSuoShengJiLei& Lock() { return lock_; }

 private:
  rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu* Database() const;
  int32_t DefaultValue() const;  // c: 1 without 文件评分, else 0
  bool EngineLockHeld() const;

  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine_ = nullptr;
  rg_Zemlok_WenJianSouSuo::EngineResult* owner_ = nullptr;
  std::atomic<int32_t> field_{0};
  std::atomic<int32_t> direction_{0};
  std::atomic<uint64_t> lastChange_{0};
  zem::rg_TolvarMoKuai_CShuZu::rg_DaYeShuZu_int ids_;
  mutable zem::duo_xian_cheng::rg_DouXieSuoShengJiLei lock_;
};

}  // namespace rg_Zemlok_SouSuoJieGuo1
