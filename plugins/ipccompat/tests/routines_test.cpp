// The plug-in's routines on their own: flat readers, escaper, paths,
// marking, the settings record, the sort decision, the engine text and the
// one-sentence test.
#include <gtest/gtest.h>

#include <windows.h>
// After windows.h.
#include <sddl.h>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/window/window.h"

using namespace ipccompat;

TEST(Routines, FlatReadersKnowNothingOfNesting) {
  const std::string t = R"({"a":{"k":"in\"ner\tx"},"k":"outer","n": 12 ,"b":"TRUE","c":"tRUE","e":""})";
  std::string v;
  ASSERT_TRUE(JsonGetString(t, "k", &v));
  EXPECT_EQ(v, "in\"ner\tx");
  EXPECT_FALSE(JsonGetString(t, "n", &v));
  ASSERT_TRUE(JsonGetRaw(t, "n", &v));
  EXPECT_EQ(v, "12");
  ASSERT_TRUE(JsonGetRaw(t, "k", &v));
  EXPECT_EQ(v, "in\\\"ner\\tx");
  EXPECT_TRUE(JsonGetString(t, "e", &v));
  EXPECT_FALSE(JsonGetRaw(t, "e", &v));
  EXPECT_TRUE(JsonGetBool(t, "b", false));
  EXPECT_FALSE(JsonGetBool(t, "c", true));
  EXPECT_TRUE(JsonGetBool(t, "missing", true));
  EXPECT_EQ(JsonGetAllStrings(R"({"x":"1","y":[{"x":"2"},{"x":3}],"x":"4"})", "x"),
            (std::vector<std::string>{"1", "2", "4"}));
  // A string value that equals the key is not the key.
  const std::string valued = R"({"v":"k","w":["n", "x"],"k" :"real","n":6,"x":"1"})";
  ASSERT_TRUE(JsonGetString(valued, "k", &v));
  EXPECT_EQ(v, "real");
  ASSERT_TRUE(JsonGetRaw(valued, "n", &v));
  EXPECT_EQ(v, "6");
  EXPECT_EQ(JsonGetAllStrings(valued, "x"), std::vector<std::string>{"1"});
}

TEST(Routines, IntegersMustBeQuotedWholeAndPositive) {
  struct Case {
    const char* text;
    int32_t expected;
  } cases[] = {{R"({"n":"0"})", 5},   {R"({"n":"-3"})", 5}, {R"({"n":"12ab"})", 5}, {R"({"n":7})", 5},
               {R"({"n":" +42"})", 42}, {R"({"n":"900000"})", 900000}, {R"({"n":""})", 5}};
  for (const Case& c : cases) EXPECT_EQ(JsonGetInt(c.text, "n", 5), c.expected) << c.text;
}

TEST(Routines, EscapePathsAndMarks) {
  EXPECT_EQ(JsonEscape("a\tb\"c\\"), "a\\u0009b\\\"c\\\\");
  EXPECT_EQ(TrimPathTail(L"C:\\"), L"C:");
  EXPECT_EQ(TrimPathTail(L"D:\\a\\\\"), L"D:\\a");
  EXPECT_EQ(TrimPathTail(L"\\"), L"\\");
  EXPECT_EQ(HighlightText(L"Report.txt", {L"rep", L"port"}), L"*Report*.txt");
  EXPECT_EQ(HighlightText(L"Report.txt", {L"report"}), L"*Report*.txt");
  EXPECT_EQ(HighlightText(L"a*b", {}), L"a**b");
  EXPECT_EQ(HighlightText(L"x a*b y", {L"a*b", L""}), L"x *a**b* y");
  EXPECT_EQ(HighlightText(L"", {L"a"}), L"");
}

