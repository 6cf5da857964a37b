// Benchmark of the name matchers: 1M synthetic UTF-8 file names mixing
// ASCII words, Chinese words and full-width runs, run through the
// text-condition matcher the way a search does (mask pre-filter, then
// Match), for several search terms and option sets, with and without the
// per-name masks, on one thread and in parallel. Prints names per second and
// the share of names the masks alone rejected.
//
// Usage: bench_match [name count] [repetitions]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "engine/textkit/text/feature_mask.h"
#include "engine/textkit/text/text_condition.h"
#include "engine/textkit/text/wildcard.h"

#if ZEM_BENCH_HAVE_TBB
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#endif
#if ZEM_BENCH_ENGINE_ARENA
#include "engine/foundation/threads/engine_arena.h"
#endif

namespace {

using Matcher = rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi;

// Names stored back to back, NUL-terminated, with their masks.
struct Corpus {
  // All names share one buffer, and the 32-bit offsets index into it, so its total size has to
  // stay below 4 GiB.
  std::string bytes;
  // offsets, lengths and masks run in parallel: entry i of each describes name i, so they must
  // grow together.
  std::vector<uint32_t> offsets;
  // Length in bytes, not characters, and without the terminating NUL.
  std::vector<uint32_t> lengths;
  std::vector<uint64_t> masks;
};

const char* kAsciiWords[] = {"report", "setting", "get", "file", "data", "backup", "image", "final", "draft",
                             "project", "music", "video", "html", "config", "test", "main", "readme", "notes",
                             "invoice", "photo", "scan", "budget", "install", "update", "server", "client"};
const char* kExtensions[] = {".txt", ".docx", ".pdf", ".jpg", ".png", ".exe", ".zip", ".mp4", ".xlsx", ".lnk",
                             ".cpp", ".h", ".7z", ".md"};
// Common characters for Chinese words (simplified and a few traditional).
const char* kHanzi =
    "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多"
    "定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由"
    "其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意"
    "建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统"
    "接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导"
    "器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示"
    "议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布"
    "复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选"
    "標準國際電腦資料檔案報告設定發髮們個這裡會們";

// Full-width runs.
const char* kFullWidth[] = {"ＡＢＣ", "ｆｉｌｅ", "１２３", "Ｒｅｐｏｒｔ", "（１）", "　", "．ｔｘｔ", "＃"};

// Splits a string into one entry per character by reading the sequence length from the lead byte.
// For example, the first byte of 的 is 0xE7, which is below 0xF0, so three bytes are taken. The
// input must be well-formed UTF-8, because continuation bytes are not checked and a cut-off last
// sequence would step over the NUL.
std::vector<std::string> SplitUtf8(const char* s) {
  std::vector<std::string> out;
  for (const char* p = s; *p;) {
    const unsigned char b = static_cast<unsigned char>(*p);
    const int n = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    out.emplace_back(p, n);
    p += n;
  }
  return out;
}

Corpus MakeCorpus(size_t count) {
  Corpus c;
  const std::vector<std::string> hanzi = SplitUtf8(kHanzi);
  // The fixed seed makes repeated runs of one build with the same count search identical names, so
  // their timings can be compared. Adding or removing a draw changes the names that follow.
  std::mt19937 rng(1234567);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  auto word = [&] { return std::string(kAsciiWords[pick(std::size(kAsciiWords))]); };
  auto chinese = [&] {
    std::string s;
    // The count is drawn once, in the loop's initializer, and gives 2 to 5 characters, since
    // pick(4) returns 0 to 3.
    for (size_t i = 2 + pick(4); i > 0; --i) s += hanzi[pick(hanzi.size())];
    return s;
  };
  // An estimate of 24 bytes per name that saves regrowth; longer names still fit because the
  // string can grow.
  c.bytes.reserve(count * 24);
  for (size_t i = 0; i < count; ++i) {
    std::string name;
    // One draw from 0 to 99 chooses the kind: below 50 is ASCII, 50 to 84 is Chinese, and the
    // remaining 15 values get a full-width run.
    const size_t kind = pick(100);
    if (kind < 50) {
      // ASCII: camelCase, snake_case or dotted words, sometimes digits.
      const int style = static_cast<int>(pick(3));
      for (size_t w = 1 + pick(3); w > 0; --w) {
        std::string x = word();
        // Subtracting 32 turns a lowercase ASCII letter into its capital, 'f' (102) into 'F' (70),
        // so "report" and "file" join as "reportFile". This relies on each entry of kAsciiWords
        // starting with a lowercase letter.
        if (style == 0 && !name.empty()) x[0] = static_cast<char>(x[0] - 32);
        if (style == 1 && !name.empty()) name += "_";
        if (style == 2 && !name.empty()) name += " ";
        name += x;
      }
      if (pick(3) == 0) name += std::to_string(pick(2030));
    } else if (kind < 85) {
      name = chinese();
      // Half of these names get an ASCII word, and half of those have an underscore before it; the
      // others put the word directly against the Chinese text.
      if (pick(2)) name += (pick(2) ? "_" : "") + word();
      if (pick(3) == 0) name += chinese();
      if (pick(4) == 0) name += std::to_string(pick(100));
    } else {
      name = pick(2) ? chinese() : word();
      name += kFullWidth[pick(std::size(kFullWidth))];
      if (pick(2)) name += chinese();
    }
    name += kExtensions[pick(std::size(kExtensions))];
    // The offset must be taken before the name is appended. If the first name is "get.txt", it
    // starts at 0, takes 7 bytes plus the NUL, and the second name starts at 8.
    c.offsets.push_back(static_cast<uint32_t>(c.bytes.size()));
    c.lengths.push_back(static_cast<uint32_t>(name.size()));
    c.bytes += name;
    // The mask computation below is given only a pointer and no length, so this NUL is what
    // separates a name from the next one.
    c.bytes.push_back('\0');
  }
  c.masks.resize(count);
  for (size_t i = 0; i < count; ++i)
    c.masks[i] = zem::ComputeTextFeatureMask(nullptr, c.bytes.data() + c.offsets[i], zem::kEncodingUtf8, '*', '?', 0);
  return c;
}

// Names counted in neither field passed the pre-filter but were then turned down by Match.
struct Tally {
  size_t matched = 0;
  size_t rejected = 0;
};

// One search over names [begin, end): the mask pre-filter (when masks are
// used), then Match, as the search loop does.
Tally Scan(const Matcher& m, const Corpus& c, size_t begin, size_t end, uint32_t flags, bool useMasks) {
  Tally t;
  for (size_t i = begin; i < end; ++i) {
    // Without masks both calls below receive 0, so the two modes run the same loop and differ only
    // in the mask value.
    const uint64_t mask = useMasks ? c.masks[i] : 0;
    // A negative result drops the name without calling Match; any other value is handed to Match
    // as its starting group.
    const int32_t start = m.FirstCandidateGroup(mask, flags);
    if (start < 0) {
      ++t.rejected;
      continue;
    }
    float score = 0;
    if (m.Match(start, c.bytes.data() + c.offsets[i], c.lengths[i], mask, flags, &score) >= 0) ++t.matched;
  }
  return t;
}

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  const size_t count = argc > 1 ? static_cast<size_t>(std::atoll(argv[1])) : 1000000;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 3;
  // Building the corpus is timed separately and does not enter the search figures.
  auto t0 = std::chrono::steady_clock::now();
  const Corpus corpus = MakeCorpus(count);
  auto t1 = std::chrono::steady_clock::now();
  std::printf("corpus: %zu names, %.1f MB, built with masks in %.2f s\n", count, corpus.bytes.size() / 1e6,
              Seconds(t0, t1));

