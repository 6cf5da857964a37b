// Proves that each cross-built third-party library links into a Windows
// executable and works under the test runner: PCRE2 JIT, oneTBB, libpg_query,
// Lua (compiled as C++), md4c, cpp-httplib and picojson.
#define PCRE2_CODE_UNIT_WIDTH 0 // both widths in one file: suffixed names
#include <pcre2.h>

// Reads of up to 64 KiB, as agentgate builds the library: a part's header
// line can arrive whole after another in one read.
#define CPPHTTPLIB_RECV_BUFSIZ size_t(65536u)
#include <httplib.h>
#include <lua.hpp>
#include <md4c-html.h>
#include <md4c.h>
#include <pg_query.h>
#include <picojson.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>
#include <tbb/task_arena.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// ------------------------------------------------------------------ PCRE2

TEST(Pcre2, JitMatches8BitUtf8Text) {
  int err = 0;
  PCRE2_SIZE erroff = 0;
  const char* pattern = "(\\p{Han}+)_(\\d+)\\.txt$";
  pcre2_code_8* re = pcre2_compile_8(reinterpret_cast<PCRE2_SPTR8>(pattern), PCRE2_ZERO_TERMINATED,
                                     PCRE2_UTF | PCRE2_UCP, &err, &erroff, nullptr);
  ASSERT_NE(re, nullptr) << "compile error " << err << " at " << erroff;
  // JIT compilation fails with an error code when the library was built without JIT support, so a
  // zero result here tests the build as well as the pattern.
  ASSERT_EQ(pcre2_jit_compile_8(re, PCRE2_JIT_COMPLETE), 0);
  size_t jit_size = 0;
  ASSERT_EQ(pcre2_pattern_info_8(re, PCRE2_INFO_JITSIZE, &jit_size), 0);
  EXPECT_GT(jit_size, 0u);

  const std::string subject = "D:\\文档\\年度报告_2024.txt";  // UTF-8
  pcre2_match_data_8* md = pcre2_match_data_create_from_pattern_8(re, nullptr);
  // The direct JIT entry point skips the argument and UTF checks that pcre2_match_8 makes. It
  // needs a pattern already compiled for JIT and a valid UTF-8 subject, with the length given in
  // bytes.
  int rc = pcre2_jit_match_8(re, reinterpret_cast<PCRE2_SPTR8>(subject.data()), subject.size(), 0,
                             0, md, nullptr);
  // The return value is the highest group that took part plus one: the whole match and two groups
  // give 3.
  ASSERT_EQ(rc, 3);
  // Group n spans ov[2n] to ov[2n+1], in bytes. "D:\文档\" takes 10 bytes, so group 1 runs from 10
  // to 22 (four characters of three bytes) and group 2 from 23 to 27. These offsets fit
  // std::string::substr directly.
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_8(md);
  EXPECT_EQ(subject.substr(ov[2], ov[3] - ov[2]), "年度报告");
  EXPECT_EQ(subject.substr(ov[4], ov[5] - ov[4]), "2024");
  // No Han character stands before the underscore, so the same code and match block must now
  // report a miss. The literal is 12 bytes long.
  EXPECT_EQ(pcre2_jit_match_8(re, reinterpret_cast<PCRE2_SPTR8>("report_1.txt"), 12, 0, 0, md,
                              nullptr),
            PCRE2_ERROR_NOMATCH);
  pcre2_match_data_free_8(md);
  pcre2_code_free_8(re);
}

