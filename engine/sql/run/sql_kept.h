// One object of working arrays kept from a run for the next: fresh pages
// cost more than the passes that fill them. A run at the same time as
// another makes its own; of two given back, the second is dropped.
#pragma once
#include <memory>
#include <mutex>

namespace rg_Zemlok_SQL {

template <class T>
class SqlKeptOne {
 public:
  // The kept object, or a new one.
  static std::unique_ptr<T> Take() {
    State& s = Get();
    std::lock_guard<std::mutex> hold(s.lock);
    return s.kept ? std::move(s.kept) : std::make_unique<T>();
  }
  static void Give(std::unique_ptr<T> object) {
    if (!object) return;
    State& s = Get();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.kept) s.kept = std::move(object);
  }

 private:
  struct State {
    std::mutex lock;
    std::unique_ptr<T> kept;
  };
  static State& Get() {
    static State* state = new State();  // never destroyed: no work at process exit
    return *state;
  }
};

}  // namespace rg_Zemlok_SQL
