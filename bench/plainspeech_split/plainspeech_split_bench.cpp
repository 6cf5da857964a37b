// Times the sentence splitter on one thread over the golden sentences
// (T:\app\plainspeech\golden under the test prefix, or the folder given as
// the first argument): each sentence cold on a fresh thread (empty memos),
// the same sentence again on that thread, clause cutting of every prefix as
// typed, and the slowest sentence with 200- and 2,000-character sentences,
// each with the step that spent the most time on it, and runs of
// conjunctions up to and past the sentence bound, 16 long clauses, the
// long sentence and 16 understood clauses (checked to split) through the
// driver, each 21 times cold (the sentence within its work budget).
// Then the whole driver over the golden sentences and those of
// sentences.json: cold, typed key by key, failing with their explanation,
// with a dictionary of 1,000 entries, and the plain-text renderer of regex
// values. With --typed N only the typed
// replay through the driver runs, N times.
#include <picojson.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/config/sentence_data.h"
#include "bench/bench_timing.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/clauses/name_keywords.h"
#include "app/plainspeech/clauses/name_shapes.h"
#include "app/plainspeech/split/driver.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/split/regex_plain.h"
#include "app/plainspeech/tests/golden_runner.h"
#include "app/base/program_utils.h"

namespace {

using Clock = std::chrono::steady_clock;
double Us(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

int g_probeCalls = 0;
// A probe that costs nothing: the drive and a chain of folders are indexed.
int32_t FreeProbe(const wchar_t* path) {
  ++g_probeCalls;
  static const std::wstring kKnown[] = {L"D:\\", L"D:\\工作", L"D:\\工作\\项目资料",
                                        L"D:\\工作\\项目资料\\二零二三年度报告与合同汇总",
                                        L"D:\\工作\\项目资料\\二零二三年度报告与合同汇总\\第一季度合同与发票扫描件及附件"};
  for (const std::wstring& k : kKnown)
    if (k == path) return 1;
  return 0;
}

using zem::bench::Percentile;

// Median of 201 runs of f, in microseconds.
template <class F>
double Median(F f) {
  return zem::bench::Median(zem::bench::TimeBatchesUs(201, 1, f));
}

// The sentence on a fresh thread with the step trace on: the step whose own
// time was the largest, with that time and its runs.
std::string CostliestStep(const std::wstring& sentence) {
  ZemStepTrace trace;
  std::thread([&] {
    ZemSetStepTrace(&trace);
    ZemRunGoldenSentence(sentence);
    ZemSetStepTrace(nullptr);
  }).join();
  const std::pair<const std::string, ZemStepTrace::Cost>* top = nullptr;
  for (const auto& entry : trace.costs)
    if (!top || entry.second.microseconds > top->second.microseconds) top = &entry;
  if (!top) return "no step ran";
  char text[256];
  std::snprintf(text, sizeof text, "%s (%.1f us in %llu runs)", top->first.c_str(), top->second.microseconds,
                static_cast<unsigned long long>(top->second.runs));
  return text;
}

// The sentences of sentences.json in the golden folder.
std::vector<std::wstring> JsonSentences(const std::string& folder) {
  std::ifstream in(folder + "\\sentences.json", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  picojson::value all;
  std::vector<std::wstring> out;
  if (!picojson::parse(all, text.str()).empty() || !all.is<picojson::array>()) return out;
  for (const picojson::value& e : all.get<picojson::array>())
    if (e.get("句子").is<std::string>() && !e.get("句子").get<std::string>().empty())
      out.push_back(ZemUtf8ToWide(e.get("句子").get<std::string>()));
  return out;
}

struct DriverFigures {
  std::vector<double> cold, failing, keys;
  uint64_t mostRuns = 0;
  double typedCpuUs = 0;  // the typed replay thread's processor time
};

// The calling thread's processor time in microseconds (10 ms ticks under
// Wine: good for a whole replay, not for one keystroke).
double ThreadCpuUs() {
  FILETIME c, e, k, u;
  GetThreadTimes(GetCurrentThread(), &c, &e, &k, &u);
  auto v = [](const FILETIME& f) { return double((uint64_t(f.dwHighDateTime) << 32) | f.dwLowDateTime); };
  return (v(k) + v(u)) / 10.0;
}

// Each sentence on a fresh thread with an empty memo, error text and code
// asked for as the search box does; then every prefix of every sentence in
// order on one thread, the memo kept, as typed.
DriverFigures RunDriver(const std::vector<std::wstring>& sentences, const std::vector<ZemTriggerEntry>* dictionary,
                        bool cold = true) {
  static const std::vector<std::wstring> kCategories = {L"工作文档", L"图片", L"音乐", L"视频"};
  static const ZemSplitOptions kOptions{true, false, false, nullptr};
  DriverFigures f;
  for (const std::wstring& s : sentences) {
    if (!cold) break;
    std::thread([&] {
      ZemChipList chips;
      std::wstring error;
      int32_t code = 0;
      const auto t0 = Clock::now();
      const bool ok = ZemSplitSentence(s, chips, &error, &code, &kCategories, dictionary, &kOptions);
      const double us = Us(Clock::now() - t0);
      f.cold.push_back(us);
      if (!ok) f.failing.push_back(us);
      f.mostRuns = std::max(f.mostRuns, ZemCentralRuns());
    }).join();
  }
  std::thread([&] {
    const double cpu0 = ThreadCpuUs();
    for (const std::wstring& s : sentences)
      for (size_t n = 1; n <= s.size(); ++n) {
        ZemChipList chips;
        std::wstring error;
        int32_t code = 0;
        const auto t0 = Clock::now();
        ZemSplitSentence(s.substr(0, n), chips, &error, &code, &kCategories, dictionary, &kOptions);
        f.keys.push_back(Us(Clock::now() - t0));
      }
    f.typedCpuUs = ThreadCpuUs() - cpu0;
  }).join();
  return f;
}

void PrintDriver(const char* title, const DriverFigures& f) {
  std::printf("%s\n", title);
  std::printf("  cold, median / worst          %.1f / %.1f us (%zu sentences)\n", Percentile(f.cold, 0.5),
              Percentile(f.cold, 1.0), f.cold.size());
  std::printf("  failing with explanation, worst %.1f us (%zu sentences)\n", Percentile(f.failing, 1.0),
              f.failing.size());
  std::printf("  typed, per keystroke median / worst %.1f / %.1f us (%zu keystrokes)\n", Percentile(f.keys, 0.5),
              Percentile(f.keys, 1.0), f.keys.size());
  std::printf("  central runs, most for one sentence %llu\n", static_cast<unsigned long long>(f.mostRuns));
}

// The machine's load, for figures taken beside other work.
using zem::bench::LoadAverage;

// Only the typed replay through the driver, `rounds` times on fresh threads:
// the per-keystroke median and worst of each round, then of all rounds.
int TypedOnly(const std::vector<std::wstring>& sentences, int rounds) {
  std::printf("cores %u, load %s\n", std::thread::hardware_concurrency(), LoadAverage().c_str());
  std::vector<double> medians, cpu;
  for (int r = 0; r < rounds; ++r) {
    const DriverFigures f = RunDriver(sentences, nullptr, false);
    medians.push_back(Percentile(f.keys, 0.5));
    cpu.push_back(f.typedCpuUs / double(std::max<size_t>(1, f.keys.size())));
    std::printf("  typed, per keystroke median / worst %.1f / %.1f us, processor time per keystroke %.1f us (%zu keystrokes)\n",
                medians.back(), Percentile(f.keys, 1.0), cpu.back(), f.keys.size());
  }
  std::printf("typed median of %d rounds %.1f us, best %.1f us; processor time per keystroke %.1f us; load %s\n",
              rounds, Percentile(medians, 0.5), Percentile(medians, 0.0), Percentile(cpu, 0.5), LoadAverage().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // [golden folder] [--typed rounds]
  std::string folder = "T:\\app\\plainspeech\\golden";
  int typedRounds = 0;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--typed" && i + 1 < argc) typedRounds = std::max(1, std::atoi(argv[++i]));
    else folder = argv[i];
  }
  std::vector<std::wstring> sentences;
  for (const ZemGoldenRow& r : ZemReadGoldenRows(folder)) sentences.push_back(ZemUtf8ToWide(r.sentence));
  if (sentences.empty()) {
    std::fprintf(stderr, "no golden sentences in %s\n", folder.c_str());
    return 1;
  }
  if (typedRounds > 0) {
    std::vector<std::wstring> all = sentences;
    for (const std::wstring& s : JsonSentences(folder))
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    ZemRunGoldenSentence(L"预热");  // built-once tables
    return TypedOnly(all, typedRounds);
  }
  const auto build0 = Clock::now();
  const size_t ruleCount = ZemNameShapeRules().size();
  const double buildUs = Us(Clock::now() - build0);
  ZemRunGoldenSentence(L"预热");  // built-once tables

  std::vector<double> cold, warm;
  uint64_t mostRuns = 0, mostDriverRuns = 0;
  double slowest = 0;
  std::wstring slowestSentence;
  for (const std::wstring& s : sentences) {
    std::thread([&] {
      auto t0 = Clock::now();
      ZemRunGoldenSentence(s);
      const double c = Us(Clock::now() - t0);
      mostRuns = std::max(mostRuns, ZemCentralRuns());
      t0 = Clock::now();
      ZemRunGoldenSentence(s);
      warm.push_back(Us(Clock::now() - t0));
      ZemClearFragmentMemo();
      ZemRunDriverSentence(s);  // the driver resets the count per sentence and explanation
      mostDriverRuns = std::max(mostDriverRuns, ZemCentralRuns());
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

  // 16 clauses (the most a sentence may have), each golden sentences joined
  // by 的 up to a sixteenth of the length.
  auto makeLong = [&](size_t length) {
    std::wstring s;
    size_t next = 0;
    for (int c = 0; c < 16; ++c) {
      std::wstring clause;
      while (clause.size() < length / 16) clause += (clause.empty() ? L"" : L"的") + sentences[next++ % sentences.size()];
      s += (c ? L"，" : L"") + clause;
    }
    std::vector<std::wstring> parts;  // golden sentences may hold clauses of their own
    ZemSplitClauses(ZemNormalizeText(s), parts);
    if (parts.size() > 16) parts.resize(16);
    s.clear();
    for (const std::wstring& p : parts) s += (s.empty() ? L"" : L"，") + p;
    return s;
  };
  auto longSentence = [&](const std::wstring& s) {
    double us = 0;
    std::thread([&] {
      auto t0 = Clock::now();
      ZemRunGoldenSentence(s);
      us = Us(Clock::now() - t0);
    }).join();
    return us;
  };

  std::printf("cores                         %u (one thread used)\n", std::thread::hardware_concurrency());
  std::printf("name-shape table, first use   %.1f us (%zu rules)\n", buildUs, ruleCount);
  std::printf("sentences                     %zu\n", sentences.size());
  std::printf("cold split, median / p95      %.1f / %.1f us\n", Percentile(cold, 0.5), Percentile(cold, 0.95));
  std::printf("again on the thread, median   %.1f us\n", Percentile(warm, 0.5));
  std::printf("central runs, most for one    %llu by clause, %llu through the driver (budget %llu)\n",
              static_cast<unsigned long long>(mostRuns), static_cast<unsigned long long>(mostDriverRuns),
              static_cast<unsigned long long>(kZemCentralRunBudget));
  std::printf("clause cutting of every prefix %.1f us in all, %.2f us per sentence\n", typed,
              typed / double(sentences.size()));
  std::printf("slowest sentence              %.1f us  %s\n", slowest, ZemWStringToUtf8(slowestSentence).c_str());
  std::printf("  costliest step               %s\n", CostliestStep(slowestSentence).c_str());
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
  // Known folders, then conditions.
  const std::wstring path = L"D:\\工作\\项目资料\\二零二三年度报告与合同汇总\\第一季度合同与发票扫描件及附件\\最近一周修改过的大于十兆的pdf文件";
  double searchCold = 0, pathCold = 0;
  int searchCalls = 0, coldCalls = 0, warmCalls = 0;
  int32_t answer = 0;
  std::thread([&] {
    size_t known = 0;
    auto t0 = Clock::now();
    ZemFindKnownPrefix(path, context, &known, nullptr);
    searchCold = Us(Clock::now() - t0);
    searchCalls = g_probeCalls;
  }).join();
  g_probeCalls = 0;
  std::thread([&] {
    ZemChipList list;
    auto t0 = Clock::now();
    answer = ZemSplitAtPathBoundary(path, list, context);
    pathCold = Us(Clock::now() - t0);
    coldCalls = g_probeCalls;
    ZemChipList again;
    ZemSplitAtPathBoundary(path, again, context);
    warmCalls = g_probeCalls - coldCalls;
  }).join();
  std::printf("file-name part cut, 20 units  %.1f us\n", cut);
  std::printf("shape search, 18 units        %.1f us\n", shapes);
  std::printf("path clause of %zu units: boundary search cold %.1f us (%d probe calls)\n", path.size(), searchCold,
              searchCalls);
  std::printf("  split cold, rest interpreted %.1f us (answer %d, %d probe calls), again: %d probe calls\n", pathCold,
              answer, coldCalls, warmCalls);
  for (size_t length : {200, 2000}) {
    const std::wstring s = makeLong(length);
    std::printf("%-4zu characters (%zu), cold  %.1f us\n", length, s.size(), longSentence(s));
    std::printf("  costliest step               %s\n", CostliestStep(s).c_str());
  }

  // Runs of conjunctions, and golden sentences joined by conjunctions and
  // commas up to the sentence bound: the clause cut alone, and the driver
  // (which refuses a sentence above the bound before cutting it).
  auto repeat = [](const wchar_t* piece, int times) {
    std::wstring s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
  };
  std::wstring mixed;
  {
    const wchar_t* const joiners[] = {L"还有", L"以及", L"，", L"并且", L"还有"};
    for (size_t k = 0; mixed.size() < kZemMaxSentenceLength; ++k)
      mixed += (k ? joiners[k % std::size(joiners)] : L"") + sentences[k % sentences.size()];
    mixed.resize(kZemMaxSentenceLength);
  }
  // 16 clauses of the long sentence's kind, joined by 还有 and commas, cut
  // to the bound.
  std::wstring sixteen;
  {
    std::vector<std::wstring> parts;
    ZemSplitClauses(makeLong(3000), parts);
    for (size_t k = 0; k < parts.size() && sixteen.size() < kZemMaxSentenceLength; ++k)
      sixteen += (k ? (k % 2 ? L"还有" : L"，") : L"") + parts[k].substr(0, 62);
    if (sixteen.size() > kZemMaxSentenceLength) sixteen.resize(kZemMaxSentenceLength);
  }
  // 16 understood clauses: golden sentences (and those of sentences.json) of
  // one clause that the driver takes alone, joined by 还有 and commas as long
  // as the whole still splits.
  auto splits = [&](const std::wstring& s) {
    bool ok = false;
    std::thread([&] { ok = ZemRunDriverSentence(s).rfind("FAIL", 0) != 0; }).join();
    return ok;
  };
  // The longest first: the costliest such sentence.
  std::vector<std::wstring> byLength = sentences;
  for (const std::wstring& s : JsonSentences(folder))
    if (std::find(byLength.begin(), byLength.end(), s) == byLength.end()) byLength.push_back(s);
  std::stable_sort(byLength.begin(), byLength.end(),
                   [](const std::wstring& a, const std::wstring& b) { return a.size() > b.size(); });
  std::wstring understood;
  size_t understoodClauses = 0;
  for (size_t k = 0; k < byLength.size() && understoodClauses < kZemMaxClauses; ++k) {
    std::vector<std::wstring> parts;
    ZemSplitClauses(ZemNormalizeText(byLength[k]), parts);
    if (parts.size() != 1 || !splits(byLength[k])) continue;
    const std::wstring joined = understood + (understood.empty() ? L"" : understoodClauses % 2 ? L"还有" : L"，") + byLength[k];
    std::vector<std::wstring> joinedParts;
    ZemSplitClauses(ZemNormalizeText(joined), joinedParts);
    if (joinedParts.size() != understoodClauses + 1 || !splits(joined)) continue;
    understood = joined;
    ++understoodClauses;
  }
  const bool understoodOk = understoodClauses == kZemMaxClauses && splits(understood);
  const std::pair<const char*, std::wstring> runs[] = {
      {"还有 x 1,000", repeat(L"还有", 1000)},
      {"文件还有 x 500", repeat(L"文件还有", 500)},
      {"还有 x 512 (the bound)", repeat(L"还有", 512)},
      {"文件还有 x 256 (the bound)", repeat(L"文件还有", 256)},
      {"mixed clauses, 1,024", mixed},
      {"16 long clauses", sixteen},
      {"the long sentence", makeLong(2000)},
      {"16 understood clauses", understood}};
  // Each shape cold on 21 fresh threads: the cut once, the driver's median and worst.
  for (const auto& [name, s] : runs) {
    double cutUs = 0;
    std::vector<double> driverUs;
    for (int run = 0; run < 21; ++run) {
      std::thread([&] {
        auto t0 = Clock::now();
        if (run == 0) {
          std::vector<std::wstring> parts;
          ZemSplitClauses(ZemNormalizeText(s), parts);
          cutUs = Us(Clock::now() - t0);
          t0 = Clock::now();
        }
        ZemRunDriverSentence(s);
        driverUs.push_back(Us(Clock::now() - t0));
      }).join();
    }
    std::printf("%-26s cut %.1f us, driver median / worst %.1f / %.1f us (%zu characters)\n", name, cutUs,
                Percentile(driverUs, 0.5), Percentile(driverUs, 1.0), s.size());
  }
  // How much of it the driver read within the sentence's work budget.
  std::wstring leftText;
  int32_t leftCode = 0;
  uint64_t work = 0;
  std::thread([&] {
    static const std::vector<std::wstring> kNone;
    static const ZemSplitOptions kOptions{true, true, true, nullptr};
    ZemChipList chips;
    ZemSplitSentence(understood, chips, &leftText, &leftCode, &kNone, nullptr, &kOptions);
    work = ZemSentenceWork();
  }).join();
  std::vector<std::wstring> leftClauses;
  if (leftCode == kZemNlSentenceCut) ZemSplitClauses(ZemNormalizeText(leftText), leftClauses);
  std::printf("16 understood clauses: %zu clauses, %s, %zu left as text, work %llu units (budget %llu)\n  %s\n",
              understoodClauses, understoodOk ? "split" : "NOT SPLIT", leftClauses.size(),
              static_cast<unsigned long long>(work), static_cast<unsigned long long>(kZemSentenceWorkBudget),
              ZemWStringToUtf8(understood).c_str());

  std::vector<std::wstring> all = sentences;
  for (const std::wstring& s : JsonSentences(folder))
    if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
  PrintDriver("driver, no dictionary", RunDriver(all, nullptr));
  std::vector<ZemTriggerEntry> dictionary;
  for (int i = 0; i < 1000; ++i) {
    ZemTriggerEntry e;
    e.name = L"词条" + std::to_wstring(i);
    e.triggers = {L"词条" + std::to_wstring(i), L"entry" + std::to_wstring(i) + L"*"};
    e.categories = {L"聊天记录"};
    e.regex = L"(?:Entry" + std::to_wstring(i) + L")";
    dictionary.push_back(e);
  }
  PrintDriver("driver, dictionary of 1,000 entries", RunDriver(all, &dictionary));

  const wchar_t* const kPatterns[] = {L"a\\.b", L"^abc", L"abc$", L"^(?!(?:.*(?:报告)))", L"^[0-9]{8}$",
                                      L"(?:^|[^0-9])[0-9]{3,5}(?![0-9])", L"(?:a)|(?:b)", L"[0-9A-Za-z]",
                                      L"^[0-9]+$", L"^abc$"};
  std::vector<double> render;
  for (const wchar_t* p : kPatterns) {
    const std::wstring pattern = p;
    render.push_back(Median([&] {
      std::wstring out;
      bool plain = false;
      ZemRegexToPlainText(1, pattern, &out, nullptr, 0, &plain);
    }));
  }
  std::printf("ZemRegexToPlainText, median / worst of %zu patterns  %.2f / %.2f us\n", render.size(),
              Percentile(render, 0.5), Percentile(render, 1.0));
  return 0;
}
