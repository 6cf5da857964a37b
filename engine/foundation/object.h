// The engine's class conventions, in one shared mechanism.
//
// Every engine class derives (through ObjectImpl) from zem::Object and lists
// its members once, in declaration order, with ZEM_MEMBERS. From that list the
// class gets its class information, Equals (doubles within 1e-6), Create,
// Clone, CopyFrom, Reset, IsKindOf, Dump and Read/Write of the members to a
// byte stream. A class that needs a different meaning for one operation
// overrides that virtual; everything else comes from the list.
//
// Stream form: scalars little-endian at their width; a Text as an int32 byte
// count followed by its UTF-16LE units including the terminating zero; a
// vector as an int32 element count followed by the elements. Addresses and
// handles are plain values (copied, compared and streamed as integers).
//
// Also here: the one-handler event slot and the allocation-failure rule.
#pragma once
#include <atomic>
#include <cstdlib>
#include <new>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "engine/foundation/types.h"

namespace zem {

// ---------------------------------------------------------------------------
// Class information: the class name and a 31-bit hash of it, plus the base.
struct ClassInfo {
  const wchar_t* name;
  uint32_t hash;
  const ClassInfo* base;
};

// 31-bit FNV-1a hash of the class name (stable across runs and builds).
constexpr uint32_t ClassNameHash(const wchar_t* s) {
  uint32_t h = 2166136261u;
  for (; *s; ++s) {
    h ^= static_cast<uint16_t>(*s);
    h *= 16777619u;
  }
  return h & 0x7FFFFFFFu;
}

// ---------------------------------------------------------------------------
// Byte streams for Read/Write. A reader never reads past its end: a short
// stream sets `failed` and yields zeros.
struct ByteWriter {
  ByteBuffer& out;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  }
};

struct ByteReader {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;
  bool failed = false;
  bool Bytes(void* p, size_t n) {
    if (failed || n > size - pos) {
      failed = true;
      std::memset(p, 0, n);
      return false;
    }
    std::memcpy(p, data + pos, n);
    pos += n;
    return true;
  }
};

// Per-type member operations. Specialise MemberTraits for a new member type.
template <typename T, typename Enable = void>
struct MemberTraits;

// Scalars (integers, enums, pointers as plain values).
template <typename T>
struct MemberTraits<T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>>> {
  static bool Equal(const T& a, const T& b) { return a == b; }
  static void Write(ByteWriter& w, const T& v) { w.Bytes(&v, sizeof v); }  // x64: little-endian
  static void Read(ByteReader& r, T& v) { r.Bytes(&v, sizeof v); }
  static void Dump(Text& out, const T& v) {
    if constexpr (std::is_pointer_v<T>) {
      out += std::to_wstring(reinterpret_cast<uintptr_t>(v));
    } else if constexpr (std::is_enum_v<T>) {
      out += std::to_wstring(static_cast<int64_t>(v));
    } else {
      out += std::to_wstring(v);
    }
  }
};

template <typename T>
struct MemberTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static bool Equal(const T& a, const T& b) { return a == b || std::fabs(a - b) <= 1e-6; }
  static void Write(ByteWriter& w, const T& v) { w.Bytes(&v, sizeof v); }
  static void Read(ByteReader& r, T& v) { r.Bytes(&v, sizeof v); }
  static void Dump(Text& out, const T& v) { out += std::to_wstring(v); }
};

template <>
struct MemberTraits<Text> {
  static bool Equal(const Text& a, const Text& b) { return a == b; }
  static void Write(ByteWriter& w, const Text& v) {
    int32_t bytes = static_cast<int32_t>((v.size() + 1) * 2);
    w.Bytes(&bytes, 4);
    w.Bytes(v.c_str(), bytes);
  }
  static void Read(ByteReader& r, Text& v) {
    int32_t bytes = 0;
    v.clear();
    if (!r.Bytes(&bytes, 4)) return;
    if (bytes < 0 || (bytes & 1) || static_cast<size_t>(bytes) > r.size - r.pos) {
      r.failed = true;
      return;
    }
    size_t units = bytes / 2;
    v.resize(units);
    if (units) r.Bytes(v.data(), bytes);
    while (!v.empty() && v.back() == 0) v.pop_back();  // drop the stored terminator
  }
  static void Dump(Text& out, const Text& v) { out += L"\"" + v + L"\""; }
};

