// Times of the capsule model, compilation and submission, on the program's
// own stand-ins for the neighbours not built yet: chain text writing, token
// parsing, the value extent of a long path value (with its disk probes),
// compiling each built-in editor kind, a search of 10 capsules up to the
// call of zem_result_Query, status texts, the sentence JSON (the split as
// built so far included), and path-probe cache hits. Prints median, fastest and
// slowest in microseconds.
#include <algorithm>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/program_routes.h"
#include "app/searchbox/searchbox.h"
#include "app/searchbox/sentence/lua_program.h"
#include "app/searchbox/sentence/nl_json.h"
#include "app/searchbox/sentence/one_sentence.h"
#include "app/core/bridge/bridge.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "zemlok.h"

namespace {

// The factor 1e6 turns the tick difference into a double before the division, so fractions of a
// microsecond survive: 25 ticks at a frequency of 10,000,000 give 2.5.
double Us(LARGE_INTEGER a, LARGE_INTEGER b) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return (b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart;
}

// Calls f once untimed as a warm-up, then times it runs times and divides each time by per, the
// number of items one call of f handles. runs must be at least 1, since the print reads the first,
// middle and last sample. With an even count the median is the upper middle one: t[1000] of 2000.
template <class F>
void Time(const char* name, int runs, int per, F f) {
  std::vector<double> t;
  f();
  for (int i = 0; i < runs; ++i) {
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    t.push_back(Us(a, b) / per);
  }
  std::sort(t.begin(), t.end());
  std::printf("%-58s median %9.2f us  fastest %9.2f us  slowest %9.2f us\n", name, t[t.size() / 2], t[0], t.back());
}

// Stands in for the query call while ZemRunSearch is timed; it ignores the text and answers 1 each
// time.
int Submitted(const std::string&, int32_t) { return 1; }

}  // namespace

