// The evaluation's request body and the reading of replies, without a
// window or a service.
#include <gtest/gtest.h>

#include "plugins/diskatlas/evaluation/evaluation.h"

namespace diskatlas {
namespace {

TEST(EvaluationBody, IsCompactJsonWithThePathEscaped) {
  EXPECT_EQ(EvaluationBody(L"P:\\Windows", true),
            "{\"路径\":\"P:\\\\Windows\",\"文件夹\":true,\"操作系统\":\"windows\",\"语言\":\"zh\"}");
  EXPECT_EQ(EvaluationBody(L"C:\\a.txt", false),
            "{\"路径\":\"C:\\\\a.txt\",\"文件夹\":false,\"操作系统\":\"windows\",\"语言\":\"zh\"}");
  // A quote or a control character stays inside the string.
  EXPECT_EQ(EvaluationBody(L"C:\\x\",\"文件夹\":false\x01", true),
            "{\"路径\":\"C:\\\\x\\\",\\\"文件夹\\\":false\\u0001\",\"文件夹\":true,\"操作系统\":\"windows\",\"语言\":\"zh\"}");
  const std::string lone = "{\"路径\":\"C:\\\\报告\xEF\xBF\xBD\"";
  EXPECT_EQ(EvaluationBody(L"C:\\报告\xD800", true).substr(0, lone.size()), lone) << "a lone surrogate";
}

TEST(EvaluationReply, FieldsScoreRebuiltFlagAndReliability) {
  const struct {
    const char* body;
    const wchar_t* reliability;
    int32_t score, rebuilt;
    int32_t state;
  } cases[] = {
      {"{\"可靠性\":\"85\"}", L"85%", -1, -1, kResult},
      {"{\"可靠性\":\"85%\"}", L"85%", -1, -1, kResult},
      {"{\"可删除评分\":0}", L"", 0, -1, kResult},
      {"{\"可删除评分\":\" +5x\"}", L"", 5, -1, kResult},
      {"{\"可删除评分\":99999999999999}", L"", 2147483647, -1, kResult},
      {"{\"删除后重建\":true}", L"", -1, 1, kResult},
      {"{\"删除后重建\":  false}", L"", -1, 0, kResult},
      {"{\"删除后重建\" :true}", L"", -1, -1, kResult},
      {"{\"错误\":\"x\"}", L"", -1, -1, kServiceError},
      {"{\"名称\":\"\xff\xfe\x80\"}", L"", -1, -1, kResult},
      // Only one whole JSON object is a reply; anything else is the failure state.
      {"{}", L"", -1, -1, kResult},
      {" {\"a\":[1,-2.5e3,{\"b\":null}],\"c\":\"\\u00e9\\n\"}\r\n", L"", -1, -1, kResult},
      {"not json", L"", -1, -1, kFailed},
      {"{", L"", -1, -1, kFailed},
      {"{\"名称\":\"never closed", L"", -1, -1, kFailed},
      {"", L"", -1, -1, kFailed},
      {"<html><body>{\"可靠性\":\"85\"}</body></html>", L"", -1, -1, kFailed},
      {"[{\"可靠性\":\"85\"}]", L"", -1, -1, kFailed},
      {"\"text\"", L"", -1, -1, kFailed},
      {"{\"可靠性\":\"85\"} {}", L"", -1, -1, kFailed},
      {"{\"可靠性\":\"85\",}", L"", -1, -1, kFailed},
      {"{\"可靠性\":85 5}", L"", -1, -1, kFailed},
      {"{\"a\":\"tab\tinside\"}", L"", -1, -1, kFailed},
      {"{\"a\":01}", L"", -1, -1, kFailed},
  };
  for (const auto& c : cases) {
    ParseEvaluationReply(c.body);
    const EvaluationResult& r = Evaluation().result;
    EXPECT_EQ(r.reliability, c.reliability) << c.body;
    EXPECT_EQ(r.deletableScore, c.score) << c.body;
    EXPECT_EQ(r.rebuiltAfterDelete, c.rebuilt) << c.body;
    EXPECT_EQ(Evaluation().state, c.state) << c.body;
    EXPECT_EQ(Evaluation().notAReply, c.state == kFailed) << c.body;
  }
  // Nesting is bounded: deep enough to be no reply, without a crash.
  ParseEvaluationReply("{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "}");
  EXPECT_EQ(Evaluation().state, kFailed);
  std::string digits = "{\"可靠性\":\"" + std::string(10000, '9') + "\"}";
  ParseEvaluationReply(digits);
  EXPECT_EQ(Evaluation().result.reliability.size(), 10001u);
  ParseEvaluationReply("{\"名称\":\"Windows\",\"类别\":\"系统\",\"官网\":\"www.x.com\"}");
  EXPECT_EQ(Evaluation().result.name, L"Windows");
  EXPECT_EQ(Evaluation().result.category, L"系统");
}

TEST(EvaluationReply, TheCacheKeepsTheNewestThousandReplies) {
  ClearEvaluationCache();
  for (int i = 0; i <= 1000; ++i) StoreEvaluationReply(L"C:\\f" + std::to_wstring(i), "{}");
  EXPECT_EQ(CachedReplies(), kMaxCachedReplies);
  EXPECT_FALSE(HasCachedReply(L"C:\\f0")) << "the oldest goes first";
  EXPECT_TRUE(HasCachedReply(L"C:\\f1"));
  // A reply stored again is the newest: it outlives those stored after it once.
  StoreEvaluationReply(L"C:\\f1", "{}");
  StoreEvaluationReply(L"C:\\g", "{}");
  EXPECT_TRUE(HasCachedReply(L"C:\\f1"));
  EXPECT_FALSE(HasCachedReply(L"C:\\f2"));
  EXPECT_EQ(CachedReplies(), kMaxCachedReplies);
  ClearEvaluationCache();
}

// The busy flag is clear by the time the window can take the reply: a click
// right after it starts the next evaluation.
TEST(EvaluationReply, TheWorkerClearsBusyBeforeItPostsTheReply) {
  static int posts = 0;
  static bool busyAtPost = true;
  posts = 0;
  Evaluation().busy = true;
  HandOverReply(reinterpret_cast<HWND>(1), L"C:\\x", "{}", true, [](HWND, UINT msg, WPARAM, LPARAM) -> BOOL {
    ++posts;
    busyAtPost = Evaluation().busy;
    EXPECT_EQ(msg, static_cast<UINT>(WM_APP + 4));
    return FALSE;  // not posted: the record is freed
  });
  EXPECT_EQ(posts, 1);
  EXPECT_FALSE(busyAtPost);
  Evaluation().busy = true;
  HandOverReply(nullptr, L"C:\\x", "{}", true, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return ++posts; });
  EXPECT_EQ(posts, 1) << "no window, no post";
  EXPECT_FALSE(Evaluation().busy);
}

std::vector<std::wstring> g_opened;

TEST(EvaluationReply, OnlyHttpAndHttpsAddressesAreOpened) {
  SetOpenUrl([](const std::wstring& url) { g_opened.push_back(url); });
  // As the reply writes them (JSON escapes), the openable ones last.
  for (const char* site : {"www.x.com", "ftp://x", "http://a\\\" -x", "http://a\\nb", "http://a\\u0001b",
                           "http://a b", "http://a\\u3000b", "http://a'b", "http://", "https:///x", "http://:80/",
                           "http://u@", "HTTPS://x", "http://y:8080/p?q=1#f"}) {
    ParseEvaluationReply(std::string("{\"官网\":\"") + site + "\"}");
    OpenEvaluationWebsite();
  }
  EXPECT_EQ(g_opened, (std::vector<std::wstring>{L"HTTPS://x", L"http://y:8080/p?q=1#f"}));
  SetOpenUrl(nullptr);
}

}  // namespace
}  // namespace diskatlas
