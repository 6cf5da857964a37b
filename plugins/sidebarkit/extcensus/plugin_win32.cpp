// extcensus' worker, its hand-over and the exports. The worker reads the
// engine; the UI thread calls the host. One slot under the worker's lock
// carries the finished group from the one to the other (WM_APP+1).
#include <windows.h>

#include <type_traits>

#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/extcensus/extcensus.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

// The three fields after the worker are shared by the worker and the UI thread and are read and
// written only under the worker's lock.
struct CategoryCountState {
  SidebarWorker worker;
  // Result of the latest search event that was not skipped; ComputeCategoryCounts checks that it
  // is still effective before reading it.
  zem_result* currentResult = nullptr;
  std::vector<std::string> remembered;
  // One slot, not a queue: a newer group replaces one not yet collected, and empty means nothing
  // to push.
  std::string pendingGroup;
};

// Never freed while its worker may run: one that outlived the shutdown wait
// still uses it.
CategoryCountState* g_state = nullptr;

std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

// The two short replies differ: "[]" is pushed and shows an empty group, while an empty string
// pushes nothing and leaves the sidebar as it was.
std::string ComputeCategoryCounts(CategoryCountState* s, zem_result* result) {
  if (!result || !zem_result_IsEffective(result)) return "[]";
  CategorySource source;
  source.resultCount = zem_result_GetCount(result);
  source.stats = Text(zem_result_GetFileTypeStats(result));
  source.selected = Text(zem_result_GetSelectedFilter(result));
  // Asked again after the reads, so texts taken from a result that ended meanwhile are dropped.
  if (s->worker.Stopping() || !zem_result_IsEffective(result)) return std::string();
  // Runs later, inside CategoryGroupJson on this same thread, and only when there are neither
  // statistics nor results.
  source.filterTable = [result] { return Text(zem_result_GetAllFilter(result)); };
  {
    // Copied under the lock, so a click on the UI thread can replace the list while the group is
    // built.
    SidebarLocked l(s->worker);
    source.remembered = s->remembered;
  }
  source.config = ReadPluginConfig();
  return CategoryGroupJson(source);
}

void CategoryCountThread(CategoryCountState* s) {
  while (s->worker.WaitForWork()) {
    zem_result* result = nullptr;
    {
      SidebarLocked l(s->worker);
      result = s->currentResult;
    }
    // Runs without the lock, since OnEvent and Remember take it on the UI thread and would wait
    // for the whole count.
    std::string group = ComputeCategoryCounts(s, result);
    if (s->worker.Stopping()) return;
    {
      SidebarLocked l(s->worker);
      // The swap keeps the locked part short; the replaced text is freed after the lock is
      // released.
      s->pendingGroup.swap(group);
    }
    s->worker.Publish();
  }
}

// Takes the group out of the slot, so when two publications meet one collection, the second finds
// it empty and pushes nothing. The push itself happens outside the lock.
void CategoryCountsPublished(CategoryCountState* s) {
  std::string group;
  {
    SidebarLocked l(s->worker);
    group.swap(s->pendingGroup);
  }
  if (!group.empty()) PushSidebarGroups(group);
}

// A UTF-8 reply of a host text function: the length, then the text.
std::string HostText(int32_t (*read)(ZemPluginHandle*, ZemWindowToken, char*, int32_t), ZemWindowToken window) {
  if (!read) return std::string();
  ZemPluginHandle* h = SidebarKit().handle;
  // The first call asks for the length only, the second fills the buffer. The text may change in
  // between, so the final size is the smaller of both lengths.
  const int32_t n = read(h, window, nullptr, 0);
  if (n <= 0) return std::string();
  std::string buf(static_cast<size_t>(n) + 1, '\0');
  const int32_t r = read(h, window, &buf[0], n);
  if (r < 0) return std::string();
  buf.resize(static_cast<size_t>(std::min(r, n)));
  return buf;
}

// An absent, unreadable or non-object state gives an empty object, so callers treat a missing key
// as the default.
picojson::object StateOf(ZemWindowToken window) {
  picojson::value v;
  const std::string text = HostText(SidebarKit().windowState, window);
  if (text.empty() || !SidebarParseJson(text, &v) || !v.is<picojson::object>()) return picojson::object();
  return v.get<picojson::object>();
}

// The 分类 values after a hosted.toggle operation; false when it failed.
bool Toggle(ZemWindowToken window, const char* value, int32_t op, std::vector<std::string>* values) {
  const SidebarKitContext& c = SidebarKit();
  // On failure values stays untouched and callers skip Remember, which keeps the earlier list.
  if (!c.hostedToggle) return false;
  std::string buf(4096, '\0');
  const int32_t r = c.hostedToggle(c.handle, window, "分类", value, op, &buf[0], 4096);
  if (r < 0) return false;
  buf.resize(static_cast<size_t>(std::min<int32_t>(r, 4096)));
  *values = ParseCategoryList(buf);
  return true;
}

