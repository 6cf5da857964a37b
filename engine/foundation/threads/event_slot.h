// An engine event: at most one handler. Raising copies the handler under a
// short spin guard and calls it outside every other lock while a reference
// keeps it alive, so a handler cleared meanwhile finishes its running call
// but is not called again.
#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <utility>

namespace zem {

template <class Signature>
class EventSlot;

template <class R, class... Args>
class EventSlot<R(Args...)> {
 public:
  using Handler = std::function<R(Args...)>;

  EventSlot() = default;
  EventSlot(const EventSlot&) = delete;
  EventSlot& operator=(const EventSlot&) = delete;

  void Set(Handler handler) {
    auto fresh = handler ? std::make_shared<Handler>(std::move(handler)) : nullptr;
    Guard g(spin_);
    handler_.swap(fresh);
  }
  void Clear() { Set(nullptr); }
  bool IsSet() const {
    Guard g(spin_);
    return handler_ != nullptr;
  }
  // Calls the handler when one is set; `fallback` otherwise.
  template <class Fallback>
  R Raise(Fallback fallback, Args... args) const {
    std::shared_ptr<Handler> h = Take();
    if (!h) return R(fallback);
    return (*h)(std::forward<Args>(args)...);
  }
  // Returns whether a handler was called (for handlers whose result is unused).
  bool Fire(Args... args) const {
    std::shared_ptr<Handler> h = Take();
    if (!h) return false;
    (*h)(std::forward<Args>(args)...);
    return true;
  }

 private:
  struct Guard {
    explicit Guard(std::atomic_flag& f) : f_(f) {
      while (f_.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Guard() { f_.clear(std::memory_order_release); }
    std::atomic_flag& f_;
  };
  std::shared_ptr<Handler> Take() const {
    Guard g(spin_);
    return handler_;
  }
  mutable std::atomic_flag spin_ = ATOMIC_FLAG_INIT;
  std::shared_ptr<Handler> handler_;
};

}  // namespace zem
