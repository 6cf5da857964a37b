// The real journal: FSCTL_QUERY_USN_JOURNAL, FSCTL_CREATE_USN_JOURNAL and
// FSCTL_READ_USN_JOURNAL through DeviceIoControl on a read-only volume
// handle, without overlapped I/O. Under Wine the three fail with error 50.
#include "engine/changes/usn_journal.h"
#include "engine/foundation/win32.h"
#include <winioctl.h>

namespace rg_TolvarMoKuai_USN {
namespace {

bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }

class UsnJournalVolume : public UsnJournal {
 public:
  explicit UsnJournalVolume(wchar_t letter) {
    wchar_t path[] = L"\\\\.\\X:";
    path[4] = letter;
    handle_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                          nullptr);
  }
  ~UsnJournalVolume() override {
    if (IsValid(handle_)) CloseHandle(handle_);
  }
  bool IsOpen() const override { return IsValid(handle_); }
  uint32_t Query(UsnJournalDataV0* out) override {
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    UsnJournalDataV0 data{};
    DWORD got = 0;
    if (!DeviceIoControl(handle_, FSCTL_QUERY_USN_JOURNAL, nullptr, 0, &data, sizeof data, &got, nullptr))
      return GetLastError();
    if (out) *out = data;
    return 0;
  }
  uint32_t Create(const CreateUsnJournalData& request) override {
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    CreateUsnJournalData in = request;
    DWORD got = 0;
    if (!DeviceIoControl(handle_, FSCTL_CREATE_USN_JOURNAL, &in, sizeof in, nullptr, 0, &got, nullptr))
      return GetLastError();
    return 0;
  }
  uint32_t Read(const ReadUsnJournalDataV0& request, uint8_t* buffer, uint32_t size,
                uint32_t* returned) override {
    *returned = 0;
    if (!IsOpen()) return ERROR_INVALID_HANDLE;
    ReadUsnJournalDataV0 in = request;
    DWORD got = 0;
    if (!DeviceIoControl(handle_, FSCTL_READ_USN_JOURNAL, &in, sizeof in, buffer, size, &got, nullptr))
      return GetLastError();
    *returned = got;
    return 0;
  }
  intptr_t HandleValue() const override { return reinterpret_cast<intptr_t>(handle_); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<UsnJournal> OpenUsnJournalVolume(wchar_t letter) {
  return std::make_unique<UsnJournalVolume>(letter);
}

zem::Text FormatSystemError(uint32_t code) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  zem::Text out;
  if (n && text) out.assign(text, n);
  if (text) LocalFree(text);
  return out;
}

}  // namespace rg_TolvarMoKuai_USN