// Needs g_state; both exports that call it test the pointer first.
void Remember(const std::vector<std::string>& values) {
  SidebarLocked l(g_state->worker);
  g_state->remembered = values;
}

// The version also stands in Init's log text, which a test compares; change them together.
const ZemPluginAbiInfo kInfo = {ZEM_PLUGIN_ABI_VERSION, sizeof(ZemPluginAbiInfo), "extcensus", "1.4.0"};

}  // namespace

extern "C" {

__declspec(dllexport) const ZemPluginAbiInfo* ZemPlugin_GetInfo(void) { return &kInfo; }

__declspec(dllexport) int32_t ZemPlugin_Init(ZemPluginHandle* h, const ZemHostApi* api) {
  if (!h || !api || SidebarKitBind(h, api) != 0) return -8;
  if (!ZEM_HOST_HAS_SLOT(api, 19) || !api->SubscribeEvents || api->SubscribeEvents(h, ZEM_EVENT_SEARCH_DONE) != 0)
    return -8;
  if (g_state) return -8;  // an earlier worker never ended
  CategoryCountState* s = new CategoryCountState;
  // The callbacks get s itself, because g_state is set only after Start has succeeded and the
  // thread may already be running by then.
  if (!s->worker.Start(L"ZemExtcensusMsg", [s] { CategoryCountThread(s); }, [s] { CategoryCountsPublished(s); })) {
    delete s;
    return -8;
  }
  g_state = s;
  // Logging is optional: a host without this slot still loads the plug-in, unlike one without
  // event subscription.
  if (ZEM_HOST_HAS_SLOT(api, 23) && api->Log)
    api->Log(h, 1,
             "extcensus 1.4.0 initialized (sidebar hidden on that window = skip stats; search complete -> filter "
             "category stats incl. zero counts; sidebar click = OR-toggle one @分类 capsule)");
  return 0;
}

__declspec(dllexport) void ZemPlugin_OnEvent(ZemPluginHandle*, int32_t event, uint64_t token, uint64_t result) {
  if (event != ZEM_EVENT_SEARCH_DONE || !result || !g_state) return;
  const picojson::object state = StateOf(token);
  auto shown = state.find("显示侧栏");
  // Only an explicit false skips the count; a missing key or another type counts as shown.
  if (shown != state.end() && shown->second.is<bool>() && !shown->second.get<bool>()) return;
  std::vector<std::string> values;
  // Remembered before work is requested, so the worker marks this search's values.
  if (Toggle(token, nullptr, 4, &values)) Remember(values);
  {
    SidebarLocked l(g_state->worker);
    g_state->currentResult = reinterpret_cast<zem_result*>(static_cast<uintptr_t>(result));
  }
  g_state->worker.RequestWork();
}

__declspec(dllexport) void ZemPlugin_OnCommand(ZemPluginHandle*, const char* command, ZemWindowToken window,
                                               const uint32_t*, int32_t, int32_t) {
  const SidebarKitContext& c = SidebarKit();
  // The bucket's id "ts:other" lacks the prefix and ends here, so a click on it does nothing.
  if (!command || strncmp(command, "ts:c:", 5) != 0 || !c.host || !g_state) return;
  const std::string name = command + 5;
  if (!IsAcceptedCategory(name)) return;
  // With a hosted toggle the search text is never touched, not even when the toggle fails.
  if (c.hostedToggle) {
    std::vector<std::string> values;
    if (Toggle(window, name.c_str(), 0, &values)) Remember(values);
    return;
  }
  if (!ZEM_HOST_HAS_SLOT(c.host, 11) || !c.host->SetSearchText) return;
  // 图片 with the words "report" gives "@分类:图片 report". The name check bars blanks and separators,
  // so the name stays one word.
  std::string text = "@分类:" + name;
  const picojson::object state = StateOf(window);
  auto words = state.find("搜索词");
  if (words != state.end() && words->second.is<std::string>() && !words->second.get<std::string>().empty())
    text += " " + words->second.get<std::string>();
  c.host->SetSearchText(c.handle, window, text.c_str(), nullptr, 1);
}

__declspec(dllexport) void ZemPlugin_Shutdown(ZemPluginHandle*) {
  // A worker still running keeps its state; a later Shutdown waits again.
  if (g_state && g_state->worker.Stop(8000)) {
    // Reached only once the worker has ended. Otherwise g_state stays set, and a later Init
    // returns -8 rather than start a second worker.
    delete g_state;
    g_state = nullptr;
  }
  SidebarKitClear();
}

}  // extern "C"

// A changed parameter or return type of an export fails the build here instead of breaking the
// call from the host.
static_assert(std::is_same_v<decltype(&ZemPlugin_GetInfo), ZemPlugin_GetInfo_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Init), ZemPlugin_Init_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnEvent), ZemPlugin_OnEvent_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_OnCommand), ZemPlugin_OnCommand_Fn>);
static_assert(std::is_same_v<decltype(&ZemPlugin_Shutdown), ZemPlugin_Shutdown_Fn>);
