// The finder's system side: FindFirstFileExW / FindNextFileW at the basic
// information level (no short names). The search handle never leaves this
// file except as the holder's plain value.
#include "engine/foundation/win32.h"
#include "engine/textkit/files/dir_enum.h"
#include "engine/textkit/files/drives.h"

namespace tolvar_file {

namespace {

// The high half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
// High 1 and low 0 give 4294967296.
uint64_t TicksOf(const FILETIME& t) { return (uint64_t(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

void FillInfo(const WIN32_FIND_DATAW& data, rg_WenJianJiBenXinXi& info) {
  info.name.assign(data.cFileName);  // reuses the record's storage
  info.attributes = data.dwFileAttributes;
  info.size = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                  ? 0
                  : static_cast<int64_t>((uint64_t(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
  info.creationTime = FileTimeToLocalOleDate(TicksOf(data.ftCreationTime));
  info.accessTime = FileTimeToLocalOleDate(TicksOf(data.ftLastAccessTime));
  info.writeTime = FileTimeToLocalOleDate(TicksOf(data.ftLastWriteTime));
}

// The tests run left to right and stop at the terminator, so a one-character name is never read
// past its end. ".git" and "..." are ordinary names.
bool IsDotEntry(const wchar_t* n) { return n[0] == L'.' && (n[1] == 0 || (n[1] == L'.' && n[2] == 0)); }

}  // namespace

void rg_WenJianChaZhaoGouBingLei1::Close() {
  // Zeroing the handle makes a second call harmless, such as the destructor's after a search that
  // has run out.
  if (handle != 0) {
    FindClose(reinterpret_cast<HANDLE>(handle));
    handle = 0;
  }
}

rg_w_WenJianChaZhaoLeiEX::rg_w_WenJianChaZhaoLeiEX()
    : findHandle(std::make_shared<rg_WenJianChaZhaoGouBingLei1>()), entryHandler_(std::make_shared<HandlerSlot>()) {}

void rg_w_WenJianChaZhaoLeiEX::Reset() { findHandle = std::make_shared<rg_WenJianChaZhaoGouBingLei1>(); }

void rg_w_WenJianChaZhaoLeiEX::SetEntryHandler(FinderEntryHandler handler, std::shared_ptr<void> target,
                                              int32_t userValue) {
  // A copied finder starts without a slot, so it gets its own here.
  if (!entryHandler_) entryHandler_ = std::make_shared<HandlerSlot>();
  while (entryHandler_->busy.test_and_set(std::memory_order_acquire)) {
  }
  entryHandler_->handler = handler;
  // Held weakly: the caller must keep the target alive, and once it is gone the handler is no
  // longer called.
  entryHandler_->target = target;
  entryHandler_->userValue = userValue;
  entryHandler_->busy.clear(std::memory_order_release);
}

Text rg_w_WenJianChaZhaoLeiEX::FindNext(const Text& pattern, uint32_t wantedAttributes, uint32_t skipAttributes,
                                        rg_WenJianJiBenXinXi& info) {
  if (FindNextEntry(pattern, wantedAttributes, skipAttributes, info)) return info.name;
  return Text();
}

bool rg_w_WenJianChaZhaoLeiEX::FindNextEntry(const Text& pattern, uint32_t wantedAttributes,
                                             uint32_t skipAttributes, rg_WenJianJiBenXinXi& info) {
  if (!findHandle) findHandle = std::make_shared<rg_WenJianChaZhaoGouBingLei1>();
  WIN32_FIND_DATAW data;
  bool have = false;
  if (!pattern.empty()) {
    // Copies share this holder, so a new pattern ends their search as well.
    findHandle->Close();
    HANDLE h = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (h == INVALID_HANDLE_VALUE) return false;
    findHandle->handle = reinterpret_cast<intptr_t>(h);
    // The opening call has already delivered the first entry, so the loop must use it before
    // fetching another.
    have = true;
  } else if (findHandle->handle == 0) {
    return false;
  }
  for (;;) {
    if (!have) {
      if (!FindNextFileW(reinterpret_cast<HANDLE>(findHandle->handle), &data)) {
        findHandle->Close();
        return false;
      }
    }
    // Cleared before the skips below; otherwise a skipped first entry would be examined forever.
    have = false;
    const uint32_t attrs = data.dwFileAttributes;
    // Without this a recursive walk would enter the same folder or its parent again.
    if ((attrs & FILE_ATTRIBUTE_DIRECTORY) && IsDotEntry(data.cFileName)) continue;
    if (attrs & skipAttributes) continue;
    // Filled before the entry is known to qualify, so info can hold a rejected entry when the
    // result is false.
    FillInfo(data, info);
    if (entryHandler_) {
      FinderEntryHandler handler = nullptr;
      std::shared_ptr<void> target;
      int32_t userValue = 0;
      while (entryHandler_->busy.test_and_set(std::memory_order_acquire)) {
      }
      handler = entryHandler_->handler;
      // The strong reference keeps the target alive through the call, which is made after the
      // guard is released so that the handler may itself call SetEntryHandler.
      if (handler) target = entryHandler_->target.lock();
      userValue = entryHandler_->userValue;
      entryHandler_->busy.clear(std::memory_order_release);
      // A result of 1 returns the entry even if its attributes are not the wanted ones; other
      // results leave it to the test below.
      if (handler && target && handler(target.get(), *this, userValue, wantedAttributes, info) == 1) return true;
    }
    // kWantFilesOnly has all bits set, so it needs its own branch: as a mask it would admit
    // folders too. For other values one shared bit is enough.
    const bool qualifies = wantedAttributes == kWantFilesOnly ? (attrs & FILE_ATTRIBUTE_DIRECTORY) == 0
                                                              : (attrs & wantedAttributes) != 0;
    if (qualifies) return true;
  }
}

}  // namespace tolvar_file