template <typename E>
struct MemberTraits<std::vector<E>> {
  using ET = MemberTraits<E>;
  static bool Equal(const std::vector<E>& a, const std::vector<E>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!ET::Equal(a[i], b[i])) return false;
    return true;
  }
  static void Write(ByteWriter& w, const std::vector<E>& v) {
    int32_t n = static_cast<int32_t>(v.size());
    w.Bytes(&n, 4);
    if constexpr (std::is_arithmetic_v<E>) {
      if (n) w.Bytes(v.data(), v.size() * sizeof(E));
    } else {
      for (const E& e : v) ET::Write(w, e);
    }
  }
  static void Read(ByteReader& r, std::vector<E>& v) {
    int32_t n = 0;
    v.clear();
    if (!r.Bytes(&n, 4)) return;
    // Every element takes at least one byte: a count beyond the rest is corrupt.
    if (n < 0 || static_cast<size_t>(n) > r.size - r.pos) {
      r.failed = true;
      return;
    }
    v.resize(n);
    if constexpr (std::is_arithmetic_v<E>) {
      if (n) r.Bytes(v.data(), v.size() * sizeof(E));
    } else {
      for (E& e : v) ET::Read(r, e);
    }
  }
  static void Dump(Text& out, const std::vector<E>& v) {
    out += L"[";
    for (size_t i = 0; i < v.size(); ++i) {
      if (i) out += L", ";
      ET::Dump(out, v[i]);
    }
    out += L"]";
  }
};

// One entry of a member list: the member pointer, its name and flags.
// kNotStreamed: copied, compared and dumped, but not read or written.
constexpr uint32_t kNotStreamed = 1;
template <typename C, typename T>
struct Member {
  T C::*ptr;
  const wchar_t* name;
  uint32_t flags;
};
template <typename C, typename T>
constexpr Member<C, T> MakeMember(T C::*p, const wchar_t* name, uint32_t flags = 0) {
  return {p, name, flags};
}

// ---------------------------------------------------------------------------
// The base of every engine class: runtime flags (bit 0: this instance is the
// omitted argument) and a tag word, then the generated operations.
class Object {
 public:
  static constexpr uint32_t kOmittedFlag = 1;

  Object() = default;
  Object(const Object&) = default;
  Object& operator=(const Object&) = default;
  virtual ~Object() = default;

  static const ClassInfo& StaticClassInfo() {
    static const ClassInfo info{L"rg_Object", ClassNameHash(L"rg_Object"), nullptr};
    return info;
  }
  virtual const ClassInfo& GetClassInfo() const { return StaticClassInfo(); }
  // 0 unless `other` is of the same class; then member by member.
  virtual bool Equals(const Object& other) const {
    return &other.GetClassInfo() == &GetClassInfo() && IsOmitted() == other.IsOmitted() && Tag() == other.Tag();
  }
  virtual std::unique_ptr<Object> Create() const { return std::make_unique<Object>(); }
  virtual std::unique_ptr<Object> Clone() const { return std::make_unique<Object>(*this); }
  // Only from the same class or a class derived from it; false otherwise.
  virtual bool CopyFrom(const Object& other) {
    runtimeFlags_ = other.runtimeFlags_;
    tag_ = other.tag_;
    return true;
  }
  virtual void Reset() { ClearMembers(); }
  bool IsKindOf(const ClassInfo& info) const {
    for (const ClassInfo* c = &GetClassInfo(); c; c = c->base)
      if (c == &info) return true;
    return false;
  }
  // Debug text: the class name and its members.
  virtual Text Dump() const {
    Text members;
    DumpMembers(members);
    return Text(GetClassInfo().name) + L"{" + members + L"}";
  }
  virtual bool Read(ByteReader& in) { return !in.failed; }
  virtual void Write(ByteWriter& out) const { (void)out; }
  virtual void ClearMembers() {}

  // Convenience forms of Read/Write on whole buffers.
  ByteBuffer WriteToBuffer() const {
    ByteBuffer out;
    ByteWriter w{out};
    Write(w);
    return out;
  }
  bool ReadFromBuffer(const ByteBuffer& in) {
    ByteReader r{in.data(), in.size()};
    return Read(r);
  }

  bool IsOmitted() const { return (runtimeFlags_ & kOmittedFlag) != 0; }
  void SetOmitted(bool on) { runtimeFlags_ = on ? (runtimeFlags_ | kOmittedFlag) : (runtimeFlags_ & ~kOmittedFlag); }
  uint32_t RuntimeFlags() const { return runtimeFlags_; }
  intptr_t Tag() const { return tag_; }
  void SetTag(intptr_t tag) { tag_ = tag; }

 protected:
  // Appends "name=value" pairs of the members; used by Dump.
  virtual void DumpMembers(Text& out) const { (void)out; }

  uint32_t runtimeFlags_ = 0;
  intptr_t tag_ = 0;
};

// True when `o` is null or is the omitted argument.
inline bool IsNone(const Object* o) { return o == nullptr || o->IsOmitted(); }

