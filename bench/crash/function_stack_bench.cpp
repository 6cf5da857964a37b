// Measures what crash capture's function stack costs a traced function:
// nanoseconds per call of a tiny function, untraced, traced with capture
// off, traced with capture on (entry + exit), with one run-position mark,
// nested three deep, and on 8 threads at once.
//   bench_crash [calls]      (default 20,000,000)
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "engine/foundation/crash/function_stack.h"

using rg_TolvarMoKuai_YiChangBuHuo::CrashCaptureMarker;

namespace {

const wchar_t kTag[] = L"{B3C4D5E6-0001-4000-8000-000000000001}";
const wchar_t kMark[] = L"{B3C4D5E6-0002-4000-8000-000000000002}";
const wchar_t kMid[] = L"{B3C4D5E6-0003-4000-8000-000000000003}";
const wchar_t kOuter[] = L"{B3C4D5E6-0004-4000-8000-000000000004}";

// Takes the result of every timed loop so that the compiler cannot drop the calls. It is atomic
// because the eight threads add to it at once.
std::atomic<uint64_t> g_sink{0};

// The baseline: the same arithmetic as Traced without the tag, so the difference between the two
// is the cost of tracing. noinline keeps it a real call.
__attribute__((noinline)) uint64_t Plain(uint64_t x) { return x * 2654435761u + 1; }

__attribute__((noinline)) uint64_t Traced(uint64_t x) {
  ZEM_FUNCTION_TAG(kTag);
  return x * 2654435761u + 1;
}

// The arithmetic is split so that the mark falls in the middle of the function's work.
__attribute__((noinline)) uint64_t TracedWithMark(uint64_t x) {
  ZEM_FUNCTION_TAG(kTag);
  x = x * 2654435761u;
  ZEM_RUN_POSITION(kMark);
  return x + 1;
}

// The addition after the inner call keeps it from becoming a tail jump, so this function is still
// active while Traced runs.
__attribute__((noinline)) uint64_t Middle(uint64_t x) {
  ZEM_FUNCTION_TAG(kMid);
  return Traced(x) + 1;
}

__attribute__((noinline)) uint64_t Outer(uint64_t x) {
  ZEM_FUNCTION_TAG(kOuter);
  return Middle(x) + 1;
}

template <class F>
double NanosPerCall(long calls, F f) {
  uint64_t acc = 0;
  auto start = std::chrono::steady_clock::now();
  for (long i = 0; i < calls; ++i) acc += f(static_cast<uint64_t>(i));
  auto end = std::chrono::steady_clock::now();
  // Added once after the clock has stopped, so the atomic operation stays out of the measured
  // time.
  g_sink += acc;
  return std::chrono::duration<double, std::nano>(end - start).count() / static_cast<double>(calls);
}

template <class F>
double Best(long calls, F f) {
  // Interruptions only make a round longer, so the lowest of the five is closest to the true cost.
  double best = 1e30;
  for (int round = 0; round < 5; ++round) {
    double ns = NanosPerCall(calls, f);
    if (ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  long calls = argc > 1 ? std::atol(argv[1]) : 20000000;
  // atol gives 0 for text that is not a number, so such an argument falls back to the default too.
  if (calls <= 0) calls = 20000000;
  std::printf("calls per round: %ld (best of 5 rounds)\n", calls);

  CrashCaptureMarker = 0;
  double plain = Best(calls, Plain);
  double off = Best(calls, Traced);
  double offMark = Best(calls, TracedWithMark);
  // One Outer call enters three traced functions, so a third of the calls keeps the traced work
  // about equal: 20,000,000 becomes 6,666,666 outer calls. The result is per outer call, not per
  // traced function.
  double offNested = Best(calls / 3, Outer);
  CrashCaptureMarker = 1;
  double on = Best(calls, Traced);
  double onMark = Best(calls, TracedWithMark);
  double onNested = Best(calls / 3, Outer);

  std::printf("untraced function                 %7.2f ns/call\n", plain);
  std::printf("traced, capture off               %7.2f ns/call (+%.2f)\n", off, off - plain);
  std::printf("traced + 1 mark, capture off      %7.2f ns/call (+%.2f)\n", offMark, offMark - plain);
  std::printf("3 nested traced, capture off      %7.2f ns/outer call\n", offNested);
  std::printf("traced, capture on                %7.2f ns/call (+%.2f)\n", on, on - plain);
  std::printf("traced + 1 mark, capture on       %7.2f ns/call (+%.2f)\n", onMark, onMark - plain);
  std::printf("3 nested traced, capture on       %7.2f ns/outer call\n", onNested);

  // Eight threads at once: the stack is per thread, so the cost stays flat.
  const int threads = 8;
  // Sized before the threads start, and each thread writes only its own element, so no lock is
  // needed. Capture is still on from the rounds above.
  std::vector<double> perThread(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] { perThread[t] = Best(calls / 4, Traced); });
  for (auto& th : pool) th.join();
  double worst = 0;
  for (double ns : perThread) worst = ns > worst ? ns : worst;
  std::printf("traced, capture on, %d threads     %7.2f ns/call (slowest thread)\n", threads, worst);
  CrashCaptureMarker = 0;
  return g_sink == 42 ? 1 : 0;
}
