// Slot 7: a child process in a kill-on-close job, its standard output and
// error captured through two pipes (4 MiB each, read on to the end so the
// child never blocks), with a time-out that ends the whole job. The answer
// is valid UTF-8: a child writing in a console code page gets U+FFFD for the
// bytes that do not decode.
#include <string>
#include <vector>

#include "app/config/settings_files.h"
#include "app/pluginhost/host_slots.h"
#include "app/pluginhost/pluginhost.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"

namespace {

constexpr size_t kCaptureLimit = 4194304;
constexpr DWORD kUiThreadLimitMs = 30000;
DWORD g_uiThreadLimitMs = kUiThreadLimitMs;

struct Capture {
  HANDLE pipe = nullptr;
  std::string bytes;
};

DWORD WINAPI ReadAll(void* p) {
  Capture* c = static_cast<Capture*>(p);
  char block[8192];
  DWORD got = 0;
  while (ReadFile(c->pipe, block, sizeof block, &got, nullptr) && got > 0) {
    if (c->bytes.size() < kCaptureLimit) c->bytes.append(block, got);
  }
  return 0;
}

void Close(HANDLE* h) {
  if (*h) CloseHandle(*h);
  *h = nullptr;
}

}  // namespace

std::string ZemUtf8Repaired(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    unsigned char c = s[i];
    size_t len = c < 0x80 ? 1 : (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 0;
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) ok = (s[i + k] & 0xC0) == 0x80;
    // Overlong three-byte forms, surrogates, and code points above U+10FFFF.
    if (ok && len == 3) ok = !(c == 0xE0 && s[i + 1] < 0xA0) && !(c == 0xED && s[i + 1] >= 0xA0);
    if (ok && len == 4) ok = !(c == 0xF0 && s[i + 1] < 0x90) && !(c == 0xF4 && s[i + 1] >= 0x90);
    if (ok) {
      out.append(bytes, i, len);
      i += len;
    } else {
      out += "\xEF\xBF\xBD";
      ++i;
    }
  }
  return out;
}

void ZemSetUiThreadProcessLimitForTests(uint32_t ms) { g_uiThreadLimitMs = ms ? ms : kUiThreadLimitMs; }

std::wstring ZemQuoteArgument(const std::wstring& arg) {
  std::wstring s;
  for (wchar_t c : arg) {
    if (c != L'"') s += c;
  }
  size_t trailing = 0;
  while (trailing < s.size() && s[s.size() - 1 - trailing] == L'\\') ++trailing;
  s.append(trailing, L'\\');
  return L"\"" + s + L"\"";
}

