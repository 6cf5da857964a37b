// The engine's two threads (rebuild "重建数据库线程" and search
// "搜索文件线程") share one body, rg_WenJianSouSuoLei::ThreadMain
// (engine.h). The platform half: each joins a single-threaded COM
// apartment for its life.
#pragma once
#include <cstdint>

namespace rg_Zemlok_WenJianSouSuo {

// Joins a single-threaded apartment for the scope (and leaves it when it
// was joined here).
class ComApartmentScope {
 public:
  ComApartmentScope();
  ~ComApartmentScope();
  ComApartmentScope(const ComApartmentScope&) = delete;
  ComApartmentScope& operator=(const ComApartmentScope&) = delete;
  bool joined() const { return joined_; }

 private:
  bool joined_ = false;
};

// A thread running fn(argument); its waitable handle, 0 when it could not start.
intptr_t StartWaitableThread(void (*fn)(void*), void* argument);
// Waits up to ms for the thread to end; true (and the handle closed) when it has.
bool WaitForThreadEnd(intptr_t handle, int32_t ms);

}  // namespace rg_Zemlok_WenJianSouSuo