// CRTP implementation of the generated operations for class D derived from B.
// D declares `static constexpr auto MemberList()` (with ZEM_MEMBERS) and
// `static const ClassInfo& StaticClassInfo()` (with ZEM_CLASS_INFO), and is
// default-constructible (Create, Reset) and copy-constructible (Clone).
template <typename D, typename B = Object>
class ObjectImpl : public B {
 public:
  using B::B;
  using Base = B;

  const ClassInfo& GetClassInfo() const override { return D::StaticClassInfo(); }

  bool Equals(const Object& other) const override {
    if (&other.GetClassInfo() != &D::StaticClassInfo()) return false;
    return EqualsSameClass(other);
  }
  std::unique_ptr<Object> Create() const override { return std::make_unique<D>(); }
  std::unique_ptr<Object> Clone() const override { return std::make_unique<D>(Self()); }
  bool CopyFrom(const Object& other) override {
    if (!other.IsKindOf(D::StaticClassInfo())) return false;
    if (&other == this) return true;
    static_cast<D*>(this)->ClearMembers();
    CopyMembersFrom(static_cast<const D&>(other));
    return true;
  }
  void Reset() override {
    static_cast<D*>(this)->ClearMembers();
    const D defaults;
    CopyMembersFrom(defaults);
  }
  bool Read(ByteReader& in) override {
    if (!B::Read(in)) return false;
    std::apply(
        [&](auto... m) {
          ((m.flags & kNotStreamed ? void() : MemberTraits<std::remove_cvref_t<decltype(Self().*(m.ptr))>>::Read(in, Mut().*(m.ptr))),
           ...);
        },
        D::MemberList());
    return !in.failed;
  }
  void Write(ByteWriter& out) const override {
    B::Write(out);
    std::apply(
        [&](auto... m) {
          ((m.flags & kNotStreamed ? void() : MemberTraits<std::remove_cvref_t<decltype(Self().*(m.ptr))>>::Write(out, Self().*(m.ptr))),
           ...);
        },
        D::MemberList());
  }

 protected:
  // Member-wise equality of this level and its bases (other is known to be D).
  bool EqualsSameClass(const Object& o) const {
    const D& other = static_cast<const D&>(o);
    if constexpr (!std::is_same_v<B, Object>) {
      if (!B::EqualsSameClass(o)) return false;
    } else {
      // Through Object: a class may hide these names with its own members.
      if (((this->runtimeFlags_ ^ o.RuntimeFlags()) & Object::kOmittedFlag) || this->tag_ != o.Object::Tag()) return false;
    }
    return std::apply(
        [&](auto... m) {
          return (MemberTraits<std::remove_cvref_t<decltype(Self().*(m.ptr))>>::Equal(Self().*(m.ptr), other.*(m.ptr)) && ...);
        },
        D::MemberList());
  }
  void CopyMembersFrom(const D& src) {
    if constexpr (!std::is_same_v<B, Object>) {
      B::CopyMembersFrom(src);
    } else {
      const Object& base = src;
      this->runtimeFlags_ = base.RuntimeFlags();
      this->tag_ = base.Object::Tag();
    }
    std::apply([&](auto... m) { ((Mut().*(m.ptr) = src.*(m.ptr)), ...); }, D::MemberList());
  }
  void DumpMembers(Text& out) const override {
    B::DumpMembers(out);
    std::apply(
        [&](auto... m) {
          ((out += (out.empty() ? L"" : L", "), out += m.name, out += L"=",
            MemberTraits<std::remove_cvref_t<decltype(Self().*(m.ptr))>>::Dump(out, Self().*(m.ptr))),
           ...);
        },
        D::MemberList());
  }

 private:
  template <typename, typename>
  friend class ObjectImpl;
  const D& Self() const { return static_cast<const D&>(*this); }
  D& Mut() { return static_cast<D&>(*this); }
};

// Declares the class information: the class name text and its hash; the base
// class information comes from the ObjectImpl base.
#define ZEM_CLASS_INFO(cls, nameText)                                                        \
  static const ::zem::ClassInfo& StaticClassInfo() {                                         \
    static const ::zem::ClassInfo info{nameText, ::zem::ClassNameHash(nameText), &Base::StaticClassInfo()}; \
    return info;                                                                             \
  }

