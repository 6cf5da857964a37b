// Registration of the change tracker's timing nodes.
#include "engine/changes/sync_timing.h"

#include "engine/database/changes.h"

namespace rg_Zemlok_WenJianGengXin {

const SyncTimingNodes& RegisterSyncTimingNodes() {
  static const SyncTimingNodes nodes = [] {
    rg_Zemlok_ShuJuKu::ChangeTiming();  // the database's own nodes first
    zem::TimingTable& t = rg_Zemlok_ShuJuKu::ChangeTimingTable();
    SyncTimingNodes n;
    n.fileId = zem::AddTimingNode(t, L"取文件ID", -1);
    n.parentId = zem::AddTimingNode(t, L"取父目录ID", -1);
    n.pathOfId = zem::AddTimingNode(t, L"取文件路径", -1);
    n.attributeQuery = zem::AddTimingNode(t, L"属性查询", -1);
    n.waitRead = zem::AddTimingNode(t, L"等待读锁", -1);
    n.waitWrite = zem::AddTimingNode(t, L"等待写锁", -1);
    n.apply = zem::AddTimingNode(t, L"同步处理", -1);
    n.applyCreate = zem::AddTimingNode(t, L"同步_新建", n.apply);
    n.applyDelete = zem::AddTimingNode(t, L"同步_删除", n.apply);
    n.subtreeIds = zem::AddTimingNode(t, L"删除_子树枚举", n.applyDelete);
    n.batchDelete = zem::AddTimingNode(t, L"删除_批量删除", n.applyDelete);
    n.singleDelete = zem::AddTimingNode(t, L"删除_单文件", n.applyDelete);
    n.applyModify = zem::AddTimingNode(t, L"同步_修改", n.apply);
    n.applyMove = zem::AddTimingNode(t, L"同步_重命名", n.apply);
    n.afterEvent = zem::AddTimingNode(t, L"同步后回调", -1);
    n.wholeChange = zem::AddTimingNode(t, L"事件总耗时", -1);
    return n;
  }();
  return nodes;
}

SyncStep::SyncStep(const rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu& db, int32_t node, bool always)
    : timing_(rg_Zemlok_ShuJuKu::ChangeTimingTable(), node, always || db.changeTiming != 0) {}

}  // namespace rg_Zemlok_WenJianGengXin
