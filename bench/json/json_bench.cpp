// JSON benchmark: builds an array of N file-like records and measures the
// compact and pretty printers, the text parser (strict and lenient) and the
// binary form's writer and reader. Prints one line per operation with the
// time, the records per second and the text or byte throughput.
// Usage: bench_json [records]   (default 200000)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/json/json.h"

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;

namespace {
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}
void Report(const char* what, double s, int records, double megabytes) {
  std::printf("%-22s %8.3f s  %10.0f records/s  %8.1f MB/s\n", what, s, records / s, megabytes / s);
}
}  // namespace

int main(int argc, char** argv) {
  int n = argc > 1 ? std::atoi(argv[1]) : 200000;
  rg_ShuZuLei3 doc;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) {
    rg_HaXiBiao7 r = doc.AppendObject();
    r.SetText(L"名称", L"报告_" + std::to_wstring(i) + L".docx");
    r.SetText(L"路径", L"C:\\Users\\用户\\Documents\\项目\\" + std::to_wstring(i % 97) + L"\\");
    r.SetIntPtr(L"大小", 1234567890123LL + i);
    r.SetInt(L"属性", 32);
    r.SetDouble(L"修改时间", 45123.5 + i * 0.001);
    r.SetBool(L"隐藏", i % 7 == 0);
    rg_ShuZuLei3 tags = r.SetArray(L"标签");
    tags.AppendText(L"a");
    tags.AppendInt(i);
  }
  Report("build", Seconds(t0), n, 0);

  t0 = std::chrono::steady_clock::now();
  zem::Text compact = doc.ToText(0, 0);
  double s = Seconds(t0);
  double mb = compact.size() * 2 / 1048576.0;
  Report("print compact", s, n, mb);

  t0 = std::chrono::steady_clock::now();
  zem::Text pretty = doc.ToText(1, 0);
  Report("print pretty", Seconds(t0), n, pretty.size() * 2 / 1048576.0);

  rg_ShuZuLei3 back;
  rg_HaXiBiao7 error;
  t0 = std::chrono::steady_clock::now();
  int ok = back.Parse(compact, 0, &error);
  Report("parse strict", Seconds(t0), n, mb);
  t0 = std::chrono::steady_clock::now();
  ok &= back.Parse(pretty, 1, &error);
  Report("parse lenient pretty", Seconds(t0), n, pretty.size() * 2 / 1048576.0);

  t0 = std::chrono::steady_clock::now();
  zem::ByteBuffer blob = doc.ToBinary();
  s = Seconds(t0);
  Report("binary write", s, n, blob.size() / 1048576.0);
  t0 = std::chrono::steady_clock::now();
  ok &= back.LoadBinary(blob);
  Report("binary read", Seconds(t0), n, blob.size() / 1048576.0);

  ok &= back.Count() == n && back.ToText() == compact;
  std::printf("records %d, compact %.1f MB, binary %.1f MB, round trip %s\n", n, mb, blob.size() / 1048576.0,
              ok ? "ok" : "FAILED");
  return ok ? 0 : 1;
}
