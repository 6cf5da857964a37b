// The reader's decoding chunk by chunk: byte-order marks, the binary test,
// strict UTF-8 with carry bytes, code page 936, partial and over-long lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "app/preview/loaders/text_reader.h"

namespace {

TEST(TextDecoding, Utf8CarryTail) {
  struct Case {
    std::string in, kept, carried;
  };
  // E4 leads a three-byte character: with only B8 behind it both bytes move to the carry, and with
  // AD as well the character is complete and stays.
  const Case cases[] = {
      {"abc", "abc", ""},
      {"a\xE4\xB8", "a", "\xE4\xB8"},
      {"a\xE4\xB8\xAD", "a\xE4\xB8\xAD", ""},
      {"a\xF0\x9F\x98", "a", "\xF0\x9F\x98"},
      {"a\xC3", "a", "\xC3"},
      {"\x80\x80", "\x80\x80", ""},              // only continuation bytes
      {"a\x80\x80\x80\x80", "a\x80\x80\x80\x80", ""},  // more than three
      {"a\xFF\x80", "a\xFF\x80", ""},            // a lead that needs nothing
      {"", "", ""},
  };
  for (const Case& c : cases) {
    // The junk must be gone afterwards, even where nothing is carried: the function replaces the
    // carry and does not append to it.
    std::string bytes = c.in, carry = "junk";
    ZemUtf8CarryTail(&bytes, &carry);
    EXPECT_EQ(bytes, c.kept);
    EXPECT_EQ(carry, c.carried);
  }
}

// Passing a decoder lets the caller look at its encoding, carry and binary flag afterwards. Finish
// has already run by then, so an unterminated last line is among the lines.
std::vector<std::wstring> Decode(const std::vector<std::string>& chunks, ZemTextDecoder* d = nullptr) {
  ZemTextDecoder local;
  if (!d) d = &local;
  std::vector<std::wstring> lines;
  for (const std::string& c : chunks) d->Feed(c, &lines);
  d->Finish(&lines);
  return lines;
}

TEST(TextDecoding, SmallFiles) {
  EXPECT_TRUE(Decode({}).empty());
  EXPECT_EQ(Decode({"A"}), std::vector<std::wstring>{L"A"});
  // Only a CR directly before the LF belongs to the line break; the one inside the second line is
  // text.
  EXPECT_EQ(Decode({"a\r\nb\rc\n"}), (std::vector<std::wstring>{L"a", L"b\rc"}));
  EXPECT_EQ(Decode({"\xEF\xBB\xBFx\ny"}), (std::vector<std::wstring>{L"x", L"y"}));
  ZemTextDecoder d;
  Decode({"\xE4\xB8\xAD\n"}, &d);
  EXPECT_EQ(d.encoding, 1);
}

TEST(TextDecoding, Utf8CharacterAcrossTheChunkBoundary) {
  // 262,143 letters put E4 at the last place of a 262,144-byte chunk, with B8 AD at the start of
  // the next.
  std::string file(262143, 'a');
  file += "\xE4\xB8\xAD\nz";
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed(file.substr(0, 262144), &lines);
  EXPECT_TRUE(lines.empty());
  EXPECT_EQ(d.carry, "\xE4");
  EXPECT_EQ(d.partial.size(), 262143u);
  EXPECT_EQ(d.encoding, 1);
  d.Feed(file.substr(262144), &lines);
  d.Finish(&lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::wstring(262143, L'a') + L"\x4E2D");
  EXPECT_EQ(lines[1], L"z");
}

TEST(TextDecoding, Utf16OddLengthCarriesTheLastByte) {
  ZemTextDecoder d;
  // The literal is split after FE because a hex escape would swallow the following letter a. The
  // explicit length keeps the zero bytes, at which the plain constructor would stop.
  const std::vector<std::wstring> le = Decode({std::string("\xFF\xFE" "a\0b", 5)}, &d);
  EXPECT_EQ(d.encoding, 3);
  // Finish leaves half a code unit in the carry and makes no text of it.
  EXPECT_EQ(d.carry, "b");
  EXPECT_EQ(le, std::vector<std::wstring>{L"a"});
  ZemTextDecoder be;
  EXPECT_EQ(Decode({std::string("\xFE\xFF\0a\0\n\0b", 8)}, &be), (std::vector<std::wstring>{L"a", L"b"}));
  EXPECT_EQ(be.encoding, 4);
}

TEST(TextDecoding, BinaryInTheFirst4096Bytes) {
  ZemTextDecoder d;
  // After the mark the bytes are 61 00, 00 00, 62 00. The zero in the first unit is just the high
  // half of a letter; the second unit is zero as a whole, and that makes the file binary.
  EXPECT_TRUE(Decode({std::string("\xFF\xFE" "a\0\0\0b\0", 8)}, &d).empty());
  EXPECT_TRUE(d.binary);
  ZemTextDecoder plain;
  std::string late(5000, 'x');
  late[4500] = '\0';
  Decode({late}, &plain);
  EXPECT_FALSE(plain.binary);  // a zero after the first 4,096 bytes
  ZemTextDecoder z;
  EXPECT_TRUE(Decode({std::string("ab\0cd", 5)}, &z).empty());
  EXPECT_TRUE(z.binary);
  // Later chunks are not tested again.
  ZemTextDecoder later;
  std::vector<std::wstring> lines;
  later.Feed("ok\n", &lines);
  later.Feed(std::string("\0\n", 2), &lines);
  EXPECT_FALSE(later.binary);
}

TEST(TextDecoding, GbkWithoutBomIsCodePage936ForEveryChunk) {
  // "中文" in GBK, then a chunk that ends on a lead byte.
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  // D6 D0 is not valid UTF-8, since D0 is no continuation byte, so the first chunk settles on 936.
  // The last D6 waits and pairs with the D0 of the next chunk.
  d.Feed("\xD6\xD0\xCE\xC4\n\xD6", &lines);
  EXPECT_EQ(d.encoding, 2);
  EXPECT_EQ(d.carry, "\xD6");
  d.Feed("\xD0\n", &lines);
  d.Finish(&lines);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"\x4E2D\x6587", L"\x4E2D"}));
}

