// Batch parsing of change notifications and the calls into the owner's
// handlers. The watcher's methods, the thread, the completion port and the
// reads are in dir_watcher_win32.cpp, which calls into this file (never the
// other way round).
#include "engine/textkit/files/dir_watcher.h"

#include <cstring>

#include "engine/textkit/files/paths.h"

namespace tolvar_file {

ChangeRecord& ChangeList::Append() {
  if (count_ == items_.size()) items_.emplace_back();
  ChangeRecord& r = items_[count_++];
  r.action = 0;
  r.path.clear();
  return r;
}

int IsUnderRecycleBin(const wchar_t* name, size_t length) {
  static const wchar_t kPrefix[] = L"$RECYCLE.BIN\\";
  constexpr size_t kLength = sizeof kPrefix / sizeof kPrefix[0] - 1;
  if (length < kLength) return 0;
  for (size_t i = 0; i < kLength; ++i) {
    wchar_t c = name[i];
    if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<wchar_t>(c - 0xFEE0);  // full-width forms
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - 32);
    if (c != kPrefix[i]) return 0;
  }
  return 1;
}

void ParseNotifyBuffer(const uint8_t* buffer, size_t validBytes, const Text& basePath, bool skipRecycleBin,
                       Text& scratch, ChangeList& list) {
  constexpr size_t kHeader = 12;  // next offset, action, name length
  size_t at = 0;
  while (at + kHeader <= validBytes) {
    uint32_t next, action, nameBytes;
    std::memcpy(&next, buffer + at, 4);
    std::memcpy(&action, buffer + at + 4, 4);
    std::memcpy(&nameBytes, buffer + at + 8, 4);
    if (nameBytes > validBytes - at - kHeader) break;  // a record past the data: stop
    const size_t units = nameBytes / 2;
    if (action != 0) {
      scratch.resize(units);
      if (units) std::memcpy(scratch.data(), buffer + at + kHeader, units * 2);
      if (!(skipRecycleBin && IsUnderRecycleBin(scratch.data(), units))) {
        ChangeRecord& r = list.Append();
        r.action = static_cast<int32_t>(action);
        ToAbsolutePathInto(basePath, scratch, 0, r.path);
      }
    }
    if (next == 0) break;
    at += next;
  }
}

CompletionOutcome ClassifyCompletion(bool ok, uint32_t error, uint32_t bytes) {
  if (ok && bytes > 0) return {true, true, false};
  if (ok || error == kErrorNotifyEnumDir) return {false, true, true};
  if (error == kErrorOperationAborted) return {false, false, false};
  return {false, false, true};
}

void rg_w_WenJianJianShiLei::RaiseThreadStart() {
  ThreadStartHandler fn;
  void* receiver;
  int32_t user;
  {
    std::lock_guard<std::mutex> g(onThreadStart_.guard);
    fn = onThreadStart_.handler;
    receiver = onThreadStart_.receiver;
    user = onThreadStart_.userValue;
    if (!fn) return;
    ++onThreadStart_.inCall;
  }
  fn(receiver, this, user);
  std::lock_guard<std::mutex> g(onThreadStart_.guard);
  --onThreadStart_.inCall;
}

void rg_w_WenJianJianShiLei::RaiseChange(const rg__JianShiMuLuXinXi& entry, int32_t kind, const Text& path,
                                         const Text& oldPath) {
  ChangeHandler fn;
  void* receiver;
  int32_t user;
  {
    std::lock_guard<std::mutex> g(onChange_.guard);
    fn = onChange_.handler;
    receiver = onChange_.receiver;
    user = onChange_.userValue;
    if (!fn) return;
    ++onChange_.inCall;
  }
  fn(receiver, this, user, entry.contextValue, kind, entry.directories, path, oldPath);
  std::lock_guard<std::mutex> g(onChange_.guard);
  --onChange_.inCall;
}

}  // namespace tolvar_file
