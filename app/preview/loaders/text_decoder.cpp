// Decoding the reader's chunks: encoding found on the first chunk, carry
// bytes so no character is split, a partial line so no line is split (up to
// kZemPartialLineMax units).
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "app/preview/loaders/text_reader.h"

namespace {

bool IsCont(unsigned char c) { return (c & 0xC0) == 0x80; }

// The system's conversion of code page 936, for byte patterns the table
// below cannot mirror.
std::wstring Cp936BySystem(const char* bytes, size_t size) {
  std::wstring out;
  if (size == 0) return out;
  out.resize(size);
  const int n = MultiByteToWideChar(936, 0, bytes, static_cast<int>(size), out.data(), static_cast<int>(size));
  out.resize(n > 0 ? n : 0);
  return out;
}

// Code page 936 by look-up, built once from the system's own conversion of
// every byte alone and every lead byte with every following byte, so it gives
// what the system gives: also for pairs that map to nothing, a lead byte
// alone at the end, and a lead byte the system does not join with the next
// (Wine: a zero byte).
struct Cp936Table {
  // An entry: the unit, and how far it reaches.
  static constexpr uint32_t kPair = 1u << 16;    // the unit takes two bytes
  static constexpr uint32_t kSystem = 1u << 17;  // not mirrored: the system decodes the chunk
  bool usable = false;
  bool asciiSame = true;   // bytes below 0x80 give themselves
  bool exact = false;      // no entry is kSystem
  bool lead[256] = {};
  uint32_t single[256];    // a byte alone (a lead byte: alone at the end)
  // By a byte and the byte after it: a lead byte's pair, any other byte alone.
  std::vector<uint32_t> next;
};

uint32_t AloneEntry(unsigned char b) {
  const char c = static_cast<char>(b);
  wchar_t out[4];
  return MultiByteToWideChar(936, 0, &c, 1, out, 4) == 1 ? out[0] : Cp936Table::kSystem;
}

const Cp936Table* BuildCp936Table() {
  auto* t = new Cp936Table;
  CPINFO info;
  if (!GetCPInfo(936, &info) || info.MaxCharSize != 2) return t;
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
    for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; ++b) t->lead[b] = true;
  for (int b = 0; b < 256; ++b) {
    t->single[b] = AloneEntry(static_cast<unsigned char>(b));
    if (b < 0x80 && (t->lead[b] || t->single[b] != static_cast<uint32_t>(b))) t->asciiSame = false;
  }
  t->next.resize(65536);
  for (int b = 0; b < 256; ++b)
    if (!t->lead[b]) std::fill_n(&t->next[b << 8], 256, t->single[b]);
  std::string run;
  std::wstring out(1024, L'\0');
  for (int lead = 0; lead < 256; ++lead) {
    if (!t->lead[lead]) continue;
    uint32_t* row = &t->next[lead << 8];
    // One call for the whole row; a row whose count is not one unit a pair
    // (the system splits some pair) is asked pair by pair.
    run.clear();
    for (int trail = 1; trail < 256; ++trail) {
      run += static_cast<char>(lead);
      run += static_cast<char>(trail);
    }
    const int n = MultiByteToWideChar(936, 0, run.data(), static_cast<int>(run.size()), out.data(),
                                      static_cast<int>(out.size()));
    const bool whole = n == 255;
    for (int trail = 0; trail < 256; ++trail) {
      if (whole && trail > 0) {
        row[trail] = out[trail - 1] | Cp936Table::kPair;
        continue;
      }
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      wchar_t two[4];
      const int m = MultiByteToWideChar(936, 0, pair, 2, two, 4);
      if (m == 1) {
        row[trail] = two[0] | Cp936Table::kPair;
      } else if (m == 2 && !t->lead[trail] && !(t->single[trail] & ~0xFFFFu) && two[1] == t->single[trail]) {
        row[trail] = two[0];  // the lead byte alone; the next byte starts afresh
      } else {
        row[trail] = Cp936Table::kSystem;
      }
    }
  }
  t->usable = true;
  auto mirrored = [](uint32_t e) { return !(e & Cp936Table::kSystem); };
  t->exact = std::all_of(std::begin(t->single), std::end(t->single), mirrored) &&
             std::all_of(t->next.begin(), t->next.end(), mirrored);
  return t;
}

const Cp936Table& Cp936Lookup() {
  static const Cp936Table* table = BuildCp936Table();
  return *table;
}

constexpr size_t kFault = ~size_t(0);

