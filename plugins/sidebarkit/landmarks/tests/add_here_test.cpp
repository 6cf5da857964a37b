// landmarks' result-menu entry over the engine of the fixture drive P:
// (folders 文档 and Docs, three files): each selected file adds its folder,
// each folder itself, and folders already in the list are counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// The ids 0, 1, ... 63, 0, 1, ... up to `ids` of them (the drive has fewer).
std::string AddHere(const std::string& places, int ids) {
  SidebarHostRun host(L"landmarks");
  host.PutData(L"常用位置", places);
  std::string all;
  for (int i = 0; i < ids; ++i) all += (i ? "," : "") + std::to_string(i % 64);
  return host.Run("{\"engine\":{\"fields\":[],\"drives\":\"[\\\"P:\\\"]\"},"
                  "\"extensions\":{\"sidebar.set\":{},\"hosted.folders\":{}},\"calls\":["
                  "{\"export\":\"OnCommand\",\"command\":\"cp:add-here\",\"token\":3,\"ids\":[" + all + "]}]}");
}

// The rows are folded to their folders first: a selection of every row
// (100,000 here) adds and counts each folder once.
TEST(AddHere, SelectedResultsAddTheirFoldersOnceAndCountThoseAlreadyListed) {
  for (const int ids : {64, 100000}) {
    const std::string out = AddHere("[{\"ID\":1,\"路径\":\"P:\\\\Docs\",\"标题\":\"Docs\"}]", ids);
    ASSERT_NE(out.find("engine scanned=1 files="), std::string::npos) << out;
    const std::vector<std::string> writes = DataWrites(out, "常用位置");
    ASSERT_EQ(writes.size(), 1u) << out;
    EXPECT_NE(writes[0].find("\"路径\":\"P:\\\\文档\",\"标题\":\"文档\",\"图标\":\"📁\""), std::string::npos) << writes[0];
    // The drive's own record is its root, with the drive's title and icon.
    EXPECT_NE(writes[0].find("\"路径\":\"P:\\\\\",\"标题\":\"P: "), std::string::npos) << writes[0];
    EXPECT_NE(writes[0].find("\"图标\":\"💿\",\"图标色\":\"#1565c0\""), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find(".txt"), std::string::npos) << writes[0];
    EXPECT_EQ(writes[0].find(".md"), std::string::npos) << writes[0];
    size_t docs = 0;
    for (size_t at = writes[0].find("P:\\\\Docs\""); at != std::string::npos; at = writes[0].find("P:\\\\Docs\"", at + 1))
      ++docs;
    EXPECT_EQ(docs, 1u) << writes[0];
    const std::vector<std::string> notices = Notices(out);
    ASSERT_EQ(notices.size(), 1u) << out;
    // Added: P:\ and 文档; already there: Docs, once however many rows lie in it.
    EXPECT_EQ(notices[0], "已添加 2 项，1 项已经在清单里|1") << ids;
  }
}

TEST(AddHere, ResultsWhoseFoldersAreAllListedAddNothing) {
  const std::string out = AddHere("[]", 64);
  const std::vector<std::string> first = DataWrites(out, "常用位置");
  ASSERT_EQ(first.size(), 1u) << out;
  // The same selection again over the list it made.
  const std::string again = AddHere(first[0], 64);
  EXPECT_TRUE(DataWrites(again, "常用位置").empty()) << again;
  const std::vector<std::string> notices = Notices(again);
  ASSERT_EQ(notices.size(), 1u) << again;
  EXPECT_NE(notices[0].find("项已经在清单里|0"), std::string::npos) << notices[0];
  // No selection, or ids the engine does not have: nothing at all.
  const std::string none = AddHere("[]", 0);
  EXPECT_TRUE(DataWrites(none, "常用位置").empty()) << none;
  EXPECT_TRUE(Notices(none).empty()) << none;
}

}  // namespace
