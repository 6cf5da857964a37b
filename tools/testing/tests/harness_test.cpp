// Checks the machine the test harness gives every test: boxes are recorded,
// the Linux root is not reachable as a drive, and the build folder is T:.
#include <gtest/gtest.h>

#include "engine/foundation/message_box.h"
#include "engine/foundation/win32.h"

TEST(Harness, MessageBoxesAreRecordedNotShown) {
  zem::TakeRecordedMessageBoxes();
  EXPECT_EQ(zem::ShowMessageBox(L"内容", MB_OK | MB_ICONERROR, L"标题"), IDOK);
  auto boxes = zem::TakeRecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, L"内容");
  EXPECT_EQ(boxes[0].caption, L"标题");
  EXPECT_EQ(boxes[0].type, unsigned(MB_OK | MB_ICONERROR));
}

TEST(Harness, NoDriveForTheLinuxRoot) {
  EXPECT_EQ(GetDriveTypeW(L"Z:\\"), unsigned(DRIVE_NO_ROOT_DIR));
  EXPECT_NE(GetDriveTypeW(L"C:\\"), unsigned(DRIVE_NO_ROOT_DIR));
}

TEST(Harness, TestsRunFromTheBuildDrive) {
  wchar_t path[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
  EXPECT_EQ(towupper(path[0]), L'T') << "module path: " << std::wstring(path).size();
}