TEST(Routines, SettingsFollowTheirRules) {
  const std::string empty;
  IpcSettings d = ParseIpcSettings(&empty);
  EXPECT_EQ(d.enabled, 1);
  EXPECT_EQ(d.resultLimit, 100000);
  EXPECT_EQ(d.timeoutMs, 10000);
  EXPECT_EQ(d.sentencePrefix, "@一句话:");
  EXPECT_EQ(ParseIpcSettings(nullptr).enabled, 0);
  struct Case {
    const char* text;
    int32_t limit, timeout;
    const char* version;
    const char* prefix;
  } cases[] = {
      {R"({"单次返回上限":"0","查询超时毫秒":"300000"})", 100000, 120000, "1.5", "@一句话:"},
      {R"({"单次返回上限":"900000","上报版本":"1.4"})", 500000, 10000, "1.4", "@一句话:"},
      {R"({"单次返回上限":7,"上报版本":"1.6","一句话触发前缀":""})", 100000, 10000, "1.5", "@一句话:"},
      {R"({"单次返回上限":"-3","一句话触发前缀":"#q"})", 100000, 10000, "1.5", "#q"},
  };
  for (const Case& c : cases) {
    const std::string t = c.text;
    IpcSettings s = ParseIpcSettings(&t);
    EXPECT_EQ(s.resultLimit, c.limit) << c.text;
    EXPECT_EQ(s.timeoutMs, c.timeout) << c.text;
    EXPECT_EQ(s.reportedVersion, c.version) << c.text;
    EXPECT_EQ(s.sentencePrefix, c.prefix) << c.text;
  }
  const std::string long65 = std::string(R"({"一句话触发前缀":")") + std::string(65, 'x') + "\"}";
  EXPECT_EQ(ParseIpcSettings(&long65).sentencePrefix, "@一句话:");
  EXPECT_EQ(UnixMsToFileTime(0), 0);
  EXPECT_EQ(UnixMsToFileTime(-5), 0);
  EXPECT_EQ(UnixMsToFileTime(1), 116444736000010000);
  EXPECT_EQ(UnixMsToFileTime(INT64_MAX / 1000), 0);
}

TEST(Routines, TheSortDecision) {
  IndexFieldFlags none, rated;
  rated.rating = 1;
  IpcSettings on, off;
  off.nameOrderByRating = 0;
  struct Case {
    uint32_t sortType, windowSort;
    const IpcSettings* settings;
    const IndexFieldFlags* flags;
    const char* field;
    bool ascending;
    uint32_t reply;
  } cases[] = {
      {1, 1, &on, &rated, "文件评分", false, 1},  {2, 1, &off, &none, "文件名", false, 2},
      {5, 1, &on, &none, "", true, 1},           {17, 1, &on, &none, "", true, 1},
      {22, 1, &on, &none, "", true, 1},          {25, 1, &on, &none, "", true, 1},
      {26, 1, &on, &none, "", true, 1},          {0, 4, &on, &none, "文件路径", false, 4},
      {0, 0, &off, &none, "文件名", true, 1},    {3, 1, &on, &none, "文件路径", true, 3},
  };
  for (const Case& c : cases) {
    IpcQuery q;
    q.sortType = c.sortType;
    q.windowSort = c.windowSort;
    SortDecision d = DecideSort(q, false, *c.settings, *c.flags);
    EXPECT_EQ(d.field, c.field) << c.sortType;
    if (*c.field) EXPECT_EQ(d.ascending, c.ascending) << c.sortType;
    EXPECT_EQ(d.replySortType, c.reply) << c.sortType;
  }
  IpcQuery q;
  EXPECT_EQ(DecideSort(q, true, on, rated).field, "");
}

TEST(Routines, EngineTextOfATranslation) {
  TranslationResult t;
  t.sql = "S";
  t.segments = {{"通配符", "abc", ""}, {"正则", "x", "路径"}};
  std::string text;
  EXPECT_TRUE(BuildSearchChainJson(t, &text));
  EXPECT_EQ(text,
            R"([{"搜索模式":"通配符","搜索词":"abc"},{"搜索模式":"正则","搜索词":"x","匹配目标":"路径"},)"
            R"({"搜索模式":"SQL","搜索词":"S"}])");
  t.segments.clear();
  t.prefilter = "p";
  EXPECT_TRUE(BuildSearchChainJson(t, &text));
  EXPECT_EQ(text, R"([{"搜索模式":"正则","搜索词":"p"},{"搜索模式":"SQL","搜索词":"S"}])");
  t.prefilter.clear();
  EXPECT_FALSE(BuildSearchChainJson(t, &text));
  EXPECT_EQ(text, "S");
}

TEST(Routines, OneSentenceTexts) {
  IpcSettings s;
  s.sentencePrefix = "#Q";
  IpcSettings noAt = s;
  noAt.atChineseAsSentence = 0;
  struct Case {
    const wchar_t* text;
    const IpcSettings* settings;
    bool sentence;
    const wchar_t* expected;
  } cases[] = {
      {L"@一句话：x", &s, true, L"x"}, {L"@一句话:x", &s, true, L"x"},   {L"@一句话x", &s, true, L"x"},
      {L"#qabc", &s, true, L"abc"},    {L"@报告", &noAt, false, L""},   {L"@报告", &s, true, L"报告"},
      {L"@a", &s, false, L""},        {L"", &s, false, L""},
  };
  for (const Case& c : cases) {
    std::wstring got;
    EXPECT_EQ(DetectOneSentence(c.text, *c.settings, &got), c.sentence) << WideToUtf8(c.text);
    if (c.sentence) EXPECT_EQ(got, c.expected);
  }
}

TEST(Routines, ReplyTextsInBothEncodings) {
  std::vector<uint8_t> r;
  AppendReplyText(&r, L"报告.txt", true, true);
  EXPECT_EQ(r.size(), 4u + 6 * 2 + 2);
  EXPECT_EQ(r[0], 6);
  r.clear();
  // Characters outside the code page arrive as its default character.
  const std::string latin = WideToCodePage(1252, L"报告.txt");
  EXPECT_EQ(latin, "??.txt");
  const std::string gbk = WideToCodePage(936, L"报告.txt");
  EXPECT_EQ(gbk, "\xB1\xA8\xB8\xE6.txt");
  // No look-alikes: a fullwidth backslash or quote, the yen sign under 932
  // and the infinity sign come as the default character, on both the text
  // path and the LIST/LIST2 path. UTF-8 takes no flag (Windows refuses one).
  struct Row {
    uint32_t page;
    std::wstring text;
    std::string bytes;
    uint32_t flags;
  } rows[] = {
      {1252, L"a\uFF3C..\uFF3Cx \u221E", "a?..?x ?", WC_NO_BEST_FIT_CHARS},
      {1252, L"\uFF02q\uFF02", "?q?", WC_NO_BEST_FIT_CHARS},
      {932, L"a\u00A5b", "a?b", WC_NO_BEST_FIT_CHARS},
      {936, L"报\uFF3C", "\xB1\xA8\xA3\xDC", WC_NO_BEST_FIT_CHARS},
      {65001, L"a\uFF3C\u221E", "a\xEF\xBC\xBC\xE2\x88\x9E", 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    EXPECT_EQ(WideToCodePageFlags(row.page), row.flags);
    EXPECT_EQ(WideToCodePage(row.page, row.text), row.bytes);
    TextList<wchar_t> list;
    list.chars.assign(row.text.begin(), row.text.end());
    list.chars.push_back(0);
    list.at.push_back(list.chars.size());
    const TextList<char> a = WideTextsToCodePage(row.page, list);
    ASSERT_EQ(a.Count(), 1u);
    EXPECT_EQ(std::string(a.Text(0)), row.bytes);
  }
}

TEST(Routines, PackedLengthsTakeTheShortestRowAndAShortReaderFails) {
  struct Case {
    uint64_t value;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {0, {0x00}},
      {254, {0xFE}},
      {255, {0xFF, 0x00, 0x00}},
      {65789, {0xFF, 0xFE, 0xFF}},
      {65790, {0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
      {4295033084ull, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xFF}},
      {4295033085ull, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {4295033085ull + 0x0102, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x01, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    std::vector<uint8_t> out;
    WritePackedLength(&out, c.value);
    EXPECT_EQ(out, c.bytes);
    PipeRequestReader r{out.data(), out.size()};
    EXPECT_EQ(ReadPackedLength(&r), c.value);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(r.Left(), 0u);
  }
  // Cut after each part: the partial value and the reader failed.
  const std::vector<uint8_t> all(15, 0xFF);
  for (auto [n, partial] : std::vector<std::pair<size_t, uint64_t>>{{0, 0}, {1, 255}, {2, 255}, {3, 65790}, {6, 65790},
                                                                    {7, 4295033085ull}, {14, 4295033085ull}}) {
    SCOPED_TRACE(n);
    PipeRequestReader r{all.data(), n};
    EXPECT_EQ(ReadPackedLength(&r), partial);
    EXPECT_TRUE(r.failed);
  }
  // A failed reader stays failed and yields 0.
  const uint8_t two[2] = {1, 2};
  PipeRequestReader r{two, 2};
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.U8(), 0u);
  EXPECT_EQ(r.position, 0u);
  EXPECT_TRUE(r.failed);
}

TEST(Routines, TheReplyBudgetRefusesTheByteThatWouldPassIt) {
  std::vector<uint8_t> body;
  EXPECT_THROW(AppendBytes(&body, "x", kMaxPipeReplyBody + 1), PipeBudgetError);
  EXPECT_NO_THROW(CheckPipeBudget(kMaxPipeReplyBody));
  EXPECT_THROW(CheckPipeBudget(kMaxPipeReplyBody + 1), PipeBudgetError);
}

// A reply whose connection gave up stops within a block: packing asks before
// every block of 256 items but the first and stops at the first no (here no
// engine: each item is its flags byte and an empty name, 2 bytes).
TEST(Routines, PipeReplyPackingAsksBeforeEachBlockAndStopsAtNo) {
  struct Case {
    size_t items;
    int noAtAsk;  // 0: never
    size_t packed;
    int asks;
  };
  const Case cases[] = {{1000, 0, 1000, 3}, {1000, 1, 256, 1}, {1000, 3, 768, 3}, {256, 1, 256, 0}, {257, 1, 256, 1},
                        {0, 1, 0, 0}};
  for (const Case& c : cases) {
    std::vector<uint32_t> ids(c.items);
    for (size_t i = 0; i < ids.size(); ++i) ids[i] = static_cast<uint32_t>(i);
    std::vector<uint8_t> body;
    int asks = 0;
    const size_t packed = PackPipeItems(&body, ids, {{0, 0}}, {}, false, false, [&] { return ++asks != c.noAtAsk; });
    EXPECT_EQ(packed, c.packed) << c.items << " " << c.noAtAsk;
    EXPECT_EQ(asks, c.asks) << c.items << " " << c.noAtAsk;
    EXPECT_EQ(body.size(), 2 * c.packed) << c.items << " " << c.noAtAsk;
  }
}

// Wine does not model pipe security or the first-instance rule; what the
// server hands CreateNamedPipeW is checked here.
TEST(Routines, PipeInstancesAreLocalAndTheFirstOfANameMustBeNew) {
  EXPECT_EQ(PipeOpenMode(true), static_cast<DWORD>(PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE));
  EXPECT_EQ(PipeOpenMode(false), static_cast<DWORD>(PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED));
  EXPECT_EQ(PipeMode() & PIPE_REJECT_REMOTE_CLIENTS, static_cast<DWORD>(PIPE_REJECT_REMOTE_CLIENTS));
}

// A pipe whose first create was refused is joined only when its security
// reads back as the server's: the same entries (generic rights may come back
// mapped), and a pipe made here with the server's descriptor.
TEST(Routines, APipeIsTakenForTheServersOnlyWhenItsDaclReadsBackTheSame) {
  PSECURITY_DESCRIPTOR built = nullptr;
  ASSERT_TRUE(BuildPipeSecurity(true, &built));
  BOOL present = FALSE, defaulted = FALSE;
  PACL ours = nullptr;
  ASSERT_TRUE(GetSecurityDescriptorDacl(built, &present, &ours, &defaulted));
  wchar_t* text = nullptr;
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(built, SDDL_REVISION_1, DACL_SECURITY_INFORMATION,
                                                                   &text, nullptr));
  const std::wstring dacl = text;  // D:P(A;;0x12018b;;;<user>)(A;;GA;;;BA)(A;;GA;;;SY)
  LocalFree(text);
  const size_t user = dacl.find(L";;;S-1-");
  ASSERT_NE(user, std::wstring::npos) << dacl.c_str();
  auto replace = [&dacl](const std::wstring& from, const std::wstring& to) {
    std::wstring d = dacl;
    for (size_t at = d.find(from); at != std::wstring::npos; at = d.find(from, at + to.size())) d.replace(at, from.size(), to);
    return d;
  };
  struct Row {
    const char* what;
    std::wstring sddl;
    bool same;
  } rows[] = {
      {"itself", dacl, true},
      {"generic rights mapped", replace(L"(A;;GA;;;", L"(A;;FA;;;"), true},
      {"everyone added", dacl + L"(A;;GRGW;;;WD)", false},
      {"the user may make instances", replace(L"0x12018b", L"0x12018f"), false},
      {"another trustee", replace(L";;;SY)", L";;;WD)"), false},
      {"entries reordered", replace(L"(A;;GA;;;BA)(A;;GA;;;SY)", L"(A;;GA;;;SY)(A;;GA;;;BA)"), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    PSECURITY_DESCRIPTOR other = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(row.sddl.c_str(), SDDL_REVISION_1, &other, nullptr));
    PACL acl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(other, &present, &acl, &defaulted));
    EXPECT_EQ(PipeDaclsMatch(acl, ours), row.same);
    LocalFree(other);
  }
  // Real pipes: one made with the server's descriptor, one open to everyone.
  for (bool same : {true, false}) {
    SCOPED_TRACE(same ? "the server's descriptor" : "everyone");
    PSECURITY_DESCRIPTOR sd = built;
    if (!same) ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;WD)", SDDL_REVISION_1, &sd, nullptr));
    SECURITY_ATTRIBUTES sa{sizeof sa, sd, FALSE};
    const std::wstring name = L"\\\\.\\pipe\\ipccompat-readback-" + std::to_wstring(GetCurrentProcessId()) + (same ? L"a" : L"b");
    HANDLE pipe = CreateNamedPipeW(name.c_str(), PipeOpenMode(true), PipeMode(), 4, 4096, 4096, 0, &sa);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << GetLastError();
    EXPECT_EQ(PipeSecurityIsOurs(pipe, built), same);
    CloseHandle(pipe);
    if (!same) LocalFree(sd);
  }
  LocalFree(built);
}

// The owner read back must be the one this process gives its pipes (its
// token's default owner): elevated that is Administrators, and a pipe owned
// by the user with the same DACL was made by another process of the user's.
TEST(Routines, APipeIsTakenForTheServersOnlyWhenOwnedByItsTokensDefaultOwner) {
  PSECURITY_DESCRIPTOR elevated = nullptr, plain = nullptr, everyone = nullptr;
  ASSERT_TRUE(BuildPipeSecurity(true, &elevated));
  ASSERT_TRUE(BuildPipeSecurity(false, &plain));
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;GA;;;WD)", SDDL_REVISION_1, &everyone, nullptr));
  auto daclOf = [](PSECURITY_DESCRIPTOR sd) {
    BOOL present = FALSE, defaulted = FALSE;
    PACL acl = nullptr;
    GetSecurityDescriptorDacl(sd, &present, &acl, &defaulted);
    return acl;
  };
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  std::vector<uint8_t> userBuf(512);
  DWORD size = 0;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, userBuf.data(), 512, &size));
  CloseHandle(token);
  PSID user = reinterpret_cast<TOKEN_USER*>(userBuf.data())->User.Sid;
  std::vector<uint8_t> admins(SECURITY_MAX_SID_SIZE);
  size = SECURITY_MAX_SID_SIZE;
  ASSERT_TRUE(CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, admins.data(), &size));
  PSID ba = admins.data();
  struct Row {
    const char* what;
    PSID owner;
    PSECURITY_DESCRIPTOR dacl, built;
    PSID tokenOwner;
    bool ours;
  } rows[] = {
      {"elevated, its own pipe", ba, elevated, elevated, ba, true},
      {"elevated, the user's pipe with the same DACL", user, elevated, elevated, ba, false},
      {"not elevated, its own pipe", user, plain, plain, user, true},
      {"not elevated, owned by Administrators", ba, plain, plain, user, false},
      {"its owner, another DACL", ba, everyone, elevated, ba, false},
      {"no owner", nullptr, elevated, elevated, ba, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PipeSecurityMatches(row.owner, daclOf(row.dacl), row.built, row.tokenOwner), row.ours);
  }
  LocalFree(elevated);
  LocalFree(plain);
  LocalFree(everyone);
}