TEST(Pcre2, JitMatches16BitText) {
  int err = 0;
  PCRE2_SIZE erroff = 0;
  // The 16-bit functions count lengths and offsets in char16_t units, which is also what size()
  // and substr() use on a u16string.
  const std::u16string pattern = u"^straße\\s+(\\w+)$";
  pcre2_code_16* re =
      pcre2_compile_16(reinterpret_cast<PCRE2_SPTR16>(pattern.c_str()), pattern.size(),
                       PCRE2_UTF | PCRE2_UCP | PCRE2_CASELESS, &err, &erroff, nullptr);
  ASSERT_NE(re, nullptr) << "compile error " << err << " at " << erroff;
  ASSERT_EQ(pcre2_jit_compile_16(re, PCRE2_JIT_COMPLETE), 0);

  // Caseless Unicode matching; a surrogate pair (U+20000) inside \w+.
  const std::u16string subject = u"STRASSE Ä\U00020000b";
  pcre2_match_data_16* md = pcre2_match_data_create_from_pattern_16(re, nullptr);
  EXPECT_EQ(pcre2_jit_match_16(re, reinterpret_cast<PCRE2_SPTR16>(subject.c_str()),
                               subject.size(), 0, 0, md, nullptr),
            PCRE2_ERROR_NOMATCH);  // ß does not fold to SS in PCRE2
  const std::u16string subject2 = u"STRAßE Ä\U00020000b";
  ASSERT_EQ(pcre2_jit_match_16(re, reinterpret_cast<PCRE2_SPTR16>(subject2.c_str()),
                               subject2.size(), 0, 0, md, nullptr),
            2);
  // Offsets count a surrogate pair as two units. Group 1 starts at 7 and ends at 11: one unit for
  // Ä, two for U+20000 and one for b.
  const PCRE2_SIZE* ov = pcre2_get_ovector_pointer_16(md);
  EXPECT_EQ(subject2.substr(ov[2], ov[3] - ov[2]), u"Ä\U00020000b");
  pcre2_match_data_free_16(md);
  pcre2_code_free_16(re);
}

// ------------------------------------------------------------------ oneTBB

TEST(OneTbb, ParallelForRunsOnEveryCore) {
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // The wait below needs one thread per core. With a smaller arena it could end only by running
  // into the deadline.
  ASSERT_EQ(tbb::this_task_arena::max_concurrency(), static_cast<int>(cores));

  // Each task waits until as many distinct threads as cores have joined, so
  // one thread cannot run two of them: all cores must take part.
  std::mutex mu;
  std::set<std::thread::id> ids;
  std::atomic<unsigned> arrived{0};
  // The deadline turns a missing thread into a failed count below instead of a test that hangs.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  // Grain size 1 with simple_partitioner splits the range down to single indexes, giving exactly
  // as many tasks as cores. A partitioner that may stop splitting earlier could leave fewer tasks
  // than threads to wait for.
  tbb::parallel_for(
      tbb::blocked_range<unsigned>(0, cores, 1),
      [&](const tbb::blocked_range<unsigned>&) {
        {
          std::lock_guard<std::mutex> lock(mu);
          // insert() reports true only for a thread id not seen before, so arrived counts distinct
          // threads and not tasks.
          if (ids.insert(std::this_thread::get_id()).second) arrived++;
        }
        // The wait runs after the lock is released; holding it here would keep the other threads
        // from registering. The counter is atomic because it is read without the lock.
        while (arrived.load() < cores && std::chrono::steady_clock::now() < deadline)
          std::this_thread::yield();
      },
      tbb::simple_partitioner());
  EXPECT_EQ(ids.size(), cores);

  // The range is half open, so it adds 1 to 1,000,000: 1,000,000 * 1,000,001 / 2 =
  // 500,000,500,000, which needs more than 32 bits. The body must add to the acc it is given,
  // since one accumulator can be carried through several subranges.
  const std::int64_t sum = tbb::parallel_reduce(
      tbb::blocked_range<std::int64_t>(1, 1000001), std::int64_t{0},
      [](const tbb::blocked_range<std::int64_t>& r, std::int64_t acc) {
        for (std::int64_t i = r.begin(); i != r.end(); ++i) acc += i;
        return acc;
      },
      [](std::int64_t a, std::int64_t b) { return a + b; });
  EXPECT_EQ(sum, std::int64_t{500000500000});
}

// ------------------------------------------------------------- libpg_query

// Walks a JSON tree along "key/0/key": numbers index arrays. Null if absent.
const picojson::value& At(const picojson::value& root, const std::string& path) {
  // Results are returned by reference, so the null value must outlive the call. Other results
  // point into root and stay valid only while root is alive and unchanged.
  static const picojson::value null;
  const picojson::value* v = &root;
  size_t pos = 0;
  // The bound includes path.size(), so an empty path or a trailing slash still yields one empty
  // part. That part is looked up as an object key "", which means At(v, "") does not return v
  // itself.
  while (pos <= path.size()) {
    // find() gives npos for the last part; min() caps it at the path's length, so pos then becomes
    // size + 1 and the loop ends.
    const size_t slash = std::min(path.find('/', pos), path.size());
    const std::string part = path.substr(pos, slash - pos);
    pos = slash + 1;
    // Digits are an index only when the current value is an array; in an object they are an
    // ordinary key. A part that is not a number, applied to an array, falls through to the null
    // result.
    if (v->is<picojson::array>() && !part.empty() &&
        part.find_first_not_of("0123456789") == std::string::npos) {
      const auto& a = v->get<picojson::array>();
      const size_t i = std::stoul(part);
      if (i >= a.size()) return null;
      v = &a[i];
    } else if (v->is<picojson::object>()) {
      const auto& o = v->get<picojson::object>();
      auto it = o.find(part);
      if (it == o.end()) return null;
      v = &it->second;
    } else {
      return null;
    }
  }
  return *v;
}

