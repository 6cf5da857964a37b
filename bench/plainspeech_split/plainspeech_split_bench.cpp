// Times the sentence splitter on one thread over the golden sentences
// (T:\app\plainspeech\golden under the test prefix, or the folder given as
// the first argument): each sentence cold on a fresh thread (empty memos),
// the same sentence again on that thread, clause cutting of every prefix as
// typed, and the slowest sentence with 200- and 2,000-character sentences.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_keywords.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/tests/golden_runner.h"
#include "app/shell/program_utils.h"

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

int g_probeCalls = 0;
int32_t FreeProbe(const wchar_t* path) {
  ++g_probeCalls;
  return std::wstring(path).size() <= 12 ? 1 : 0;  // the first folders are known
}

// Median of 201 runs of f, in microseconds.
template <class F>
double Median(F f) {
  std::vector<double> t;
  for (int i = 0; i < 201; ++i) {
    const auto t0 = Clock::now();
    f();
    t.push_back(Us(Clock::now() - t0));
  }
  std::sort(t.begin(), t.end());
  return t[t.size() / 2];
}

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : "T:\\app\\plainspeech\\golden";
  std::vector<std::wstring> sentences;
  for (const ZemGoldenRow& r : ZemReadGoldenRows(folder)) sentences.push_back(ZemUtf8ToWide(r.sentence));
  if (sentences.empty()) {
    std::fprintf(stderr, "no golden sentences in %s\n", folder.c_str());
    return 1;
  }
  const auto build0 = Clock::now();
  const size_t ruleCount = ZemNameShapeRules().size();
  const double buildUs = Us(Clock::now() - build0);
  ZemRunGoldenSentence(L"预热");  // built-once tables

  std::vector<double> cold, warm;
  double slowest = 0;
  std::wstring slowestSentence;
  for (const std::wstring& s : sentences) {
    std::thread([&] {
      auto t0 = Clock::now();
      ZemRunGoldenSentence(s);
      const double c = Us(Clock::now() - t0);
      t0 = Clock::now();
      ZemRunGoldenSentence(s);
      warm.push_back(Us(Clock::now() - t0));
      cold.push_back(c);
      if (c > slowest) {
        slowest = c;
        slowestSentence = s;
      }
    }).join();
  }

  double typed = 0;
  std::vector<std::wstring> clauses;
  for (const std::wstring& s : sentences) {
    auto t0 = Clock::now();
    for (size_t n = 1; n <= s.size(); ++n) ZemSplitClauses(s.substr(0, n), clauses);
    typed += Us(Clock::now() - t0);
  }

  auto longSentence = [&](size_t length) {
    std::wstring s;
    for (size_t i = 0; s.size() < length; ++i) s += sentences[i % sentences.size()] + L"，";
    s.resize(length);
    double us = 0;
    std::thread([&] {
      auto t0 = Clock::now();
      ZemRunGoldenSentence(s);
      us = Us(Clock::now() - t0);
    }).join();
    return us;
  };

  std::printf("name-shape table, first use   %.1f us (%zu rules)\n", buildUs, ruleCount);
  std::printf("sentences                     %zu\n", sentences.size());
  std::printf("cold split, median / p95      %.1f / %.1f us\n", Percentile(cold, 0.5), Percentile(cold, 0.95));
  std::printf("again on the thread, median   %.1f us\n", Percentile(warm, 0.5));
  std::printf("clause cutting of every prefix %.1f us in all, %.2f us per sentence\n", typed,
              typed / double(sentences.size()));
  std::printf("slowest sentence              %.1f us  %s\n", slowest, ZemWStringToUtf8(slowestSentence).c_str());
  const std::wstring parts = L"不算扩展名的主文件名包含项目报告abc";  // 20 code units
  const double cut = Median([&] {
    std::wstring t = parts;
    ZemCutFileNamePartWords(t, false, std::wstring::npos);
  });
  const std::wstring literal = L"开头是中文结尾是数字的报告二零二三年";  // 18 code units
  const double shapes = Median([&] {
    size_t pos = 0;
    ZemFindShapeRuleIn(literal, pos);
  });
  ZemSplitOptions options{true, true, true, &FreeProbe};
  ZemSplitContext context;
  context.options = &options;
  const std::wstring path = L"D:\\工作\\项目资料\\二零二三年度报告与合同汇总\\最近一周修改过的大于十兆的pdf文件";
  double pathCold = 0;
  int coldCalls = 0, warmCalls = 0;
  std::thread([&] {
    ZemChipList list;
    auto t0 = Clock::now();
    ZemSplitAtPathBoundary(path, list, context);
    pathCold = Us(Clock::now() - t0);
    coldCalls = g_probeCalls;
    ZemSplitAtPathBoundary(path, list, context);
    warmCalls = g_probeCalls - coldCalls;
  }).join();
  std::printf("file-name part cut, 20 units  %.1f us\n", cut);
  std::printf("shape search, 18 units        %.1f us\n", shapes);
  std::printf("path clause of %zu units, cold %.1f us (%d probe calls), again: %d probe calls\n", path.size(),
              pathCold, coldCalls, warmCalls);
  std::printf("200 characters, cold          %.1f us\n", longSentence(200));
  std::printf("2000 characters, cold         %.1f us\n", longSentence(2000));
  return 0;
}
