#include "app/base/message_loop.h"

namespace {
// The last message was a timer taken ahead of paint.
thread_local bool t_timerAheadOfPaint = false;
}  // namespace

BOOL ZemGetLoopMessage(MSG* msg) {
  // Everything but paint, in the queue's order; WM_QUIT passes as well.
  constexpr UINT kAheadOfPaint = PM_REMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE | PM_QS_INPUT;
  if (!t_timerAheadOfPaint && PeekMessageW(msg, nullptr, 0, 0, kAheadOfPaint)) {
    if (msg->message == WM_QUIT) return FALSE;
    t_timerAheadOfPaint = msg->message == WM_TIMER;
    return TRUE;
  }
  t_timerAheadOfPaint = false;
  return GetMessageW(msg, nullptr, 0, 0);
}
