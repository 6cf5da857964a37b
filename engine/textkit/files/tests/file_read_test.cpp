// Mapped reads, block-wise MD5 with cancellation and failures, and text
// decoding tables.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/foundation/win32.h"
#include "engine/textkit/files/file_read.h"
#include "engine/foundation/memory/bits.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/textkit/files/text_decode.h"
#include "engine/textkit/files/tests/test_tree.h"

using namespace tolvar_file;
using files_test::TempTree;

namespace {

std::string Bytes(std::initializer_list<int> b) {
  std::string s;
  for (int x : b) s.push_back(static_cast<char>(x));
  return s;
}

Text Md5OfString(const std::string& s) {
  namespace md5 = zem::rg_TolvarMoKuai_SuanFa;
  md5::MD5_CTX c;
  md5::MD5Init(c);
  md5::MD5Update(c, s.data(), static_cast<uint32_t>(s.size()));
  return md5::Md5FinalHexUpper(c);
}

HANDLE OpenForHash(const Text& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Counts how often it was asked and says "stop" from the given call on.
struct StopAfter : SearchStopQuery {
  explicit StopAfter(int n) : stopFrom(n) {}
  int IsCancelled() const override { return ++asked >= stopFrom ? 1 : 0; }
  int stopFrom;
  mutable std::atomic<int> asked{0};
};

std::string Pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return s;
}

}  // namespace

TEST(FileMd5, WholeFilesAndBlockEdges) {
  TempTree t;
  const size_t sizes[] = {0, 3, kMd5BlockBytes - 1, kMd5BlockBytes, kMd5BlockBytes + 1, 2 * kMd5BlockBytes};
  for (size_t size : sizes) {
    const std::string data = Pattern(size);
    const Text path = t.Path(L"f" + std::to_wstring(size));
    ASSERT_TRUE(files_test::WriteBytes(path, data));
    HANDLE h = OpenForHash(path);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    StopAfter never(1 << 30);
    EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(h), &never), Md5OfString(data)) << size;
    // Asked once per full block: a file of exactly 1 MiB is asked once, then
    // its second read returns 0 bytes.
    EXPECT_EQ(never.asked.load(), static_cast<int>(size / kMd5BlockBytes)) << size;
    CloseHandle(h);
  }
  // Known answers of RFC 1321, read from files.
  const struct {
    const char* content;
    const wchar_t* hex;
  } known[] = {
      {"", L"D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", L"900150983CD24FB0D6963F7D28E17F72"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       L"57EDF4A22BE3C955AC49DA2E2107B67A"},
  };
  for (const auto& k : known) {
    const Text path = t.Path(L"known.txt");
    ASSERT_TRUE(files_test::WriteBytes(path, k.content));
    HANDLE h = OpenForHash(path);
    EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(h), nullptr), k.hex) << k.content;
    CloseHandle(h);
  }
}

TEST(FileMd5, CancelledOrFailedReadGivesNoDigest) {
  TempTree t;
  const Text path = t.Path(L"big");
  ASSERT_TRUE(files_test::WriteBytes(path, Pattern(3 * kMd5BlockBytes)));
  HANDLE h = OpenForHash(path);
  StopAfter stopFirst(1);
  EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(h), &stopFirst), L"");
  EXPECT_EQ(stopFirst.asked.load(), 1);
  CloseHandle(h);
  // Null search parameters: never cancelled.
  h = OpenForHash(path);
  EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(h), nullptr), Md5OfString(Pattern(3 * kMd5BlockBytes)));
  CloseHandle(h);
  // A handle that cannot be read: the first read fails.
  HANDLE writeOnly = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
  EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(writeOnly), nullptr), L"");
  CloseHandle(writeOnly);
  EXPECT_EQ(FileMd5OfHandle(reinterpret_cast<intptr_t>(INVALID_HANDLE_VALUE), nullptr), L"");
  EXPECT_EQ(SearchMayContinue(nullptr), 1);
}

TEST(FileMapping, MapsWholeFileAndClosesOnce) {
  TempTree t;
  t.WriteFile(L"m.bin", "mapped bytes");
  rg_WenJianYingSheXinXi m;
  m.Close();  // never filled: nothing happens
  EXPECT_EQ(m.view, nullptr);
  ASSERT_TRUE(m.Open(t.Path(L"m.bin")));
  EXPECT_EQ(m.size, 12);
  EXPECT_NE(m.fileHandle, 0);
  EXPECT_NE(m.mappingHandle, 0);
  EXPECT_EQ(std::string(static_cast<const char*>(m.view), 12), "mapped bytes");
  m.Close();
  EXPECT_EQ(m.view, nullptr);
  EXPECT_EQ(m.fileHandle, 0);
  EXPECT_EQ(m.mappingHandle, 0);
  EXPECT_EQ(m.size, 12);  // left as it was
  // A copy copies the values, not the resources.
  rg_WenJianYingSheXinXi copy;
  ASSERT_TRUE(copy.CopyFrom(m));
  EXPECT_TRUE(copy.Equals(m));
  EXPECT_EQ(copy.view, m.view);
  m.Close();
  // The file can be deleted once closed.
  EXPECT_TRUE(DeleteFileW(t.Path(L"m.bin").c_str()));

  t.WriteFile(L"empty.bin", "");
  rg_WenJianYingSheXinXi e;
  EXPECT_FALSE(e.Open(t.Path(L"empty.bin")));
  EXPECT_EQ(e.view, nullptr);
  EXPECT_EQ(e.fileHandle, 0);
  EXPECT_FALSE(e.Open(t.Path(L"missing.bin")));
}

