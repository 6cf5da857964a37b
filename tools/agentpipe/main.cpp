// Program entry: options, standard streams, the request worker and the input loop.
#include "agentpipe.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstring>
#include <deque>

namespace {

BridgeOptions g_options;  // written before the worker starts, read-only afterwards

// The input loop appends and the worker takes from the front; lock guards both lines and stop.
struct RequestQueue {
  SRWLOCK lock = SRWLOCK_INIT;
  CONDITION_VARIABLE wake = CONDITION_VARIABLE_INIT;
  std::deque<std::string> lines;
  bool stop = false;
} g_queue;

SRWLOCK g_errLock = SRWLOCK_INIT;

void WriteAll(HANDLE h, const char* data, size_t n) {
  while (n) {
    // WriteFile counts in 32 bits, so larger data goes out in pieces of at most 1 GiB. A short
    // write continues after the bytes done; a failed one drops the rest.
    DWORD chunk = n > (1u << 30) ? (1u << 30) : DWORD(n), done = 0;
    if (!WriteFile(h, data, chunk, &done, nullptr) || done == 0) return;
    data += done;
    n -= done;
  }
}

// Takes no lock: the worker is its only caller, and the help text is written before that thread
// exists.
void WriteLine(const std::string& bytes) {
  std::string out = bytes + "\n";
  HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
  WriteAll(h, out.data(), out.size());
  FlushFileBuffers(h);
}

std::string Utf8(const wchar_t* w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w, -1, nullptr, 0, nullptr, nullptr);
  // The count includes the terminating null: "abc" gives 4 and a three-byte string, 1 means empty
  // and 0 a failed conversion.
  if (n <= 1) return std::string();
  std::string s(size_t(n - 1), '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, -1, &s[0], n, nullptr, nullptr);
  return s;
}

DWORD WINAPI PostWorker(void*) {
  for (;;) {
    AcquireSRWLockExclusive(&g_queue.lock);
    // The wait is a loop because a condition variable can wake without cause; sleeping releases
    // the lock and waking takes it again.
    while (g_queue.lines.empty() && !g_queue.stop)
      SleepConditionVariableSRW(&g_queue.wake, &g_queue.lock, INFINITE, 0);
    // An empty queue here means stop is set, so requests already queued are answered before the
    // thread ends.
    if (g_queue.lines.empty()) {
      ReleaseSRWLockExclusive(&g_queue.lock);
      return 0;
    }
    std::string line = std::move(g_queue.lines.front());
    g_queue.lines.pop_front();
    // Released before the POST, so the input loop can keep queueing while a slow request waits for
    // its answer.
    ReleaseSRWLockExclusive(&g_queue.lock);

    std::string reply;
    int status = PostMcp(g_options, line, reply);
    std::string out = ReplyLine(status, reply, line);
    if (!out.empty()) WriteLine(out);
  }
}

void HandleLine(std::string line) {
  line = TrimLineEnd(std::move(line));
  if (line.empty()) return;
  // Notifications are posted on the input thread and can overtake queued requests, so one about a
  // running request arrives while the worker still waits for it. The reply is dropped, but PostMcp
  // still logs failures.
  if (IsNotification(line)) {
    std::string ignored;
    PostMcp(g_options, line, ignored);
    return;
  }
  AcquireSRWLockExclusive(&g_queue.lock);
  g_queue.lines.push_back(std::move(line));
  ReleaseSRWLockExclusive(&g_queue.lock);
  WakeConditionVariable(&g_queue.wake);
}

}  // namespace

void LogError(const std::string& text) {
  std::string out = "[agentpipe] " + text + "\r\n";
  HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  // Both threads log; the lock keeps a message whole even if it takes several writes.
  AcquireSRWLockExclusive(&g_errLock);
  WriteAll(h, out.data(), out.size());
  FlushFileBuffers(h);
  ReleaseSRWLockExclusive(&g_errLock);
}

int PipeMain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  std::string env;
  bool hasEnv = false;
  // With no buffer the call returns the size including the null, or 0 when the variable is unset.
  if (DWORD n = GetEnvironmentVariableW(L"TOLVAR_MCP_TOKEN", nullptr, 0)) {
    std::wstring w(n, L'\0');
    GetEnvironmentVariableW(L"TOLVAR_MCP_TOKEN", &w[0], n);
    env = Utf8(w.c_str());
    hasEnv = true;
  }
  ParsedArgs parsed = ParseArgs(args, hasEnv ? env.c_str() : nullptr);
  if (parsed.help) {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    WriteAll(h, kHelpText, strlen(kHelpText));
    FlushFileBuffers(h);
    return 0;
  }
  for (const std::string& text : parsed.log) LogError(text);
  g_options = parsed.options;

  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  // Fails when the standard handles are pipes and there is no console; the
  // streams are written as bytes anyway, so the failure changes nothing.
  SetConsoleCP(CP_UTF8);
  SetConsoleOutputCP(CP_UTF8);

  HANDLE worker = CreateThread(nullptr, 0, PostWorker, nullptr, 0, nullptr);

  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  LineSplitter splitter;
  static char block[16384];
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(in, block, sizeof block, &got, nullptr) || got == 0) break;
    // A block may end inside a line or hold several; the splitter keeps the unfinished part for
    // the next block.
    splitter.Feed(block, got, HandleLine);
  }

  // Setting stop under the lock means the worker cannot miss it between testing the flag and
  // falling asleep.
  AcquireSRWLockExclusive(&g_queue.lock);
  g_queue.stop = true;
  ReleaseSRWLockExclusive(&g_queue.lock);
  WakeConditionVariable(&g_queue.wake);
  // Returning from main ends the process with its threads, so queued requests must be finished
  // first.
  WaitForSingleObject(worker, INFINITE);
  return 0;
}

int wmain(int argc, wchar_t** argv) { return PipeMain(argc, argv); }