int32_t ZemHostRunProcess(ZemPluginHandle* h, const char* program, const char* argsJson, const char* workDir,
                          int32_t timeoutMs, char* buf, int32_t len) {
  if (int32_t c = ZemPluginCheckAnyThread(h)) return c;
  if (!program || !*program) return -1;
  DWORD wait = timeoutMs < 1 ? (ZemIsUiThread() ? g_uiThreadLimitMs : INFINITE) : static_cast<DWORD>(timeoutMs);
  std::vector<std::wstring> args;
  ZemJsonStringArray(argsJson, &args);
  std::wstring line = ZemQuoteArgument(ZemUtf8ToWide(program));
  for (const std::wstring& a : args) line += L" " + ZemQuoteArgument(a);

  HANDLE job = CreateJobObjectW(nullptr, nullptr);
  if (!job) return -8;
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    CloseHandle(job);
    return -8;
  }
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  Capture out, err;
  HANDLE outWrite = nullptr, errWrite = nullptr;
  if (!CreatePipe(&out.pipe, &outWrite, &sa, 0) || !CreatePipe(&err.pipe, &errWrite, &sa, 0)) {
    Close(&out.pipe);
    Close(&outWrite);
    Close(&err.pipe);
    Close(&errWrite);
    CloseHandle(job);
    return -6;
  }
  SetHandleInformation(out.pipe, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(err.pipe, HANDLE_FLAG_INHERIT, 0);
  auto closeAll = [&] {
    Close(&out.pipe);
    Close(&outWrite);
    Close(&err.pipe);
    Close(&errWrite);
    Close(&job);
  };

  SIZE_T attrSize = 0;
  InitializeProcThreadAttributeList(nullptr, 1, 0, &attrSize);
  std::vector<char> attrBytes(attrSize);
  auto* attrs = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attrBytes.data());
  HANDLE inherit[2] = {outWrite, errWrite};
  if (!InitializeProcThreadAttributeList(attrs, 1, 0, &attrSize)) {
    closeAll();
    return -8;
  }
  if (!UpdateProcThreadAttribute(attrs, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherit, sizeof inherit, nullptr,
                                 nullptr)) {
    DeleteProcThreadAttributeList(attrs);
    closeAll();
    return -8;
  }
  STARTUPINFOEXW si{};
  si.StartupInfo.cb = sizeof si;
  si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  si.StartupInfo.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  si.StartupInfo.hStdOutput = outWrite;
  si.StartupInfo.hStdError = errWrite;
  si.lpAttributeList = attrs;
  PROCESS_INFORMATION pi{};
  std::wstring dir = workDir && *workDir ? ZemUtf8ToWide(workDir) : std::wstring();
  BOOL started = CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                                CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | CREATE_SUSPENDED, nullptr,
                                dir.empty() ? nullptr : dir.c_str(), &si.StartupInfo, &pi);
  DeleteProcThreadAttributeList(attrs);
  Close(&outWrite);
  Close(&errWrite);
  if (!started) {
    closeAll();
    return -5;
  }
  if (!AssignProcessToJobObject(job, pi.hProcess)) {
    TerminateProcess(pi.hProcess, static_cast<UINT>(-1));
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    closeAll();
    return -8;
  }
  ResumeThread(pi.hThread);
  CloseHandle(pi.hThread);
  HANDLE readers[2] = {CreateThread(nullptr, 0, ReadAll, &out, 0, nullptr), nullptr};
  if (readers[0]) readers[1] = CreateThread(nullptr, 0, ReadAll, &err, 0, nullptr);
  if (!readers[0] || !readers[1]) {
    TerminateJobObject(job, static_cast<UINT>(-1));
    if (readers[0]) {
      WaitForSingleObject(readers[0], INFINITE);
      CloseHandle(readers[0]);
    }
    CloseHandle(pi.hProcess);
    closeAll();
    return -8;
  }
  bool timedOut = false;
  if (WaitForSingleObject(pi.hProcess, wait) == WAIT_TIMEOUT) {
    TerminateJobObject(job, static_cast<UINT>(-1));
    WaitForSingleObject(pi.hProcess, 5000);
    timedOut = true;
  }
  DWORD code = 0;
  if (!GetExitCodeProcess(pi.hProcess, &code)) code = 0;
  // Whatever the child left behind ends with it, and the pipes with them.
  TerminateJobObject(job, code);
  WaitForMultipleObjects(2, readers, TRUE, INFINITE);
  CloseHandle(readers[0]);
  CloseHandle(readers[1]);
  CloseHandle(pi.hProcess);
  closeAll();
  std::string answer = "{\"exitCode\":" + std::to_string(static_cast<int32_t>(code)) +
                       ",\"stdout\":" + ZemJsonQuote(ZemUtf8Repaired(out.bytes)) +
                       ",\"stderr\":" + ZemJsonQuote(ZemUtf8Repaired(err.bytes)) +
                       ",\"timedOut\":" + (timedOut ? "true" : "false");
  if (out.bytes.size() >= kCaptureLimit || err.bytes.size() >= kCaptureLimit) answer += ",\"truncated\":true";
  return ZemCopyOut(buf, len, answer + "}");
}
