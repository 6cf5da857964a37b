// LuaResultLink over the engine's result object: its Lua column store, text
// pool, ids and stage sort key. The per-result function list and the SQL
// readers are not on the result object yet (those tables answer empty).
#include "engine/lua/lua_host.h"
#include "engine/results/result_object.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

namespace {

using rg_Zemlok_SouSuoJieGuo1::rg_WenJianSouSuoJieGuo;

class ResultObjectLink : public LuaResultLink {
 public:
  explicit ResultObjectLink(rg_WenJianSouSuoJieGuo& r) : r_(r) {}
  int32_t FindOrAddLuaColumn(const std::string& name, int32_t kind, int32_t slots) override {
    if (!r_.lock.WriteLock(5000, L"LuaFindOrAddColumn")) return -1;
    const int32_t i = r_.FindOrAddLuaColumn(name.data(), int32_t(name.size()), kind, slots);
    r_.lock.WriteUnlock();
    return i;
  }
  int32_t FindLuaColumn(const std::string& name) override {
    return r_.FindLuaColumn(name.data(), int32_t(name.size()));
  }
  LuaColumnView LuaColumn(int32_t index) override {
    if (index < 0 || index >= int32_t(r_.luaColumns.size())) return {};
    auto& c = r_.luaColumns[size_t(index)];
    const int32_t n = std::min(c.cells.count(), c.written.count());
    return {true, c.valueKind, reinterpret_cast<int64_t*>(c.cells.data()), reinterpret_cast<uint8_t*>(c.written.data()),
            n};
  }
  int64_t InternLuaText(const std::string& text) override { return r_.InternLuaText(text); }
  bool LuaTextAt(int64_t number, std::string* text) override {
    return number >= 0 && number <= INT32_MAX && r_.LuaTextAt(int32_t(number), text);
  }
  bool IsAggregate() override { return r_.aggregate.load() != 0; }
  int32_t IdCount() override { return r_.GetCount(); }
  FileId IdAt(int32_t position) override { return r_.GetIdAt(position); }
  void SetLuaSortKey(const std::string& column, int32_t ascending) override {
    r_.luaSortKey = column;
    r_.luaSortAscending = ascending;
  }

 private:
  rg_WenJianSouSuoJieGuo& r_;
};

}  // namespace

std::unique_ptr<LuaResultLink> MakeResultObjectLink(EngineResult* result) {
  auto* r = dynamic_cast<rg_WenJianSouSuoJieGuo*>(result);
  if (!r) return nullptr;
  return std::make_unique<ResultObjectLink>(*r);
}

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