// INT64_MIN stands for a value that is not a 64-bit integer, including the null that At() returns
// for an absent path. A wrong path then fails the comparison with a readable value, where an
// unchecked get() would not.
std::int64_t Int(const picojson::value& v) {
  return v.is<std::int64_t>() ? v.get<std::int64_t>() : INT64_MIN;
}

TEST(PgQuery, ParsesSelectIntoJsonTree) {
  PgQueryParseResult r =
      pg_query_parse("SELECT name FROM alltable WHERE size > 10 ORDER BY 1");
  // The streamed message is evaluated only when the assertion fails, so a null error is not
  // dereferenced on success.
  ASSERT_EQ(r.error, nullptr) << r.error->message;
  picojson::value tree;
  // picojson returns an empty string on success. The tree holds its own copies of the data, so the
  // C result can be freed before the tree is read.
  const std::string err = picojson::parse(tree, std::string(r.parse_tree));
  pg_query_free_parse_result(r);
  ASSERT_TRUE(err.empty()) << err;

  EXPECT_EQ(Int(At(tree, "version")), 170004);
  const picojson::value& sel = At(tree, "stmts/0/stmt/SelectStmt");
  ASSERT_TRUE(sel.is<picojson::object>()) << tree.serialize();
  // to_str() on a null value gives "null", so an absent path shows up as a text mismatch.
  EXPECT_EQ(At(sel, "targetList/0/ResTarget/val/ColumnRef/fields/0/String/sval").to_str(), "name");
  EXPECT_EQ(At(sel, "fromClause/0/RangeVar/relname").to_str(), "alltable");
  const picojson::value& where = At(sel, "whereClause/A_Expr");
  EXPECT_EQ(At(where, "name/0/String/sval").to_str(), ">");
  EXPECT_EQ(At(where, "lexpr/ColumnRef/fields/0/String/sval").to_str(), "size");
  // The constant is nested twice: A_Const holds an ival node, whose own ival field is the number.
  EXPECT_EQ(Int(At(where, "rexpr/A_Const/ival/ival")), 10) << where.serialize();
  EXPECT_EQ(Int(At(sel, "sortClause/0/SortBy/node/A_Const/ival/ival")), 1) << sel.serialize();
}

TEST(PgQuery, StringConstantsAndErrors) {
  PgQueryParseResult r = pg_query_parse("SELECT * FROM alltable WHERE ext = 'txt' LIMIT 5");
  ASSERT_EQ(r.error, nullptr) << r.error->message;
  // The text must be copied before the free, because the result owns parse_tree.
  const std::string json = r.parse_tree;
  pg_query_free_parse_result(r);
  // These searches match raw JSON text, so they depend on the output having no spaces and on the
  // order of its keys.
  EXPECT_NE(json.find("\"A_Const\":{\"sval\":{\"sval\":\"txt\"}"), std::string::npos) << json;
  EXPECT_NE(json.find("\"limitCount\":{\"A_Const\":{\"ival\":{\"ival\":5}"), std::string::npos)
      << json;

  // The earlier result is already freed, so r can be overwritten. A failed parse also returns a
  // result that has to be freed.
  r = pg_query_parse("SELECT FROM WHERE name");
  ASSERT_NE(r.error, nullptr);
  EXPECT_NE(std::string(r.error->message).find("syntax error"), std::string::npos)
      << r.error->message;
  EXPECT_GT(r.error->cursorpos, 0);
  pg_query_free_parse_result(r);
}

