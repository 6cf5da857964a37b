// Threads left to end on their own.
#pragma once
#include <functional>

namespace zem {

// Runs job on a thread of its own that nobody joins; false when no thread
// could start (the job is dropped). A system thread, not a detached
// std::thread: the C++ run-time's record of a std::thread detached after its
// body has returned, but before its exit has run, goes to the next thread that
// asks for one while that exit still takes it for its own, and two live
// threads then share one id (a join between them throws "Resource deadlock
// avoided", or waits for the wrong thread).
bool StartDetachedThread(std::function<void()> job);

}  // namespace zem
