// Whole sentences through ZemSplitSentence, from golden/sentences.json: one
// entry per sentence with its options and the expected answer, chips, error
// text and code. ZEM_UPDATE_GOLDENS=1 writes the actual answers back (read
// every changed entry before committing it).
//
// An entry: {"句子": text, "选项": {...}, "成功": bool, "胶囊": [[dim, value,
// mode, target, statSort], ...], "错误": {"文本": text, "种类": code}}.
// Options, all optional: "时间" the indexed time fields among "修改", "创建"
// and "访问" (default: 修改 only); "路径" a probe table {path: answer} (no
// table: path look-ups off); "分类" the category names; "词典" true for the
// one-entry dictionary 微信.
#include <gtest/gtest.h>
#include <picojson.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/config/sentence_data.h"
#include "app/plainspeech/clauses/clauses.h"
#include "app/plainspeech/split/frame.h"
#include "app/plainspeech/split/recognisers.h"
#include "app/plainspeech/tests/fixed_drives.h"
#include "app/plainspeech/tests/golden_runner.h"
#include "app/base/program_utils.h"

namespace {

constexpr char kFile[] = "golden/sentences.json";

std::map<std::wstring, int32_t> g_probeTable;
int32_t TableProbe(const wchar_t* path) {
  const auto it = g_probeTable.find(path);
  return it == g_probeTable.end() ? 0 : it->second;
}
// Every entry starts with an aged path cache.
uint64_t g_cacheMs = 1000000;
uint64_t CacheClock() { return g_cacheMs; }

ZemTriggerEntry WeChat() {
  ZemTriggerEntry e;
  e.name = L"微信";
  e.triggers = {L"微信", L"weixin"};
  e.categories = {L"聊天记录"};
  e.regex = L"(?:WeChat)";
  return e;
}

struct Answer {
  bool ok = false;
  ZemChipList chips;
  std::wstring error;
  int32_t code = 0;
};

Answer SplitEntry(const picojson::value& entry) {
  const picojson::value& o = entry.get("选项");
  ZemSplitOptions options{true, false, false, nullptr};
  std::vector<std::wstring> categories;
  std::vector<ZemTriggerEntry> dictionary;
  if (o.is<picojson::object>()) {
    if (o.contains("时间")) {
      options.modificationTimesIndexed = options.creationTimesIndexed = options.accessTimesIndexed = false;
      for (const picojson::value& f : o.get("时间").get<picojson::array>()) {
        const std::string& s = f.get<std::string>();
        if (s == "修改") options.modificationTimesIndexed = true;
        if (s == "创建") options.creationTimesIndexed = true;
        if (s == "访问") options.accessTimesIndexed = true;
      }
    }
    g_probeTable.clear();
    if (o.contains("路径")) {
      options.probe = &TableProbe;
      for (const auto& [path, answer] : o.get("路径").get<picojson::object>())
        g_probeTable[ZemUtf8ToWide(path)] = int32_t(answer.get<double>());
    }
    if (o.contains("分类"))
      for (const picojson::value& c : o.get("分类").get<picojson::array>())
        categories.push_back(ZemUtf8ToWide(c.get<std::string>()));
    if (o.contains("词典") && o.get("词典").evaluate_as_boolean()) dictionary.push_back(WeChat());
  }
  g_cacheMs += 100000;
  ZemClearFragmentMemo();
  Answer a;
  a.ok = ZemSplitSentence(ZemUtf8ToWide(entry.get("句子").get<std::string>()), a.chips, &a.error, &a.code, &categories,
                          dictionary.empty() ? nullptr : &dictionary, &options);
  return a;
}

std::string Json(const std::string& s) { return picojson::value(s).serialize(); }

// The expected part of an entry, in the file's own form.
std::string Expected(const Answer& a) {
  return "\"成功\": " + std::string(a.ok ? "true" : "false") + ", \"胶囊\": " + ZemChipsToGoldenJson(a.chips) +
         ", \"错误\": {\"文本\": " + Json(ZemWStringToUtf8(a.error)) + ", \"种类\": " + std::to_string(a.code) + "}";
}

std::string Expected(const picojson::value& entry) {
  std::string out = "\"成功\": " + std::string(entry.get("成功").evaluate_as_boolean() ? "true" : "false") +
                    ", \"胶囊\": " + entry.get("胶囊").serialize() + ", \"错误\": {\"文本\": " +
                    entry.get("错误").get("文本").serialize() + ", \"种类\": " +
                    std::to_string(int(entry.get("错误").get("种类").get<double>())) + "}";
  return out;
}

class Sentences : public ZemPinnedClockAndDrives {
 protected:
  void SetUp() override {
    ZemPinnedClockAndDrives::SetUp();
    ZemSetPathCacheClockForTests(&CacheClock);
  }
  void TearDown() override {
    ZemSetPathCacheClockForTests(nullptr);
    ZemClearFragmentMemo();
    ZemPinnedClockAndDrives::TearDown();
  }
};

TEST_F(Sentences, GoldenFile) {
  std::ifstream in(kFile, std::ios::binary);
  ASSERT_TRUE(in) << kFile;
  std::stringstream text;
  text << in.rdbuf();
  picojson::value all;
  const std::string error = picojson::parse(all, text.str());
  ASSERT_EQ(error, "");
  ASSERT_TRUE(all.is<picojson::array>());
  const picojson::array& entries = all.get<picojson::array>();
  ASSERT_GE(entries.size(), 30u);
  const bool update = std::getenv("ZEM_UPDATE_GOLDENS") && std::string(std::getenv("ZEM_UPDATE_GOLDENS")) == "1";
  std::string rewritten = "[\n";
  for (size_t i = 0; i < entries.size(); ++i) {
    const picojson::value& e = entries[i];
    ASSERT_TRUE(e.get("句子").is<std::string>()) << "entry " << i;
    const std::string actual = Expected(SplitEntry(e));
    if (!update) EXPECT_EQ(actual, Expected(e)) << "entry " << i << ": " << e.get("句子").get<std::string>();
    rewritten += "  {\"句子\": " + e.get("句子").serialize() +
                 (e.contains("选项") ? ", \"选项\": " + e.get("选项").serialize() : std::string()) + ",\n   " + actual +
                 "}" + (i + 1 < entries.size() ? ",\n" : "\n");
  }
  if (update) {
    std::ofstream out(kFile, std::ios::binary | std::ios::trunc);
    out << rewritten << "]\n";
  }
}

}  // namespace
