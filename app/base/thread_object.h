// Per-thread objects that are freed by the system's thread-exit hook.
// MinGW's thread_local is emulated: a destructor registered for one runs
// from the threads library's key destructors at thread exit, where under
// Wine it has freed garbage and crashed the process. A ZemThreadObject is
// trivially destructible and constant-initialised, so it may be a static:
//   static ZemThreadObject<std::map<K, V>> tMemo;
//   std::map<K, V>& memo = tMemo.Get();
#pragma once
#include <atomic>
#include <cstdint>

struct ZemThreadHolder {
  void (*destroy)(ZemThreadHolder*) = nullptr;
};

// The calling thread's holder in *slot (0 until the slot is made); null when
// it has none yet.
ZemThreadHolder* ZemThreadHolderFind(std::atomic<uint32_t>* slot);
// Keeps holder as the calling thread's, destroyed when the thread ends
// (kept for good when the system has no slot left).
void ZemThreadHolderKeep(std::atomic<uint32_t>* slot, ZemThreadHolder* holder);

template <class T>
class ZemThreadObject {
 public:
  constexpr ZemThreadObject() = default;

  T& Get() {
    if (ZemThreadHolder* h = ZemThreadHolderFind(&slot_)) return static_cast<Holder*>(h)->value;
    auto* h = new Holder;
    h->destroy = [](ZemThreadHolder* p) { delete static_cast<Holder*>(p); };
    ZemThreadHolderKeep(&slot_, h);
    return h->value;
  }

 private:
  struct Holder : ZemThreadHolder {
    T value{};
  };
  std::atomic<uint32_t> slot_{0};  // the fiber-local slot's index plus one
};
