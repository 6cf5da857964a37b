// The settings record, read afresh from the host whenever a caller needs it.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/service/host_calls.h"
#include "plugins/ipccompat/service/service.h"

namespace ipccompat {

IpcSettings ParseIpcSettings(const std::string* text) {
  IpcSettings s;
  if (!text) {
    s.enabled = 0;
    return s;
  }
  const std::string& t = *text;
  auto flag = [&t](const char* key, uint8_t* field) { *field = JsonGetBool(t, key, *field != 0) ? 1 : 0; };
  flag("启用服务", &s.enabled);
  s.resultLimit = JsonGetInt(t, "单次返回上限", s.resultLimit);
  s.timeoutMs = JsonGetInt(t, "查询超时毫秒", s.timeoutMs);
  flag("排除系统与隐藏文件", &s.excludeSystemHidden);
  flag("名称序改按评分", &s.nameOrderByRating);
  flag("记录查询日志", &s.logQueries);
  flag("记录运行次数", &s.recordRunCounts);
  flag("启用一句话搜索", &s.sentenceEnabled);
  flag("把@中文也当一句话", &s.atChineseAsSentence);
  flag("一句话失败时回退普通语法", &s.sentenceFallback);
  std::string v;
  if (JsonGetString(t, "一句话触发前缀", &v) && !v.empty() && v.size() <= 64) s.sentencePrefix = v;
  if (JsonGetString(t, "上报版本", &v) && (v == "1.4" || v == "1.5")) s.reportedVersion = v;
  flag("启用命名管道服务", &s.pipeEnabled);
  if (s.resultLimit > 500000) s.resultLimit = 500000;
  if (s.timeoutMs > 120000) s.timeoutMs = 120000;
  return s;
}

IpcSettings LoadIpcSettings() {
  ServiceState& svc = Svc();
  if (!svc.configGet || !svc.handle) return IpcSettings();
  int32_t size = HostConfigGet(nullptr, 0);
  if (size < 0 || size > 65536) return ParseIpcSettings(nullptr);
  if (size == 0) {
    const std::string empty;
    return ParseIpcSettings(&empty);
  }
  std::string text(static_cast<size_t>(size), '\0');
  int32_t got = HostConfigGet(text.data(), size);
  if (got < 0) return ParseIpcSettings(nullptr);
  if (got < size) text.resize(static_cast<size_t>(got));
  size_t zero = text.find('\0');
  if (zero != std::string::npos) text.resize(zero);
  return ParseIpcSettings(&text);
}

ReportedVersionParts ReportedVersion(const IpcSettings& settings) {
  if (settings.reportedVersion == "1.5") return {1, 5, 0, 1423};
  return {1, 4, 1, 1024};
}

int64_t UnixMsToFileTime(int64_t ms) {
  if (ms <= 0) return 0;
  const int64_t offset = INT64_C(116444736000000000);
  if (ms > (INT64_MAX - offset) / 10000) return 0;
  return ms * 10000 + offset;
}

}  // namespace ipccompat
