// Content match snippets. Only the window around the first match is looked
// at and converted; all buffers are local to the call, so workers report
// concurrently, each with its own match block.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "engine/sql/run/sql_snippets.h"

#include <algorithm>
#include <cstring>

namespace rg_Zemlok_SQL {

using namespace rg_Zemlok_SQLShuJuLeiXing;

namespace {

bool Continuation(uint8_t b) { return (b & 0xC0) == 0x80; }
uint8_t At(std::string_view t, int64_t i) { return uint8_t(t[size_t(i)]); }
char Fold(char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Longest piece of a LIKE pattern between % and _ (the first of equal ones).
std::string_view LongestPiece(const char* pattern, int32_t length) {
  std::string_view best, p(pattern, size_t(length));
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == '%' || p[i] == '_') {
      if (i - start > best.size()) best = p.substr(start, i - start);
      start = i + 1;
    }
  }
  return best;
}

int64_t Find(std::string_view text, std::string_view piece, bool ignoreCase) {
  if (!ignoreCase) {
    const size_t at = text.find(piece);
    return at == std::string_view::npos ? -1 : int64_t(at);
  }
  for (size_t i = 0; i + piece.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < piece.size() && Fold(text[i + k]) == Fold(piece[k])) ++k;
    if (k == piece.size()) return int64_t(i);
  }
  return -1;
}

// Length of the run of bytes >= 0x81 that ends just before `end`, not
// reaching below `floor`.
int64_t HighRunBefore(std::string_view t, int64_t end, int64_t floor) {
  int64_t i = end;
  while (i > floor && At(t, i - 1) >= 0x81) --i;
  return end - i;
}

// The last bytes of `s` that start on a character boundary, at most `n`.
std::string_view Tail(const std::string& s, size_t n) {
  size_t b = std::min(n, s.size());
  while (b > 0 && Continuation(uint8_t(s[s.size() - b]))) --b;
  return std::string_view(s).substr(s.size() - b);
}

}  // namespace

int32_t Utf8SequenceLength(const uint8_t* b, int64_t n) {
  if (n < 1) return 0;
  const uint8_t c = b[0];
  if (c < 0x80) return 1;
  auto cont = [&](int64_t i) { return i < n && Continuation(b[i]); };
  if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b[1] < 0xA0) return 0;
    if (c == 0xED && b[1] > 0x9F) return 0;
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b[1] < 0x90) return 0;
    if (c == 0xF4 && b[1] >= 0x90) return 0;
    return 4;
  }
  return 0;
}