int main() {
  ZemInstallFolderRoutes();  // the search box's calls up to the views and the plug-in host
  zem_engine* engine = zem_Create();
  if (!engine) return 1;
  ZemSetEngine(engine);
  // Set by hand, because nothing is loaded or scanned into this engine.
  ZemIndexReady().store(true);
  ZemSetUiThreadId(GetCurrentThreadId());
  ZemSearchWindow* w = ZemSearchWindow::Create(true, 0);
  ZemSearchWindow::SetCur(w);
  ZemEnsureResult(w);
  std::printf("bench_searchbox_capsules: %d logical processors\n", static_cast<int>(GetActiveProcessorCount(0xFFFF)));

  // Ten tokens, some with blanks inside their values (the attributes, the SQL statement), so the
  // reader has to find where each value ends rather than split at every blank.
  const wchar_t* chain10 =
      L"@文件名[正则,主文件名]:^报告 @大小:>1G @修改时间:上周|昨天 @分类:视频、音频 @属性:!隐藏 只读 "
      L"@路径:C盘|D:\\工作 @扩展名:pdf @评分:>=4 @SQL:SELECT * FROM alltable WHERE Size > '500M' @层数:3层";
  ZemChainReading r = ZemChainTextRead(chain10);
  for (const ZemChainToken& t : r.tokens) {
    // Each capsule is compiled before it is copied into the window's chain; the chain, search and
    // status timings below all work on these ten.
    ZemCapsule c = ZemCapsuleFromToken(t);
    ZemCapsuleCompile(&c, t.dim, t.value);
    w->chain.capsules.push_back(c);
  }
  std::printf("chain of %zu capsules\n", w->chain.capsules.size());
  Time("ZemChainToText, 10 capsules and box words", 2000, 1, [] { ZemChainToText(L"年度 报告 总结"); });
  std::vector<std::wstring> words = {L"@文件名[正则,主文件名]:^readme$", L"报告", L"＠大小：>100MB", L"@统计[数量升]:视频",
                                     L"@nosuch:x", L"C:\\Windows", L"@路径:D:\\下载\\*.pdf", L"总结"};
  // Eight words per call, so each sample is divided by 8. They mix plain words, a path, an unknown
  // name and full-width signs, and all five output pointers are null.
  Time("ZemCapsuleTokenParse, per word", 2000, static_cast<int>(words.size()), [&] {
    for (const std::wstring& word : words) ZemCapsuleTokenParse(word, nullptr, nullptr, nullptr, nullptr, nullptr);
  });
  std::wstring path = L"@路径:C:\\Program Files";
  for (int i = 0; i < 39; ++i) path += L" word" + std::to_wstring(i);
  // The counter runs on from earlier work, so the difference around one read gives that read's
  // probes. It is taken before the timed runs repeat the same text.
  uint64_t probes0 = ZemFolderProbeCount();
  ZemChainTextRead(path);
  std::printf("value extent of a path value of 40 words: %llu disk probes\n",
              static_cast<unsigned long long>(ZemFolderProbeCount() - probes0));
  Time("ZemChainTextRead, path value of 40 words with blanks", 50, 1, [&] { ZemChainTextRead(path); });

  struct Kind {
    const char* name;
    int dim;
    const wchar_t* value;
  } kinds[] = {{"name", 1, L"报告"},           {"content", 2, L"预算"},        {"time", 4, L"上周"},
               {"size", 6, L">1G"},            {"category", 7, L"视频、音频"}, {"attribute", 8, L"!隐藏 只读"},
               {"score", 9, L">=4"},           {"sort", 10, L"大小 降序"},     {"path", 11, L"C盘|D:\\工作"},
               {"extension", 12, L"pdf"},      {"sentence", 13, L"上周的文档"}, {"SQL", 14, L"SELECT * FROM alltable"},
               {"contains", 15, L"3个视频"},   {"statistics", 16, L"视频"},    {"group", 17, L"扩展名"},
               {"depth", 18, L"3层"},          {"directory counts", 19, L"子文件夹数大于10"}};
  for (const Kind& k : kinds) {
    char label[96];
    std::snprintf(label, sizeof label, "ZemCapsuleCompile, %s", k.name);
    // One capsule serves all the runs of a kind, so after the warm-up each compile writes over an
    // earlier result.
    ZemCapsule c;
    Time(label, 500, 1, [&] { ZemCapsuleCompile(&c, k.dim, k.value); });
  }
  // The hook has to be in place before the warm-up call inside Time, and it is taken out again
  // right after the timing.
  ZemSetSubmitHookForTests(Submitted);
  Time("ZemRunSearch, 10 capsules and box words (to the query call)", 500, 1,
       [] { ZemRunSearch(L"年度 报告", false); });
  ZemSetSubmitHookForTests(nullptr);
  std::wstring status;
  // The divisor 10 is written out, so it must match the chain's capsule count printed above.
  Time("ZemCapsuleStatusText, over the 10 capsules", 2000, 10, [&] {
    for (const ZemCapsule& c : w->chain.capsules) ZemCapsuleStatusText(c, &status);
  });
  Time("ZemNlSentenceJson (with the program's split as built)", 200, 1, [] { ZemNlSentenceJson(L"上周改过的大于10M的文档"); });
  // Fills the cache, so that the timed probes of the same path are hits.
  ZemProbePath(L"C:\\Windows");
  Time("ZemProbePath, cache hit", 2000, 1, [] { ZemProbePath(L"C:\\Windows"); });

  // Every preset value of the contains and statistics lists, with the clause
  // recognisers' chips: the median over the presets of each one's median.
  for (int dim : {kZemDimContains, kZemDimStatistics}) {
    std::vector<double> medians;
    int programs = 0;
    // The list ends at an entry with neither value nor label key; a null list gives no rounds. An
    // entry with just a label passes this test and is skipped below.
    for (const ZemDimPreset* p = ZemDimDefById(dim)->presets; p && (p->value || p->labelKey); ++p) {
      if (p->kind != 1 || !p->value) continue;
      const std::wstring value = p->value;
      // Adds 1 when the value yields a program, and also serves as the untimed warm-up for the 50
      // runs.
      programs += !ZemContainsCapsuleLua(value, dim == kZemDimStatistics).empty();
      std::vector<double> t;
      for (int i = 0; i < 50; ++i) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        ZemContainsCapsuleLua(value, dim == kZemDimStatistics);
        QueryPerformanceCounter(&b);
        t.push_back(Us(a, b));
      }
      std::sort(t.begin(), t.end());
      medians.push_back(t[t.size() / 2]);
    }
    // After sorting, the last entry is the highest of the presets' medians, not the slowest single
    // run.
    std::sort(medians.begin(), medians.end());
    std::printf("ZemContainsCapsuleLua, %s presets (%zu, %d give a program): median %.1f us, slowest preset %.1f us\n",
                dim == kZemDimContains ? "contains" : "statistics", medians.size(), programs,
                medians[medians.size() / 2], medians.back());
  }

  // A contains program in the engine over the fixture drive X: (the indexing
  // tests' image, when the prefix has it), per folder of the drive.
  zem_engine* fixture = zem_Create();
  zem_db_AddField(fixture, "文件大小", nullptr);
  // The path is escaped twice, for C++ and for JSON: the engine gets ["X:\\"], which decodes to
  // X:\. A failed scan or an empty drive leads to the message in the else branch.
  if (fixture && zem_db_ScanPath(fixture, "[\"X:\\\\\"]", 0) == 1 && zem_db_GetFileCount(fixture) > 0) {
    const std::string program = ZemWideToUtf8(ZemContainsCapsuleLua(L"3个文档", false));
    const std::string folders = "SELECT * FROM alltable WHERE IsDir = 1";
    // The queries are waited for on a second thread. It captures locals by reference, so the join
    // must come before those locals and the fixture engine go.
    std::thread worker([&] {
      zem_result* r = zem_result_Create(fixture);
      zem_result_Query(r, folders.c_str(), 2, nullptr, 1);
      // Read before the loop, because the program's queries reuse r and replace the folder list;
      // the later count is what the program found.
      const int n = zem_result_GetCount(r);
      std::vector<double> t;
      // An odd number of runs makes t[10] the exact middle. There is no warm-up here, so the first
      // query is among the samples.
      for (int i = 0; i < 21; ++i) {
        LARGE_INTEGER a, b;
        QueryPerformanceCounter(&a);
        zem_result_Query(r, program.c_str(), -3, nullptr, 1);
        QueryPerformanceCounter(&b);
        t.push_back(Us(a, b));
      }
      std::sort(t.begin(), t.end());
      // The cost per folder is the median over n: 2000 us over 400 folders prints 5.0, and no
      // folders prints 0.0.
      std::printf("contains program \"3个文档\" on X: (%d folders of %d rows, %d found): median %.0f us, %.1f us per folder\n",
                  n, zem_db_GetFileCount(fixture), zem_result_GetCount(r), t[t.size() / 2],
                  n > 0 ? t[t.size() / 2] / n : 0.0);
      zem_result_Destroy(r);
    });
    worker.join();
  } else {
    std::printf("contains program on X:: no fixture drive X: in this prefix\n");
  }
  // Runs after either branch; the worker has already destroyed its result by then.
  if (fixture) zem_Destroy(fixture);
  return 0;
}
