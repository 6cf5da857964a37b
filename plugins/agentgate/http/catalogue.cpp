// GET /api: the interface described as JSON — the protocols, the gates with
// their current state, and every operation in table order with its schema.
#include "plugins/agentgate/http/http.h"

namespace agentgate {

std::string CatalogueJson() {
  auto s = Settings();
  auto state = [](bool on, const char* off) { return std::string(on ? "已开" : off); };
  std::string dirs = "[";
  for (size_t i = 0; i < s->allowedDirs.size(); ++i) dirs += (i ? "," : "") + JsonQuote(WideToUtf8(s->allowedDirs[i]));
  dirs += "]";
  std::string out = "{\"名称\":\"Tolvar MCP 服务\",\"版本\":" + JsonQuote(kPluginVersion) +
                    ",\"协议\":{\"REST\":\"GET|POST /<端点>\",\"RPC\":\"POST /call?op=名称\","
                    "\"MCP\":\"POST /mcp (JSON-RPC 2.0; 只支持 stdio 的客户端跑 agentpipe.exe)\","
                    "\"自描述\":\"GET /api\",\"说明\":\"GET /doc?篇=api|syntax|sql|lua|filter\"}";
  out += ",\"闸门\":{\"写操作\":" + JsonQuote("POST + 请求头 X-Action: 1 (MCP 侧 = POST /mcp + Content-Type: application/json)") +
         ",\"界面操作类\":" + JsonQuote("插件设置「允许界面操作」(当前" + state(s->allowUi, "已关") + ")") +
         ",\"改磁盘类\":" +
         JsonQuote("插件设置「允许改磁盘」(当前" + state(s->allowDisk, "关, 去 设置-插件-MCP 服务 打开") + ")") +
         ",\"截图落盘\":" +
         JsonQuote("插件设置「允许截图落盘」(当前" + state(s->allowShotSave, "已关") + "; 只写 .png 且不覆盖已存在的文件)") +
         ",\"危险动作确认\":" +
         JsonQuote("插件设置「危险动作要确认」(当前" + state(s->confirmDanger, "已关") +
                   "; 开 = 删/改名/移动/打开可执行文件前弹宿主询问框)") +
         ",\"允许操作的目录\":" + dirs + "}";
  out += ",\"单次返回条数上限\":" + std::to_string(s->itemLimit);
  out += ",\"参数键名\":" + JsonQuote("对外主键英文 (q/type/limit/window/text…), 中文键原样也收; 归一按每条操作自己的参数表做");
  out += ",\"操作\":[";
  for (int i = 0; i < kOpCount; ++i) {
    const OpSpec& op = Ops()[i];
    bool write = (op.flags & kOpWrite) != 0;
    auto b = [](bool on) { return on ? "true" : "false"; };
    out += std::string(i ? "," : "") + "{\"名称\":" + JsonQuote(op.name) + ",\"端点\":" + JsonQuote(op.path) +
           ",\"标题\":" + JsonQuote(op.title) + ",\"分组\":" + JsonQuote(op.group) +
           ",\"说明\":" + JsonQuote(op.description) + ",\"写操作\":" + b(write) +
           ",\"要界面操作开关\":" + b((op.flags & kOpUiGate) != 0) + ",\"要改磁盘开关\":" + b((op.flags & kOpDiskGate) != 0) +
           ",\"示例\":" + JsonQuote(std::string(write ? "POST " : "GET ") + op.path + (op.example ? op.example : "")) +
           ",\"参数\":" + (op.inputSchema ? op.inputSchema : "{}") + "}";
  }
  return out + "]}";
}

}  // namespace agentgate
