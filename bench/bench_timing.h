// Timing shared by the benchmark programs: a monotonic clock, runs of a body
// timed into samples, the median, best, worst and percentiles of samples, and
// the host's load averages to print beside the figures.
#pragma once
#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

namespace zem::bench {

using Clock = std::chrono::steady_clock;

// Milliseconds on the monotonic clock (the performance counter under MinGW).
inline double NowMs() {
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// The sample a fraction p (0..1) up the sorted samples, the sample at
// index size * p (the last one for p = 1); 0 for no samples.
inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}
// The middle sample (the upper of the two middles of an even count).
inline double Median(std::vector<double> v) { return Percentile(std::move(v), 0.5); }
inline double Best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
inline double Worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

// Milliseconds of each of `runs` calls of body, after `warmups` untimed calls.
template <class F>
std::vector<double> TimeRunsMs(int runs, F&& body, int warmups = 0) {
  for (int i = 0; i < warmups; ++i) body();
  std::vector<double> ms;
  ms.reserve(runs > 0 ? runs : 0);
  for (int i = 0; i < runs; ++i) {
    const double t0 = NowMs();
    body();
    ms.push_back(NowMs() - t0);
  }
  return ms;
}

// Microseconds per call of each of `runs` samples, a sample timing `batch` calls.
template <class F>
std::vector<double> TimeBatchesUs(int runs, int batch, F&& body) {
  std::vector<double> us;
  us.reserve(runs > 0 ? runs : 0);
  for (int i = 0; i < runs; ++i) {
    const double t0 = NowMs();
    for (int k = 0; k < batch; ++k) body();
    us.push_back((NowMs() - t0) * 1000.0 / batch);
  }
  return us;
}

// The median and the fastest of samples.
struct Figure {
  double median = 0, best = 0;
};
inline Figure MedianAndBest(const std::vector<double>& v) { return {Median(v), Best(v)}; }

// The median and fastest milliseconds of `runs` calls of body, after `warmups` untimed calls.
template <class F>
Figure Measure(int runs, F&& body, int warmups = 0) {
  return MedianAndBest(TimeRunsMs(runs, body, warmups));
}

// The host's /proc/loadavg line as Wine shows it (through its Unix name space,
// or drive Z: where there is one), without the line end; "unknown" if unread.
inline std::string LoadAverage() {
  for (const char* path : {"\\\\?\\unix\\proc\\loadavg", "Z:\\proc\\loadavg"}) {
    std::ifstream in(path);
    std::string line;
    if (std::getline(in, line)) {
      while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
      return line;
    }
  }
  return "unknown";
}

}  // namespace zem::bench
