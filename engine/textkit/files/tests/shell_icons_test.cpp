// Shell icons as PNG (real files, drives and shortcuts made through
// IShellLinkW), indirect strings with their local-module rule, file
// information and size texts.
#include <gtest/gtest.h>

#include "engine/foundation/win32.h"
#include "engine/foundation/memory/sysutil.h"

#include <objidl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <shobjidl.h>

#include <cstring>
#include <atomic>
#include <thread>
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/gdiplus_images_win32.h"
#include "engine/textkit/files/paths.h"
#include "engine/textkit/files/shell_icons.h"
#include "engine/textkit/files/tests/test_tree.h"

#include <gdiplus.h>

using namespace tolvar_file;
using files_test::TempTree;

namespace {

// Keeps the thread in a single-threaded COM apartment for as long as the object lives.
struct Com {
  Com() { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  ~Com() { CoUninitialize(); }
};

bool MakeShortcut(const Text& linkPath, const Text& target) {
  // Declared first so that it is destroyed last: both interfaces must be released while COM is
  // still initialized.
  Com com;
  IShellLinkW* link = nullptr;
  if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link))))
    return false;
  bool ok = SUCCEEDED(link->SetPath(target.c_str()));
  IPersistFile* file = nullptr;
  // Each step runs only if the ones before it succeeded, so file stays null unless the query
  // worked, and one clean-up path serves all outcomes.
  ok = ok && SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)));
  ok = ok && SUCCEEDED(file->Save(linkPath.c_str(), TRUE));
  if (file) file->Release();
  link->Release();
  return ok;
}

// Drops the last character without looking at it, so the folder must end with a backslash.
Text NoSlashOf(const Text& folder) { return folder.substr(0, folder.size() - 1); }

// The first byte is widened to unsigned before the shift because a value of 0x80 or more would
// reach the sign bit of an int. Bytes 00 00 01 2C give 300.
uint32_t BigEndian32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

// Checks the PNG signature and IHDR; gives width and height.
bool PngSize(const ByteBuffer& png, uint32_t* w, uint32_t* h) {
  static const uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // 33 bytes are the 8-byte signature plus the whole IHDR chunk: 4 length, 4 type, 13 data and 4
  // checksum. The type thus sits at 12, the width at 16 and the height at 20. The size test comes
  // first so nothing is read past the end.
  if (png.size() < 33 || std::memcmp(png.data(), kSig, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
    return false;
  *w = BigEndian32(png.data() + 16);
  *h = BigEndian32(png.data() + 20);
  return true;
}

// Decodes a PNG with GDI+ and counts pixels that are not fully transparent.
int OpaquePixels(const ByteBuffer& png) {
  // -1 means the picture could not be decoded and 0 means it is blank; callers that expect more
  // than 0 reject both.
  if (!EnsureGdiplusStarted()) return -1;
  IStream* stream = SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
  if (!stream) return -1;
  Gdiplus::GpBitmap* bitmap = nullptr;
  int count = -1;
  if (Gdiplus::DllExports::GdipCreateBitmapFromStream(stream, &bitmap) == Gdiplus::Ok) {
    UINT w = 0, h = 0;
    Gdiplus::DllExports::GdipGetImageWidth(bitmap, &w);
    Gdiplus::DllExports::GdipGetImageHeight(bitmap, &h);
    count = 0;
    for (UINT y = 0; y < h; ++y)
      for (UINT x = 0; x < w; ++x) {
        Gdiplus::ARGB c = 0;
        Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, x, y, &c);
        // The top byte is alpha, so partly transparent pixels count as well.
        if (c >> 24) ++count;
      }
    // GDI+ may read from the stream for as long as the bitmap exists, so the bitmap goes first and
    // the stream after it.
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
  }
  stream->Release();
  return count;
}

}  // namespace

