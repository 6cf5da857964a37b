// The search-syntax translator against its case file (text in, SQL,
// segments, pre-filter, highlight terms, understood and skipped out), every
// statement and chain of the file run by the engine over the fixture drive
// P:, and hostile or malformed input that must give either nothing or a
// statement the engine accepts.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/syntax/syntax.h"
#include "zemlok.h"

using namespace ipccompat;

namespace {

// The statement with no condition. "where" rows are built on it, and the Cases test expects
// sqlEmpty exactly when an understood text translates to it.
const char kBase[] = "SELECT * FROM alltable";

// One row of the case file, with the inputs first and the expected output after them. The defaults
// are expectations too: a row that says nothing about segments, prefilter, highlight or skipped
// claims that they come out empty, and one that says nothing about understood claims 1.
struct Case {
  int line = 0;
  std::string text;
  size_t repeat = 1;
  uint32_t flags = 0, filter = 0;
  bool exclude = false;
  // All six fields count as indexed until a "fields" line takes some away: "fields: -size
  // -created" clears those two and leaves the rest at 1.
  IndexFieldFlags fields{1, 1, 1, 1, 1, 1};
  std::string now = "2024-03-31 12:00:00";
  std::string tz;
  std::string sql;
  // Kept apart from sql so that an empty "sql:" line stays an expectation of empty text and is not
  // replaced by kBase.
  bool sqlGiven = false;
  std::vector<std::string> segments;  // "mode «text» target"
  std::string prefilter;
  std::vector<std::string> highlight;
  int understood = 1;
  std::string skipped;
  // Tells "finds:" with no names, which claims that the query finds nothing, from a row without
  // the key, whose results are not compared.
  bool findsGiven = false;
  std::vector<std::string> finds;
};

// Puts back the characters a line of the case file could not carry itself, such as a newline or a
// second leading blank. The search resumes where the replacement went in, and as no replacement
// contains a mark the loop ends.
std::string Substitute(std::string s) {
  const std::pair<const char*, const char*> marks[] = {{"⟨sp⟩", " "}, {"⟨tab⟩", "\t"}, {"⟨nl⟩", "\n"},
                                                             {"⟨vt⟩", "\v"}};
  for (const auto& m : marks)
    for (size_t at = s.find(m.first); at != std::string::npos; at = s.find(m.first, at))
      s.replace(at, strlen(m.first), m.second);
  return s;
}

// Each "==" line opens a case and the "key: value" lines below it fill the last one opened. A file
// that cannot be opened yields an empty list here, which the count at the top of the Cases test
// then turns into a failure.
std::vector<Case> LoadCases() {
  std::ifstream in("ipccompat-syntax-cases.txt", std::ios::binary);
  std::vector<Case> cases;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    // The stream is binary, so a CRLF file leaves the carriage return on the line. Left there it
    // would become part of every expected value.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (line.compare(0, 2, "==") == 0) {
      Case c;
      c.line = number;
      std::string text = line.substr(2);
      // Exactly one blank after the marker is dropped, and before the marks are replaced, so a
      // text that starts with a blank can be written with a second blank or with ⟨sp⟩.
      if (!text.empty() && text[0] == ' ') text.erase(0, 1);
      c.text = Substitute(text);
      cases.push_back(c);
      continue;
    }
    if (cases.empty()) continue;
    Case& c = cases.back();
    const size_t colon = line.find(':');
    const std::string key = line.substr(0, colon);
    std::string value = colon + 1 < line.size() ? line.substr(colon + 1) : "";
    if (!value.empty() && value[0] == ' ') value.erase(0, 1);
    value = Substitute(value);
    // Base 0 reads both 0x20 and 32 as the same flags; a leading zero would mean octal.
    if (key == "flags") c.flags = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
    else if (key == "filter") c.filter = static_cast<uint32_t>(strtoul(value.c_str(), nullptr, 0));
    else if (key == "exclude") c.exclude = value == "1";
    else if (key == "repeat") c.repeat = strtoul(value.c_str(), nullptr, 10);
    else if (key == "now") c.now = value;
    else if (key == "tz") c.tz = value;
    else if (key == "where") c.sql = std::string(kBase) + " WHERE " + value, c.sqlGiven = true;
    else if (key == "sql") c.sql = value, c.sqlGiven = true;
    else if (key == "segment") c.segments.push_back(value);
    else if (key == "prefilter") c.prefilter = value;
    else if (key == "highlight") c.highlight.push_back(value);
    else if (key == "understood") c.understood = atoi(value.c_str());
    else if (key == "skipped") c.skipped = value;
    else if (key == "finds") {
      // Names are split at white space, so a file name containing a blank cannot be listed. They
      // are sorted because Names() returns its list sorted.
      c.findsGiven = true;
      std::istringstream words(value);
      for (std::string w; words >> w;) c.finds.push_back(w);
      std::sort(c.finds.begin(), c.finds.end());
    } else if (key == "fields") {
      std::istringstream words(value);
      for (std::string w; words >> w;) {
        if (w == "-size") c.fields.size = 0;
        if (w == "-modified") c.fields.modified = 0;
        if (w == "-created") c.fields.created = 0;
        if (w == "-accessed") c.fields.accessed = 0;
      }
    } else {
      ADD_FAILURE() << "cases.txt:" << number << ": unknown key " << key;
    }
  }
  // Done after the whole file is read, since "understood: 0" may stand anywhere in its case. A
  // refused text without SQL of its own keeps the empty string as its expectation.
  for (Case& c : cases)
    if (!c.sqlGiven && c.understood) c.sql = kBase;
  return cases;
}