TEST(PgQuery, ParsesOnSeveralThreadsAtOnce) {
  // The parser keeps its memory context in thread-local storage. Values start
  // at 1: the JSON output leaves out zero ('"ival":{}').
  std::atomic<int> good{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop changes it while the threads run. good is captured
    // by reference and outlives them through the joins below.
    threads.emplace_back([t, &good] {
      for (int i = 0; i < 50; ++i) {
        // Each query has its own number: thread 0 uses 1 to 50, thread 2 uses 2001 to 2050. A tree
        // that belongs to another thread's query therefore does not count as good.
        const std::string sql = "SELECT path FROM alltable WHERE size > " + std::to_string(t * 1000 + i + 1);
        PgQueryParseResult r = pg_query_parse(sql.c_str());
        // The closing brace keeps a number from matching the start of a longer one, such as 1 in
        // 10.
        const std::string want = "{\"ival\":" + std::to_string(t * 1000 + i + 1) + "}";
        if (!r.error && std::string(r.parse_tree).find(want) != std::string::npos) good++;
        pg_query_free_parse_result(r);
      }
    });
  }
  for (auto& th : threads) th.join();
  // Four threads of 50 queries each make 200.
  EXPECT_EQ(good.load(), 200);
}

// -------------------------------------------------------------------- Lua

TEST(Lua, ChineseIdentifiers) {
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  // Stock Lua accepts only ASCII letters, digits and underscores in names, so this chunk loads
  // only if the lexer was built to take the bytes of UTF-8 characters as letters.
  ASSERT_EQ(luaL_dostring(L, "local 数量 = 3; return 数量 * 2"), LUA_OK) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tointeger(L, -1), 6);
  lua_pop(L, 1);
  // The # operator counts bytes, so two Chinese characters of three bytes give 6. It binds tighter
  // than the concatenation, which turns the number into text.
  ASSERT_EQ(luaL_dostring(L, "文件 = { 名称 = 'a.txt' }; return 文件.名称 .. ':' .. #'中文'"),
            LUA_OK)
      << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, -1), "a.txt:6");
  lua_close(L);
}

// Records through the pointer that its destructor ran; the bool must outlive the guard.
struct Guard {
  bool* ran;
  ~Guard() { *ran = true; }
};

// A Lua C function is a plain function pointer and cannot capture, so the flag is a global that
// the test resets before use.
bool g_destructor_ran = false;

// luaL_error does not return. Lua compiled as C++ raises it as an exception, which runs the
// guard's destructor; a longjmp, as in a C build, would not do so dependably.
int RaisingFunction(lua_State* L) {
  Guard guard{&g_destructor_ran};
  return luaL_error(L, "raised from C++ with %d", 42);
}

TEST(Lua, ErrorsUnwindCppDestructors) {
  lua_State* L = luaL_newstate();
  ASSERT_NE(L, nullptr);
  luaL_openlibs(L);
  lua_register(L, "raise", RaisingFunction);
  g_destructor_ran = false;
  // The inner pcall catches the C++ function's error, and the chunk raises a second one around its
  // message. Level 0 keeps Lua from putting a chunk name and line number in front of the text.
  ASSERT_EQ(luaL_loadstring(L, "local ok, msg = pcall(raise); error('outer: ' .. msg, 0)"),
            LUA_OK);
  EXPECT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_TRUE(g_destructor_ran);
  EXPECT_STREQ(lua_tostring(L, -1), "outer: raised from C++ with 42");
  lua_close(L);
}

// ------------------------------------------------------------------- md4c

