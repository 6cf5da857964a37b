// The bridge from the live changes to the database's default-order patch
// functions. They are private members of the database until the sort-key
// code publishes them; this one file reaches them through the standard
// explicit-instantiation access rule (the names in an explicit
// instantiation are not access-checked), so nothing else depends on it.
// Whatever their return type (nothing, or the int32 result), the callers get
// an int. Swap these two bodies for the public calls once they exist.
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
