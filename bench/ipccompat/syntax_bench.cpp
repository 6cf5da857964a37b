// Translator timings: the median time of each text of the case file (rows
// repeated to a large size are timed once, apart), and 1 MiB texts of plain
// terms and of or-bars.
//
//   bench_ipccompat_syntax [case file]   (default: ipccompat-syntax-cases.txt)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/syntax/syntax.h"

using namespace ipccompat;

namespace {

// One text to time. The defaults apply when no flags or repeat line follows it in the case file.
struct Row {
  std::wstring text;
  uint32_t flags = 0;
  size_t repeat = 1;
};

double Millis() { return MonotonicMillis(); }

// Only the translation lies between the two clock reads; filling the options is left out. All six
// field flags are set for every text.
double TimeOnce(const std::wstring& text, uint32_t flags) {
  TranslateOptions options;
  options.searchFlags = flags;
  options.fields = IndexFieldFlags{1, 1, 1, 1, 1, 1};
  const double start = Millis();
  const TranslationResult r = TranslateDezavozareQuery(text, options);
  const double ms = Millis() - start;
  if (r.sql.size() == 1) fputs("", stdout);  // keeps the result alive
  return ms;
}

}  // namespace

int main(int argc, char** argv) {
  std::ifstream in(argc > 1 ? argv[1] : "ipccompat-syntax-cases.txt", std::ios::binary);
  std::vector<Row> rows;
  for (std::string line; std::getline(in, line);) {
    // The file is opened in binary mode, so CRLF line ends keep their carriage return until it is
    // dropped here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // A "==" line opens a new row and loses at most one space after the marks, so further leading
    // spaces belong to the text. The flags and repeat lines apply to the latest row and are
    // ignored before the first; other lines are skipped.
    if (line.compare(0, 2, "==") == 0) {
      std::string t = line.substr(2);
      if (!t.empty() && t[0] == ' ') t.erase(0, 1);
      rows.push_back(Row{Utf8ToWide(t.c_str(), static_cast<int>(t.size()))});
    } else if (!rows.empty() && line.compare(0, 6, "flags:") == 0) {
      // Base 0 accepts decimal as well as 0x values.
      rows.back().flags = static_cast<uint32_t>(strtoul(line.c_str() + 6, nullptr, 0));
    } else if (!rows.empty() && line.compare(0, 7, "repeat:") == 0) {
      rows.back().repeat = strtoul(line.c_str() + 7, nullptr, 10);
    }
  }
  if (rows.empty()) {
    fprintf(stderr, "no cases read\n");
    return 1;
  }
  std::vector<double> medians;
  double worst = 0;
  std::wstring worstText;
  for (const Row& row : rows) {
    // Timed once and kept out of the medians, where its size would distort the largest value.
    if (row.repeat > 1) {
      std::wstring big;
      for (size_t i = 0; i < row.repeat; ++i) big += row.text;
      printf("repeated row (%zu characters): %.1f ms\n", big.size(), TimeOnce(big, row.flags));
      continue;
    }
    std::vector<double> t;
    for (int i = 0; i < 201; ++i) t.push_back(TimeOnce(row.text, row.flags));
    // Puts the 101st smallest of 201 times at index 100, the exact median, without a full sort.
    // Multiplying by 1000 turns milliseconds into microseconds: 0.0042 becomes 4.2.
    std::nth_element(t.begin(), t.begin() + 100, t.end());
    medians.push_back(t[100] * 1000.0);
    if (t[100] * 1000.0 > worst) worst = t[100] * 1000.0, worstText = row.text;
  }
  std::sort(medians.begin(), medians.end());
  printf("%zu texts: median of medians %.2f us, largest median %.2f us (%s)\n", medians.size(),
         medians[medians.size() / 2], worst, WideToUtf8(worstText.substr(0, 60)).c_str());
  const size_t mib = 1 << 20;
  // Counts two bytes per wchar_t and stops at the first whole unit that reaches the size: 174,763
  // copies of a three-character unit make 1,048,578 bytes, 2 over 1 MiB.
  auto fill = [&](const std::wstring& unit) {
    std::wstring out;
    while (out.size() * 2 < mib) out += unit;
    return out;
  };
  const struct {
    const char* what;
    std::wstring text;
  } bigs[] = {{"1 MiB of plain terms", fill(L"ab ")}, {"1 MiB of or-bars", fill(L"ab|")}};
  for (const auto& b : bigs) {
    std::vector<double> t;
    for (int i = 0; i < 5; ++i) t.push_back(TimeOnce(b.text, 0));
    // With five sorted times, index 2 is the median.
    std::sort(t.begin(), t.end());
    printf("%s: median %.1f ms of 5\n", b.what, t[2]);
  }
  SYSTEM_INFO si;
  GetSystemInfo(&si);
  printf("processors seen: %lu\n", si.dwNumberOfProcessors);
  return 0;
}
