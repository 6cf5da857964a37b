// Threads left to end on their own.
#pragma once
#include <functional>

namespace zem {

// Runs job on a thread of its own that nobody joins; false when no thread
// could start (the job is dropped). A system thread, not a detached
// std::thread: the C++ run-time's record of a std::thread detached after its
// body has returned, but before its exit has run, goes to the next thread that
// asks for one while that exit still takes it for its own. The exit then
// frees it under that live thread: handed on to the next std::thread, both
// have one id (a join between them throws "Resource deadlock avoided"); left
// zeroed, its key lock stays taken and the thread's next thread_local spins
// for ever.
bool StartDetachedThread(std::function<void()> job);

}  // namespace zem
