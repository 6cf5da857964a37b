// The benchmark's corpus: a text file of absolute Windows paths, one per line
// (UTF-8, LF or CRLF), turned into the rows a volume scan would deliver.
// Every folder named by a path becomes a row of its own, created before its
// children, so a row's parent always has a smaller row number; "C:" is the
// drive root. Duplicate lines collapse into one row; a path that another line
// uses as a folder is a folder. Sizes, times and attributes come from a hash
// of the path, so the same file gives the same table byte for byte.
// Lines that are no absolute path (blank, no "X:" drive, an empty name
// between two backslashes) are counted and skipped.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zem::bench {

// One row to add, in creation order (row i gets id i when rows are appended).
struct PlannedRow {
  uint32_t pathOffset = 0;  // the row's full path in CorpusPlan::text
  uint32_t pathLength = 0;
  uint32_t nameOffset = 0;  // the last name of the path (the whole path for a root)
  uint32_t nameLength = 0;
  int32_t parent = -1;      // planned row number; -1 for a drive root
  bool folder = false;
};

// Deterministic per-path values the rows receive.
struct RowValues {
  uint64_t size = 0;       // 0 for folders (their sizes are summed after the fill)
  double createDate = 0;   // OLE dates, local time
  double modifyDate = 0;
  double accessDate = 0;
  uint32_t attributes = 0; // Windows attribute bits
  uint16_t rating = 0;
  uint64_t fileNumber = 0;
};

struct CorpusPlan {
  std::string text;              // the file's bytes; every offset points in here
  std::vector<PlannedRow> rows;
  int64_t lines = 0;             // non-blank lines read
  int64_t skippedLines = 0;      // lines that were no absolute path
  int64_t duplicateLines = 0;    // lines naming a row an earlier line made
  int32_t folders = 0;
};

// Reads the file (a UTF-8 path given as UTF-16) into text; false with
// *error set when it cannot be read.
bool ReadCorpusFile(const std::wstring& path, std::string* text, std::string* error);
// Plans the rows of text (taken over by the plan).
void PlanCorpus(std::string text, CorpusPlan* plan);
// The values of row i of the plan.
RowValues ValuesOf(const CorpusPlan& plan, int32_t row);

}  // namespace zem::bench