// One pass over strict UTF-8: counts the UTF-16 units, or writes them to d
// too; kFault at the first fault.
template <bool kWrite>
size_t Utf8Walk(const unsigned char* s, const unsigned char* end, wchar_t* d) {
  size_t units = 0;
  while (s < end) {
    const unsigned c = *s;
    if (c < 0x80) {
      while (end - s >= 8) {
        uint64_t eight;
        std::memcpy(&eight, s, 8);
        if (eight & 0x8080808080808080ull) break;
        if (kWrite)
          for (int k = 0; k < 8; ++k) d[units + k] = s[k];
        s += 8;
        units += 8;
      }
      while (s < end && *s < 0x80) {
        if (kWrite) d[units] = *s;
        ++s;
        ++units;
      }
      continue;
    }
    const size_t left = static_cast<size_t>(end - s);
    if (c < 0xC2) return kFault;  // a continuation byte, or a two-byte form of ASCII
    if (c < 0xE0) {
      if (left < 2 || !IsCont(s[1])) return kFault;
      if (kWrite) d[units] = static_cast<wchar_t>(((c & 0x1F) << 6) | (s[1] & 0x3F));
      s += 2;
      ++units;
    } else if (c < 0xF0) {
      if (left < 3) return kFault;
      const unsigned c1 = s[1], c2 = s[2];
      // E0 needs A0 and up (shorter forms exist); ED stops at 9F (surrogates).
      if (c1 < (c == 0xE0 ? 0xA0u : 0x80u) || c1 > (c == 0xED ? 0x9Fu : 0xBFu) || !IsCont(c2)) return kFault;
      if (kWrite) d[units] = static_cast<wchar_t>(((c & 0x0F) << 12) | ((c1 & 0x3F) << 6) | (c2 & 0x3F));
      s += 3;
      ++units;
    } else if (c < 0xF5) {
      if (left < 4) return kFault;
      const unsigned c1 = s[1], c2 = s[2], c3 = s[3];
      // F0 needs 90 and up (shorter forms exist); F4 stops at 8F (U+10FFFF).
      if (c1 < (c == 0xF0 ? 0x90u : 0x80u) || c1 > (c == 0xF4 ? 0x8Fu : 0xBFu) || !IsCont(c2) || !IsCont(c3))
        return kFault;
      if (kWrite) {
        const unsigned cp = ((c & 0x07) << 18) | ((c1 & 0x3F) << 12) | ((c2 & 0x3F) << 6) | (c3 & 0x3F);
        d[units] = static_cast<wchar_t>(0xD800 | ((cp - 0x10000) >> 10));
        d[units + 1] = static_cast<wchar_t>(0xDC00 | (cp & 0x3FF));
      }
      s += 4;
      units += 2;
    } else {
      return kFault;  // beyond U+10FFFF
    }
  }
  return units;
}

// One pass over code page 936 by the table: counts the units, or writes them
// to d too; kFault where the table does not mirror the system.
template <bool kWrite>
size_t Cp936Walk(const Cp936Table& t, const unsigned char* s, const unsigned char* end, wchar_t* d) {
  size_t units = 0;
  while (s < end) {
    const unsigned c = *s;
    if (c < 0x80 && t.asciiSame) {
      if (kWrite) d[units] = static_cast<wchar_t>(c);
      ++s;
      ++units;
      continue;
    }
    const uint32_t e = end - s >= 2 ? t.next[c << 8 | s[1]] : t.single[c];
    if (e & Cp936Table::kSystem) return kFault;
    if (kWrite) d[units] = static_cast<wchar_t>(e);
    ++units;
    s += e & Cp936Table::kPair ? 2 : 1;
  }
  return units;
}

}  // namespace

// Both decoders count first and then write into a string of the exact
// length: a buffer of one unit a byte (512 KiB for a chunk) is above the
// heap's large-block size under Wine, so each would be mapped and zeroed
// afresh.
bool ZemUtf8Strict(const char* bytes, size_t size, std::wstring* out) {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  const size_t units = Utf8Walk<false>(s, s + size, nullptr);
  if (units == kFault) {
    out->clear();
    return false;
  }
  out->resize(units);
  Utf8Walk<true>(s, s + size, out->data());
  return true;
}

std::wstring ZemCp936Decode(const char* bytes, size_t size) {
  const Cp936Table& t = Cp936Lookup();
  const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
  const size_t units = t.usable ? Cp936Walk<false>(t, s, s + size, nullptr) : kFault;
  if (units == kFault) return Cp936BySystem(bytes, size);
  std::wstring out(units, L'\0');
  Cp936Walk<true>(t, s, s + size, out.data());
  return out;
}

