// Common places, folder words and the path capsule compiler, over scripted
// places and drives; one case reads the real known folders of the prefix.
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

using Places = SearchBoxTest;

// Valid rows show the rules for building the pattern. Forward slashes become backslashes, a
// trailing one is dropped before \* is added, the drive letter keeps its case, and a path with a
// blank is quoted. Alternatives split at | are expanded one by one, so "C盘|D:\工作" gives two
// patterns, while the empty piece in "D:\a|" rejects the whole value.
TEST_F(Places, PathCapsuleText) {
  places_.env[L"SystemDrive"] = L"C:";
  places_.files.insert(L"C:\\$RECYCLE.BIN");
  struct Case {
    const wchar_t* value;
    const wchar_t* text;  // null: not understood
  } cases[] = {
      {L"C盘|D:\\工作", L"C:\\*|D:\\工作\\*"},
      {L"D:\\my docs", L"\"D:\\my docs\\*\""},
      {L"D:\\", L"D:\\*"},
      {L"d:/a/b", L"d:\\a\\b\\*"},
      {L"D:\\a\\b\\", L"D:\\a\\b\\*"},
      {L"回收站", L"?:\\$RECYCLE.BIN\\*"},
      {L"?:\\$RECYCLE.BIN", L"?:\\$RECYCLE.BIN\\*"},
      {L"桌面", L"C:\\Users\\me\\Desktop\\*"},
      {L"\\\\server\\share", L"\\\\server\\share\\*"},
      {L"D:\\*.pdf", nullptr},
      {L"D:\\a|", nullptr},
      {L"", nullptr},
      {L"工作", nullptr},
      {L"Z盘", nullptr},
      {L"下载", nullptr},
  };
  for (const Case& c : cases) {
    // A marker that no valid row produces. It proves that a rejected value returns false and also
    // leaves the caller's string as it was.
    std::wstring out = L"untouched";
    bool ok = ZemPathCapsuleText(c.value, &out);
    EXPECT_EQ(ok, c.text != nullptr) << U8(c.value);
    EXPECT_EQ(out, c.text ? c.text : L"untouched") << U8(c.value);
  }
}

TEST_F(Places, MissingPlacesAreLeftOut) {
  places_.env[L"SystemDrive"] = L"C:\\x";  // four characters: no recycle-bin place
  places_.files.insert(L"C:\\x\\$RECYCLE.BIN");
  const auto& paths = ZemCommonPlacePaths();
  // A missing place keeps its slot as an empty string, so the indexes stay fixed: Documents is at
  // 2 whether or not Downloads at 1 exists.
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths[0], L"C:\\Users\\me\\Desktop");
  EXPECT_EQ(paths[1], L"");  // no Downloads folder
  EXPECT_EQ(paths[2], L"C:\\Users\\me\\Documents");
  EXPECT_EQ(paths[7], L"");
  std::vector<ZemValueRow> rows;
  ZemCommonPlaceRowsAppend(&rows);
  // One heading plus Desktop and Documents; empty slots give no row.
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].kind, 0);
  EXPECT_EQ(rows[0].label, L"搜索框.路径预设.常用位置");
  EXPECT_EQ(rows[1].value, L"C:\\Users\\me\\Desktop");
  EXPECT_EQ(rows[1].hint, L"C:\\Users\\me\\Desktop");
  EXPECT_EQ(rows[1].label, L"搜索框.路径预设.桌面");
  EXPECT_EQ(rows[2].label, L"搜索框.路径预设.文档");
  std::wstring p;
  EXPECT_FALSE(ZemPathWordResolve(L"下载", &p));
  EXPECT_FALSE(ZemPathWordResolve(L"回收站", &p));
  places_.known.clear();
  // The reset follows the change to the known folders, so that the next append works from the
  // emptied set. With no place left, even the heading row is dropped.
  ZemCommonPlacesResetForTests();
  rows.clear();
  ZemCommonPlaceRowsAppend(&rows);
  EXPECT_TRUE(rows.empty());
}

TEST_F(Places, FolderWords) {
  std::wstring longValue = L"E:\\" + std::wstring(300, L'o');  // longer than 260: read whole
  // The trailing backslash is there on purpose: the folder is registered without it, and the word
  // must resolve to the form without it.
  places_.env[L"OneDrive"] = L"E:\\OneDrive\\";
  places_.env[L"TEMP"] = longValue;
  places_.env[L"SystemRoot"] = L"C:/Windows";
  places_.dirs.insert(L"E:\\OneDrive");
  places_.dirs.insert(longValue);
  places_.dirs.insert(L"C:\\Windows\\System32");
  for (const wchar_t* word : {L"OneDrive", L"ONEDRIVE", L"onedrive"}) {
    std::wstring p;
    EXPECT_TRUE(ZemPathWordResolve(word, &p)) << U8(word);
    EXPECT_EQ(p, L"E:\\OneDrive");
  }
  std::wstring p;
  EXPECT_TRUE(ZemPathWordResolve(L"临时目录", &p));
  EXPECT_EQ(p, longValue);
  EXPECT_TRUE(ZemPathWordResolve(L"系统文件", &p));
  EXPECT_EQ(p, L"C:\\Windows\\System32");
  EXPECT_FALSE(ZemPathWordResolve(L"系统目录", &p));  // C:\Windows itself does not exist here
  EXPECT_FALSE(ZemPathWordResolve(L"收藏夹", &p));    // no USERPROFILE
  EXPECT_FALSE(ZemPathWordResolve(L"", &p));
  // Outer blanks go and the doubled backslash shrinks to one, but a drive root keeps that one.
  EXPECT_EQ(ZemNormalizeFolderPath(L" C:\\\\ "), L"C:\\");
  // The name is the last path component. A drive root has none and shows as the drive, and a lone
  // backslash comes back as it is.
  EXPECT_EQ(ZemFolderDisplayName(L"D:\\a\\b\\"), L"b");
  EXPECT_EQ(ZemFolderDisplayName(L"D:\\"), L"D:");
  EXPECT_EQ(ZemFolderDisplayName(L"\\"), L"\\");
}

// The shell of the test prefix: Desktop and Documents exist.
TEST_F(Places, RealKnownFoldersOfThePrefix) {
  // A null source switches from the scripted places to the real ones, so what follows depends on
  // the machine. That is why Downloads and the recycle bin are printed and not asserted.
  ZemSetPlaceSourceForTests(nullptr);
  const auto& paths = ZemCommonPlacePaths();
  EXPECT_FALSE(paths[0].empty());
  EXPECT_FALSE(paths[2].empty());
  std::cout << "Desktop: " << U8(paths[0]) << "\nDocuments: " << U8(paths[2]) << "\nDownloads: " << U8(paths[1])
            << "\nRecycle bin: " << U8(paths[7]) << "\n";
  EXPECT_TRUE(ZemIsFolderList(paths[0]));
}

}  // namespace