TEST(TextDecoding, InvalidUtf8LaterGoesThroughCodePage936ThatChunkOnly) {
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed("abc\n", &lines);
  // Decoded as 936 without changing the encoding, so E4 B8 AD in the next chunk is again read as
  // one UTF-8 character.
  d.Feed("\xD6\xD0\n", &lines);
  d.Feed("\xE4\xB8\xAD\n", &lines);
  EXPECT_EQ(d.encoding, 1);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"abc", L"\x4E2D", L"\x4E2D"}));
}

TEST(TextDecoding, LongLineWithoutBreaks) {
  const std::string chunk(262144, 'a');
  ZemTextDecoder d;
  std::vector<std::wstring> lines;
  d.Feed(chunk, &lines);
  d.Feed(chunk, &lines);
  EXPECT_TRUE(lines.empty());
  // Two chunks are still held back, while the third takes the partial line over the limit and it
  // comes out as a line of its own. The remaining 1,000,000 - 786,432 = 213,568 letters come out
  // with Finish.
  EXPECT_EQ(d.partial.size(), 524288u);
  d.Feed(chunk, &lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].size(), 786432u);
  d.Feed(std::string(1000000 - 3 * 262144, 'a'), &lines);
  d.Finish(&lines);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].size(), 213568u);
}

TEST(TextDecoding, SplitLinesInto) {
  std::vector<std::wstring> lines{L"kept"};
  // The line already in the vector stays, an empty line counts as a line, and of two CRs before
  // the LF just one is removed.
  ZemSplitLinesInto(L"a\r\n\nb\r\r\n", &lines);
  EXPECT_EQ(lines, (std::vector<std::wstring>{L"kept", L"a", L"", L"b\r"}));
}

// ---- The decoders against the system's own conversions ----

std::wstring SystemUtf8(const std::string& b, bool* valid) {
  // One wide character per byte is enough: UTF-8 needs at least as many bytes as UTF-16 units,
  // with four bytes giving at most two.
  std::wstring out(b.size(), L'\0');
  // MultiByteToWideChar treats a length of 0 as an error, so empty input is answered here and
  // counts as valid.
  const int n = b.empty() ? 0
                          : MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, b.data(), static_cast<int>(b.size()),
                                                out.data(), static_cast<int>(out.size()));
  *valid = b.empty() || n > 0;
  out.resize(n > 0 ? n : 0);
  return out;
}

