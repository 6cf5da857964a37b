// Path helpers against their tables, and drive facts against the system.
#include <gtest/gtest.h>

#include "engine/foundation/win32.h"
#include "engine/foundation/memory/sysutil.h"
#include "engine/textkit/files/drives.h"
#include "engine/textkit/files/paths.h"

using namespace tolvar_file;

TEST(Paths, IsValidFullPathTable) {
  const struct {
    const wchar_t* path;
    int valid;
  } cases[] = {
      {L"c:", 1},          {L"C:\\a\\b.txt", 1}, {L"\\\\server\\share", 1}, {L"z:relative", 1},
      {L"1:\\a", 0},       {L"C:\\a?b", 0},      {L"C:\\a\\b:c", 0},        {L"\\\\?\\C:\\x", 0},
      {L"", 0},            {L"C", 0},            {L"\\single", 0},          {L"C:\\a|b", 0},
      {L"C:\\a\"b", 0},    {L"C:\\a<b", 0},      {L"C:\\a>b", 0},           {L"C:\\a*", 0},
      {L"relative\\x", 0}, {L"/c/x", 0},
  };
  // A drive letter with a colon is enough, so "c:" and "z:relative" pass, and so does a \\server
  // path. A second colon, as in C:\a\b:c, a wildcard, a quote, a pipe or an angle bracket refuses
  // the path.
  for (const auto& c : cases) EXPECT_EQ(IsValidFullPath(c.path), c.valid) << c.path;
}

TEST(Paths, ToAbsolutePathTable) {
  // Relative bases are expected under this folder, which depends on where the test runs. The
  // expected texts append to it directly, hence the check for its closing backslash.
  const Text program = zem::GetProgramFolder();
  ASSERT_FALSE(program.empty());
  ASSERT_EQ(program.back(), L'\\');
  const struct {
    Text base, name;
    int convert;
    Text expected;
  } cases[] = {
      {L"D:\\data", L"sub/x.txt", 1, L"D:\\data\\sub\\x.txt"},
      {L"D:\\data", L"sub/x.txt", 0, L"D:\\data\\sub/x.txt"},
      {L"D:\\data\\", L"\\\\x", 0, L"D:\\data\\x"},
      {L"D:\\data\\", L"a\\\\b//c", 1, L"D:\\data\\a\\b\\c"},
      {L"D:\\data", L"a//b", 0, L"D:\\data\\a//b"},  // only a backslash before it drops a slash
      {L"D:\\data", L"", 1, L""},
      {L"", L"", 0, L""},
      {L"cache", L"index.dat", 0, program + L"cache\\index.dat"},
      {L"", L"index.dat", 0, program + L"index.dat"},
      {L"D:\\", L"..\\x", 0, L"D:\\..\\x"},  // dot segments are not resolved
      {L"\\\\srv\\share", L"f", 0, L"\\\\srv\\share\\f"},
  };
  // With conversion on, slashes turn into backslashes before repeats are dropped, so a\\b//c ends
  // as a\b\c. With it off, a//b survives. The leading pair of \\srv\share is kept, and an empty
  // name gives an empty result whatever the base.
  for (const auto& c : cases)
    EXPECT_EQ(ToAbsolutePath(c.base, c.name, c.convert), c.expected) << c.base << L" + " << c.name;
}

TEST(Paths, ParentFolderSplitPathAndBackslash) {
  EXPECT_EQ(GetParentFolder(L"C:\\a\\b\\"), L"C:\\a\\");
  EXPECT_EQ(GetParentFolder(L"C:\\a\\b.txt"), L"C:\\a\\");
  EXPECT_EQ(GetParentFolder(L"C:\\a\\"), L"C:\\");
  EXPECT_EQ(GetParentFolder(L"C:\\"), L"");
  EXPECT_EQ(GetParentFolder(L"b.txt"), L"");
  EXPECT_EQ(GetParentFolder(L""), L"");
  EXPECT_EQ(GetParentFolder(L"C:/a/b"), L"");  // only '\' separates

  const struct {
    Text path, name, folder;
  } splits[] = {
      {L"C:\\a\\b.txt", L"b.txt", L"C:\\a\\"},
      {L"C:\\a\\", L"a", L"C:\\"},
      {L"b.txt", L"b.txt", L""},
      {L"\\\\srv\\share\\x", L"x", L"\\\\srv\\share\\"},
      {L"C:\\a\\\\", L"", L"C:\\a\\"},  // an empty segment between two backslashes counts
      {L"", L"", L""},
  };
  for (const auto& s : splits) {
    // Filled beforehand to show that both outputs are overwritten, even when the result is empty.
    Text name = L"junk", folder = L"junk";
    SplitPath(s.path, name, &folder);
    EXPECT_EQ(name, s.name) << s.path;
    EXPECT_EQ(folder, s.folder) << s.path;
    Text nameOnly = L"junk";
    SplitPath(s.path, nameOnly, nullptr);
    EXPECT_EQ(nameOnly, s.name);
  }

  // Appending is repeatable: an empty text becomes a single backslash, and a text that already
  // ends in one is left alone.
  Text t;
  AppendBackslash(t);
  EXPECT_EQ(t, L"\\");
  AppendBackslash(t);
  EXPECT_EQ(t, L"\\");
  t = L"C:";
  AppendBackslash(t);
  EXPECT_EQ(t, L"C:\\");
}

