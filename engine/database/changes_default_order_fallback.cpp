// The default-order patches of a build without the sorting library (no
// oneTBB): the database's own private single-row hooks, reached through the
// standard explicit-instantiation access rule (names in an explicit
// instantiation are not access-checked), so nothing else depends on them.
// Whatever their return type, the callers get an int. changes.cmake picks
// this file or changes_default_order.cpp.
#include <type_traits>

#include "engine/database/changes_internal.h"

namespace rg_Zemlok_ShuJuKu::changes {

namespace {
struct InsertHookTag {
  friend auto DefaultOrderHook(InsertHookTag);
};
struct RemoveHookTag {
  friend auto DefaultOrderHook(RemoveHookTag);
};
template <class Tag, auto Member>
struct DefaultOrderHookOf {
  friend auto DefaultOrderHook(Tag) { return Member; }
};
template struct DefaultOrderHookOf<InsertHookTag, &rg_WenJianShuJuKu::InsertIntoDefaultOrder>;
template struct DefaultOrderHookOf<RemoveHookTag, &rg_WenJianShuJuKu::RemoveFromDefaultOrder>;

template <class Tag>
int CallHook(rg_WenJianShuJuKu& db, FileId id) {
  const auto member = DefaultOrderHook(Tag{});
  if constexpr (std::is_void_v<decltype((db.*member)(id))>) {
    (db.*member)(id);
    return 1;
  } else {
    return int((db.*member)(id));
  }
}
}  // namespace

// Both patches do nothing while the order is not built: it is built whole
// from the rows when it is next asked for.
int DefaultOrderInsert(rg_WenJianShuJuKu& db, FileId id) {
  if (!db.defaultOrderBuilt || id < 0) return 0;
  return CallHook<InsertHookTag>(db, id);
}

int DefaultOrderRemove(rg_WenJianShuJuKu& db, FileId id) {
  if (!db.defaultOrderBuilt) return 0;
  return CallHook<RemoveHookTag>(db, id);
}

}  // namespace rg_Zemlok_ShuJuKu::changes