std::wstring System936(const std::string& b) {
  std::wstring out(b.size(), L'\0');
  // Without MB_ERR_INVALID_CHARS the conversion substitutes for pairs it cannot map instead of
  // failing.
  const int n = b.empty() ? 0
                          : MultiByteToWideChar(936, 0, b.data(), static_cast<int>(b.size()), out.data(),
                                                static_cast<int>(out.size()));
  out.resize(n > 0 ? n : 0);
  return out;
}

// The reader's decoding through the system's conversions only: the whole
// first chunk tried as strict UTF-8, then again without an incomplete tail,
// else code page 936 (a lead byte at the end carried).
struct SystemDecoder {
  // 0 undecided, 1 UTF-8, 2 code page 936, 3 UTF-16 little-endian, 4 UTF-16 big-endian. The first
  // Feed that isn't found binary settles it, even an empty one, which gives 1.
  int encoding = 0;
  std::string carry;
  // Decoded text since the last LF, still without a line of its own.
  std::wstring partial;
  bool binary = false;

  void Feed(const std::string& bytesRead, std::vector<std::wstring>* lines) {
    if (binary) return;
    std::string chunk = carry + bytesRead;
    carry.clear();
    bool ok = false;
    std::wstring text;
    if (encoding == 0) {
      if (chunk.rfind("\xFF\xFE", 0) == 0 || chunk.rfind("\xFE\xFF", 0) == 0) {
        encoding = chunk[0] == '\xFF' ? 3 : 4;
        chunk.erase(0, 2);
      } else if (chunk.rfind("\xEF\xBB\xBF", 0) == 0) {
        encoding = 1;
        chunk.erase(0, 3);
      }
      // The 4,096 bytes are counted after the byte-order mark has been removed. In UTF-16 a zero
      // counts only if both bytes of an aligned unit are zero.
      const size_t head = std::min<size_t>(chunk.size(), 4096);
      for (size_t i = 0; i < head; ++i)
        if (chunk[i] == 0 && (encoding < 3 || (i % 2 == 0 && i + 1 < head && chunk[i + 1] == 0))) binary = true;
      if (binary) return;
    }
    if (encoding == 3 || encoding == 4) {
      // An odd last byte waits for its other half, so the loop below can read chunk[i + 1] without
      // a check.
      if (chunk.size() % 2) carry = chunk.substr(chunk.size() - 1), chunk.pop_back();
      for (size_t i = 0; i < chunk.size(); i += 2) {
        const unsigned a = static_cast<unsigned char>(chunk[i]), c = static_cast<unsigned char>(chunk[i + 1]);
        text += static_cast<wchar_t>(encoding == 3 ? a | c << 8 : a << 8 | c);
      }
    } else if (encoding == 0) {
      text = SystemUtf8(chunk, &ok);
      if (!ok) {
        // Works on copies: if the shortened chunk is not UTF-8 either, code page 936 needs all the
        // bytes, the tail included.
        std::string kept = chunk, held;
        ZemUtf8CarryTail(&kept, &held);
        text = SystemUtf8(kept, &ok);
        if (ok) carry = held;
      }
      encoding = ok ? 1 : 2;
      if (!ok) text = System936(CarryLead(&chunk));
    } else if (encoding == 2) {
      text = System936(CarryLead(&chunk));
    } else {
      ZemUtf8CarryTail(&chunk, &carry);
      text = SystemUtf8(chunk, &ok);
      if (!ok) text = System936(chunk);
    }
    // Joining before the search also rejoins a CR LF split between chunks: a partial of "a" and CR
    // followed by LF gives the line "a".
    text = partial + text;
    partial.clear();
    const size_t lastFeed = text.rfind(L'\n');
    if (lastFeed == std::wstring::npos) {
      partial = text;
      if (partial.size() > kZemPartialLineMax) lines->push_back(partial), partial.clear();
      return;
    }
    partial = text.substr(lastFeed + 1);
    // The character at lastFeed is an LF, so find succeeds on every pass and the loop ends just
    // behind it.
    for (size_t start = 0; start <= lastFeed;) {
      const size_t feed = text.find(L'\n', start);
      size_t end = feed;
      if (end > start && text[end - 1] == L'\r') --end;
      lines->push_back(text.substr(start, end - start));
      start = feed + 1;
    }
  }
  // A lead byte of code page 936 left alone at the end goes to the carry.
  std::string CarryLead(std::string* chunk) {
    // Walks from the front because a trail byte can have a lead's value: in D6 D0 the D0 ends a
    // pair, in D6 D0 D6 the last byte stands alone. Looking at the last byte could not tell these
    // apart.
    size_t i = 0;
    while (i < chunk->size()) {
      const unsigned char c = static_cast<unsigned char>((*chunk)[i]);
      if (c < 0x81 || c > 0xFE) {
        ++i;
      } else if (i + 1 < chunk->size()) {
        // Skips the second byte whatever it is, even an LF.
        i += 2;
      } else {
        carry = chunk->substr(i);
        chunk->pop_back();
        break;
      }
    }
    return *chunk;
  }
};