#define ZEM_MEMBER_ENTRY(cls, m) ::zem::MakeMember(&cls::m, L## #m)
#define ZEM_MEMBERS_1(c, a) ZEM_MEMBER_ENTRY(c, a)
#define ZEM_MEMBERS_2(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_1(c, __VA_ARGS__)
#define ZEM_MEMBERS_3(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_2(c, __VA_ARGS__)
#define ZEM_MEMBERS_4(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_3(c, __VA_ARGS__)
#define ZEM_MEMBERS_5(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_4(c, __VA_ARGS__)
#define ZEM_MEMBERS_6(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_5(c, __VA_ARGS__)
#define ZEM_MEMBERS_7(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_6(c, __VA_ARGS__)
#define ZEM_MEMBERS_8(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_7(c, __VA_ARGS__)
#define ZEM_MEMBERS_9(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_8(c, __VA_ARGS__)
#define ZEM_MEMBERS_10(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_9(c, __VA_ARGS__)
#define ZEM_MEMBERS_11(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_10(c, __VA_ARGS__)
#define ZEM_MEMBERS_12(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_11(c, __VA_ARGS__)
#define ZEM_MEMBERS_13(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_12(c, __VA_ARGS__)
#define ZEM_MEMBERS_14(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_13(c, __VA_ARGS__)
#define ZEM_MEMBERS_15(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_14(c, __VA_ARGS__)
#define ZEM_MEMBERS_16(c, a, ...) ZEM_MEMBER_ENTRY(c, a), ZEM_MEMBERS_15(c, __VA_ARGS__)
#define ZEM_MEMBERS_PICK(_1, _2, _3, _4, _5, _6, _7, _8, _9, _10, _11, _12, _13, _14, _15, _16, N, ...) N
// ZEM_MEMBERS(Cls, a, b, c): the member list of Cls in declaration order
// (up to 16 members; a longer list is written as MemberList() by hand).
#define ZEM_MEMBERS(cls, ...)                                                \
  static constexpr auto MemberList() {                                       \
    return std::make_tuple(ZEM_MEMBERS_PICK(__VA_ARGS__, ZEM_MEMBERS_16, ZEM_MEMBERS_15, ZEM_MEMBERS_14, ZEM_MEMBERS_13, ZEM_MEMBERS_12, ZEM_MEMBERS_11, ZEM_MEMBERS_10, ZEM_MEMBERS_9, ZEM_MEMBERS_8, ZEM_MEMBERS_7, ZEM_MEMBERS_6, ZEM_MEMBERS_5, ZEM_MEMBERS_4, ZEM_MEMBERS_3, ZEM_MEMBERS_2, ZEM_MEMBERS_1)(cls, __VA_ARGS__)); \
  }
// A class whose members are not streamed, compared or copied by the list.
#define ZEM_NO_MEMBERS() \
  static constexpr auto MemberList() { return std::tuple<>(); }

// ---------------------------------------------------------------------------
// Events hold at most one handler: a function, the object it is called on and
// an int32 parameter. Raise copies the slot under a short spin guard and calls
// fn(handlerObject, raiser, parameter, args...). Detach waits until no call
// into the handler runs.
template <typename... Args>
class Event {
 public:
  using Fn = void (*)(void* handlerObject, void* raiser, int32_t parameter, Args... args);

  Event() = default;
  Event(const Event&) {}  // a copied object starts without a handler
  Event& operator=(const Event&) { return *this; }

  void Bind(Fn fn, void* handlerObject, int32_t parameter) {
    Guard g(spin_);
    fn_ = fn;
    object_ = handlerObject;
    parameter_ = parameter;
  }
  void Detach() {
    {
      Guard g(spin_);
      fn_ = nullptr;
      object_ = nullptr;
    }
    // From inside a handler on this thread, waiting would never end.
    if (raiseDepth_ > 0) return;
    while (calls_.load(std::memory_order_acquire) != 0) {
    }
  }
  bool IsBound() const { return fn_ != nullptr; }

  void Raise(void* raiser, Args... args) {
    Fn fn;
    void* obj;
    int32_t param;
    {
      Guard g(spin_);
      fn = fn_;
      obj = object_;
      param = parameter_;
      if (fn) calls_.fetch_add(1, std::memory_order_acq_rel);
    }
    if (!fn) return;
    ++raiseDepth_;
    fn(obj, raiser, param, args...);
    --raiseDepth_;
    calls_.fetch_sub(1, std::memory_order_acq_rel);
  }

 private:
  struct Guard {
    std::atomic_flag& f;
    explicit Guard(std::atomic_flag& flag) : f(flag) {
      while (f.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Guard() { f.clear(std::memory_order_release); }
  };
  std::atomic_flag spin_ = ATOMIC_FLAG_INIT;
  std::atomic<int> calls_{0};
  static inline thread_local int raiseDepth_ = 0;  // handlers running on this thread
  Fn fn_ = nullptr;
  void* object_ = nullptr;
  int32_t parameter_ = 0;
};

// ---------------------------------------------------------------------------
// Allocation failure of an instance, container storage, Text or ByteBuffer
// ends the process with exit code -1. InstallAllocationFailureRule sets the
// new-handler that does so (called once at engine start-up).
[[noreturn]] inline void EndOnAllocationFailure() { std::_Exit(-1); }
inline void InstallAllocationFailureRule() { std::set_new_handler(&EndOnAllocationFailure); }

}  // namespace zem