TEST(TextDecode, Table) {
  const struct {
    std::string bytes;
    Text text;
    int encoding;
    int bom;
  } cases[] = {
      {Bytes({0x61, 0x00, 0x62, 0x00}), L"ab", kEncodingUtf16, kBomNone},
      {Bytes({0xD6, 0xD0}), L"\x4E2D", kEncodingGbk, kBomNone},
      {Bytes({0xE4, 0xB8, 0xAD}), L"\x4E2D", kEncodingUtf8, kBomNone},
      // Plain ASCII of even length is not read as ideographs.
      {"ab", L"ab", kEncodingUtf8, kBomNone},
      {"[.ShellClassInfo]\r\n", L"[.ShellClassInfo]\r\n", kEncodingUtf8, kBomNone},
      {"abc", L"abc", kEncodingUtf8, kBomNone},
      {"", L"", kEncodingUtf8, kBomNone},
      {Bytes({0xFF, 0xFE, 0x2D, 0x4E, 0x41}), L"\x4E2D", kEncodingUtf16, kBomUtf16},
      {Bytes({0xFF, 0xFE}), L"", kEncodingUtf16, kBomUtf16},
      {Bytes({0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 0x00, 0x61}), Text(L"\x4E2D\0a", 3), kEncodingUtf8, kBomUtf8},
      {Bytes({0xEF, 0xBB, 0xBF, 0xFF}), L"\xFFFD", kEncodingUtf8, kBomUtf8},
      // Chinese in UTF-16 with an ASCII character: UTF-16.
      {Bytes({0x2D, 0x4E, 0x87, 0x65, 0x31, 0x00}), L"\x4E2D\x6587" L"1", kEncodingUtf16, kBomNone},
      // A zero code unit never lets mark-less bytes pass as UTF-16.
      {Bytes({0x61, 0x00, 0x00, 0x00}), Text(L"a\0\0\0", 4), kEncodingUtf8, kBomNone},
      // GBK text of even length.
      {Bytes({0xD6, 0xD0, 0xCE, 0xC4}), L"\x4E2D\x6587", kEncodingGbk, kBomNone},
  };
  for (const auto& c : cases) {
    Text text = L"junk";
    int bom = -1;
    const int enc = DecodeTextAuto(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &text, &bom);
    EXPECT_EQ(enc, c.encoding) << c.bytes;
    EXPECT_EQ(text, c.text) << c.bytes;
    EXPECT_EQ(bom, c.bom) << c.bytes;
  }
  // Optional outputs may be left out.
  EXPECT_EQ(DecodeTextAuto(reinterpret_cast<const uint8_t*>("\xD6\xD0"), 2, nullptr, nullptr), kEncodingGbk);
}

TEST(TextDecode, CjkSymbolSetHas145Units) {
  int count = 0;
  for (int u = 0; u <= 0xFFFF; ++u) count += zem::IsCjkSymbol(static_cast<wchar_t>(u));
  EXPECT_EQ(count, 145);
  EXPECT_EQ(zem::IsCjkSymbol(0x3001), 1);
  EXPECT_EQ(zem::IsCjkSymbol(0x3000), 0);
  EXPECT_EQ(zem::IsCjkSymbol(0xFFE3), 1);
  // Symbols count as text for mark-less UTF-16: "，中。a" passes.
  const uint8_t bytes[] = {0x0C, 0xFF, 0x2D, 0x4E, 0x02, 0x30, 0x61, 0x00};
  Text text;
  EXPECT_EQ(DecodeTextAuto(bytes, sizeof bytes, &text, nullptr), kEncodingUtf16);
  EXPECT_EQ(text, L"\xFF0C\x4E2D\x3002" L"a");
}

TEST(ReadTextFileAuto, MarksCapsAndMissingFiles) {
  TempTree t;
  const struct {
    const wchar_t* name;
    std::string bytes;
    Text text;
  } cases[] = {
      {L"bom16.ini", Bytes({0xFF, 0xFE, 0x61, 0x00, 0x00, 0x00, 0x62, 0x00}), L"a"},  // ends at the first NUL
      {L"bom16odd.ini", Bytes({0xFF, 0xFE, 0x61, 0x00, 0x62}), L"ab"},              // odd byte: high byte 0
      {L"bomonly.ini", Bytes({0xFF, 0xFE}), L""},
      {L"bom8.ini", Bytes({0xEF, 0xBB, 0xBF, 0xE4, 0xB8, 0xAD, 0x00, 0x61}), L"\x4E2D"},
      {L"gbk.ini", Bytes({0xD6, 0xD0}), L"\x4E2D"},
      {L"plain.ini", "[.ShellClassInfo]\r\nIconIndex=3\r\n", L"[.ShellClassInfo]\r\nIconIndex=3\r\n"},
      {L"empty.ini", "", L""},
  };
  for (const auto& c : cases) {
    t.WriteFile(c.name, c.bytes);
    EXPECT_EQ(ReadTextFileAuto(t.Path(c.name)), c.text) << c.name;
  }
  EXPECT_EQ(ReadTextFileAuto(t.Path(L"missing.ini")), L"");
  EXPECT_EQ(ReadTextFileAuto(t.Root()), L"");  // a folder
  // Larger than the cap: not read at all.
  t.WriteFile(L"big.ini", std::string(5000, 'a'));
  EXPECT_EQ(ReadTextFileAuto(t.Path(L"big.ini"), 4096), L"");
  EXPECT_EQ(ReadTextFileAuto(t.Path(L"big.ini"), 5000).size(), 5000u);
  EXPECT_EQ(ReadTextFileAuto(t.Path(L"big.ini")).size(), 5000u);
}