// Who makes room for a 17th connection, at now = 100 s: the one idle
// longest; else the largest share, where a wait for the worker counts and
// an old burst fades; never one between a change and its reply or in a
// reply; none when every one is answering or has no share yet.
TEST(Routines, TheConnectionThatMakesRoomIsIdleOrBusiestAndNeverAnswering) {
  const double now = 100000;
  auto idle = [](double since) {
    PipeRoomCandidate c;
    c.idleSince = since;
    return c;
  };
  auto busy = [](double since, double shareMs = 0, double shareAt = 0, bool answering = false) {
    PipeRoomCandidate c;
    c.busySince = since;
    c.shareMs = shareMs;
    c.shareAt = shareAt;
    c.answering = answering;
    return c;
  };
  PipeRoomCandidate ending = idle(1000);
  ending.ending = true;
  struct Row {
    const char* what;
    std::vector<PipeRoomCandidate> live;
    int chosen;
  } rows[] = {
      {"the one idle longest, before a busier one", {busy(50000), idle(90000), idle(80000)}, 2},
      {"parked 3 s in a worker wait, before 2 s of slow message and reply", {busy(99900, 2000, 99800), busy(97000)}, 1},
      {"an old burst fades", {busy(99000, 8000, 40000), busy(98500)}, 1},
      {"a connection answering is kept, however busy", {busy(10000, 50000, 99000, true), busy(99000)}, 1},
      {"every one answering: none", {busy(10000, 0, 0, true), busy(20000, 0, 0, true)}, -1},
      {"one ending is passed over", {ending, idle(95000)}, 1},
      {"no share yet: none", {PipeRoomCandidate(), PipeRoomCandidate()}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(PipeRoomChoice(row.live, now), row.chosen);
  }
}

TEST(Routines, ThePipeDescriptorNamesTheUserAndSystemAndTheLowLabel) {
  // Clients read, write and wait; only the server's own identity (the
  // user when not elevated, Administrators when elevated) and SYSTEM make
  // instances, and nobody but SYSTEM and Administrators changes the
  // descriptor.
  for (bool elevated : {true, false}) {
    SCOPED_TRACE(elevated ? "elevated" : "not elevated");
    PSECURITY_DESCRIPTOR sd = nullptr;
    ASSERT_TRUE(BuildPipeSecurity(elevated, &sd));
    BOOL present = FALSE, defaulted = FALSE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(sd, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    std::vector<std::pair<std::string, DWORD>> aces;
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
      void* ace = nullptr;
      ASSERT_TRUE(GetAce(dacl, i, &ace));
      auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
      ASSERT_EQ(allowed->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
      wchar_t* sid = nullptr;
      ASSERT_TRUE(ConvertSidToStringSidW(&allowed->SidStart, &sid));
      aces.push_back({WideToUtf8(sid), allowed->Mask});
      LocalFree(sid);
    }
    ASSERT_EQ(aces.size(), elevated ? 3u : 2u);
    EXPECT_EQ(aces[0].first.rfind("S-1-5-", 0), 0u) << aces[0].first;
    const DWORD user = aces[0].second;
    EXPECT_EQ(user & (WRITE_DAC | WRITE_OWNER | DELETE | GENERIC_ALL | GENERIC_WRITE), 0u) << std::hex << user;
    EXPECT_EQ(user & (FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE), static_cast<DWORD>(FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE));
    EXPECT_EQ((user & FILE_CREATE_PIPE_INSTANCE) != 0, !elevated) << std::hex << user;
    if (elevated) EXPECT_EQ(aces[1], std::make_pair(std::string("S-1-5-32-544"), static_cast<DWORD>(GENERIC_ALL)));
    EXPECT_EQ(aces.back(), std::make_pair(std::string("S-1-5-18"), static_cast<DWORD>(GENERIC_ALL)));
    if (!elevated) {
      LocalFree(sd);
      continue;
    }
    // The label: one mandatory-label ACE, low (S-1-16-4096), no write-up.
    // (Wine's SDDL writer leaves labels out, so the ACE is read directly.)
    PACL sacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorSacl(sd, &present, &sacl, &defaulted));
    ASSERT_TRUE(present && sacl);
    ASSERT_EQ(sacl->AceCount, 1);
    void* ace = nullptr;
    ASSERT_TRUE(GetAce(sacl, 0, &ace));
    auto* label = static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace);
    EXPECT_EQ(label->Header.AceType, SYSTEM_MANDATORY_LABEL_ACE_TYPE);
    EXPECT_EQ(label->Mask, static_cast<DWORD>(SYSTEM_MANDATORY_LABEL_NO_WRITE_UP));
    wchar_t* sid = nullptr;
    ASSERT_TRUE(ConvertSidToStringSidW(&label->SidStart, &sid));
    EXPECT_EQ(WideToUtf8(sid), "S-1-16-4096");
    LocalFree(sid);
    LocalFree(sd);
  }
}

