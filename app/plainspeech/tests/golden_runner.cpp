/*
 * Reads golden rows from .tsv files, turns a sentence into comparable text, and can write new
 * results back into the same files. A row remembers its file and its line number counted from 1,
 * and the writer replaces lines by that number, so the files must not change between reading and
 * writing. Sentences run either through ZemSplitSentence or clause by clause; the second way can
 * also record which recogniser claimed each clause. Both give the chips as JSON or FAIL with a
 * code.
 */
#include "app/plainspeech/tests/golden_runner.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <picojson.h>
#include <sstream>

#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/interpret.h"
#include "app/plainspeech/split/options.h"
#include "app/base/program_utils.h"

namespace fs = std::filesystem;

std::vector<ZemGoldenRow> ZemReadGoldenRows(const std::string& folder) {
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".tsv") files.push_back(e.path().filename().string());
  // A directory iterator promises no order, so the names are sorted to keep the rows the same on
  // every system.
  std::sort(files.begin(), files.end());
  std::vector<ZemGoldenRow> rows;
  for (const std::string& f : files) {
    std::ifstream in(fs::path(folder) / f, std::ios::binary);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
      // Counted before notes and blank lines are skipped, so the number is the real position in
      // the file.
      ++n;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.empty() || line[0] == '#') continue;
      ZemGoldenRow row;
      row.file = f;
      row.line = n;
      // The marker is cut from the sentence but kept in the row, because the writer has to put it
      // back.
      for (const char* marker : {"@driver ", "@later "}) {
        if (line.rfind(marker, 0) != 0) continue;
        row.needsDriver = true;
        row.marker = marker;
        line = line.substr(row.marker.size());
      }
      // Without a tab the whole line is the sentence and the expectation stays empty.
      const size_t tab = line.find('\t');
      row.sentence = line.substr(0, tab);
      row.expected = tab == std::string::npos ? "" : line.substr(tab + 1);
      // The claimants have to be copied out before resize cuts them off: "[]\tA | B" becomes "[]"
      // and "A | B".
      const size_t second = row.expected.find('\t');
      if (second != std::string::npos) {
        row.claimants = row.expected.substr(second + 1);
        row.expected.resize(second);
      }
      rows.push_back(std::move(row));
    }
  }
  return rows;
}

std::string ZemChipsToGoldenJson(const ZemChipList& chips) {
  std::string out = "[";
  for (size_t i = 0; i < chips.size(); ++i) {
    const ZemChip& c = chips[i];
    if (i) out += ",";
    // Only the value goes through picojson, which quotes and escapes it; the other fields are
    // plain integers.
    out += "[" + std::to_string(c.dim) + "," + picojson::value(ZemWStringToUtf8(c.value)).serialize() + "," +
           std::to_string(c.mode) + "," + std::to_string(c.target) + "," + std::to_string(c.statSort) + "]";
  }
  return out + "]";
}

std::string ZemRunDriverSentence(const std::wstring& sentence) {
  static const ZemSplitOptions kOptions{true, true, true, nullptr};
  static const std::vector<std::wstring> kNoCategories;
  ZemChipList chips;
  int32_t code = 0;
  // Success without a single chip is also reported as a failure.
  if (!ZemSplitSentence(sentence, chips, nullptr, &code, &kNoCategories, nullptr, &kOptions) || chips.empty())
    return "FAIL " + std::to_string(code);
  return ZemChipsToGoldenJson(chips);
}

std::string ZemRunGoldenSentence(const std::wstring& sentence, std::string* claimants) {
  static const ZemSplitOptions kOptions{true, true, true, nullptr};
  ZemSplitContext context;
  context.options = &kOptions;
  std::vector<std::wstring> clauses;
  ZemSplitClauses(ZemNormalizeText(sentence), clauses);
  if (clauses.empty() || clauses.size() > 16) return "FAIL 0";
  ZemResetWorkBudget();
  ZemChipList chips;
  ZemStepTrace trace;
  // The trace is a local object, so the previous one must be restored before this function
  // returns. That is why a failing clause breaks out of the loop instead of returning from inside
  // it.
  ZemStepTrace* const previous = claimants ? ZemSetStepTrace(&trace) : nullptr;
  if (claimants) claimants->clear();
  bool ok = true;
  for (const std::wstring& clause : clauses) {
    const size_t mark = chips.size();
    int32_t target = -1;
    std::wstring pending;
    if (!ZemInterpretClause(clause, chips, context, &target, &pending)) {
      chips.resize(mark);
      ok = false;
      break;
    }
    // Comparing addresses tells the first clause from the rest even when two clauses have the same
    // text.
    if (claimants) *claimants += (&clause == &clauses.front() ? "" : " | ") + trace.claimant;
  }
  if (claimants) ZemSetStepTrace(previous);
  if (!ok) return "FAIL 0";
  // Done once after the last clause, since tail chips of an early clause must also follow the
  // chips of later ones.
  ZemMoveTailChipsLast(chips);
  if (chips.empty()) return "FAIL 0";
  return ZemChipsToGoldenJson(chips);
}

void ZemWriteGoldenRows(const std::string& folder, const std::vector<ZemGoldenRow>& rows,
                        const std::vector<std::string>& actual, const std::vector<std::string>& claimants) {
  std::map<std::string, std::map<int, std::string>> byFile;
  // Rows, actual and claimants share one index and need equal lengths. A third column is written
  // only where the row already had one.
  for (size_t i = 0; i < rows.size(); ++i)
    byFile[rows[i].file][rows[i].line] = rows[i].marker + rows[i].sentence + "\t" + actual[i] +
                                         (rows[i].claimants.empty() ? "" : "\t" + claimants[i]);
  for (auto& [file, lines] : byFile) {
    const fs::path path = fs::path(folder) / file;
    // The whole file is read and closed before it is opened again with trunc, which empties it.
    // Notes and blank lines belong to no row and are copied as they were.
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> all;
    std::string line;
    while (std::getline(in, line)) all.push_back(line);
    in.close();
    for (auto& [n, text] : lines)
      if (n >= 1 && size_t(n) <= all.size()) all[n - 1] = text;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const std::string& l : all) out << l << "\n";
  }
}
