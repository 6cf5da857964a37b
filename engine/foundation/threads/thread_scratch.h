// Per-thread scratch objects (path buffers, reused vectors) without
// thread_local destructors. MinGW's thread_local is emulated; a destructor
// registered for it runs from winpthreads' key destructors at thread exit,
// where it has freed garbage and left the key-table lock taken under Wine.
//
// Each ThreadScratch<T> gets an index on first use; a thread's objects hang
// off one table behind a TLS slot (read from the thread block) and are
// destroyed by a fiber-local slot's callback when the thread ends (the
// system's own thread-exit hook), or by ReleaseThreadScratchForUnload when
// the module is unloaded by FreeLibrary.
//
// ThreadScratch itself is trivially destructible and constant-initialised,
// so it may be a static at namespace or function scope:
//   static zem::ThreadScratch<std::vector<char>> tBuffer;
//   std::vector<char>& buffer = tBuffer.Get();
#pragma once
#include <atomic>
#include <cstdint>
#include <new>

namespace zem {

namespace scratch_detail {
int32_t NewIndex();
// The calling thread's object at index; null when it has none yet.
void* Get(int32_t index);
// Stores the calling thread's object at index, destroyed with the thread.
// Returns false (and destroys object) when the table cannot hold it.
bool Set(int32_t index, void* object, void (*destroy)(void*));
}  // namespace scratch_detail

template <class T>
class ThreadScratch {
 public:
  constexpr ThreadScratch() = default;

  // The calling thread's object, default-constructed on first use.
  T& Get() {
    return Get([] { return new T(); });
  }
  // The calling thread's object, made by make() (returning T*) on first use.
  template <class Make>
  T& Get(Make&& make) {
    const int32_t index = Index();
    if (void* p = scratch_detail::Get(index)) return *static_cast<T*>(p);
    T* object = make();
    if (!scratch_detail::Set(index, object, [](void* q) { delete static_cast<T*>(q); })) throw std::bad_alloc();
    return *object;
  }

 private:
  int32_t Index() {
    int32_t i = index_.load(std::memory_order_acquire);
    if (i >= 0) return i;
    int32_t expected = -1;
    const int32_t fresh = scratch_detail::NewIndex();
    // A racing first use may have set it: keep the winner (the fresh index stays unused).
    return index_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel) ? fresh : expected;
  }
  std::atomic<int32_t> index_{-1};
};

// Objects of the calling thread alive now, and objects destroyed at thread
// exits so far (process-wide), for tests.
int32_t ThreadScratchLiveCount();
int64_t ThreadScratchDestroyedCount();
// Module unload by FreeLibrary: frees the slots (the system then runs the
// callback for every thread's table).
void ReleaseThreadScratchForUnload();

}  // namespace zem
