// ZemSaveConfig and ZemLoadConfig of a large document: 16 profiles with
// 5 x 1000 history texts each, 100 custom modes, 19 capsule dimensions with
// 20 entries each and 512 + 512 content-read rules. Prints milliseconds per
// save and per load (median of the runs) and the file size.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/config/config_host.h"
#include "app/config/config_model.h"
#include "app/config/settings_files.h"
#include "app/config/user_data.h"
#include "app/base/program_utils.h"
#include "app/base/win32.h"
#include "bench/bench_timing.h"

namespace {

using zem::bench::Median;
using zem::bench::NowMs;

// Fills the in-memory settings from an empty state with fixed contents, so every run of the
// program saves the same document.
void Fill() {
  ZemResetConfigForTests();
  for (int p = 0; p < 16; ++p) {
    int i = ZemProfileAdd(p == 0 ? L"默认窗口" : (L"窗口" + std::to_wstring(p)).c_str());
    ZemWindowProfile* profile = ZemProfileAt(i);
    profile->listColumns = ZemBuiltinListColumns();
    profile->detailsColumns = ZemBuiltinDetailsColumns();
    for (int m = 0; m < kZemModeCount; ++m) {
      for (int h = 0; h < 1000; ++h) {
        // Each text carries profile, mode and position, so no two of the history texts are equal.
        profile->searchHistory[m].push_back(L"搜索历史 文本 " + std::to_wstring(p) + L"-" +
                                            std::to_wstring(m) + L"-" + std::to_wstring(h));
      }
    }
  }
  for (int i = 0; i < 100; ++i) {
    ZemSearchMode mode;
    mode.id = L"m" + std::to_wstring(i);
    mode.name = L"模式" + std::to_wstring(i);
    mode.kind = L"sql";
    mode.templ = L"SELECT * FROM alltable WHERE 文件名 LIKE '%{0}%'";
    // Every fourth mode is private, 25 of the 100, and belongs to 窗口3, a profile added above.
    mode.privateFlag = i % 4 == 0 ? 1 : 0;
    mode.owner = mode.privateFlag ? L"窗口3" : L"";
    ZemSearchModes().push_back(mode);
  }
  for (int d = 0; d < 19; ++d) {
    // The index operator creates the dimension's list on first use; the reference then fills it in
    // place.
    auto& list = ZemCapsuleHistory()[L"维度" + std::to_wstring(d)];
    for (int e = 0; e < 20; ++e) {
      ZemCapsuleHistoryEntry entry;
      entry.value = L"值" + std::to_wstring(e);
      // Only odd entries carry a query, so both forms of an entry reach the file.
      if (e % 2) entry.query = L"查询" + std::to_wstring(e);
      list.push_back(entry);
    }
  }
  for (int r = 0; r < 512; ++r) {
    ZemReadRules().allow.push_back({L"*.t" + std::to_wstring(r), L"说明", r % 100});
    ZemReadRules().block.push_back({L"D:\\b" + std::to_wstring(r) + L"\\*", L"", 0});
  }
}

}  // namespace

int main() {
  wchar_t tmp[MAX_PATH];
  GetTempPathW(MAX_PATH, tmp);
  // The process id gives each running copy its own folder.
  std::wstring dir = std::wstring(tmp) + L"zem_bench_config_" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(dir.c_str(), nullptr);
  // Must come before the first save, so that the files land in the temporary folder and not beside
  // the program.
  ZemSetProgramDirForTests(dir);
  Fill();

  const int runs = 15;
  std::vector<double> saves, loads;
  for (int i = 0; i < runs; ++i) {
    double t0 = NowMs();
    ZemSaveConfig();
    saves.push_back(NowMs() - t0);
  }
  std::vector<double> writes, prints, reads, parses;
  // Splits the cost of a save, using the document the saves above left in memory. The write call
  // prints the text again itself, so its time includes a second print and the two figures must not
  // be added.
  for (int i = 0; i < runs; ++i) {
    double t0 = NowMs();
    std::string text = ZemJsonPretty(ZemConfigRoot());
    double t1 = NowMs();
    ZemWriteConfigFile();
    double t2 = NowMs();
    prints.push_back(t1 - t0);
    writes.push_back(t2 - t1);
  }
  std::string bytes;
  for (int i = 0; i < runs; ++i) {
    double t0 = NowMs();
    // The bytes stay after the loop, because the report takes the file size from them.
    ZemReadFile(ZemConfigDir(L"zem_config.json"), &bytes, 0);
    double t1 = NowMs();
    std::string err;
    ZemParseJson(bytes, &err);
    double t2 = NowMs();
    reads.push_back(t1 - t0);
    parses.push_back(t2 - t1);
  }
  for (int i = 0; i < runs; ++i) {
    // Reset outside the timed part, so every load starts from empty settings. The last load's
    // result stays, so the profile and mode counts printed below come from the file.
    ZemResetConfigForTests();
    double t0 = NowMs();
    ZemLoadConfig();
    loads.push_back(NowMs() - t0);
  }
  // Times the read and write of the document alone, without turning it into settings or back.
  std::vector<double> readConfigs, writeConfigs;
  for (int i = 0; i < runs; ++i) {
    double t0 = NowMs();
    ZemReadConfigFile();
    double t1 = NowMs();
    ZemWriteConfigFile();
    readConfigs.push_back(t1 - t0);
    writeConfigs.push_back(NowMs() - t1);
  }
  std::printf("file %zu bytes, profiles %d, modes %d\n", bytes.size(), ZemProfileCount(),
              ZemSearchModeCount());
  std::printf("save median %.1f ms (min %.1f)\n", Median(saves),
              *std::min_element(saves.begin(), saves.end()));
  std::printf("  of which: print %.1f ms, write file (print, replace) %.1f ms\n",
              Median(prints), Median(writes));
  std::printf("  read file %.1f ms, parse %.1f ms\n", Median(reads), Median(parses));
  std::printf("  read and parse into the document %.1f ms, write the document %.1f ms\n",
              Median(readConfigs), Median(writeConfigs));
  std::printf("load median %.1f ms (min %.1f)\n", Median(loads),
              *std::min_element(loads.begin(), loads.end()));

  DeleteFileW(ZemConfigDir(L"zem_config.json").c_str());
  DeleteFileW(ZemConfigDir(L"zem_config.json.bad").c_str());
  // RemoveDirectoryW removes only empty folders, hence files first, then Config, then its parent.
  // The results are ignored: the .bad file need not exist.
  RemoveDirectoryW((dir + L"\\Config").c_str());
  RemoveDirectoryW(dir.c_str());
  return 0;
}
