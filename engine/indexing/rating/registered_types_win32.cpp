// The real association registry: HKEY_CLASSES_ROOT through the engine's
// registry wrappers (both views for listings; REG_EXPAND_SZ expanded).
#include "engine/foundation/memory/sysutil.h"
#include "engine/indexing/rating/registered_types.h"

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

class SystemRegistry final : public AssociationRegistry {
 public:
  void ListSubkeys(const Text& keyPath, TextArray& out, zem::RegistryView view) const override {
    zem::EnumRegistrySubkeys(keyPath, out, view);
  }
  Text ReadText(const Text& path) const override { return zem::ReadRegistryPathText(path, Text()); }
};

}  // namespace

const AssociationRegistry& SystemAssociationRegistry() {
  static const SystemRegistry registry;
  return registry;
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