TEST(Routines, APipeSortAppliesItsFirstEntryAndReportsIt) {
  IndexFieldFlags f;
  f.size = 1;
  f.rating = 1;
  IpcSettings s;
  auto pipeQuery = [](std::vector<PipeSort> sorts) {
    IpcQuery q;
    q.pipeRequest = std::make_shared<PipeRequest>();
    q.pipeRequest->sorts = std::move(sorts);
    return q;
  };
  SortDecision d = DecideSort(pipeQuery({{2, false}, {0, true}}), false, s, f);
  EXPECT_EQ(d.field, "文件大小");
  EXPECT_FALSE(d.ascending);
  ASSERT_EQ(d.replySorts.size(), 1u);
  EXPECT_EQ(d.replySorts[0].property, 2u);
  EXPECT_EQ(d.replySorts[0].ascending, 0);
  d = DecideSort(pipeQuery({}), false, s, f);
  EXPECT_EQ(d.field, "");
  EXPECT_EQ(d.orderText, "对方没点名排序, 引擎返回序");
  EXPECT_TRUE(d.replySorts.empty());
  // A name sort runs as rating descending and is reported as asked.
  d = DecideSort(pipeQuery({{0, true}}), false, s, f);
  EXPECT_EQ(d.field, "文件评分");
  ASSERT_EQ(d.replySorts.size(), 1u);
  EXPECT_EQ(d.replySorts[0].property, 0u);
  EXPECT_EQ(d.replySorts[0].ascending, 1);
  // Date Modified needs its field; Name Length has no engine sort.
  d = DecideSort(pipeQuery({{5, true}}), false, s, f);
  EXPECT_EQ(d.orderText, "依赖的索引字段未开, 不排序, 引擎返回序");
  d = DecideSort(pipeQuery({{48, true}}), false, s, f);
  EXPECT_EQ(d.orderText, "引擎没有这一档的排序字段, 不排序, 引擎返回序");
  EXPECT_EQ(FindIpc3SortRow(48), nullptr);
  ASSERT_NE(FindIpc3SortRow(322), nullptr);
  EXPECT_STREQ(FindIpc3SortRow(322)->field, "父路径");
}

TEST(Routines, PipeValueTextsOfStemsParentsAndDates) {
  struct Case {
    const wchar_t* name;
    bool folder;
    const wchar_t* stem;
  } stems[] = {{L".gitignore", false, L".gitignore"}, {L"a.tar.gz", false, L"a.tar"}, {L"x.y", true, L"x.y"},
               {L"noext", false, L"noext"},         {L"a.", false, L"a"}};
  for (const Case& c : stems) EXPECT_EQ(StemOfName(c.name, c.folder), c.stem) << WideToUtf8(c.name);
  // A file in a drive root: its parent path and parent name are both "C:".
  EXPECT_EQ(TrimPathTail(L"C:\\"), L"C:");
  EXPECT_EQ(ParentNameOf(TrimPathTail(L"C:\\")), L"C:");
  EXPECT_EQ(ParentNameOf(L"C:\\a/b"), L"b");
  EXPECT_EQ(PipeDateText(0), "");  // no time
  EXPECT_EQ(PipeDateText(UnixMsToFileTime(86400000)).substr(0, 8), "1970-01-");
}
