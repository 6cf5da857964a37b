// The memory-lock right as the pages see it: the source in use (the local
// security policy unless a test installs a fake) and the state texts.
#include "app/settings/pages/pages.h"
#include "app/base/localisation.h"

namespace {
ZemAccountRights* g_rights = nullptr;

ZemAccountRights& Rights() {
  static AccountRightsLsa lsa;
  return g_rights ? *g_rights : lsa;
}
}  // namespace

void ZemSetAccountRightsForTests(ZemAccountRights* rights) { g_rights = rights; }

bool ZemLockPagesInToken(bool* enabled) { return Rights().InToken(enabled); }
int32_t ZemLockPagesState() { return Rights().State(); }
bool ZemLockPagesGrant(bool grant) { return Rights().Grant(grant); }

std::wstring ZemLockPagesStateText(int32_t state) {
  switch (state) {
    case -1: return ZemTr(L"设置.内存.状态未配置");
    case 0: return ZemTr(L"设置.内存.状态未启用");
    case 1: return ZemTr(L"设置.内存.状态已启用");
    case 2: return ZemTr(L"设置.内存.状态已授予");
    case 3: return ZemTr(L"设置.内存.状态已移除");
    default: return ZemTr(L"设置.内存.状态未知");
  }
}
