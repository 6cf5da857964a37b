// The named-pipe server on a saved corpus index (bench/corpus's
// bench_corpus_index.dat), in process with its worker, spoken to over the
// real pipe: a SEARCH of 1,000 hits with 4 properties (beyond the engine's
// own zem_result_GetElapsed), GET_RESULTS pages of 100 after a SEARCH (the
// reused result), 16 connections x 1,000 command-0 round trips, and a
// run-count increment with 10,000 entries in the table (the whole file
// rewritten through a DataWrite that writes a real file).
//
//   bench_ipccompat_pipe <bench_corpus_index.dat> [query text]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/service/service.h"

using namespace ipccompat;

namespace {

// Sorts its own copy and takes the middle element, so the input must hold at least one value.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Set in main before the worker and the pipe server start and not changed afterwards, so the two
// data callbacks can read it without a lock.
std::wstring g_dataFolder;

// Answers two kinds of call: a null buffer asks for the file's size, a real one receives at most
// len bytes and the count copied is returned. For a 600-byte file, null gives 600 and a 512-byte
// buffer gives 512. A file that can't be opened gives -5.
int32_t BenchDataRead(ZemPluginHandle*, const char*, char* buf, int32_t len) {
  HANDLE f = CreateFileW((g_dataFolder + L"\\runcounts").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -5;
  const DWORD size = GetFileSize(f, nullptr);
  DWORD got = 0;
  if (buf && len > 0) ReadFile(f, buf, std::min<DWORD>(size, static_cast<DWORD>(len)), &got, nullptr);
  CloseHandle(f);
  return buf ? static_cast<int32_t>(got) : static_cast<int32_t>(size);
}

// Writes a temporary file and then renames it over the real one, so a reader doesn't meet a
// half-written table. The handle is opened without sharing and has to be closed before the move.
// Failure to create or to rename gives -6.
int32_t BenchDataWrite(ZemPluginHandle*, const char*, const void* data, int32_t length) {
  const std::wstring tmp = g_dataFolder + L"\\runcounts.tmp";
  HANDLE f = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return -6;
  DWORD wrote = 0;
  WriteFile(f, data, static_cast<DWORD>(length), &wrote, nullptr);
  CloseHandle(f);
  return MoveFileExW(tmp.c_str(), (g_dataFolder + L"\\runcounts").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : -6;
}

// Retries because the server may not have created its pipe yet, or every instance may be taken
// when the 16 clients connect together. 200 tries with 25 ms pauses give up after about 5 seconds.
HANDLE Open() {
  for (int i = 0; i < 200; ++i) {
    HANDLE h = CreateFileW(L"\\\\.\\PIPE\\Dezavozare IPC", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    Sleep(25);
  }
  return INVALID_HANDLE_VALUE;
}

// Repeats until all n bytes have moved, since one call may transfer fewer. An error or a transfer
// of zero bytes ends it with false; n of 0 succeeds without touching the pipe.
bool All(HANDLE h, bool write, uint8_t* p, size_t n) {
  while (n) {
    DWORD moved = 0;
    BOOL ok = write ? WriteFile(h, p, static_cast<DWORD>(n), &moved, nullptr)
                    : ReadFile(h, p, static_cast<DWORD>(n), &moved, nullptr);
    if (!ok || !moved) return false;
    p += moved;
    n -= moved;
  }
  return true;
}

// One message and its reply; the reply's code (0 on failure).
uint32_t RoundTrip(HANDLE h, uint32_t command, const std::vector<uint8_t>& payload, std::vector<uint8_t>* body) {
  // The message is the command, the payload's byte count and then the payload, sent in one buffer.
  // An empty payload makes an 8-byte message.
  std::vector<uint8_t> m;
  AppendU32(&m, command);
  AppendU32(&m, static_cast<uint32_t>(payload.size()));
  m.insert(m.end(), payload.begin(), payload.end());
  uint8_t head[8];
  if (!All(h, true, m.data(), m.size()) || !All(h, false, head, 8)) return 0;
  PipeRequestReader r{head, 8};
  // The reply's header has the same shape, code first and then body size. The two declarators are
  // evaluated left to right, so the reads can't swap.
  const uint32_t code = r.U32(), size = r.U32();
  body->assign(size, 0);
  // A reply without a body skips the second read and still returns its code; a body that breaks
  // off turns the result into 0.
  return size && !All(h, false, body->data(), size) ? 0 : code;
}

// Builds the payload in the exact order the server reads it, so fields can't be moved. The second
// packed length is 0, and the property count must match the pairs that follow: {0, 1, 2, 5} gives
// a count of 4 and 32 bytes of pairs.
std::vector<uint8_t> Search(const std::string& text, uint32_t offset, uint32_t count,
                            const std::vector<uint32_t>& properties) {
  std::vector<uint8_t> p;
  AppendU32(&p, 0);
  AppendPackedText(&p, text);
  AppendU32(&p, offset);
  AppendU32(&p, count);
  WritePackedLength(&p, 0);
  WritePackedLength(&p, properties.size());
  for (uint32_t id : properties) {
    AppendU32(&p, id);
    AppendU32(&p, 0);
  }
  return p;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bench_ipccompat_pipe <bench_corpus_index.dat> [query text]\n");
    return 2;
  }
  zem_engine* engine = zem_Create();
  if (!engine || zem_db_Load(engine, argv[1], 0) != 0) {
    fprintf(stderr, "index not loaded: %s\n", argv[1]);
    return 1;
  }
  zem_SetDefaultEngine(engine);
  wchar_t temp[MAX_PATH];
  // GetTempPathW returns the length without the terminator and the path ends in a backslash, so
  // the folder name can be appended directly.
  g_dataFolder = std::wstring(temp, GetTempPathW(MAX_PATH, temp)) + L"ipccompat-bench";
  CreateDirectoryW(g_dataFolder.c_str(), nullptr);
  // Static and zeroed, so it outlives the threads that use it and the callbacks not assigned below
  // stay null.
  static ZemHostApi host{};
  host.size = 8 + 8 * 22;  // through DataWrite; no extension functions: default settings
  host.DataRead = BenchDataRead;
  host.DataWrite = BenchDataWrite;
  ServiceState& svc = Svc();
  svc.engine = engine;
  svc.host = &host;
  // Just a non-null token: the bench's callbacks ignore the handle they are given.
  svc.handle = reinterpret_cast<ZemPluginHandle*>(&host);
  svc.stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  svc.serviceEnabled.store(1);
  svc.serverWindowUp.store(1);  // no window: the gate needs only the flag
  // Started once the fields above are filled in, as the thread uses the same shared state.
  svc.worker = std::thread(QueryWorkerThread);
  StartPipeServer();
  printf("index: %d items\n", zem_db_GetFileCount(engine));

  HANDLE h = Open();
  if (h == INVALID_HANDLE_VALUE) {
    fprintf(stderr, "no pipe\n");
    return 1;
  }
  const std::string text = argc > 2 ? argv[2] : "*.txt|*.dll";
  std::vector<uint8_t> body;
  std::vector<double> beyond;
  for (int i = 0; i < 21; ++i) {
    const double start = MonotonicMillis();
    // Command 7 is the SEARCH, and 200 is the code for success. All 21 searches go over the one
    // open connection.
    if (RoundTrip(h, 7, Search(text, 0, 1000, {0, 1, 2, 5}), &body) != 200) return 1;
    const double total = MonotonicMillis() - start;
    const int engineMs = zem_result_GetElapsed(svc.sharedResult);
    beyond.push_back(total - (engineMs > 0 ? engineMs : 0));
  }
  {
    // The last search's own account: its stages and the packing of the items.
    HANDLE f = CreateFileW((std::wstring(temp, GetTempPathW(MAX_PATH, temp)) + L"ipccompat-diag.txt").c_str(),
                           GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string diag(1 << 16, '\0');
    DWORD got = 0;
    if (f != INVALID_HANDLE_VALUE) {
      ReadFile(f, diag.data(), static_cast<DWORD>(diag.size()), &got, nullptr);
      CloseHandle(f);
    }
    // Cuts the buffer to the bytes read. If the file was missing, got is still 0, the text is
    // empty and neither key is found.
    diag.resize(got);
    for (const char* key : {"耗时(ms)", "打包="}) {
      const size_t at = diag.find(key);
      if (at != std::string::npos) printf("last search: %s", diag.substr(at, diag.find('\n', at) + 1 - at).c_str());
    }
  }
  printf("SEARCH \"%s\", 1,000 hits x 4 properties: median %.2f ms round trip beyond the engine's elapsed (%zu bytes, "
         "21 runs)\n",
         text.c_str(), Median(beyond), body.size());

  std::vector<double> pages;
  // An untimed SEARCH for the first page sets up the result that the pages below reuse.
  if (RoundTrip(h, 7, Search(text, 0, 100, {0, 1, 2, 5}), &body) != 200) return 1;
  for (int i = 1; i <= 21; ++i) {
    const double start = MonotonicMillis();
    // Offsets run from 100 to 2,100, so each request asks for a page not fetched before.
    if (RoundTrip(h, 22, Search(text, 100u * i, 100, {0, 1, 2, 5}), &body) != 200) return 1;
    pages.push_back(MonotonicMillis() - start);
  }
  printf("GET_RESULTS page of 100 after a SEARCH (reused): median %.2f ms round trip (21 pages)\n", Median(pages));
  CloseHandle(h);

  const double roundsStart = MonotonicMillis();
  std::vector<std::thread> threads;
  // Each thread counts in its own slot, so no lock is needed; the sum is taken after the joins.
  std::vector<int> answered(16, 0);
  for (int t = 0; t < 16; ++t)
    threads.emplace_back([t, &answered] {
      HANDLE c = Open();
      std::vector<uint8_t> b;
      // A client that couldn't connect skips the loop and leaves 0. A failed trip isn't counted
      // but the loop goes on, so a full score is 16,000.
      for (int i = 0; i < 1000 && c != INVALID_HANDLE_VALUE; ++i)
        if (RoundTrip(c, 0, {}, &b) == 200) ++answered[static_cast<size_t>(t)];
      if (c != INVALID_HANDLE_VALUE) CloseHandle(c);
    });
  for (std::thread& t : threads) t.join();
  int total = 0;
  for (int n : answered) total += n;
  printf("16 connections x 1,000 command-0 round trips: %d answered in %.0f ms\n", total,
         MonotonicMillis() - roundsStart);

  std::string file;
  for (int i = 0; i < 10000; ++i)
    file += "1\t1700000000000\tc:\\users\\bench\\documents\\project " + std::to_string(i) + "\\file.txt\n";
  // Has to be on disk before the table is loaded by the next call, which stays outside the
  // timings.
  BenchDataWrite(nullptr, nullptr, file.data(), static_cast<int32_t>(file.size()));
  GetRunCount(L"load");  // loads the table
  std::vector<double> increments;
  for (int i = 0; i < 21; ++i) {
    const double start = MonotonicMillis();
    // This path is one of the lines generated above, so the runs raise an existing entry instead
    // of adding one.
    IncrementRunCount(L"c:\\users\\bench\\documents\\project 77\\file.txt");
    increments.push_back(MonotonicMillis() - start);
  }
  printf("run-count increment with 10,000 entries (file %zu bytes rewritten): median %.2f ms (21 runs)\n",
         file.size(), Median(increments));
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  printf("processors seen: %lu\n", si.dwNumberOfProcessors);
  StopPipeServer();
  // The flag is set before the wake-up so that the woken worker finds it. The join must come
  // before exit, because destroying a joinable std::thread terminates the process.
  svc.stopping.store(1);
  svc.workerWake.notify_all();
  svc.worker.join();
  ReleaseSharedResult();
  return 0;
}