namespace {

// How many bytes at the end start a UTF-8 sequence that the chunk cuts short.
size_t Utf8TailLength(const unsigned char* b, size_t n) {
  size_t conts = 0;
  while (conts < n && IsCont(b[n - 1 - conts])) ++conts;
  if (conts > 3 || conts == n) return 0;
  const unsigned char lead = b[n - 1 - conts];
  size_t need = 0;
  if ((lead & 0xE0) == 0xC0) need = 1;
  else if ((lead & 0xF0) == 0xE0) need = 2;
  else if ((lead & 0xF8) == 0xF0) need = 3;
  return conts >= need ? 0 : conts + 1;
}

// 1 when the last byte is a lead byte of code page 936 with no byte after it.
// Pairs start afresh after any byte outside 0x81-0xFE, so only the last run
// of such bytes counts: an odd run ends on a lead byte.
size_t Cp936TailLength(const unsigned char* b, size_t n) {
  size_t run = 0;
  while (run < n && b[n - 1 - run] >= 0x81 && b[n - 1 - run] <= 0xFE) ++run;
  return run % 2;
}

bool Binary(const unsigned char* b, size_t size, int encoding) {
  const size_t n = std::min<size_t>(size, 4096);
  if (encoding == 3 || encoding == 4) {
    for (size_t i = 0; i + 1 < n; i += 2)
      if (b[i] == 0 && b[i + 1] == 0) return true;
    return false;
  }
  return std::memchr(b, 0, n) != nullptr;
}

// Validated UTF-8 straight into lines: the partial line goes before the
// first, one CR before each LF is dropped, what follows the last LF becomes
// the partial line. No buffer of the whole chunk: each line is counted, then
// written once into a string of its own length (as a copied substring would
// be).
void Utf8LinesInto(const unsigned char* s, const unsigned char* end, std::wstring* partial,
                   std::vector<std::wstring>* lines) {
  const size_t feeds = static_cast<size_t>(std::count(s, end, '\n'));
  if (lines->capacity() < lines->size() + feeds) lines->reserve(lines->size() + feeds);
  bool first = true;
  for (;;) {
    const void* feed = std::memchr(s, '\n', static_cast<size_t>(end - s));
    const unsigned char* const stop = feed ? static_cast<const unsigned char*>(feed) : end;
    size_t units = 0;
    for (const unsigned char* q = s; q < stop; ++q) units += !IsCont(*q) + (*q >= 0xF0);
    const size_t kept = first ? partial->size() : 0;
    if (!feed) {
      partial->resize(kept + units);
      Utf8Walk<true>(s, stop, partial->data() + kept);
      break;
    }
    std::wstring line;
    if (kept) {
      line = std::move(*partial);
      partial->clear();
      line.resize(kept + units);
    } else {
      line = std::wstring(units, L'\0');
    }
    Utf8Walk<true>(s, stop, line.data() + kept);
    if (!line.empty() && line.back() == L'\r') line.pop_back();
    lines->push_back(std::move(line));
    s = stop + 1;
    first = false;
  }
  if (first && partial->size() > kZemPartialLineMax) {
    lines->push_back(std::move(*partial));
    partial->clear();
  }
}

// The same for a text already decoded.
void SplitDecodedInto(std::wstring decoded, std::wstring* partial, std::vector<std::wstring>* lines) {
  std::wstring text;
  if (partial->empty()) {
    text = std::move(decoded);
  } else {
    text = std::move(*partial);
    text += decoded;
  }
  partial->clear();
  const size_t lastFeed = text.rfind(L'\n');
  if (lastFeed != std::wstring::npos) {
    partial->assign(text, lastFeed + 1, std::wstring::npos);
    text.resize(lastFeed + 1);
    ZemSplitLinesInto(text, lines);
  } else {
    *partial = std::move(text);
    if (partial->size() > kZemPartialLineMax) {
      lines->push_back(std::move(*partial));
      partial->clear();
    }
  }
}

// Code page 936 by the table straight into lines, as Utf8LinesInto does:
// a line feed is a unit, not a byte (a lead byte joins a following 0x0A), so
// each line is decoded once into scratch and then copied to its own string.
void Cp936LinesInto(const unsigned char* s, size_t n, std::wstring* partial, std::vector<std::wstring>* lines) {
  const Cp936Table& t = Cp936Lookup();
  if (!t.exact) {
    SplitDecodedInto(ZemCp936Decode(reinterpret_cast<const char*>(s), n), partial, lines);
    return;
  }
  const unsigned char* const end = s + n;
  const uint32_t* const next = t.next.data();
  // As many lines as 0x0A bytes at most, unless some pair means a line feed.
  const size_t feeds = static_cast<size_t>(std::count(s, end, '\n'));
  if (lines->capacity() < lines->size() + feeds) lines->reserve(lines->size() + feeds);
  std::wstring scratch(256, L'\0');
  bool first = true;
  for (;;) {
    size_t units = 0;
    bool feed = false;
    while (s < end) {
      const unsigned c = *s;
      const uint32_t e = c < 0x80 && t.asciiSame ? c : end - s >= 2 ? next[c << 8 | s[1]] : t.single[c];
      s += e & Cp936Table::kPair ? 2 : 1;
      if (static_cast<wchar_t>(e) == L'\n') {
        feed = true;
        break;
      }
      if (units == scratch.size()) scratch.resize(2 * units);
      scratch[units++] = static_cast<wchar_t>(e);
    }
    if (!feed) {
      partial->append(scratch.data(), units);
      break;
    }
    std::wstring line;
    if (first) {
      line = std::move(*partial);
      partial->clear();
    }
    if (units ? scratch[units - 1] == L'\r' : !line.empty() && line.back() == L'\r') {
      if (units) --units;
      else line.pop_back();
    }
    if (line.empty()) line = std::wstring(scratch.data(), units);
    else line.append(scratch.data(), units);
    lines->push_back(std::move(line));
    first = false;
  }
  if (first && partial->size() > kZemPartialLineMax) {
    lines->push_back(std::move(*partial));
    partial->clear();
  }
}

}  // namespace

