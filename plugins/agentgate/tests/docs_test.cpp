// The built-in documents: section picking over the API guide, the guide's
// generated parts with the settings in force.
#include <gtest/gtest.h>

#include "plugins/agentgate/docs/docs.h"
#include "plugins/agentgate/mcp/mcp.h"
#include "plugins/agentgate/tests/test_support.h"

namespace agentgate {
namespace {

using testing::RunningPlugin;

std::string Guide() { return ApiGuideMarkdown(McpSupportedVersionsJson()); }

TEST(Docs, SectionsOfTheApiGuide) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::string guide = Guide();
  std::string err;
  std::string toc = PickDocSection(guide, "toc", &err);
  EXPECT_EQ(toc.rfind("# 说明小节目录\n\n用 `?section=<序号>` 或 `?section=<标题>` 只读一节。\n\n1. 怎么接 (", 0), 0u) << toc;
  EXPECT_NE(toc.find("\n5. 逐个操作的参数与示例 ("), std::string::npos);
  EXPECT_NE(toc.find("\n6. 给 AI 的使用建议 ("), std::string::npos);
  EXPECT_EQ(toc.find("\n7. "), std::string::npos);
  // The byte counts add up to the guide less its text before the first section.
  size_t sum = 0;
  for (size_t end = toc.find(" 字节)\n"); end != std::string::npos; end = toc.find(" 字节)\n", end + 1)) {
    sum += std::stoul(toc.substr(toc.rfind(" (", end) + 2));
  }
  EXPECT_EQ(sum, guide.size() - guide.find("## 怎么接"));
  EXPECT_EQ(PickDocSection(guide, "TOC", &err), toc);
  struct Case {
    const char* section;
    const char* starts;
  } cases[] = {{"2", "## 闸门 (拒绝会说缺哪一条)\n"}, {"闸门", "## 闸门"},    {"MCP", "## MCP 协议口径\n"},
               {"mcp", "## MCP 协议口径\n"},           {"操作", "## 操作清单\n"}, {"00001", "## 怎么接\n"}};
  for (const Case& c : cases) {
    std::string text = PickDocSection(guide, c.section, &err);
    EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.section << ": " << text.substr(0, 80);
    EXPECT_EQ(text.find("\n## "), std::string::npos) << c.section;
  }
  for (const char* missing : {"0", "7", "999999", "没有的"}) {
    err.clear();
    EXPECT_EQ(PickDocSection(guide, missing, &err), "") << missing;
    EXPECT_EQ(err.rfind(std::string("没有这个小节: ") + missing + " (可用: 1=怎么接, 2=闸门 (拒绝会说缺哪一条), 3=", 0), 0u)
        << err;
  }
  EXPECT_EQ(PickDocSection(guide, "", &err), guide);
  EXPECT_EQ(PickDocSection(toc, "toc", &err), "");
  EXPECT_EQ(err, "这份说明没有 ## 小节, 不能按 section 取; 不给 section 就读全文");
  EXPECT_EQ(PickDocSection(toc, "1", nullptr), "");
}

TEST(Docs, TheApiGuideComesFromTheTableAndTheSettings) {
  RunningPlugin p(R"("允许改磁盘":"1","允许操作的目录":"C:\\a\r\nC:\\b\r\nC:\\c")");
  ASSERT_EQ(p.initResult(), 0);
  std::string guide = Guide();
  std::string list = PickDocSection(guide, "操作清单", nullptr);
  size_t rows = 0;
  for (size_t at = list.find("\n| `"); at != std::string::npos; at = list.find("\n| `", at + 1)) ++rows;
  EXPECT_EQ(rows, 40u);
  EXPECT_NE(list.find("| `file_op` | "), std::string::npos);
  for (int i = 0; i < kOpCount; ++i) {
    const OpSpec& op = Ops()[i];
    const char* gate = (op.flags & kOpDiskGate) ? "允许改磁盘" : (op.flags & kOpUiGate) ? "允许界面操作" : "—";
    std::string row = std::string("| `") + op.name + "` | " + op.group + " | `" + op.path + "` | " + op.title + " | " +
                      ((op.flags & kOpWrite) ? "是" : "否") + " | " + gate + " |\n";
    EXPECT_NE(list.find(row), std::string::npos) << row;
    EXPECT_NE(guide.find(std::string("### ") + op.name + " — " + op.title + "\n\n"), std::string::npos) << op.name;
  }
  // An empty properties object gives the table's header and no rows.
  std::string perOp = PickDocSection(guide, "5", nullptr);
  size_t stats = perOp.find("### get_stats");
  std::string block = perOp.substr(stats, perOp.find("### ", stats + 4) - stats);
  EXPECT_NE(block.find("| 参数 (REST/中文) | MCP 键 | 类型 | 必填 | 说明 |\n|---|---|---|---|---|\n\n示例: `curl \"http://127.0.0.1:" +
                       std::to_string(p.port()) + "/stats\"`"),
            std::string::npos)
      << block;
  EXPECT_NE(perOp.find("| `条件` | `q` | string | **必填** | "), std::string::npos);
  EXPECT_NE(perOp.find("| `类型` | `type` | string (wildcard|regex|sql|lua|lua_exec|multi) |  | "), std::string::npos);
  std::string gates = PickDocSection(guide, "2", nullptr);
  EXPECT_NE(gates.find("「允许改磁盘」: **已开**"), std::string::npos);
  EXPECT_NE(gates.find("「允许截图落盘」: **关**"), std::string::npos);
  EXPECT_NE(gates.find("「允许操作的目录」: **3 条**"), std::string::npos);
  // The rules as built: the Host header, links followed, drive paths for shots.
  EXPECT_NE(gates.find("`Host` 头 (给了的话) 必须是 `127.0.0.1` 或 `localhost` 加本服务端口, 否则 403"), std::string::npos);
  EXPECT_NE(gates.find("目录联接和符号链接会跟到真实路径"), std::string::npos);
  EXPECT_EQ(gates.find("不解析目录联接"), std::string::npos);
  EXPECT_NE(gates.find("`shot_path` 只收本机盘符路径"), std::string::npos);
  EXPECT_NE(PickDocSection(guide, "3", nullptr).find(McpSupportedVersionsJson()), std::string::npos);
  p.Reconfigure("");
  EXPECT_NE(PickDocSection(Guide(), "2", nullptr).find("「允许操作的目录」: **空 = 不限目录**"), std::string::npos);
  EXPECT_NE(PickDocSection(Guide(), "2", nullptr).find("「允许改磁盘」: **关**"), std::string::npos);
}

TEST(Docs, TheSyntaxGuideCarriesTheEnginesLists) {
  RunningPlugin p;
  ASSERT_EQ(p.initResult(), 0);
  std::string syntax = SyntaxGuideMarkdown();
  EXPECT_EQ(syntax.rfind("# Tolvar 检索语法 (字段与分类=本机现采)\n\n", 0), 0u);
  EXPECT_NE(syntax.find("```json\n\"已开启字段\": ["), std::string::npos) << syntax.substr(0, 3000);
  EXPECT_NE(syntax.find("可排序列:\n\n```json\n["), std::string::npos);
  EXPECT_EQ(PickDocSection(syntax, "toc", nullptr).find("\n8. "), std::string::npos);
  EXPECT_NE(PickDocSection(syntax, "toc", nullptr).find("\n7. 七、给 AI 的坑位提醒"), std::string::npos);
}

}  // namespace
}  // namespace agentgate