// Feeds both decoders the same pieces; lines, carry and encoding agree at every step.
void ExpectSameAsSystem(const std::vector<std::string>& pieces, const std::string& what) {
  ZemTextDecoder d;
  SystemDecoder s;
  std::vector<std::wstring> got, want;
  for (size_t i = 0; i < pieces.size(); ++i) {
    d.Feed(pieces[i], &got);
    s.Feed(pieces[i], &want);
    ASSERT_EQ(got, want) << what << " piece " << i;
    ASSERT_EQ(d.carry, s.carry) << what << " piece " << i;
    ASSERT_EQ(d.encoding, s.encoding) << what << " piece " << i;
    ASSERT_EQ(d.binary, s.binary) << what << " piece " << i;
  }
  d.Finish(&got);
  // SystemDecoder has no Finish, so its partial line is added here. Bytes still in the carry are
  // left out, which the real decoder's Finish has to match.
  if (!s.partial.empty()) want.push_back(s.partial);
  ASSERT_EQ(got, want) << what;
}

void ExpectDecodersAsSystem(const std::string& b, const std::string& what) {
  bool valid = false;
  const std::wstring utf8 = SystemUtf8(b, &valid);
  std::wstring mine = L"junk";
  EXPECT_EQ(ZemUtf8Strict(b.data(), b.size(), &mine), valid) << what;
  // For invalid input only the return value is compared, not what is left in the output.
  if (valid) {
    EXPECT_EQ(mine, utf8) << what;
  }
  EXPECT_EQ(ZemCp936Decode(b.data(), b.size()), System936(b)) << what;
}

std::string Hex(const std::string& b) {
  std::string h;
  for (unsigned char c : b) h += "0123456789ABCDEF"[c >> 4], h += "0123456789ABCDEF"[c & 15], h += ' ';
  return h;
}

TEST(TextDecoding, EdgeBytesDecodeAsTheSystemDecodes) {
  const std::string cases[] = {
      // valid at each length's ends
      "\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80", "\xEF\xBF\xBF", "\xEF\xBF\xBE",
      "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "\xF3\xBF\xBF\xBF", "\xE4\xB8\xAD\xF0\x9F\x98\x80",
      // stray continuation bytes
      "\x80", "\xBF", "a\x80" "b", "\xE4\xB8\xAD\xAD",
      // overlong forms
      "\xC0\x80", "\xC1\xBF", "\xE0\x80\x80", "\xE0\x9F\xBF", "\xF0\x80\x80\x80", "\xF0\x8F\xBF\xBF",
      // surrogates
      "\xED\xA0\x80", "\xED\xAF\xBF", "\xED\xB0\x80", "\xED\xBF\xBF",
      // above U+10FFFF and bytes that never lead
      "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xF7\xBF\xBF\xBF", "\xF8\x88\x80\x80\x80", "\xFE", "\xFF",
      // truncated inside each length, at the end and before more text
      "\xC3", "\xE4", "\xE4\xB8", "\xF0", "\xF0\x9F", "\xF0\x9F\x98", "\xC3z", "\xE4\xB8z", "\xF0\x9F\x98z",
      "\xE4\xB8\n", "\xE4\n\xB8\xAD",
      // byte-order marks
      "\xEF\xBB\xBF", "\xEF\xBB\xBFx\n", "\xEF\xBB", std::string("\xFF\xFEx\0\n\0", 6),
      std::string("\xFE\xFF\0x\0\n", 6),
      // code page 936: pairs, pairs that map to nothing, a lone lead, 0x80 and 0xFF
      "\xD6\xD0\xCE\xC4", "\x81\x40", "\xFE\xFE", "\xA1\xA1", "\xAA\xA1", "\xD6\x7F", "\xD6\xFF", "\xD6\x0A",
      "\xD6\x20", "\xD6\x30", std::string("\xD6\0\xD0", 3), "\xD6", "a\xD6", "\x80", "\xFF", "\x80\xFF\x81",
      "\xD6\xD0\n\xD6", "\x81\x81\x40", "\xFF\x40\x81",
  };
  for (const std::string& c : cases) {
    const std::string text = c + "\nline\r\n";
    // Each case stands at the very end, behind two ASCII bytes, and in front of more lines, since
    // an incomplete character is carried at the end of a chunk but is an error before other text.
    for (const std::string& b : {c, "ab" + c, text}) {
      ExpectDecodersAsSystem(b, Hex(b));
      ExpectSameAsSystem({b}, Hex(b));
      // Tries each cut between two bytes, so every multi-byte character and CR LF is split at each
      // possible place.
      for (size_t cut = 1; cut < b.size(); ++cut) ExpectSameAsSystem({b.substr(0, cut), b.substr(cut)}, Hex(b));
      // the same bytes after a first chunk that settled UTF-8, and one that settled 936
      ExpectSameAsSystem({"ok\n", b, "\xE4\xB8\xAD\n"}, "after UTF-8: " + Hex(b));
      ExpectSameAsSystem({"\xD6\xD0\n", b, "\xD6\xD0"}, "after 936: " + Hex(b));
    }
  }
}

