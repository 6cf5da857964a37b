// Reading QUERY and QUERY2 records and queuing them.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

// A live window of another process (the program's own windows are refused
// as dead ones are).
bool Usable(HWND window) {
  if (!window || !IsWindow(window)) return false;
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  return pid != GetCurrentProcessId();
}

bool ReadRecord(const COPYDATASTRUCT* data, HWND sender, bool wide, bool v2, IpcQuery* q) {
  const uint32_t header = v2 ? 28 : 20;
  const uint32_t unit = wide ? 2 : 1;
  if (!data || !data->lpData || data->cbData < header + unit) return false;
  if (data->cbData - header > kMaxRecordText) return false;
  const uint8_t* p = static_cast<const uint8_t*>(data->lpData);
  *q = IpcQuery();
  q->version = v2 ? 2 : 1;
  q->wide = wide ? 1 : 0;
  q->searchFlags = U32(p + 8);
  q->offset = U32(p + 12);
  q->maxResults = U32(p + 16);
  q->requestFlags = v2 ? U32(p + 20) : 0;
  q->sortType = v2 ? U32(p + 24) : 0;
  q->replyMessage = U32(p + 4);
  // The 32-bit handle, sign-extended as window handles are.
  HWND named = reinterpret_cast<HWND>(static_cast<intptr_t>(static_cast<int32_t>(U32(p))));
  HWND reply = Usable(named) ? named : Usable(sender) ? sender : nullptr;
  if (!reply) return false;
  q->replyWindow = reinterpret_cast<uint64_t>(reply);
  const size_t units = (data->cbData - header) / unit;
  if (wide) {
    const wchar_t* t = reinterpret_cast<const wchar_t*>(p + header);
    size_t n = 0;
    while (n < units && t[n]) ++n;
    q->text.assign(t, n);
  } else {
    const char* t = reinterpret_cast<const char*>(p + header);
    size_t n = 0;
    while (n < units && t[n]) ++n;
    q->text = CodePageToWide(AnsiCodePage(), t, static_cast<int>(n));
  }
  return true;
}

}  // namespace

bool ReadQueryV1(const COPYDATASTRUCT* data, HWND sender, bool wide, IpcQuery* query) {
  return ReadRecord(data, sender, wide, false, query);
}

bool ReadQuery2(const COPYDATASTRUCT* data, HWND sender, bool wide, IpcQuery* query) {
  return ReadRecord(data, sender, wide, true, query);
}

bool SubmitWindowQuery(IpcQuery query) {
  if (!QueueHasRoom()) return false;
  SubmitQuery(std::move(query));
  return true;
}

}  // namespace ipccompat
