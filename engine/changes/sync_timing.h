// The change tracker's nodes in the database's sync timing table (the one
// the database's live changes add to; printed by the engine's performance
// text). Registered once per process, when the first updater is built.
// Steps are timed while the database's change-timing switch is on, except
// "事件总耗时", which every change adds to.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/textkit/time/perf_tree.h"

namespace rg_Zemlok_WenJianGengXin {

struct SyncTimingNodes {
  int32_t fileId = -1;         // 取文件ID
  int32_t parentId = -1;       // 取父目录ID
  int32_t pathOfId = -1;       // 取文件路径
  int32_t attributeQuery = -1; // 属性查询
  int32_t waitRead = -1;       // 等待读锁
  int32_t waitWrite = -1;      // 等待写锁
  int32_t apply = -1;          // 同步处理
  int32_t applyCreate = -1;    // 同步_新建
  int32_t applyDelete = -1;    // 同步_删除
  int32_t subtreeIds = -1;     // 删除_子树枚举
  int32_t batchDelete = -1;    // 删除_批量删除
  int32_t singleDelete = -1;   // 删除_单文件
  int32_t applyModify = -1;    // 同步_修改
  int32_t applyMove = -1;      // 同步_重命名
  int32_t afterEvent = -1;     // 同步后回调
  int32_t wholeChange = -1;    // 事件总耗时
};
const SyncTimingNodes& RegisterSyncTimingNodes();

// Times a step into the sync table while the database's switch is on.
class SyncStep {
 public:
  SyncStep(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t node, bool always = false);
  SyncStep(const SyncStep&) = delete;
  SyncStep& operator=(const SyncStep&) = delete;

 private:
  zem::ScopedTiming timing_;
};

}  // namespace rg_Zemlok_WenJianGengXin