TEST(ShellIcons, PngOfFilesFoldersAndDrives) {
  TempTree t;
  t.WriteFile(L"doc.txt", "text");
  const struct {
    Text path;
    int size;
  } cases[] = {
      {t.Path(L"doc.txt"), 32},
      {t.Root(), 16},  // a folder, with its trailing backslash
      {NoSlashOf(t.Root()), 48},
      {Text(1, GetSystemDriveLetter()) + L":", 32},  // a bare drive
  };
  for (const auto& c : cases) {
    const ByteBuffer png = GetPathIconPng(c.path, c.size, c.size);
    uint32_t w = 0, h = 0;
    // Stops at a bad header, since the width, height and pixel checks below would say nothing
    // useful.
    ASSERT_TRUE(PngSize(png, &w, &h)) << c.path;
    EXPECT_EQ(w, static_cast<uint32_t>(c.size)) << c.path;
    EXPECT_EQ(h, static_cast<uint32_t>(c.size)) << c.path;
    EXPECT_GT(OpaquePixels(png), 0) << c.path;  // not a blank image
  }
  // A missing path gives an empty buffer rather than some generic icon.
  EXPECT_TRUE(GetPathIconPng(t.Path(L"missing.txt"), 32, 32).empty());
  EXPECT_TRUE(GetPathIconPng(L"", 32, 32).empty());
  // The backslash matters: "C:" alone means the current folder on that drive, while "C:\" is its
  // root.
  EXPECT_EQ(IconTargetOf(Text(1, GetSystemDriveLetter()) + L":"), Text(1, GetSystemDriveLetter()) + L":\\");
}

// Disabled: under Wine the shell's icon calls still hang now and then when
// several threads start at once (seen in a full parallel test run), and a hung
// test costs the whole time-out. Run it by hand with --gtest_also_run_disabled_tests.
TEST(ShellIcons, DISABLED_ManyThreadsAtOnce) {
  // The first GDI+ start and COM set-up happen on several threads together.
  // (Under Wine this hung about one run in five until the image-list stand-in
  // was made one thread at a time.)
  TempTree t;
  t.WriteFile(L"a.txt", "a");
  t.WriteFile(L"b.ini", "b");
  std::vector<std::thread> threads;
  // Atomic because four threads add to it. Failures are only counted in the threads and judged
  // after they have joined.
  std::atomic<int> good{0};
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&, i] {
      // The sum i + k makes neighbouring threads ask for different files in the same round, and
      // each thread switches file from round to round.
      for (int k = 0; k < 3; ++k) {
        uint32_t w = 0, h = 0;
        const ByteBuffer png = GetPathIconPng(t.Path((i + k) % 2 ? L"a.txt" : L"b.ini"), 24, 24);
        if (PngSize(png, &w, &h) && w == 24 && h == 24) ++good;
      }
    });
  // The threads use t and good by reference, so all must end before either goes out of scope. Four
  // threads with three rounds each give the 12 expected below.
  for (auto& th : threads) th.join();
  EXPECT_EQ(good.load(), 12);
}

TEST(ShellIcons, ShortcutTargetsOnlyLocalAndExisting) {
  TempTree t;
  t.WriteFile(L"target.txt", "t");
  t.WriteFile(L"doomed.txt", "d");
  ASSERT_TRUE(MakeShortcut(t.Path(L"good.lnk"), t.Path(L"target.txt")));
  ASSERT_TRUE(MakeShortcut(t.Path(L"dangling.lnk"), t.Path(L"doomed.txt")));
  // The target exists while the link is saved and is removed only now, which leaves a well-formed
  // link to nothing.
  ASSERT_TRUE(DeleteFileW(t.Path(L"doomed.txt").c_str()));
  // The result is the target when the link may be followed and the given path itself otherwise, so
  // each refusal below expects its own input back.
  EXPECT_EQ(IconTargetOf(t.Path(L"good.lnk")), t.Path(L"target.txt"));
  EXPECT_EQ(IconTargetOf(t.Path(L"GOOD.LNK")), t.Path(L"target.txt"));  // the suffix test ignores case
  EXPECT_EQ(IconTargetOf(t.Path(L"dangling.lnk")), t.Path(L"dangling.lnk"));
  // A shortcut whose target is a network path is never followed.
  if (MakeShortcut(t.Path(L"remote.lnk"), L"\\\\tolvar-test-host\\share\\x.txt")) {
    // Reached only if the shell agreed to save such a link; otherwise this rule goes untested in
    // that run.
    EXPECT_EQ(IconTargetOf(t.Path(L"remote.lnk")), t.Path(L"remote.lnk"));
  }
  // A file that only looks like a shortcut keeps its own icon.
  t.WriteFile(L"fake.lnk", "not a link");
  EXPECT_EQ(IconTargetOf(t.Path(L"fake.lnk")), t.Path(L"fake.lnk"));
  // Whether the link is followed or falls back to itself, an icon must still come out.
  for (const wchar_t* name : {L"good.lnk", L"dangling.lnk", L"fake.lnk"}) {
    uint32_t w = 0, h = 0;
    EXPECT_TRUE(PngSize(GetPathIconPng(t.Path(name), 32, 32), &w, &h)) << name;
  }
}

