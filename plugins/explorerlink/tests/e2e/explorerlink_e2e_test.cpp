// explorerlink inside tolvar.exe: the plug-in switched on in the
// configuration, its test build taking its windows from the file source that
// the debug switch names. Typing the folder tag opens its candidate list (the open
// folders); a chosen folder restricts the search to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/base/win32.h"
#include "app/testing/e2e_program.h"
#include "app/testing/screenshot.h"

namespace {

constexpr int kStartMs = 60000;

// The log from `from` on.
std::string LogFrom(size_t from) {
  const std::string all = ZemE2eReadAll(ZemE2eLogPath());
  return from < all.size() ? all.substr(from) : std::string();
}

class ExplorerlinkE2e : public ::testing::Test {
 protected:
  void StartProgram() {
    ASSERT_FALSE(ZemE2eDir().empty()) << "ZEM_E2E_DIR is not set (run through run-e2e.sh)";
    CreateDirectoryW((ZemE2eFolder() + L"\\Config").c_str(), nullptr);
    ASSERT_TRUE(ZemE2eWriteAll(ZemE2eFolder() + L"\\Config\\zem_config.json",
                               "{\"插件\":[{\"标识\":\"explorerlink\",\"启用\":true}]}"));
    const std::wstring windows = ZemE2eDir() + L"\\windows.json";
    ASSERT_TRUE(ZemE2eWriteAll(
        windows,
        "[{\"class\":\"CabinetWClass\",\"path\":\"Y:\\\\Music\\\\2023\\\\Lisbon\",\"location\":\"Lisbon\"},"
        "{\"class\":\"CabinetWClass\",\"path\":\"Y:\\\\Photos\\\\2023\\\\杭州\\\\\",\"location\":\"杭州\"},"
        "{\"class\":\"CabinetWClass\",\"path\":\"Y:\\\\Photos\",\"location\":\"图片\"},"
        "{\"class\":\"Progman\",\"path\":\"Y:\\\\Music\",\"location\":\"桌面\"}]"));
    // The test build of the plug-in reads its windows from the file.
    ASSERT_TRUE(CopyFileW((ZemE2eDir() + L"\\explorerlink.dll").c_str(),
                          (ZemE2eFolder() + L"\\plugins\\explorerlink\\explorerlink.dll").c_str(), FALSE));
    ASSERT_TRUE(p_.Start(L"", {L"ZEM_DEBUG_EXPLORER_WINDOWS=" + windows}));
    std::string log;
    ASSERT_TRUE(ZemE2eWaitForLog("marker plugin-load:explorerlink", kStartMs, &log)) << log;
    ASSERT_TRUE(ZemE2eWaitForLog("index-ready", kStartMs, &log)) << log;
    h_ = ZemE2eFindMain(p_.Id());
    ASSERT_NE(h_, nullptr);
    SetWindowPos(h_, nullptr, 0, 0, 1000, 760, SWP_NOZORDER);
    ASSERT_GE(ZemE2eWaitSearchesSettled(20000), 0) << ZemE2eReadAll(ZemE2eLogPath());
    Sleep(1500);  // the scanner's first scan comes one second after the start
  }
  ZemE2eProgram p_;
  HWND h_ = nullptr;
};

TEST_F(ExplorerlinkE2e, TheTagOffersTheOpenFoldersAndAChosenOneRestrictsTheSearch) {
  ASSERT_NO_FATAL_FAILURE(StartProgram());
  ZemE2eType(h_, L"@打开的文件夹:");
  if (ZemTestFontsReplaced()) {
    PostMessageW(h_, WM_MOUSEMOVE, 0, MAKELPARAM(990, 750));
    bool matched = false;
    for (int tries = 0; tries < 20 && !matched; ++tries) {
      Sleep(250);
      ZemImage shot;
      ASSERT_TRUE(ZemCaptureWindow(h_, &shot));
      // The search box with its capsule and the candidate list below it.
      ZemImage part;
      const int left = 120;
      part.width = std::min(470, shot.width) - left;
      part.height = std::min(165, shot.height);
      for (int y = 0; y < part.height; ++y)
        for (int x = left; x < left + part.width; ++x) part.pixels.push_back(shot.At(x, y));
      matched = ZemMatchesGoldenIn(ZemE2eDir(), part, "explorerlink_candidates");
    }
    EXPECT_TRUE(matched);
  }
  // The folder by its unique name: the capsule's query holds the folder.
  const size_t from = ZemE2eReadAll(ZemE2eLogPath()).size();
  ZemE2eType(h_, L"Lisbon ");
  std::string log;
  EXPECT_TRUE(ZemE2eWaitForLog("query=Y:\\Music\\2023\\Lisbon\\* title=打开的文件夹：Lisbon", 20000, &log))
      << LogFrom(from);
  // The seventeen files of that folder.
  EXPECT_EQ(ZemE2eWaitSearchesSettled(20000), 17) << LogFrom(from);
  EXPECT_EQ(ZemE2eExit(p_, h_), 0);
}

}  // namespace