TEST(Md4c, RendersHtmlAndCallsParserCallbacks) {
  const std::string text = "# 标题\n\nSome *emphasis* and `code`.\n\n- one\n- two\n";
  std::string html;
  // md_html delivers the output in pieces that are not zero-terminated, so the callback appends by
  // length. A lambda without captures converts to the C function pointer, and the target string
  // travels through the user pointer.
  ASSERT_EQ(md_html(
                text.data(), static_cast<MD_SIZE>(text.size()),
                [](const MD_CHAR* s, MD_SIZE n, void* out) {
                  static_cast<std::string*>(out)->append(s, n);
                },
                &html, 0, 0),
            0);
  EXPECT_NE(html.find("<h1>标题</h1>"), std::string::npos) << html;
  EXPECT_NE(html.find("<em>emphasis</em>"), std::string::npos) << html;
  EXPECT_NE(html.find("<code>code</code>"), std::string::npos) << html;
  EXPECT_NE(html.find("<li>two</li>"), std::string::npos) << html;

  struct Counts {
    int headings = 0, items = 0, spans = 0;
    std::string text;
  } counts;
  // Value initialization zeroes the flags and the optional callbacks that are not set below.
  MD_PARSER parser{};
  parser.abi_version = 0;
  // What detail points to depends on the block type, so the cast must come after the test for
  // MD_BLOCK_H. In each callback a nonzero return would abort the parse.
  parser.enter_block = [](MD_BLOCKTYPE type, void* detail, void* user) {
    auto* c = static_cast<Counts*>(user);
    if (type == MD_BLOCK_H && static_cast<MD_BLOCK_H_DETAIL*>(detail)->level == 1) c->headings++;
    if (type == MD_BLOCK_LI) c->items++;
    return 0;
  };
  parser.leave_block = [](MD_BLOCKTYPE, void*, void*) { return 0; };
  parser.enter_span = [](MD_SPANTYPE, void*, void* user) {
    static_cast<Counts*>(user)->spans++;
    return 0;
  };
  parser.leave_span = [](MD_SPANTYPE, void*, void*) { return 0; };
  parser.text = [](MD_TEXTTYPE, const MD_CHAR* s, MD_SIZE n, void* user) {
    static_cast<Counts*>(user)->text.append(s, n);
    return 0;
  };
  ASSERT_EQ(md_parse(text.data(), static_cast<MD_SIZE>(text.size()), &parser, &counts), 0);
  EXPECT_EQ(counts.headings, 1);
  EXPECT_EQ(counts.items, 2);
  // The two spans are the emphasis and the inline code.
  EXPECT_EQ(counts.spans, 2);
  // The text callback gets content without markup or block breaks, so neighbouring blocks run
  // together, as in "onetwo".
  EXPECT_EQ(counts.text, "标题Some emphasis and code.onetwo");
}

// ------------------------------------------------------------- cpp-httplib

TEST(CppHttplib, LoopbackServerAnswersClient) {
  httplib::Server server;
  server.Get("/hello", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content("hello " + req.get_param_value("who"), "text/plain; charset=utf-8");
  });
  server.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
    res.set_content(req.body, "application/json");
  });
  // Binding apart from listening makes the port known before the server thread starts, and a
  // system-chosen port avoids clashes with other processes.
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  // listen_after_bind() blocks until stop(), so it needs its own thread.
  std::thread loop([&] { server.listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!server.is_running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(server.is_running());

  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(5);
  client.set_read_timeout(10);
  auto res = client.Get("/hello?who=%E4%B8%96%E7%95%8C");
  // The result is false only when no response arrived. An HTTP error status still counts as a
  // response, as the 404 below shows.
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, "hello 世界");

  const std::string body = R"({"query":"*.txt","limit":5})";
  res = client.Post("/echo", body, "application/json");
  ASSERT_TRUE(res) << httplib::to_string(res.error());
  EXPECT_EQ(res->status, 200);
  EXPECT_EQ(res->body, body);

  res = client.Get("/missing");
  ASSERT_TRUE(res);
  EXPECT_EQ(res->status, 404);

  // stop() must come before join(), because it is what makes the listening thread return.
  server.stop();
  loop.join();
}