TEST(ShellIcons, EncodingAndIconConversions) {
  ASSERT_TRUE(EnsureGdiplusStarted());
  // A system icon loaded with a null instance is shared, so this test does not destroy it.
  HICON icon = LoadIconW(nullptr, IDI_APPLICATION);
  ASSERT_NE(icon, nullptr);
  GdiplusBitmap* bitmap = nullptr;
  ASSERT_TRUE(IconToBitmapWithAlpha(icon, &bitmap));
  for (const wchar_t* mime : {L"image/png", L"", L"image/jpeg"}) {
    HGLOBAL data = nullptr;
    size_t bytes = 0;
    ASSERT_TRUE(EncodeBitmapToMemory(bitmap, mime, &data, &bytes)) << mime;
    ASSERT_GT(bytes, 4u);
    // As the handle is read directly as a pointer, the block has to be fixed global memory.
    const uint8_t* p = static_cast<const uint8_t*>(static_cast<void*>(data));
    if (wcscmp(mime, L"image/jpeg") == 0) {
      EXPECT_EQ(p[0], 0xFF);
      // JPEG data starts with FF D8. The empty type goes to the other branch, where the second
      // byte of a PNG signature is 'P'.
      EXPECT_EQ(p[1], 0xD8);
    } else {
      EXPECT_EQ(p[1], 'P');
    }
    GlobalFree(data);
  }
  HGLOBAL data = reinterpret_cast<HGLOBAL>(1);
  size_t bytes = 7;
  EXPECT_FALSE(EncodeBitmapToMemory(bitmap, L"image/none", &data, &bytes));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(bytes, 0u);
  // The cast picks the overload: a bare nullptr would fit both the bitmap and the holder form.
  EXPECT_FALSE(EncodeBitmapToMemory(static_cast<GdiplusBitmap*>(nullptr), L"image/png", &data, &bytes));
  ReleaseBitmap(&bitmap);
  EXPECT_EQ(bitmap, nullptr);
  // The first release set the pointer to null, and releasing that null again must do nothing.
  ReleaseBitmap(&bitmap);

  GdiplusBitmap* none = reinterpret_cast<GdiplusBitmap*>(1);
  EXPECT_FALSE(IconToBitmapWithAlpha(nullptr, &none));
  EXPECT_EQ(none, nullptr);
  GdiplusBitmap* plain = IconToBitmap(icon);
  EXPECT_NE(plain, nullptr);
  ReleaseBitmap(&plain);
  EXPECT_EQ(IconToBitmap(nullptr), nullptr);
}