  // The default options of a name search: wildcards, full width, variants,
  // pinyin initials and full pinyin.
  const uint32_t kDefault = zem::kMatchQuestion | zem::kMatchStar | zem::kMatchFullWidth | zem::kMatchVariants |
                            zem::kMatchPinyinInitials | zem::kMatchFullPinyin;
  struct Query {
    const char* text;
    const char* what;
  } queries[] = {
      {"report", "ASCII word"}, {"zg", "pinyin initials"}, {"baogao", "full pinyin"}, {"国际", "Chinese"},
      {"*.txt", "suffix"},      {"gs", "abbreviation"},    {"ｆｉｌｅ", "full-width"}, {"data 报", "two terms"},
      {"xyzzy", "no match"},
  };
  struct Options {
    const char* name;
    uint32_t flags;
  } options[] = {{"default", kDefault}, {"default+abbrev", kDefault | zem::kMatchAbbreviation}};

  // Stays 1 unless oneTBB is compiled in, and is used only for the closing line.
  int threads = 1;
#if ZEM_BENCH_ENGINE_ARENA
  // This branch only selects the arena; the parallel passes themselves are compiled under
  // ZEM_BENCH_HAVE_TBB.
  tbb::task_arena& arena = zem::EngineArena();
  const char* arenaName = "engine arena";
#elif ZEM_BENCH_HAVE_TBB
  tbb::task_arena arena;  // automatic concurrency, like the engine's arena
  const char* arenaName = "plain task arena";
#endif
#if ZEM_BENCH_HAVE_TBB
  threads = arena.max_concurrency();
#endif
  std::printf("%-10s %-16s %-15s %-6s %12s %12s %9s %8s\n", "query", "kind", "options", "masks", "1 thread/s",
              "parallel/s", "rejected", "matched");
  for (const Query& q : queries) {
    Matcher m;
    // Compiled once per query and outside the timed region. The option flags are passed with each
    // call instead, so one compiled matcher serves both option sets.
    m.Compile(q.text, zem::kEncodingUtf8, '|', ' ', 1, 1);
    for (const Options& o : options) {
      for (bool useMasks : {true, false}) {
        // 1e30 means that no pass has been timed yet. Without oneTBB bestN keeps this value, and
        // the print below turns anything from 1e29 up into a rate of 0.
        double best1 = 1e30, bestN = 1e30;
        Tally tally;
        for (int r = 0; r < reps; ++r) {
          auto a = std::chrono::steady_clock::now();
          tally = Scan(m, corpus, 0, count, o.flags, useMasks);
          auto b = std::chrono::steady_clock::now();
          // The fastest repetition is kept because it is the one least disturbed by other work on
          // the machine.
          best1 = std::min(best1, Seconds(a, b));
#if ZEM_BENCH_HAVE_TBB
          // Atomic because several threads add to it; each range adds its total once, after its
          // own Scan, which keeps contention low.
          std::atomic<size_t> matched{0};
          a = std::chrono::steady_clock::now();
          // execute returns only after the parallel_for inside it has finished, so the second
          // clock reading covers the whole scan. A range of 4096 names or fewer is not split
          // further.
          arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, count, 4096), [&](const tbb::blocked_range<size_t>& range) {
              matched += Scan(m, corpus, range.begin(), range.end(), o.flags, useMasks).matched;
            });
          });
          b = std::chrono::steady_clock::now();
          bestN = std::min(bestN, Seconds(a, b));
          // The single-threaded pass is the reference: splitting the names into ranges must not
          // change how many match.
          if (matched.load() != tally.matched) std::printf("parallel count differs: %zu\n", matched.load());
#endif
        }
        // Rates are names divided by the best time, so 1000000 names in 0.05 s print as 20000000.
        // The rejected share is taken over all names, not over those that failed to match.
        std::printf("%-10s %-16s %-15s %-6s %12.0f %12.0f %8.1f%% %8zu\n", q.text, q.what, o.name,
                    useMasks ? "yes" : "no", count / best1, bestN < 1e29 ? count / bestN : 0.0,
                    100.0 * tally.rejected / count, tally.matched);
      }
    }
  }
#if ZEM_BENCH_HAVE_TBB
  std::printf("threads in parallel runs: %d (%s)\n", threads, arenaName);
#else
  std::printf("no oneTBB: parallel runs skipped (%d thread)\n", threads);
#endif
  return 0;
}
