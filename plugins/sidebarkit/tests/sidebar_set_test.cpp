// The host's check and conversion of sidebar.set pushes, run in the test
// host on behalf of a loaded sidebar plug-in: limits, cuts, 容量 and 选中.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugins/sidebarkit/testing/host_run.h"

namespace {

// The result and the group and item lines of one push made after the load.
std::string Push(const std::string& json) {
  // Each call builds its own host run, so the cases share no run object.
  SidebarHostRun host(L"querybook");
  const std::string out = host.Run(
      "{\"extensions\":{\"sidebar.set\":{},\"hosted.chain\":{}},\"calls\":[{\"export\":\"sidebar.set\",\"json\":" +
      JsonText(json) + "}]}");
  // The search goes from the end, so of several sidebar.set sections in the output the last one is
  // read.
  const size_t at = out.rfind("ext sidebar.set ");
  // Without such a section the whole output comes back, so a failing check prints what the run
  // said instead of an empty text.
  if (at == std::string::npos) return out;
  std::string lines;
  for (size_t from = out.find('\n', at) + 1; from < out.size();) {
    const size_t end = out.find('\n', from);
    const std::string line = out.substr(from, end - from);
    if (line.rfind("sidebar.set -> ", 0) == 0 || line.rfind("group ", 0) == 0 || line.rfind("item ", 0) == 0)
      lines += line + "\n";
    // The last line may lack a newline. Going on from npos + 1 would wrap to 0 and scan the output
    // again without end.
    if (end == std::string::npos) break;
    from = end + 1;
  }
  return lines;
}

// Gives n items without the enclosing brackets: Items(2) is {"标题":"t0"},{"标题":"t1"}. extra goes in
// raw after the title, so it must bring its own leading comma.
std::string Items(int n, const std::string& extra = "") {
  std::string items;
  for (int i = 0; i < n; ++i) items += (i ? "," : "") + std::string("{\"标题\":\"t") + std::to_string(i) + "\"" + extra + "}";
  return items;
}

// Moves on by one character after a hit, so overlapping hits count too: "aa" is found twice in
// "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(SidebarSet, TheHostKeepsItsLimitsCutsCapacitiesAndMarks) {
  std::string groups;
  // One past each limit's reach: 17 groups where 16 stay, and 70 items in g0 where 64 stay, so t63
  // and g15 are the last ones kept.
  for (int i = 0; i < 17; ++i)
    groups += (i ? "," : "") + std::string("{\"标识\":\"g") + std::to_string(i) + "\",\"项\":[" + Items(i ? 1 : 70) + "]}";
  // Capacity 150 is held to 100 and 37.9 loses its fraction; a negative, textual or absent one
  // reads -1. For 选中, true, 1 and "1" mark the item, while "true" and 2 do not.
  struct Case {
    std::string json;
    std::vector<std::string> expected;  // in the lines, in order
    std::vector<std::string> absent;
  } const cases[] = {
      {"[" + groups + "]",
       {"sidebar.set -> 0\ngroup \"g0\" \"\" items=64\n", "item \"t63\" \"t63\"", "group \"g15\""},
       {"\"t64\"", "group \"g16\""}},
      {"[{\"标识\":\"g\",\"项\":[{\"标题\":\"a\",\"图标\":\"0123456789\",\"徽标\":\"" + std::string(30, 'b') + "\"}]}]",
       {"icon=\"01234567\"", "badge=\"" + std::string(24, 'b') + "\""},
       {"89", std::string(25, 'b')}},
      {"[{\"标识\":\"g\",\"项\":[{\"标题\":\"a\",\"容量\":150},{\"标题\":\"b\",\"容量\":37.9},{\"标题\":\"c\",\"容量\":-1},"
       "{\"标题\":\"d\",\"容量\":\"50\"},{\"标题\":\"e\"}]}]",
       {"\"a\" icon", "capacity=100", "\"b\" icon", "capacity=37 ", "\"c\" icon", "capacity=-1", "\"d\" icon",
        "capacity=-1", "\"e\" icon", "capacity=-1"},
       {}},
      {"[{\"标识\":\"g\",\"项\":[{\"标题\":\"a\",\"选中\":true},{\"标题\":\"b\",\"选中\":1},{\"标题\":\"c\",\"选中\":\"1\"},"
       "{\"标题\":\"d\",\"选中\":\"true\"},{\"标题\":\"e\",\"选中\":2}]}]",
       {"\"a\" icon", "selected=1", "\"b\" icon", "selected=1", "\"c\" icon", "selected=1", "\"d\" icon", "selected=0",
        "\"e\" icon", "selected=0"},
       {}},
      // Refused whole: nothing of it is kept.
      {"[{\"标识\":\"g\",\"项\":[{\"标识\":\"x\"}]}]", {"sidebar.set -> -1\n"}, {"group "}},
      {"[{\"标识\":\"g\",\"项\":[{\"标题\":\"\"}]}]", {"sidebar.set -> -1\n"}, {"group "}},
      {"[{\"标识\":\"g\",\"项\":[{\"标题\":5}]}]", {"sidebar.set -> -1\n"}, {"group "}},
      {"[{\"标识\":\"g\",\"项\":{\"标题\":\"a\"}}]", {"sidebar.set -> -1\n"}, {"group "}},
  };
  for (const Case& c : cases) {
    const std::string lines = Push(c.json);
    size_t at = 0;
    for (const std::string& e : c.expected) {
      const size_t found = lines.find(e, at);
      ASSERT_NE(found, std::string::npos) << e << " in\n" << lines.substr(0, 3000);
      // The next search starts behind this match, so a repeated "capacity=-1" needs a further
      // occurrence, and a value is looked for only after its item's title.
      at = found + e.size();
    }
    for (const std::string& a : c.absent) EXPECT_EQ(lines.find(a), std::string::npos) << a << " in\n" << lines.substr(0, 3000);
  }
  // The table only rules out g16 by name; the count shows that exactly 16 group lines remain.
  EXPECT_EQ(Count(Push("[" + groups + "]"), "group "), 16u);
}

}  // namespace