TEST(Paths, GetExtensionAndEndsWith) {
  const struct {
    Text name, ext;
  } cases[] = {
      {L"Photo.JPG", L"jpg"},     {L"archive.tar.gz", L"gz"}, {L"README", L""},         {L"a.b\\c", L""},
      {L"a.b/c", L""},            {L"dot.", L""},             {L".profile", L"profile"}, {L"x. Md \x3000", L"md"},
      {L"C:\\d.ir\\f.Txt", L"txt"}, {L"\x4E2D.\x6587", L"\x6587"}, {L"", L""},
  };
  // The extension is what follows the last dot, lower-cased and with blanks trimmed, including the
  // wide space U+3000. A separator after that dot, either kind, means there is none.
  for (const auto& c : cases) EXPECT_EQ(GetExtension(c.name), c.ext) << c.name;

  // The last argument asks for case to count. A suffix longer than the text is a plain mismatch,
  // and an empty one matches.
  EXPECT_EQ(TextEndsWith(L"a.LNK", L".lnk", 0), 1);
  EXPECT_EQ(TextEndsWith(L"a.LNK", L".lnk", 1), 0);
  EXPECT_EQ(TextEndsWith(L"abc", L"", 1), 1);
  EXPECT_EQ(TextEndsWith(L"ab", L"abc", 0), 0);
  EXPECT_EQ(TextEndsWith(L"abc", L"abc", 1), 1);
}

TEST(Drives, ListsAgreeWithTheSystem) {
  const TextArray letters = GetLogicalDriveLetters();
  ASSERT_FALSE(letters.empty());
  Text joined;
  for (const Text& l : letters) {
    ASSERT_EQ(l.size(), 1u);
    joined += l + L",";
  }
  // The separator follows each letter, the last one too: drives C and D give "C,D,".
  EXPECT_EQ(GetLogicalDriveLettersText(L","), joined);
  EXPECT_EQ(GetLogicalDriveLettersText(L""), [&] {
    Text s;
    for (const Text& l : letters) s += l;
    return s;
  }());

  // The system drive is listed, is fixed and has a file-system name.
  const wchar_t system = GetSystemDriveLetter();
  ASSERT_GE(system, L'A');
  ASSERT_LE(system, L'Z');
  EXPECT_NE(joined.find(system), Text::npos);
  EXPECT_EQ(GetDriveTypeOfLetter(system), static_cast<uint32_t>(DRIVE_FIXED));
  wchar_t fs[32] = {};
  // GetVolumeInformationW wants a root path with its closing backslash.
  const wchar_t root[] = {system, L':', L'\\', 0};
  ASSERT_TRUE(GetVolumeInformationW(root, nullptr, 0, nullptr, nullptr, nullptr, fs, 31));
  EXPECT_EQ(GetVolumeFileSystemName(system), Text(fs));
  EXPECT_FALSE(GetVolumeFileSystemName(system).empty());

  EXPECT_EQ(GetVolumeFileSystemName(0), L"");
  // A letter with no drive behind it.
  wchar_t unused = 0;
  // Stops at the first free letter. If B to Z are all taken, the assertion below ends the test
  // before the checks that need an absent drive.
  for (wchar_t c = L'B'; c <= L'Z' && !unused; ++c)
    if (joined.find(c) == Text::npos) unused = c;
  ASSERT_NE(unused, 0);
  EXPECT_EQ(GetDriveTypeOfLetter(unused), static_cast<uint32_t>(DRIVE_NO_ROOT_DIR));
  EXPECT_EQ(GetVolumeFileSystemName(unused), L"");

  // Local drive paths: a local drive letter, a colon and a backslash.
  EXPECT_EQ(IsLocalDrivePath(Text(1, system) + L":\\x\\y.dll"), 1);
  // Adding 32 turns an ASCII capital into its small letter, C (67) into c (99). The range checks
  // above make that valid here.
  EXPECT_EQ(IsLocalDrivePath(Text(1, static_cast<wchar_t>(system + 32)) + L":\\"), 1);
  EXPECT_EQ(IsLocalDrivePath(Text(1, unused) + L":\\x.dll"), 0);  // no drive there
  for (const wchar_t* p : {L"\\\\server\\share\\x.dll", L"\\\\?\\UNC\\server\\x", L"\\\\?\\C:\\x", L"\\\\.\\C:",
                           L"C:", L"C:x.dll", L"C:/x.dll", L"1:\\x", L""})
    EXPECT_EQ(IsLocalDrivePath(p), 0) << p;
}

TEST(Drives, FileTimeToLocalOleDate) {
  // 2000-01-01 00:00 UTC; the tests run with the time zone fixed to UTC.
  SYSTEMTIME st = {2000, 1, 6, 1, 0, 0, 0, 0};
  FILETIME ft;
  ASSERT_TRUE(SystemTimeToFileTime(&st, &ft));
  TIME_ZONE_INFORMATION tz;
  GetTimeZoneInformation(&tz);
  // Joins the two halves into one count of 100-nanosecond ticks.
  const uint64_t ticks = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
  // 36526 is 2000-01-01 as an OLE date, in days. Bias is in minutes and is subtracted from UTC to
  // get local time: a bias of -60 would add 60 / 1440 of a day. The tolerance is about a tenth of
  // a second.
  EXPECT_NEAR(FileTimeToLocalOleDate(ticks), 36526.0 - tz.Bias / 1440.0, 1e-6);
  // Beyond what a SYSTEMTIME can hold: the failure date, not 0.0 ("now").
  EXPECT_EQ(FileTimeToLocalOleDate(0xFFFFFFFFFFFFFFFFull), kFailedOleDate);
}