// The text as typed, repeated c.repeat times; "a|" with repeat 3 gives "a|a|a|". The conversion
// goes by byte count and not up to a terminating zero.
std::wstring CaseText(const Case& c) {
  std::wstring one = Utf8ToWide(c.text.c_str(), static_cast<int>(c.text.size()));
  std::wstring text;
  text.reserve(one.size() * c.repeat);
  for (size_t i = 0; i < c.repeat; ++i) text += one;
  return text;
}

// The translator takes its clock as a plain function pointer, which can carry no state, so the
// pinned time lives in a global.
std::atomic<int64_t> g_now{0};
int64_t PinnedNow() { return g_now.load(); }

// "YYYY-MM-DD HH:MM:SS" in UTC as the clock's ticks.
int64_t UtcTicks(const std::string& text) {
  // Zeroed so that the milliseconds, which the text does not give, are 0. Ticks are the 100 ns
  // units of FILETIME counted from 1601, so "1601-01-01 00:00:01" gives 10,000,000.
  SYSTEMTIME st{};
  sscanf(text.c_str(), "%hu-%hu-%hu %hu:%hu:%hu", &st.wYear, &st.wMonth, &st.wDay, &st.wHour, &st.wMinute,
         &st.wSecond);
  FILETIME ft;
  SystemTimeToFileTime(&st, &ft);
  return static_cast<int64_t>((static_cast<uint64_t>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

// The name that a row's tz is compared with, character for character. With TZ unset, the rows
// marked UTC run.
std::string Zone() {
  const char* tz = getenv("TZ");
  return tz ? tz : "UTC";
}

// Pins the clock to the row's own time before translating, so that relative dates give the same
// SQL on any day. The clock stays pinned afterwards, until TearDownTestSuite hands back nullptr.
TranslationResult Translate(const Case& c) {
  g_now.store(UtcTicks(c.now));
  SetSyntaxClock(&PinnedNow);
  TranslateOptions options;
  options.searchFlags = c.flags;
  options.filterIndex = c.filter;
  options.settings.excludeSystemHidden = c.exclude ? 1 : 0;
  options.fields = c.fields;
  return TranslateDezavozareQuery(CaseText(c), options);
}

// Label for failure messages. It shows the text before repetition and cuts it at 80 bytes, so huge
// cases do not flood the log.
std::string Where(const Case& c) { return "cases.txt:" + std::to_string(c.line) + " [" + c.text.substr(0, 80) + "]"; }

// Loads the cases once per suite into a static that the engine tests share. EngineOverP hides both
// suite functions with its own and therefore has to call these explicitly.
class Translator : public testing::Test {
 protected:
  static std::vector<Case> cases_;
  static void SetUpTestSuite() { cases_ = LoadCases(); }
  static void TearDownTestSuite() { SetSyntaxClock(nullptr); }
};
std::vector<Case> Translator::cases_;

TEST_F(Translator, Cases) {
  // Guards against a missing or badly cut case file, with which the loop below would pass without
  // checking much.
  ASSERT_GT(cases_.size(), 150u);
  int ran = 0;
  for (const Case& c : cases_) {
    if (!c.tz.empty() && c.tz != Zone()) continue;
    ++ran;
    const TranslationResult r = Translate(c);
    EXPECT_EQ(r.understood, c.understood) << Where(c);
    EXPECT_EQ(r.sql, c.sql) << Where(c);
    EXPECT_EQ(r.sqlEmpty, c.understood && r.sql == kBase ? 1 : 0) << Where(c);
    std::vector<std::string> segments;
    // Rebuilds the notation of the "segment" lines; without a target there is no trailing blank
    // after the closing ».
    for (const NativeSegment& s : r.segments)
      segments.push_back(s.mode + " «" + s.text + "»" + (s.target.empty() ? "" : " " + s.target));
    EXPECT_EQ(segments, c.segments) << Where(c);
    EXPECT_EQ(r.prefilter, c.prefilter) << Where(c);
    std::vector<std::string> highlight;
    for (const std::wstring& h : r.highlightTerms) highlight.push_back(WideToUtf8(h));
    EXPECT_EQ(highlight, c.highlight) << Where(c);
    EXPECT_EQ(r.skipped, c.skipped) << Where(c);
  }
  // Every zone runs most rows; the zone's own rows come on top.
  EXPECT_GT(ran, 150) << Zone();
}

// The engine over P:, as the plug-in's host has it: size, the three times and attributes stored.
class EngineOverP : public Translator {
 protected:
  static zem_engine* engine_;
  static zem_result* result_;
  static std::atomic<int> failedId_;
  static std::string failedText_;
  static HANDLE settled_;
  // The order matters: the text is written before the id is stored, because Run reads failedText_
  // only after it has seen its own id in failedId_. The event comes last, so a woken Run finds
  // both.
  static int32_t __stdcall OnFailed(void*, zem_engine*, zem_result*, int32_t id, const char* text) {
    failedText_ = text ? text : "";
    failedId_.store(id);
    SetEvent(settled_);
    return 0;
  }
  // Only wakes the waiting Run, which asks the engine itself whether its query is complete.
  static int32_t __stdcall OnDone(void*, zem_engine*, zem_result*, int32_t, const char*, int32_t) {
    SetEvent(settled_);
    return 0;
  }
  static void SetUpTestSuite() {
    Translator::SetUpTestSuite();
    engine_ = zem_Create();
    ASSERT_NE(engine_, nullptr);
    for (const char* f : {"文件大小", "修改时间", "创建时间", "访问时间", "文件属性"}) zem_db_AddField(engine_, f, nullptr);
    // Two levels of escaping: the engine receives ["P:\\"], a JSON array whose one entry reads
    // P:\.
    ASSERT_EQ(zem_db_ScanPath(engine_, "[\"P:\\\\\"]", 0), 1);
    result_ = zem_result_Create(engine_);
    ASSERT_NE(result_, nullptr);
    // Auto-reset and initially unsignalled: each wait that succeeds uses up the signal.
    settled_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    // The cast to void* removes the type, so the compiler will not notice if a callback's
    // parameters or its __stdcall stop matching what the engine calls.
    zem_result_SetCallback(result_, 4, reinterpret_cast<void*>(&OnDone), nullptr);
    zem_result_SetCallback(result_, 12, reinterpret_cast<void*>(&OnFailed), nullptr);
  }
  // Takes things down in reverse: callbacks, result, engine. The null checks are needed because a
  // failed ASSERT in SetUpTestSuite leaves it early, with one or both of these never created.
  static void TearDownTestSuite() {
    if (result_) {
      zem_result_SetCallback(result_, 4, nullptr, nullptr);
      zem_result_SetCallback(result_, 12, nullptr, nullptr);
      zem_result_Destroy(result_);
    }
    if (engine_) zem_Destroy(engine_);
    result_ = nullptr;
    engine_ = nullptr;
    Translator::TearDownTestSuite();
  }
  void SetUp() override { ASSERT_GE(zem_db_GetFileCount(engine_), 5) << "the fixture drive P: is missing"; }

  // Runs one engine text; empty when it ran, else the engine's complaint.
  std::string Run(const std::string& text, int type) {
    // The failure id and the event are reset before the query starts; done afterwards, this could
    // wipe out the report of a query that fails at once. -1 can match no accepted query, as
    // negative ids return below.
    failedId_.store(-1);
    ResetEvent(settled_);
    const int id = zem_result_Query(result_, text.c_str(), type, nullptr, 0);
    if (id < 0) return "refused (" + std::to_string(zem_GetLastError(engine_)) + ")";
    // Both conditions are read again on every turn, so a signal left over from an earlier query
    // costs one turn and no wrong answer. With 10,000 waits of a nominal 1 ms, a query that never
    // settles is given up after ten seconds or somewhat more.
    for (int i = 0; i < 10000 && !zem_result_IsCompleted(result_, id) && failedId_.load() != id; ++i)
      WaitForSingleObject(settled_, 1);
    if (failedId_.load() == id) return "failed: " + failedText_;
    if (!zem_result_IsCompleted(result_, id)) return "not completed";
    return std::string();
  }
  // Reads whatever the last Run left in the shared result, so it must be called before another
  // query. Sorting makes the comparison independent of the engine's order.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    const int n = zem_result_GetCount(result_);
    for (int i = 0; i < n; ++i) {
      const char* name = zem_db_GetName(engine_, zem_result_GetFileId(result_, i));
      names.push_back(name ? name : "?");
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Both ways the query core hands a translation to the engine: the bare SQL
  // (type 2) and the chain of stages (type -2), when it has one.
  void Accepts(const TranslationResult& t, const std::string& where) {
    // A failed ASSERT leaves only this function: the chain is then not tried, but the calling test
    // goes on with its next text.
    ASSERT_EQ(Run(t.sql, 2), "") << where << "\n" << t.sql;
    std::string chain;
    if (BuildSearchChainJson(t, &chain)) ASSERT_EQ(Run(chain, -2), "") << where << "\n" << chain;
  }
};
zem_engine* EngineOverP::engine_ = nullptr;
zem_result* EngineOverP::result_ = nullptr;
std::atomic<int> EngineOverP::failedId_{-1};
std::string EngineOverP::failedText_;
HANDLE EngineOverP::settled_ = nullptr;

TEST_F(EngineOverP, RunsEveryStatementAndChainOfTheCases) {
  int checked = 0;
  for (const Case& c : cases_) {
    if (!c.tz.empty() && c.tz != Zone()) continue;
    const TranslationResult t = Translate(c);
    if (!t.understood) continue;
    Accepts(t, Where(c));
    if (!c.findsGiven) continue;
    ++checked;
    std::string chain;
    const bool isChain = BuildSearchChainJson(t, &chain);
    // Accepts has run both forms; this runs again the one whose files are compared, the chain if
    // there is one and else the bare SQL, so that Names() reads that result.
    ASSERT_EQ(Run(isChain ? chain : t.sql, isChain ? -2 : 2), "");
    EXPECT_EQ(Names(), c.finds) << Where(c) << "\n" << (isChain ? chain : t.sql);
  }
  // Keeps the comparison of found files from vanishing unnoticed, for instance if the "finds"
  // lines were no longer read.
  EXPECT_GE(checked, 12);
}

// Translates without a case: all fields indexed, no filter chosen, and the clock left as it is. A
// text such as dm:today thus has no fixed SQL, and the callers check only that the engine accepts
// it.
TranslationResult TranslatePlain(const std::wstring& text, uint32_t flags = 0) {
  TranslateOptions options;
  options.searchFlags = flags;
  options.fields = IndexFieldFlags{1, 1, 1, 1, 1, 1};
  return TranslateDezavozareQuery(text, options);
}

TEST_F(EngineOverP, MalformedTextsGiveNothingOrAStatementTheEngineRuns) {
  const size_t mib = 1 << 20;
  // Sizes are in bytes at two per wchar_t, and whole units are added until the size is reached.
  // "ab " for 1 MiB takes 174,763 units, which is 524,289 characters, one more than 524,288.
  auto repeat = [](const std::wstring& unit, size_t bytes) {
    std::wstring out;
    while (out.size() * 2 < bytes) out += unit;
    return out;
  };
  struct Big {
    const char* what;
    std::wstring text;
  } bigs[] = {
      {"one term", std::wstring(mib / 2, L'a')},
      {"blanks", std::wstring(mib / 2, L' ')},
      {"or-bars", repeat(L"a|", mib)},
      {"plain terms", repeat(L"ab ", mib)},
      {"an unclosed quote", L"\"" + std::wstring(mib / 2, L'q')},
      {"a million not operators", std::wstring(1000000, L'!') + L"a"},
      {"300,000 open parentheses", std::wstring(300000, L'(') + L"a"},
      {"nested groups", std::wstring(100, L'(') + L"a b|c" + std::wstring(100, L')')},
      {"lone surrogates", std::wstring(L"a\xD800 b\xDC00|\xDBFF")},
      {"a zero character", std::wstring(L"abc\0|", 5) + L"zzz"},
  };
  for (const Big& b : bigs) {
    const TranslationResult t = TranslatePlain(b.text);
    // Refusing a text is a valid outcome here. What is tested is that the translation returns and
    // that whatever it does produce runs.
    if (t.understood) Accepts(t, b.what);
  }
  // Parentheses and not operators the parser follows are bounded (the
  // text's own nesting), and so is the depth of the condition it writes.
  EXPECT_EQ(TranslatePlain(std::wstring(257, L'(') + L"a" + std::wstring(257, L')')).understood, 0);
  // These rows pin the edge itself: 118 groups around a|b are still translated and 119 are not, so
  // a shift of the bound by one shows up.
  EXPECT_EQ(TranslatePlain(std::wstring(100, L'(') + L"a|b" + std::wstring(100, L')')).understood, 1);
  EXPECT_EQ(TranslatePlain(std::wstring(118, L'(') + L"a|b" + std::wstring(118, L')')).understood, 1);
  EXPECT_EQ(TranslatePlain(std::wstring(119, L'(') + L"a|b" + std::wstring(119, L')')).understood, 0);
  // The explicit length of 5 carries the zero and the bar into the string; without it the literal
  // would end at "abc".
  EXPECT_EQ(TranslatePlain(std::wstring(L"abc\0|", 5) + L"zzz").segments.size(), 1u);

  // The depth of the condition: 31 terms become segments, each further one
  // an AND level; not operators and groups add one level each.
  auto terms = [](int n) {
    std::wstring text;
    for (int i = 0; i < n; ++i) text += L"t" + std::to_wstring(i) + L" ";
    return text;
  };
  // 151 terms, t0 to t150: 31 segments and 120 conditions, the deepest text of this kind that is
  // accepted. It is also run, to show that the engine copes with a statement at the translator's
  // own limit. One more term is refused.
  const TranslationResult deepest = TranslatePlain(terms(31 + 120));
  ASSERT_EQ(deepest.understood, 1);
  EXPECT_EQ(deepest.segments.size(), 31u);
  Accepts(deepest, "120 conditions");
  EXPECT_EQ(TranslatePlain(terms(31 + 121)).understood, 0);
  const TranslationResult nots = TranslatePlain(std::wstring(119, L'!') + L"a");
  ASSERT_EQ(nots.understood, 1);
  Accepts(nots, "119 not operators");
  EXPECT_EQ(TranslatePlain(std::wstring(120, L'!') + L"a").understood, 0);

  // Every function name with every argument shape. Regular expressions reach
  // the engine as written (a refused one answers empty with the engine's
  // error), so neither the regex flag nor the regex function is here.
  const wchar_t* names[] = {L"folders", L"files", L"empty", L"file", L"folder", L"audio", L"video", L"pic", L"doc",
                            L"exe", L"zip", L"fn", L"path", L"parent", L"child", L"childfile", L"childfolder", L"ext",
                            L"size", L"dm", L"dc", L"da", L"content", L"attrib", L"type", L"root",
                            L"length", L"len", L"fullpath", L"parentname", L"stem", L"startwith", L"endwith",
                            L"nosuch"};
  // Each shape follows the colon of each name, fitting or not: quotes and backslashes that could
  // break out of an SQL literal, LIKE wildcards, half-open ranges, numbers beyond 64 bits, and
  // dates that are impossible or at the edge.
  const wchar_t* shapes[] = {L"", L"x", L"\"a b\"", L"'", L"''", L"\\", L"\\\\", L"/", L"%_", L"*", L"?", L"*.*",
                             L">", L">=", L"<=5", L"=5", L"..", L"5..", L"..5", L"1..2", L"-", L"-5", L"1-",
                             L"99999999999999999999", L">99999999999999999999", L"today", L"last99999999999",
                             L"2024", L"2024-13", L"9999-12-31", L"0000-01-01", L"1601-01-01", L"tiny", L"1kb",
                             L"1 千", L"!hr", L"!!", L"c:\\", L"c:", L"[x]", L"\"[x]\"", L"a'b", L"\"' OR 1=1 --\""};
  for (const wchar_t* name : names)
    for (size_t si = 0; si < sizeof shapes / sizeof shapes[0]; ++si)
      for (const wchar_t* around : {L"%s", L"%s|zzz", L"!%s", L"child:%s"}) {
        std::wstring term = std::wstring(name) + L":" + shapes[si];
        std::wstring text = around;
        // The term is put in by position and not through a format function, so the % in shapes
        // such as %_ stays plain text. "child:%s" with size and 5.. gives child:size:5..
        text.replace(text.find(L"%s"), 2, term);
        // The engine runs each text under one set of flags; the others only translate.
        const uint32_t flagSets[] = {0u, 0x1u, 0x2u, 0x20u};
        for (uint32_t flags : flagSets) {
          const TranslationResult t = TranslatePlain(text, flags);
          // The shape's index picks the flags that reach the engine: ">=" is at index 13, and 13 %
          // 4 = 1 selects 0x1. Over the list of shapes every name meets all four sets, at a
          // quarter of the engine runs.
          if (t.understood && flags == flagSets[si % 4])
            Accepts(t, WideToUtf8(text) + " flags " + std::to_string(flags));
        }
      }
}

TEST_F(EngineOverP, RandomTextsGiveNothingOrAStatementTheEngineRuns) {
  const wchar_t alphabet[] = L"abcx019 ()|!\"*?:\\/.-_<>='%;,~\x62a5\x544a";
  // A fixed seed, so a failing text comes up again at the same i in the next run.
  std::mt19937 rng(20240331);
  // Both ends of the range are included, hence the -1, which keeps the terminating zero out.
  // Length 0 is drawn too, so empty texts occur.
  std::uniform_int_distribution<size_t> pick(0, wcslen(alphabet) - 1), length(0, 24);
  int understood = 0;
  for (int i = 0; i < 100000; ++i) {
    std::wstring text;
    for (size_t n = length(rng); n > 0; --n) text.push_back(alphabet[pick(rng)]);
    // The test for 7 comes first, so i = 77 gets 0x1 and not 0x2. Multiples of 50 include some of
    // both kinds, such as 350 and 550, so the engine sees flagged texts as well.
    const TranslationResult t = TranslatePlain(text, (i % 7 == 0) ? 0x1 : (i % 11 == 0) ? 0x2 : 0);
    if (!t.understood) continue;
    ++understood;
    // The engine runs one text in fifty (all of them would take many minutes).
    if (i % 50 == 0) Accepts(t, WideToUtf8(text));
  }
  // Without this floor, a translator that refused nearly everything would pass.
  EXPECT_GT(understood, 10000);
}

}  // namespace
