// The memory-lock right through the process token and the local security
// policy (LSA). The token, the SID buffer and the policy handle never leave
// this file.
#include <cwchar>
#include <vector>

#include "app/settings/pages/pages.h"
#include "app/base/win32.h"

#include <ntsecapi.h>

namespace {

constexpr wchar_t kRight[] = L"SeLockMemoryPrivilege";
constexpr NTSTATUS kObjectNameNotFound = static_cast<NTSTATUS>(0xC0000034L);

// The process user's SID, copied into the buffer; false on any failure.
bool UserSid(std::vector<unsigned char>* buffer) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  bool ok = false;
  if (size > 0) {
    buffer->assign(size, 0);
    ok = GetTokenInformation(token, TokenUser, buffer->data(), size, &size) != 0;
  }
  CloseHandle(token);
  return ok;
}

PSID SidOf(std::vector<unsigned char>& buffer) { return reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid; }

LSA_HANDLE OpenPolicy(ACCESS_MASK access) {
  LSA_OBJECT_ATTRIBUTES attributes{};
  LSA_HANDLE policy = nullptr;
  if (LsaOpenPolicy(nullptr, &attributes, access, &policy) != 0) return nullptr;
  return policy;
}

LSA_UNICODE_STRING RightString() {
  LSA_UNICODE_STRING s;
  s.Buffer = const_cast<wchar_t*>(kRight);
  s.Length = static_cast<USHORT>(wcslen(kRight) * sizeof(wchar_t));
  s.MaximumLength = static_cast<USHORT>(s.Length + sizeof(wchar_t));
  return s;
}

}  // namespace

bool AccountRightsLsa::InToken(bool* enabled) {
  if (enabled) *enabled = false;
  LUID luid{};
  if (!LookupPrivilegeValueW(nullptr, kRight, &luid)) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  bool found = false;
  if (size >= sizeof(TOKEN_PRIVILEGES) - sizeof(LUID_AND_ATTRIBUTES)) {
    std::vector<unsigned char> buffer(size);
    if (GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
      const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
      for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
        if (p.Luid.LowPart == luid.LowPart && p.Luid.HighPart == luid.HighPart) {
          found = true;
          if (enabled) *enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
          break;
        }
      }
    }
  }
  CloseHandle(token);
  return found;
}

int32_t AccountRightsLsa::State() {
  bool enabled = false;
  const bool inToken = InToken(&enabled);
  std::vector<unsigned char> sid;
  if (!UserSid(&sid)) return -2;
  LSA_HANDLE policy = OpenPolicy(POLICY_LOOKUP_NAMES);
  if (!policy) return -2;
  PLSA_UNICODE_STRING rights = nullptr;
  ULONG count = 0;
  const NTSTATUS status = LsaEnumerateAccountRights(policy, SidOf(sid), &rights, &count);
  if (status != 0 && status != kObjectNameNotFound) {
    LsaClose(policy);
    return -2;
  }
  bool held = false;
  const size_t length = wcslen(kRight);
  for (ULONG i = 0; status == 0 && rights && i < count && !held; ++i) {
    const LSA_UNICODE_STRING& r = rights[i];
    held = r.Buffer && r.Length / sizeof(wchar_t) == length && _wcsnicmp(r.Buffer, kRight, length) == 0;
  }
  if (rights) LsaFreeMemory(rights);
  LsaClose(policy);
  if (held) return inToken ? (enabled ? 1 : 0) : 2;
  return inToken ? 3 : -1;
}

bool AccountRightsLsa::Grant(bool grant) {
  std::vector<unsigned char> sid;
  if (!UserSid(&sid)) return false;
  LSA_HANDLE policy = OpenPolicy(POLICY_ALL_ACCESS);
  if (!policy) return false;
  LSA_UNICODE_STRING right = RightString();
  const NTSTATUS status = grant ? LsaAddAccountRights(policy, SidOf(sid), &right, 1)
                                : LsaRemoveAccountRights(policy, SidOf(sid), FALSE, &right, 1);
  LsaClose(policy);
  return status == 0;
}