// std::regex recurses per byte it matches: the project's patch of the library
// holds every request byte one of its patterns runs over to a length that a
// worker's 2 MB stack survives (about 5,000 bytes of the path ended one).
// Each row is answered and the server keeps answering; over the limit the
// request is refused and the connection ends.
TEST(CppHttplib, RequestBytesReachItsPatternsOnlyUpToTheirLimits) {
  httplib::Server server;
  // This pattern accepts any GET path, so an error status in a GET row comes from a limit and not
  // from a missing route.
  server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("whole", "text/plain"); });
  server.Post("/up", [](const httplib::Request& req, httplib::Response& res) {
    std::string names;
    // Sending back the field names lets a row check how many bytes of a name were read.
    for (const auto& f : req.files) names += f.first + ";";
    res.set_content(names, "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread loop([&] { server.listen_after_bind(); });
  while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  httplib::Client client("127.0.0.1", port);
  client.set_read_timeout(10);
  // Builds a Range value of exactly `length` bytes, which must be at least 9. For 6,000 the 9-byte
  // start takes 1,497 more ranges of 4 bytes, and the 3 bytes left over become zeros on the last
  // range.
  auto ranges = [](size_t length) {
    std::string r = "bytes=0-0";
    while (r.size() + 4 <= length) r += ",0-0";
    return r + std::string(length - r.size(), '0');  // the last range's end: 0-000…
  };
  // A part: a line of `first` bytes, then a Content-Disposition line of `line`
  // bytes naming the field.
  auto part = [](size_t first, size_t line, const std::string& boundary) {
    std::string head = "Content-Disposition: form-data; name=\"";
    // The head is 38 bytes and the closing quote one more, so the name gets line - 39 bytes: a
    // line of 100 names a field of 61. `line` must be at least 39, and neither length counts the
    // line break.
    std::string name(line - head.size() - 1, 'n');
    std::string body = "--" + boundary + "\r\n";
    // A `first` of 0 leaves this line out; otherwise it must be at least 3, the length of "P: ".
    if (first) body += "P: " + std::string(first - 3, 'p') + "\r\n";
    return body + head + name + "\"\r\n\r\nv\r\n--" + boundary + "--\r\n";
  };
  const std::string b70(70, 'b');
  // An empty boundary marks a GET row, and a `named` of 0 skips the check of the field name.
  const struct Row {
    const char* name;
    std::string path;
    httplib::Headers headers;
    std::string body;  // a POST of multipart/form-data with boundary `boundary`
    std::string boundary;
    int status;
    size_t named;  // the field name's length read (multipart rows)
  } rows[] = {
      {"a path at the limit", "/" + std::string(CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH - 1, 'a'), {}, "", "", 200, 0},
      {"a path a byte over", "/" + std::string(CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH, 'a'), {}, "", "", 414, 0},
      {"a path of 6,000 bytes", "/" + std::string(6000, 'a'), {}, "", "", 414, 0},
      {"a Range at the limit", "/r", {{"Range", ranges(CPPHTTPLIB_RANGE_MAX_LENGTH)}}, "", "", 206, 0},
      {"a Range a byte over", "/r", {{"Range", ranges(CPPHTTPLIB_RANGE_MAX_LENGTH + 1)}}, "", "", 416, 0},
      {"a Range of 6,000 bytes", "/r", {{"Range", ranges(6000)}}, "", "", 416, 0},
      {"a part's line at the limit", "/up", {}, part(0, CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH, "X"), "X", 200,
       CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH - 39},
      {"a part's line a byte over", "/up", {}, part(0, CPPHTTPLIB_REGEX_INPUT_MAX_LENGTH + 1, "X"), "X", 400, 0},
      // A line after the first of a read was held to no limit.
      {"a part's second line of 40,000 bytes", "/up", {}, part(10, 40000, "X"), "X", 400, 0},
      {"a boundary of 70", "/up", {}, part(10, 100, b70), b70, 200, 61},
      {"a boundary of 71", "/up", {}, part(10, 100, b70 + "b"), b70 + "b", 400, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    httplib::Result res = r.boundary.empty()
                              ? client.Get(r.path, r.headers)
                              : client.Post(r.path, r.headers, r.body, "multipart/form-data; boundary=" + r.boundary);
    if (!res) {
      ADD_FAILURE() << "no reply: " << httplib::to_string(res.error());
      // A row without a reply is recorded as a failure and the remaining rows still run.
      continue;
    }
    EXPECT_EQ(res->status, r.status);
    if (r.status >= 414 && r.status <= 416) {
      EXPECT_EQ(res->get_header_value("Connection"), "close");
    }
    if (r.named) {
      EXPECT_EQ(res->body, std::string(r.named, 'n') + ";");
    }
    // A multipart/byteranges reply shows that the server took the header as several ranges, not as
    // one.
    if (r.status == 206) {
      EXPECT_EQ(res->get_header_value("Content-Type").rfind("multipart/byteranges", 0), 0u);
    }
  }
  // Asked after all the refusals, this shows that the server's worker threads survived them.
  auto after = client.Get("/after");
  ASSERT_TRUE(after);
  EXPECT_EQ(after->body, "whole");
  server.stop();
  loop.join();
}

// --------------------------------------------------------------- picojson

TEST(Picojson, KeepsSixtyFourBitIntegers) {
  picojson::value v;
  ASSERT_TRUE(picojson::parse(v, R"({"size": 9007199254740993, "name": "数据"})").empty());
  // This is 2^53 + 1, the first whole number a double cannot hold; stored as a double it would
  // come back as 9007199254740992.
  EXPECT_EQ(Int(At(v, "size")), INT64_C(9007199254740993));
  EXPECT_EQ(At(v, "name").to_str(), "数据");
}

}  // namespace
