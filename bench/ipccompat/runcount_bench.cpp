// The run-count table's first change over a full file: a file of just under
// 4 MiB of lines "\t\t<4 characters>" (each written back as "0\t0\t<key>",
// so about 1% of them must be left out), and one of "0\t0\t<4 characters>"
// lines at the bound followed by an increment of a 32,767-unit name of
// three-byte characters (about 10,900 entries left out). DataRead hands the
// text from memory; DataWrite only counts its bytes. Shapes 3 to 6 fill the
// bound with lines the loader skips or keeps few of: "x" lines without a
// TAB, empty lines, "x\tx" lines with one TAB, and the three mixed with
// whole lines; each times the first increment. In process; one shape per
// run (the table loads once per process).
//
//   bench_ipccompat_runcount [1|2|3|4|5|6]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/service/service.h"

using namespace ipccompat;

namespace {

std::string g_file;
size_t g_written = 0;

int32_t MemoryRead(ZemPluginHandle*, const char*, char* buf, int32_t len) {
  if (!buf) return static_cast<int32_t>(g_file.size());
  const size_t n = std::min(g_file.size(), static_cast<size_t>(len));
  memcpy(buf, g_file.data(), n);
  return static_cast<int32_t>(n);
}

int32_t CountWrite(ZemPluginHandle*, const char*, const void*, int32_t length) {
  g_written = static_cast<size_t>(length);
  return 0;
}

std::string Key(int i) {
  const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string k(4, '0');
  for (int d = 3; d >= 0; --d, i /= 36) k[static_cast<size_t>(d)] = digits[i % 36];
  return k;
}

double Ms(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  const int which = argc > 1 ? atoi(argv[1]) : 1;
  static ZemHostApi host{};
  host.size = 8 + 8 * 22;  // through DataWrite
  host.DataRead = MemoryRead;
  host.DataWrite = CountWrite;
  ServiceState& svc = Svc();
  svc.host = &host;
  svc.handle = reinterpret_cast<ZemPluginHandle*>(&host);
  SetRunCountClock(1700000000000);
  if (which < 2 || which > 6) {
    for (int i = 0; g_file.size() + 7 <= kMaxRunCountFile; ++i) g_file += "\t\t" + Key(i) + "\n";
    const auto start = std::chrono::steady_clock::now();
    IncrementRunCount(L"zzzzz");
    printf("file of short lines: %zu bytes read, first increment %.1f ms, %zu bytes written\n", g_file.size(),
           Ms(start), g_written);
  } else if (which >= 3) {
    const char* names[] = {"lines without a TAB", "empty lines", "lines with one TAB", "mixed lines"};
    const std::string shapes[] = {"x\n", "\n", "x\tx\n", "x\n\n1\t2\tk\nx\tx\n"};
    const std::string& line = shapes[std::min(which, 6) - 3];
    while (g_file.size() + line.size() <= kMaxRunCountFile) g_file += line;
    const auto start = std::chrono::steady_clock::now();
    IncrementRunCount(L"zzzzz");
    printf("file of %s: %zu bytes read, first increment %.1f ms, %zu bytes written\n", names[std::min(which, 6) - 3],
           g_file.size(), Ms(start), g_written);
  } else {
    for (int i = 0; g_file.size() + 9 <= kMaxRunCountFile; ++i) g_file += "0\t0\t" + Key(i) + "\n";
    GetRunCount(L"a");  // loads the table
    const auto start = std::chrono::steady_clock::now();
    IncrementRunCount(std::wstring(32767, L'\x4E00'));
    printf("table at the bound (%zu bytes), an increment of a 98 KB name: %.1f ms, %zu bytes written\n",
           g_file.size(), Ms(start), g_written);
  }
  return 0;
}