bool CutSqlSnippet(std::string_view text, int64_t s, int64_t e, const char* pattern, int32_t patternLength,
                   bool ignoreCase, int32_t limit, SqlSnippet& out) {
  out = SqlSnippet();
  const int64_t n = int64_t(uint32_t(std::min<size_t>(text.size(), UINT32_MAX)));
  const int64_t L = std::clamp(limit, 64, 8192);
  if (n == 0) return false;
  if (s < 0) {
    if (!pattern || patternLength <= 0) return false;
    const std::string_view piece = LongestPiece(pattern, patternLength);
    if (piece.empty() || int64_t(piece.size()) > n) return false;
    const int64_t at = Find(text.substr(0, size_t(n)), piece, ignoreCase);
    if (at < 0) return false;
    s = at;
    e = at + int64_t(piece.size());
  }
  if (!(s < e && s < n && e <= n)) return false;

  // The window: some text before the match (never before its line), the
  // rest after, cut at character boundaries.
  if (e - s > L) {
    e = s + L;
    while (e > s && Continuation(At(text, e))) --e;
  }
  const int64_t k = e - s;
  const int64_t room = k < L ? L - k : 0;
  int64_t ls = s;
  while (ls > 0 && At(text, ls - 1) != '\n') --ls;
  const int64_t before = std::min({room / 4, s - ls, int64_t(48)});
  int64_t ws = s - before;
  int64_t we = std::min(n, e + room - before);
  if (we - ws < L) ws -= std::min(L - (we - ws), (s - ls) - before);
  while (ws < s && Continuation(At(text, ws))) ++ws;
  while (we < n && Continuation(At(text, we))) ++we;
  if (we - ws > L) {
    we = ws + L;
    while (ws < we && we < n && Continuation(At(text, we))) --we;
  }
  if (std::memchr(text.data() + ws, 0, size_t(we - ws))) return false;

  int64_t valid = 0, invalid = 0;
  for (int64_t i = ws; i < we;) {
    const int32_t m = Utf8SequenceLength(reinterpret_cast<const uint8_t*>(text.data()) + i, we - i);
    if (m > 0) {
      valid += m;
      i += m;
    } else {
      ++invalid;
      ++i;
    }
  }
  std::string snippet;
  int64_t offset = 0, length = 0;
  if (invalid == 0) {
    snippet.assign(text.data() + ws, size_t(we - ws));
    offset = s - ws;
    length = k;
  } else if (20 * valid < we - ws) {
    // Legacy code-page text: whole double-byte characters at both ends.
    int64_t ws2 = ws, we2 = we;
    if (HighRunBefore(text, ws, 0) % 2 == 1) ws2 = ws - 1;
    if (HighRunBefore(text, we, ws2) % 2 == 1) we2 = we - 1;
    if (we2 < e) we2 = e;
    std::string prefix, keyword, suffix;
    if (!AnsiToUtf8(text.data() + ws2, size_t(s - ws2), prefix) ||
        !AnsiToUtf8(text.data() + s, size_t(e - s), keyword) ||
        !AnsiToUtf8(text.data() + e, size_t(we2 - e), suffix))
      return false;
    if (int64_t(keyword.size()) > L) {
      size_t cut = size_t(L);
      while (cut > 0 && Continuation(uint8_t(keyword[cut]))) --cut;
      keyword.resize(cut);
    }
    const size_t avail = size_t(L) - keyword.size();
    const std::string_view head = Tail(prefix, avail);
    size_t a = std::min(avail - head.size(), suffix.size());
    while (a < suffix.size() && Continuation(uint8_t(suffix[a]))) ++a;
    snippet.append(head).append(keyword).append(suffix, 0, a);
    offset = int64_t(head.size());
    length = int64_t(keyword.size());
  } else {
    // Mostly UTF-8: invalid bytes (a pair when it fits) through the code page.
    int64_t keywordStart = -1, keywordEnd = -1;
    std::string piece;
    for (int64_t i = ws; i < we;) {
      if (keywordStart < 0 && i >= s) keywordStart = int64_t(snippet.size());
      if (keywordEnd < 0 && i >= e) keywordEnd = int64_t(snippet.size());
      const int32_t m = Utf8SequenceLength(reinterpret_cast<const uint8_t*>(text.data()) + i, we - i);
      if (m > 0) {
        snippet.append(text.data() + i, size_t(m));
        i += m;
        continue;
      }
      const int64_t take = At(text, i) > 0x80 && i + 2 <= we ? 2 : 1;
      if (AnsiToUtf8(text.data() + i, size_t(take), piece) && !piece.empty()) snippet += piece;
      else snippet += '?';
      i += take;
    }
    if (keywordStart < 0) keywordStart = int64_t(snippet.size());
    if (keywordEnd < 0) keywordEnd = int64_t(snippet.size());
    offset = keywordStart;
    length = keywordEnd - keywordStart;
  }
  if (snippet.empty()) return false;

  // Final cut: first the text after the keyword, then the text before it,
  // each at a character boundary.
  if (int64_t(snippet.size()) > L) {
    const int64_t excess = int64_t(snippet.size()) - L;
    const int64_t afterKeyword = int64_t(snippet.size()) - offset - length;
    const int64_t c = std::min(excess, std::max<int64_t>(afterKeyword, 0));
    if (c > 0) {
      int64_t end = int64_t(snippet.size()) - c;
      while (end > offset + length && Continuation(uint8_t(snippet[size_t(end)]))) --end;
      snippet.resize(size_t(end));
    }
    int64_t front = int64_t(snippet.size()) - L;
    if (front > 0) {
      while (front < int64_t(snippet.size()) && Continuation(uint8_t(snippet[size_t(front)]))) ++front;
      snippet.erase(0, size_t(front));
      offset -= front;
      if (offset < 0) {
        length += offset;
        offset = 0;
      }
    }
  }
  offset = std::clamp<int64_t>(offset, 0, int64_t(snippet.size()));
  length = std::clamp<int64_t>(length, 0, int64_t(snippet.size()) - offset);
  out.text = std::move(snippet);
  out.keywordOffset = int32_t(offset);
  out.keywordLength = int32_t(length);
  out.line = 1 + int32_t(std::count(text.data(), text.data() + s, '\n'));
  return !out.text.empty();
}

void EmitSqlContentSnippet(const SqlRunHost* host, int32_t fileId, std::string_view text, int64_t start, int64_t end,
                           const char* pattern, int32_t patternLength, bool ignoreCase) {
  if (!host || !host->WantsSnippets() || text.empty()) return;
  SqlSnippet snippet;
  if (!CutSqlSnippet(text, start, end, pattern, patternLength, ignoreCase, host->SnippetLimit(), snippet)) return;
  if (!host->SnippetSearchCurrent()) return;
  host->ReportSnippet(fileId, snippet.text, snippet.keywordOffset, snippet.keywordLength, snippet.line);
}

void EmitSqlItemSnippet(const SqlRunHost* host, int32_t fileId, const rg_SQLBianYiBiaoDaShi& node, int32_t slot,
                        std::string_view text, int32_t op, const std::string& itemText, bool forceIgnoreCase) {
  if (!host || !host->WantsSnippets()) return;
  switch (op) {
    case kOpRegex:
    case kOpRegexNoCase:
      if (!forceIgnoreCase) {
        if (slot < 0 || size_t(slot) >= node.regexMatchData.size() || !node.regexMatchData[size_t(slot)]) {
          // The match itself failed the run on such a slot; never a quiet "no snippet".
          if (host->ReadDamage()) host->ReadDamage()->NoteRegexSlotMissing(&node.textValue);
          return;
        }
        const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer_8(node.regexMatchData[size_t(slot)]);
        if (pcre2_get_ovector_count_8(node.regexMatchData[size_t(slot)]) < 1) return;
        const PCRE2_SIZE s = ovector[0], e = ovector[1];
        if (s == PCRE2_UNSET || e == PCRE2_UNSET || s >= e) return;
        EmitSqlContentSnippet(host, fileId, text, int64_t(s), int64_t(e), nullptr, 0, false);
        return;
      }
      [[fallthrough]];
    case kOpEq:
    case kOpLike:
    case kOpILike:
      EmitSqlContentSnippet(host, fileId, text, -1, -1, itemText.data(), int32_t(itemText.size()),
                            forceIgnoreCase || op == kOpILike || op == kOpRegexNoCase);
      return;
    default:
      return;  // negated and other operators show no match
  }
}

}  // namespace rg_Zemlok_SQL
