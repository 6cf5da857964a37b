// The input history and plug-in answer cache, and their trip through the
// configuration file together with the switch table.
#include "app/config/settings_files.h"
#include "app/searchbox/tests/searchbox_fixture.h"

namespace {

using History = SearchBoxTest;

// Feeds entries into the per-dimension lists through the history and cache calls, then checks the
// lists in memory and after a save and load. Recorded values and cached answers share one list for
// each dimension, newest first, so a change to one side shows in the other. The file test empties
// the memory tables between saving and loading, so that what it finds can only have come from the
// file.
std::wstring Values(int dim) {
  std::wstring s;
  if (ZemHistoryList* l = ZemDimHistory(dim))
    for (const auto& e : *l) s += (s.empty() ? L"" : L",") + e.value;
  return s;
}

TEST_F(History, RecordingRules) {
  ZemCapsuleHistoryAdd(1, L"Report", 0);
  // Repeating the front entry with the same mode changes nothing, not even its spelling; a new
  // mode replaces both, as the next add shows.
  ZemCapsuleHistoryAdd(1, L"report", 0);
  EXPECT_EQ(Values(1), L"Report");
  ZemCapsuleHistoryAdd(1, L"report", 1);
  EXPECT_EQ(Values(1), L"report");
  EXPECT_EQ((*ZemDimHistory(1))[0].matchMode, 1);
  ZemCapsuleHistoryAdd(6, L">1G", 1);  // no match modes: stored as -1
  EXPECT_EQ((*ZemDimHistory(6))[0].matchMode, -1);
  for (int i = 0; i < 21; ++i) ZemCapsuleHistoryAdd(7, L"v" + std::to_wstring(i), -1);
  EXPECT_EQ(ZemCapsuleHistoryCount(7), 20);
  // Of v0 to v20 the oldest, v0, fell out, which puts v15 at position 5. Adding V15 moves it to
  // the front with its new spelling, so v16 slides from 4 to 5 and v14 stays at 6.
  EXPECT_EQ((*ZemDimHistory(7)).back().value, L"v1");
  ZemCapsuleHistoryAdd(7, L"V15", -1);  // at position 5
  EXPECT_EQ(ZemCapsuleHistoryCount(7), 20);
  EXPECT_EQ((*ZemDimHistory(7))[0].value, L"V15");
  EXPECT_EQ((*ZemDimHistory(7))[5].value, L"v16");
  EXPECT_EQ((*ZemDimHistory(7))[6].value, L"v14");
  ZemCapsuleHistoryAdd(7, L"", -1);
  ZemCapsuleHistoryAdd(0, L"x", -1);
  EXPECT_EQ(ZemCapsuleHistoryCount(7), 20);
  EXPECT_EQ(ZemCapsuleHistoryCount(99), 0);
  EXPECT_EQ(ZemDimHistory(99), nullptr);
  ZemCapsuleHistoryAdd(13, L"句子", -1);  // the one-sentence dimension never records
  EXPECT_EQ(ZemCapsuleHistoryCount(13), 0);
}

TEST_F(History, CacheAndHistoryShareEntries) {
  ZemCapsuleHistoryAdd(1, L"x", 1);
  ZemCapsuleCacheAdd(1, L"x", L"sql", L"SELECT 1");
  const ZemHistoryEntry& e = (*ZemDimHistory(1))[0];
  EXPECT_EQ(e.matchMode, 1);
  EXPECT_EQ(e.type, L"sql");
  ZemCapsuleHistoryAdd(1, L"X", 0);
  // Read again rather than through e, since the add may have moved or replaced the entry. The
  // cached answer survives the new spelling.
  const ZemHistoryEntry& f = (*ZemDimHistory(1))[0];
  EXPECT_EQ(f.value, L"X");
  EXPECT_EQ(f.type, L"sql");
  EXPECT_EQ(f.query, L"SELECT 1");
  // An empty query or an empty value is not cached, so the count stays 1.
  ZemCapsuleCacheAdd(1, L"y", L"regex", L"");
  ZemCapsuleCacheAdd(1, L"", L"regex", L"q");
  EXPECT_EQ(ZemCapsuleHistoryCount(1), 1);
  // History off, cache on: answers cached, nothing recorded.
  ZemDimSettingStore(ZemDimSettingsRow(2, true), 0, 0);
  ZemCapsuleHistoryAdd(2, L"a", -1);
  EXPECT_EQ(ZemCapsuleHistoryCount(2), 0);
  ZemCapsuleCacheAdd(2, L"a", L"", L"q");
  EXPECT_EQ(ZemCapsuleHistoryCount(2), 1);
}

TEST_F(History, TheLastEntryRemovedTakesItsKeyFromTheFile) {
  ZemCapsuleHistoryAdd(6, L">1G", -1);
  ZemCapsuleHistoryAdd(1, L"报告", 1);
  ZemCapsuleCacheAdd(1, L"报告", L"sql", L"SELECT * FROM alltable");
  ZemDimSettingStore(ZemDimSettingsRow(1, true), 1, 0);
  ZemDimSettingStore(ZemDimSettingsRow(6, true), 0, -1);
  ZemSaveConfig();
  ZemCapsuleHistory().clear();
  ZemDimSettings().clear();
  ZemLoadConfig();
  EXPECT_EQ(Values(6), L">1G");
  ASSERT_EQ(ZemCapsuleHistoryCount(1), 1);
  const ZemHistoryEntry& e = (*ZemDimHistory(1))[0];
  EXPECT_EQ(e.type, L"sql");
  EXPECT_EQ(e.query, L"SELECT * FROM alltable");
  EXPECT_EQ(e.matchMode, 1);
  EXPECT_FALSE(ZemDimSettingGet(1, 1));
  EXPECT_TRUE(ZemDimSettingGet(1, 0));
  EXPECT_EQ(ZemDimSettingsRow(6, false), nullptr);  // every switch -1: left out
  std::string saved, error;
  ASSERT_TRUE(ZemReadTextFile(ZemConfigDir(L"zem_config.json"), &saved));
  picojson::value root = ZemParseJson(saved, &error);
  ASSERT_TRUE(root.is<picojson::object>()) << saved;
  EXPECT_EQ(root.get("胶囊档位设置").serialize(), R"({"文件名":{"允许缓存数据":false}})");
  // An entry with nothing but a value is saved as a bare string, one with a mode or a cached
  // answer as an object.
  EXPECT_EQ(root.get("胶囊输入历史").serialize(),
            R"({"大小":[">1G"],"文件名":[{"值":"报告","匹配方式":1,"查询":"SELECT * FROM alltable","类型":"sql"}]})");
  // Removal ignores case, and an emptied list takes its key out of the map.
  ZemCapsuleHistoryRemove(6, L">1g");
  ZemCapsuleHistoryRemove(1, L"报告");
  EXPECT_EQ(ZemCapsuleHistory().count(L"大小"), 0u);
  ZemDimSettingStore(ZemDimSettingsRow(1, true), 1, -1);
  ZemSaveConfig();
  ASSERT_TRUE(ZemReadTextFile(ZemConfigDir(L"zem_config.json"), &saved));
  root = ZemParseJson(saved, &error);
  EXPECT_FALSE(root.contains("胶囊输入历史")) << saved;
  EXPECT_FALSE(root.contains("胶囊档位设置")) << saved;
}

TEST_F(History, HostileEntriesStayCapped) {
  std::string many = "{\"胶囊输入历史\":{\"文件名\":[";
  for (int i = 0; i < 10000; ++i) many += (i ? "," : "") + std::string("\"v") + std::to_string(i) + "\"";
  // Wrong types, an empty value and an unknown dimension name must not disturb loading.
  many += ",5,null,{},{\"值\":\"\"}],\"no dimension\":[\"x\"]}}";
  ASSERT_TRUE(ZemWriteFileAtomic(ZemConfigDir(L"zem_config.json"), many));
  ZemLoadConfig();
  EXPECT_EQ(ZemCapsuleHistoryCount(1), 20);
  ZemCapsuleHistoryAdd(1, L"new", -1);
  EXPECT_EQ(ZemCapsuleHistoryCount(1), 20);
}

}  // namespace