TEST(IndirectStrings, LocalModulesOnly) {
  EXPECT_EQ(LoadIndirectString(L"plain text"), L"plain text");
  EXPECT_EQ(LoadIndirectString(L""), L"");
  wchar_t exe[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // A negative number after the comma is a resource identifier, so this asks for string 101 of the
  // running test program, which must carry that string.
  const Text local = L"@" + Text(exe) + L",-101";
  EXPECT_EQ(LoadIndirectString(local), L"Tolvar test folder");
  // Text after the semicolon is a comment. Its comma must not be mistaken for the one that
  // separates the module from the number.
  EXPECT_EQ(LoadIndirectString(local + L";a comment, with a comma"), L"Tolvar test folder");
  const Text refused[] = {
      L"@\\\\tolvar-test-host\\share\\evil.dll,-1",
      L"@\\\\?\\UNC\\tolvar-test-host\\share\\evil.dll,-1",
      L"@\\\\.\\pipe\\x,-1",
      L"@relative\\evil.dll,-1",
      L"@%ZEM_TEST_REMOTE%\\evil.dll,-1",
      L"@{\\\\tolvar-test-host\\share\\x.pri?ms-resource://x}",
  };
  // Set before the loop, because the variable turns a harmless-looking entry into a network path.
  // It is refused only if the path is judged after expansion.
  SetEnvironmentVariableW(L"ZEM_TEST_REMOTE", L"\\\\tolvar-test-host\\share");
  for (const Text& s : refused) EXPECT_EQ(LoadIndirectString(s), L"") << s;
  // Environment variables that expand to a local path are allowed.
  const Text folder = zem::GetProgramFolder();
  // The closing backslash is cut off because the text built below supplies its own.
  SetEnvironmentVariableW(L"ZEM_TEST_LOCAL", folder.substr(0, folder.size() - 1).c_str());
  // Takes the file name by length alone, which relies on the program folder being the exact start
  // of the module path.
  const Text exeName = Text(exe).substr(folder.size());
  EXPECT_EQ(LoadIndirectString(L"@%ZEM_TEST_LOCAL%\\" + exeName + L",-101"), L"Tolvar test folder");
  EXPECT_EQ(LoadIndirectString(L"@" + Text(exe) + L",-999"), L"");  // no such string
}

TEST(FileInfo, AttributesSizesAndTimes) {
  TempTree t;
  t.WriteFile(L"five.bin", "12345");
  // A size no file can have, so a call that leaves it unwritten is noticed.
  int64_t size = -7;
  uint32_t attrs = 0;
  double c = 0, a = 0, w = 0;
  ASSERT_EQ(GetFileAttributesInfo(t.Path(L"five.bin"), &size, &attrs, &c, &a, &w), 1);
  EXPECT_EQ(size, 5);
  EXPECT_EQ(attrs & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // As an OLE date, 40000 lies in July 2009. A file written just now is later, while an output
  // left at 0 fails.
  EXPECT_GT(w, 40000.0);
  EXPECT_GT(c, 40000.0);
  EXPECT_GT(a, 40000.0);
  ASSERT_EQ(GetFileAttributesInfo(t.Root(), &size, &attrs, nullptr, nullptr, nullptr), 1);
  // The variable still held 5 from the file, so this shows that a folder's size is written as 0,
  // not skipped.
  EXPECT_EQ(size, 0);
  EXPECT_NE(attrs & FILE_ATTRIBUTE_DIRECTORY, 0u);
  EXPECT_EQ(GetFileAttributesInfo(t.Path(L"five.bin"), nullptr, nullptr, nullptr, nullptr, nullptr), 1);
  // Missing: 0, outputs untouched.
  size = -7;
  // Fresh marker values: a failed call must leave what the caller had.
  attrs = 99;
  w = 1.5;
  EXPECT_EQ(GetFileAttributesInfo(t.Path(L"missing"), &size, &attrs, nullptr, nullptr, &w), 0);
  EXPECT_EQ(size, -7);
  EXPECT_EQ(attrs, 99u);
  EXPECT_EQ(w, 1.5);
}

TEST(FileSizeText, Table) {
  const struct {
    int64_t size;
    const wchar_t* text;
  } cases[] = {
      {0, L"0 Byte"},
      {1023, L"1023 Byte"},
      {1024, L"1 KB"},
      {1029, L"1 KB"},
      {1034, L"1.01 KB"},
      {1536, L"1.5 KB"},
      {1048575, L"1024 KB"},
      {1048576, L"1 MB"},
      {-1, L""},
      {-5, L"-5 Byte"},
      {-2000, L"-2000 Byte"},
      {int64_t(1) << 60, L"MaxSize"},
      {(int64_t(1) << 50) * 3 / 2, L"1.5 PB"},
      {int64_t(5) << 30, L"5 GB"},
      {1127, L"1.1 KB"},
      {-(int64_t(1) << 61), L"-2.30584300921369E+18 Byte"},
      {INT64_MIN, L"-9.22337203685478E+18 Byte"},
      {INT64_MAX, L"MaxSize"},
  };
  // The unit is chosen before rounding to two decimals, so 1048575 shows as 1024 KB, not 1 MB.
  // 1029 / 1024 = 1.0049 drops to 1, and 1034 / 1024 = 1.0098 becomes 1.01. Negative sizes stay in
  // bytes, with 15 significant digits once they are huge; -1 alone gives an empty text. From 2 to
  // the power 60 the listed sizes read MaxSize.
  for (const auto& c : cases) EXPECT_EQ(FormatFileSize(c.size), c.text) << c.size;
}