// Text mostly valid in one encoding, with now and then a byte of anything.
std::string RandomText(std::mt19937& rng, bool gbk) {
  auto pick = [&](unsigned lo, unsigned hi) { return std::uniform_int_distribution<unsigned>(lo, hi)(rng); };
  std::string b;
  const unsigned pieces = pick(0, 60);
  for (unsigned p = 0; p < pieces; ++p) {
    // Of 100 values, 25 give a run of ASCII, 7 a line break, 60 a character of the chosen
    // encoding, 5 a high byte and 3 any byte at all.
    const unsigned kind = pick(0, 99);
    if (kind < 25) {
      for (unsigned n = pick(1, 20); n; --n) b += static_cast<char>(pick(0x20, 0x7E));
    } else if (kind < 32) {
      b += pick(0, 1) ? "\r\n" : "\n";
    } else if (kind < 92 && gbk) {
      b += static_cast<char>(pick(0x81, 0xFE));
      unsigned trail = pick(0x40, 0xFE);
      // 7F is no trail byte in code page 936.
      if (trail == 0x7F) trail = 0x80;
      b += static_cast<char>(trail);
    } else if (kind < 92) {
      const unsigned range = pick(0, 9);
      unsigned cp = range < 2 ? pick(0x80, 0x7FF) : range < 8 ? pick(0x800, 0xFFFF) : pick(0x10000, 0x10FFFF);
      // Surrogates have no valid UTF-8 form, so a fixed character takes their place.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0x4E2D;
      if (cp < 0x800) {
        b += static_cast<char>(0xC0 | cp >> 6);
      } else if (cp < 0x10000) {
        b += static_cast<char>(0xE0 | cp >> 12);
        b += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      } else {
        b += static_cast<char>(0xF0 | cp >> 18);
        b += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        b += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      }
      // The last six bits end all three lengths. For 4E2D the bytes are E0 | 4 = E4, 80 | 38 = B8
      // and 80 | 2D = AD.
      b += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (kind < 97) {
      b += static_cast<char>(pick(0x80, 0xFF));
    } else {
      b += static_cast<char>(pick(0, 0xFF));
    }
  }
  return b;
}

TEST(TextDecoding, RandomBytesDecodeAsTheSystemDecodes) {
  // The fixed seed brings the same inputs back on each run of a build, so a failure can be
  // repeated.
  std::mt19937 rng(20261217);
  for (int i = 0; i < 4000; ++i) {
    const std::string b = RandomText(rng, i % 2);
    ExpectDecodersAsSystem(b, Hex(b));
    // A failed ASSERT in a helper leaves only that helper, so the loop has to check for itself; it
    // stops at the first input that differs.
    if (HasFailure()) return;
    std::vector<std::string> pieces;
    for (size_t at = 0; at < b.size();) {
      // A length of 0 is allowed and feeds an empty piece; as the first piece it settles the
      // encoding before any byte is seen.
      const size_t n = std::uniform_int_distribution<size_t>(0, 12)(rng);
      pieces.push_back(b.substr(at, n));
      at += n;
    }
    ExpectSameAsSystem({b}, Hex(b));
    ExpectSameAsSystem(pieces, "in pieces: " + Hex(b));
    if (HasFailure()) return;
  }
}

}  // namespace
