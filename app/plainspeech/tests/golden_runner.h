// The golden sentence runner: one file per recogniser family in
// tests/golden, one row per sentence: the sentence, a tab, then the chips as
// a JSON array of [dim, value, mode, target, statSort] in list order, or
// FAIL and the error code. A row that begins with "@driver " needs the whole
// driver, one that begins with "@later " a recogniser not built yet; both are
// skipped until then. A row may pin the recognisers that claimed its clauses
// in a third column: the claimant of each clause (ZemStepTrace), joined by
// " | "; rows without it are not checked for claimants. Lines starting with
// # are notes.
#pragma once
#include <string>
#include <vector>

#include "app/plainspeech/split/chips.h"

struct ZemGoldenRow {
  std::string file;
  int line = 0;
  std::string sentence;  // UTF-8
  std::string expected;  // the JSON chips or "FAIL n"
  std::string claimants;  // the third column, empty when not pinned
  bool needsDriver = false;
  std::string marker;  // "@driver " or "@later ", kept when the file is rewritten
};

// Every row of every .tsv file in the folder, files in name order.
std::vector<ZemGoldenRow> ZemReadGoldenRows(const std::string& folder);
// What the driver does for a plain sentence: normalise, cut into clauses,
// interpret each clause at depth 0, tail chips last. "FAIL 0" when a clause is
// not understood (the error code of an unexplained failure).
// `claimants`, when given, receives each clause's claimant joined by " | "
// (up to the clause that failed, which adds nothing).
std::string ZemRunGoldenSentence(const std::wstring& sentence, std::string* claimants = nullptr);
// The same sentence through the whole driver (ZemSplitSentence), for the
// rows marked @driver.
std::string ZemRunDriverSentence(const std::wstring& sentence);
std::string ZemChipsToGoldenJson(const ZemChipList& chips);
// Rewrites the files with the actual results (ZEM_UPDATE_GOLDENS=1).
// A pinned claimant column is rewritten with `claimants` (one per row).
void ZemWriteGoldenRows(const std::string& folder, const std::vector<ZemGoldenRow>& rows,
                        const std::vector<std::string>& actual, const std::vector<std::string>& claimants);
