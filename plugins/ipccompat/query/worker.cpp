// The query queue, the single worker and the answer of a window query.
#include <deque>
#include <new>
#include <unordered_map>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/query/query.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

// Under stateMutex.
std::deque<IpcQuery> g_queue;
std::unordered_map<uint64_t, uint64_t> g_latest;
uint64_t g_counter = 0;

}  // namespace

bool QueueHasRoom() {
  std::lock_guard<std::mutex> lock(Svc().stateMutex);
  return g_queue.size() < kMaxWaitingQueries;
}

void SubmitQuery(IpcQuery query) {
  ServiceState& svc = Svc();
  {
    std::lock_guard<std::mutex> lock(svc.stateMutex);
    if (svc.stopping.load()) return;
    query.queryNumber = ++g_counter;
    query.submitTime = MonotonicMillis();
    if (!query.pipeRequest) {
      query.windowSearchFlags = svc.proxySearchFlags.load();
      query.windowFilter = svc.proxyFilter.load();
      query.windowSort = svc.proxySort.load();
      g_latest[query.replyWindow] = query.queryNumber;
    }
    g_queue.push_back(std::move(query));
  }
  svc.workerWake.notify_one();
}

bool IsSuperseded(const IpcQuery& query) {
  if (query.pipeRequest) return false;
  std::lock_guard<std::mutex> lock(Svc().stateMutex);
  auto it = g_latest.find(query.replyWindow);
  return it != g_latest.end() && it->second != query.queryNumber;
}

void ForgetLatestQuery(const IpcQuery& query) {
  std::lock_guard<std::mutex> lock(Svc().stateMutex);
  auto it = g_latest.find(query.replyWindow);
  if (it != g_latest.end() && it->second == query.queryNumber) g_latest.erase(it);
}

void DiscardQueuedQueries() {
  g_queue.clear();
  g_latest.clear();
}

void AnswerWindowQuery(IpcQuery& query, const IpcSettings& settings) {
  IpcQueryResult result;
  std::string diag;
  RunIpcQuery(query, settings, &result, &diag);
  std::vector<uint8_t> reply;
  size_t returned = 0;
  if (result.ok) {
    if (!result.ids.empty()) {
      if (query.version == 2)
        reply = BuildList2Reply(query, result.ids, result.totalCount, result, settings.recordRunCounts != 0,
                                result.replySortType);
      else
        reply = BuildListReply(query, result.ids, result.totalCount, result.folderCount);
      returned = result.ids.size();
      if (Svc().engine) {
        ItemInfo first = GetItemInfo(result.ids[0], 0x01F0, false);
        char attr[16];
        snprintf(attr, sizeof attr, "0x%08X", first.attributes);
        diag += "首条引擎数据: size=" + std::to_string(first.size) + " 字节 | 修改时间(FILETIME)=" +
                std::to_string(first.modified) + " | 属性=" + attr + " | 文件夹=" + ((first.flags & 1) ? "是" : "否") +
                "\n";
      }
    } else if (query.version == 2) {
      reply = BuildEmptyReply(query, result.totalCount);
    } else {
      reply = BuildListReply(query, {}, result.totalCount, result.folderCount);
    }
    diag += "LIST2 数据区: 紧凑字节流, 字符串后无对齐填充 (与 SDK 逐字段跳法一致)\n";
    if (IsSuperseded(query)) {
      reply = BuildEmptyReply(query);
      diag += "状态: 被同一回复窗的新查询顶掉, 回空包\n";
      returned = 0;
    } else {
      diag += "状态: 成功\n";
    }
    diag += "结果: 命中 " + std::to_string(result.totalCount) + " 条 / 回包 " + std::to_string(returned) + " 条\n";
  } else {
    reply = BuildEmptyReply(query);
  }
  WriteDiagFile(diag);
  SendIpcReply(query, reply);
  std::lock_guard<std::mutex> lock(Svc().stateMutex);
  Svc().lastDiagnostics = std::move(diag);
}

void QueryWorkerThread() {
  ServiceState& svc = Svc();
  while (true) {
    IpcQuery query;
    {
      std::unique_lock<std::mutex> lock(svc.stateMutex);
      svc.workerWake.wait(lock, [&svc] { return !g_queue.empty() || svc.stopping.load(); });
      if (svc.stopping.load()) return;
      query = std::move(g_queue.front());
      g_queue.pop_front();
    }
    if (query.pipeRequest) {
      RunPipeSearchJob(query);
      continue;
    }
    auto answerEmpty = [&query] {
      SendIpcReply(query, BuildEmptyReply(query));
    };
    if (IsSuperseded(query)) {
      answerEmpty();
      continue;
    }
    try {
      const IpcSettings settings = LoadIpcSettings();
      if (!settings.enabled) {
        answerEmpty();
        continue;
      }
      AnswerWindowQuery(query, settings);
    } catch (const ReplyTooLarge&) {
      NoteServiceEvent(L"IPC 回包超过 128 MiB，本次查询已拒绝");
      answerEmpty();
    } catch (const std::bad_alloc&) {
      NoteServiceEvent(L"IPC 查询内存不足，本次查询已拒绝");
      answerEmpty();
    }
  }
}

}  // namespace ipccompat
