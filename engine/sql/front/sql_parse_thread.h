// Runs a call on a helper thread with a stack of a given size and waits for
// it. libpg_query turns a long chain of binary operators into JSON by
// recursion (about 260 bytes of stack per operator under Wine), so a long
// query text is parsed on a thread whose stack can hold the deepest chain
// the text can spell.
#pragma once
#include <cstddef>

namespace rg_Zemlok_SQL {

// Calls fn(arg) on a new thread with `stackBytes` of reserved stack; false
// (fn not called) when the thread cannot be started.
bool RunOnLargeStack(size_t stackBytes, void (*fn)(void*), void* arg);

}  // namespace rg_Zemlok_SQL
