// Reading and planning the corpus (see corpus_input.h).
#include "bench/corpus/corpus_input.h"

#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace zem::bench {

namespace {

uint64_t HashBytes(const char* p, size_t n) {
  uint64_t h = 0xCBF29CE484222325ull;  // FNV-1a, then a final mix
  for (size_t i = 0; i < n; ++i) h = (h ^ uint8_t(p[i])) * 0x100000001B3ull;
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

bool IsDriveRoot(std::string_view s) {
  return s.size() == 2 && s[1] == ':' && ((s[0] >= 'A' && s[0] <= 'Z') || (s[0] >= 'a' && s[0] <= 'z'));
}

// An absolute path: a drive "X:", then names separated by single backslashes.
bool IsAbsolutePath(std::string_view line) {
  if (line.size() < 2 || !IsDriveRoot(line.substr(0, 2))) return false;
  if (line.size() == 2) return true;
  if (line[2] != '\\' || line.size() == 3) return false;
  for (size_t i = 3; i < line.size(); ++i)
    if (line[i] == '\\' && (line[i - 1] == '\\' || i + 1 == line.size())) return false;
  return true;
}

}  // namespace

bool ReadCorpusFile(const std::wstring& path, std::string* text, std::string* error) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) {
    *error = "cannot open the corpus file";
    return false;
  }
  text->clear();
  char buffer[1 << 16];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text->append(buffer, n);
  const bool failed = ferror(f) != 0;
  fclose(f);
  if (failed) *error = "cannot read the corpus file";
  return !failed;
}

void PlanCorpus(std::string text, CorpusPlan* plan) {
  plan->text = std::move(text);
  plan->rows.clear();
  const std::string& t = plan->text;
  // Path -> planned row; the views point into plan->text, which stays put.
  std::unordered_map<std::string_view, int32_t> rowOf;
  rowOf.reserve(t.size() / 40);
  auto rowFor = [&](uint32_t start, uint32_t end, int32_t parent, bool folder) -> int32_t {
    const std::string_view path(t.data() + start, end - start);
    auto [it, added] = rowOf.try_emplace(path, int32_t(plan->rows.size()));
    if (!added) {
      // A row made as a file that another path runs through is a folder.
      PlannedRow& row = plan->rows[size_t(it->second)];
      if (folder && !row.folder) {
        row.folder = true;
        ++plan->folders;
      }
      return -1 - it->second;
    }
    PlannedRow row;
    row.pathOffset = start;
    row.pathLength = end - start;
    const size_t cut = path.rfind('\\');
    row.nameOffset = cut == std::string_view::npos ? start : start + uint32_t(cut) + 1;
    row.nameLength = end - row.nameOffset;
    row.parent = parent;
    row.folder = folder;
    plan->folders += folder ? 1 : 0;
    plan->rows.push_back(row);
    return it->second;
  };

  size_t pos = 0;
  while (pos < t.size()) {
    size_t end = t.find('\n', pos);
    if (end == std::string::npos) end = t.size();
    size_t lineEnd = end;
    if (lineEnd > pos && t[lineEnd - 1] == '\r') --lineEnd;
    const std::string_view line(t.data() + pos, lineEnd - pos);
    const uint32_t start = uint32_t(pos);
    pos = end + 1;
    if (line.empty()) continue;
    ++plan->lines;
    if (!IsAbsolutePath(line)) {
      ++plan->skippedLines;
      continue;
    }
    // Folders from the drive root down, then the path itself.
    int32_t parent = -1;
    size_t from = 0;
    while (true) {
      const size_t slash = line.find('\\', from);
      if (slash == std::string_view::npos) break;
      const int32_t r = rowFor(start, start + uint32_t(slash), parent, true);
      parent = r >= 0 ? r : -1 - r;
      from = slash + 1;
    }
    if (rowFor(start, uint32_t(lineEnd), parent, line.size() == 2) < 0) ++plan->duplicateLines;
  }
}

RowValues ValuesOf(const CorpusPlan& plan, int32_t row) {
  const PlannedRow& r = plan.rows[size_t(row)];
  const uint64_t h = HashBytes(plan.text.data() + r.pathOffset, r.pathLength);
  RowValues v;
  // Spread over 2013-2024, at whole seconds; created before modified before accessed.
  const double day = 41275.0 + double((h >> 8) % 4380);
  const double second = double((h >> 40) % 86400) / 86400.0;
  v.modifyDate = day + second;
  v.createDate = v.modifyDate - double((h >> 20) % 1000);
  v.accessDate = v.modifyDate + double((h >> 30) % 30);
  v.fileNumber = (uint64_t(1 + (h >> 56) % 7) << 48) | uint64_t(row + 16);
  if (r.folder) {
    v.attributes = 0x10;
  } else {
    // Sizes from bytes to a few hundred MiB, most of them small.
    const unsigned bits = unsigned(h % 29);
    v.size = bits == 0 ? 0 : (h >> 12) & ((uint64_t(1) << bits) - 1);
    v.attributes = (h >> 50) % 19 == 0 ? 0x21 : 0x20;
    v.rating = (h >> 44) % 53 == 0 ? uint16_t(1 + (h >> 4) % 5) : 0;
  }
  return v;
}

}  // namespace zem::bench