void ZemUtf8CarryTail(std::string* bytes, std::string* carry) {
  const size_t tail = Utf8TailLength(reinterpret_cast<const unsigned char*>(bytes->data()), bytes->size());
  carry->assign(*bytes, bytes->size() - tail, tail);
  bytes->resize(bytes->size() - tail);
}

void ZemSplitLinesInto(const std::wstring& text, std::vector<std::wstring>* lines) {
  size_t start = 0;
  for (;;) {
    const size_t feed = text.find(L'\n', start);
    if (feed == std::wstring::npos) break;
    size_t end = feed;
    if (end > start && text[end - 1] == L'\r') --end;
    lines->emplace_back(text, start, end - start);
    start = feed + 1;
  }
}

void ZemTextDecoder::Feed(const std::string& bytesRead, std::vector<std::wstring>* lines) {
  if (binary) return;
  // The bytes to decode: the carry and the bytes read, joined only when there is a carry.
  std::string joined;
  const unsigned char* b = reinterpret_cast<const unsigned char*>(bytesRead.data());
  size_t n = bytesRead.size();
  if (!carry.empty()) {
    joined.reserve(carry.size() + bytesRead.size());
    joined = carry;
    joined += bytesRead;
    b = reinterpret_cast<const unsigned char*>(joined.data());
    n = joined.size();
  }
  carry.clear();

  const bool decided = encoding != 0;
  if (!decided) {
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
      encoding = 3;
      b += 2, n -= 2;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
      encoding = 4;
      b += 2, n -= 2;
    } else if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
      encoding = 1;
      b += 3, n -= 3;
    }
    if (Binary(b, n, encoding)) {
      binary = true;
      return;
    }
  }
  const char* const bytes = reinterpret_cast<const char*>(b);
  if (encoding == 3 || encoding == 4) {
    if (n % 2) carry.assign(1, bytes[--n]);
    std::wstring decoded(n / 2, L'\0');
    for (size_t i = 0; i < decoded.size(); ++i) {
      const unsigned char lo = b[2 * i], hi = b[2 * i + 1];
      decoded[i] = static_cast<wchar_t>(encoding == 3 ? (lo | (hi << 8)) : ((lo << 8) | hi));
    }
    SplitDecodedInto(std::move(decoded), &partial, lines);
    return;
  }
  if (encoding == 2) {
    const size_t tail = Cp936TailLength(b, n);
    carry.assign(bytes + n - tail, tail);
    Cp936LinesInto(b, n - tail, &partial, lines);
    return;
  }
  // Undecided or UTF-8: a valid chunk never ends inside a character, so
  // cutting an incomplete tail first changes no verdict and one strict pass
  // decides; the tail is put back when the chunk turns out to be code page
  // 936 (the first chunk), kept as the carry otherwise.
  const size_t tail = Utf8TailLength(b, n);
  if (Utf8Walk<false>(b, b + n - tail, nullptr) != kFault) {
    encoding = 1;
    carry.assign(bytes + n - tail, tail);
    Utf8LinesInto(b, b + n - tail, &partial, lines);
  } else if (encoding == 0) {
    encoding = 2;
    const size_t tail936 = Cp936TailLength(b, n);
    carry.assign(bytes + n - tail936, tail936);
    Cp936LinesInto(b, n - tail936, &partial, lines);
  } else {
    carry.assign(bytes + n - tail, tail);
    Cp936LinesInto(b, n - tail, &partial, lines);
  }
}

void ZemTextDecoder::Finish(std::vector<std::wstring>* lines) {
  if (!partial.empty()) lines->push_back(std::move(partial));
  partial.clear();
}
