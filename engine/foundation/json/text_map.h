// Small keyed containers of the engine: the text-keyed ordered map that
// holds JSON object members (keys compared by UTF-16 code unit, so members
// always come out in key order) and the two int64-keyed tables. None owns
// what its values denote. Generated equality compares only the runtime
// flags and tag word; streaming writes nothing; copying copies the entries.
#pragma once
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>

#include "engine/foundation/object.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_GaoSuHaXiBiao {

// Keys are compared only up to their first NUL unit.
inline std::wstring_view KeyView(std::wstring_view key) {
  size_t z = key.find(L'\0');
  return z == std::wstring_view::npos ? key : key.substr(0, z);
}

class rg_WenBenDaoBianZhengShuHaXiBiao : public zem::ObjectImpl<rg_WenBenDaoBianZhengShuHaXiBiao> {
 public:
  ZEM_CLASS_INFO(rg_WenBenDaoBianZhengShuHaXiBiao, L"rg_TolvarMoKuai_GaoSuHaXiBiao::rg_WenBenDaoBianZhengShuHaXiBiao")
  ZEM_NO_MEMBERS()
  // std::less<> on wchar_t units: unsigned 16-bit order, a prefix first.
  using Map = std::map<zem::Text, intptr_t, std::less<>>;

  bool Contains(std::wstring_view key) const { return map_.find(KeyView(key)) != map_.end(); }
  // The value, or null when absent; never inserts.
  const intptr_t* Find(std::wstring_view key) const {
    auto it = map_.find(KeyView(key));
    return it == map_.end() ? nullptr : &it->second;
  }
  intptr_t* Find(std::wstring_view key) {
    auto it = map_.find(KeyView(key));
    return it == map_.end() ? nullptr : &it->second;
  }
  // A reference to the value; a missing key is inserted with 0 first.
  intptr_t& GetOrInsert(std::wstring_view key) {
    key = KeyView(key);
    auto it = map_.lower_bound(key);
    if (it == map_.end() || it->first != key) it = map_.emplace_hint(it, zem::Text(key), 0);
    return it->second;
  }
  void Erase(std::wstring_view key) {
    auto it = map_.find(KeyView(key));
    if (it != map_.end()) map_.erase(it);
  }
  size_t Count() const { return map_.size(); }
  void Clear() { map_.clear(); }
  void Assign(const rg_WenBenDaoBianZhengShuHaXiBiao& src) {
    if (&src == this) return;
    map_ = src.map_;
    runtimeFlags_ = src.RuntimeFlags();
    tag_ = src.Tag();
  }
  // "哈希表成员数: n" CRLF, then "关键字: k; 对应值: v" CRLF per entry.
  void Dump(zem::Text& out, intptr_t formatting = 0) const;
  using zem::ObjectImpl<rg_WenBenDaoBianZhengShuHaXiBiao>::Dump;

  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }
  Map::iterator begin() { return map_.begin(); }
  Map::iterator end() { return map_.end(); }
  Map& Entries() { return map_; }

  bool CopyFrom(const zem::Object& other) override {
    if (!other.IsKindOf(StaticClassInfo())) return false;
    Assign(static_cast<const rg_WenBenDaoBianZhengShuHaXiBiao&>(other));
    return true;
  }
  void ClearMembers() override { map_.clear(); }

 private:
  Map map_;
};

// int64 -> int64, unordered (the standard hash map: 8 buckets, load 1.0).
class rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao
    : public zem::ObjectImpl<rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao> {
 public:
  ZEM_CLASS_INFO(rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao,
                 L"rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao")
  ZEM_NO_MEMBERS()
  using Map = std::unordered_map<int64_t, int64_t>;
  rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao() : map_(8) { map_.max_load_factor(1.0f); }

  const int64_t* Find(int64_t key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  int64_t& GetOrInsert(int64_t key) { return map_[key]; }
  void Erase(int64_t key) { map_.erase(key); }
  size_t Count() const { return map_.size(); }
  void Clear() { map_.clear(); }
  void Dump(zem::Text& out, intptr_t formatting = 0) const;
  using zem::ObjectImpl<rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao>::Dump;
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }
  Map& Entries() { return map_; }

  bool CopyFrom(const zem::Object& other) override {
    if (!other.IsKindOf(StaticClassInfo())) return false;
    if (&other == this) return true;
    const auto& o = static_cast<const rg_ChangZhengShuDaoChangZhengShuMoXuHaXiBiao&>(other);
    map_.max_load_factor(o.map_.max_load_factor());
    map_ = o.map_;
    runtimeFlags_ = o.RuntimeFlags();
    tag_ = o.Tag();
    return true;
  }
  void ClearMembers() override { map_.clear(); }

 private:
  Map map_;
};

// int64 -> int32, ordered by signed key.
class rg_ChangZhengShuDaoZhengShuHaXiBiao : public zem::ObjectImpl<rg_ChangZhengShuDaoZhengShuHaXiBiao> {
 public:
  ZEM_CLASS_INFO(rg_ChangZhengShuDaoZhengShuHaXiBiao, L"rg_TolvarMoKuai_GaoSuHaXiBiao::rg_ChangZhengShuDaoZhengShuHaXiBiao")
  ZEM_NO_MEMBERS()
  using Map = std::map<int64_t, int32_t>;

  const int32_t* Find(int64_t key) const {
    auto it = map_.find(key);
    return it == map_.end() ? nullptr : &it->second;
  }
  int32_t& GetOrInsert(int64_t key) { return map_[key]; }
  void Erase(int64_t key) { map_.erase(key); }
  size_t Count() const { return map_.size(); }
  void Clear() { map_.clear(); }
  void Dump(zem::Text& out, intptr_t formatting = 0) const;
  using zem::ObjectImpl<rg_ChangZhengShuDaoZhengShuHaXiBiao>::Dump;
  Map::const_iterator begin() const { return map_.begin(); }
  Map::const_iterator end() const { return map_.end(); }
  Map& Entries() { return map_; }

  bool CopyFrom(const zem::Object& other) override {
    if (!other.IsKindOf(StaticClassInfo())) return false;
    if (&other == this) return true;
    const auto& o = static_cast<const rg_ChangZhengShuDaoZhengShuHaXiBiao&>(other);
    map_ = o.map_;
    runtimeFlags_ = o.RuntimeFlags();
    tag_ = o.Tag();
    return true;
  }
  void ClearMembers() override { map_.clear(); }

 private:
  Map map_;
};

}  // namespace rg_TolvarMoKuai_GaoSuHaXiBiao
