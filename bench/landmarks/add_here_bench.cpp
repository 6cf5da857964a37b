// Times landmarks' "加入常用位置" (cp:add-here) for a selection of many rows
// that lie in one folder: the rows folded to their folders, one path and one
// attribute read per folder, the list's write and push (the host table
// answers at once). Beside it, the same rows read one by one (a path, a
// folder test and an attribute query per row), for comparison.
//   bench_landmarks <index file> [rows] [runs]   (defaults: 100000, 5)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "bench/bench_timing.h"
#include "engine/include/zemlok.h"
#include "plugins/sidebarkit/landmarks/landmarks.h"
#include "plugins/sidebarkit/sidebarkit.h"

namespace {

int g_notices = 0;
int32_t SidebarSet(ZemPluginHandle*, const char*) { return 0; }
int32_t DataRead(ZemPluginHandle*, const char*, char*, int32_t) { return -5; }
int32_t DataWrite(ZemPluginHandle*, const char*, const void*, int32_t) { return 0; }
int32_t Toast(ZemPluginHandle*, ZemWindowToken, const char*, uint32_t) {
  ++g_notices;
  return 0;
}
void* Extension(ZemPluginHandle*, const char* name) {
  return strcmp(name, "sidebar.set") == 0 ? reinterpret_cast<void*>(&SidebarSet) : nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::printf("usage: bench_landmarks <index file> [rows] [runs]\n");
    return 2;
  }
  const int rows = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100000;
  const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
  zem_engine* e = zem_Create();
  if (!e || zem_db_Load(e, argv[1], 0) != 0) {
    std::printf("load of %s failed\n", argv[1]);
    return 1;
  }
  zem_SetDefaultEngine(e);
  zem_result* r = zem_result_Create(e);
  std::thread([&] { zem_result_Query(r, "", 0, nullptr, 1); }).join();
  // The folder holding most files; its files repeated up to `rows` ids.
  std::unordered_map<int, std::vector<uint32_t>> byFolder;
  const int count = zem_result_GetCount(r);
  for (int i = 0; i < count; ++i) {
    const int id = zem_result_GetFileId(r, i);
    if (id >= 0 && !zem_db_IsDir(e, id)) byFolder[zem_db_GetParentDirectoryId(e, id)].push_back(static_cast<uint32_t>(id));
  }
  const std::vector<uint32_t>* most = nullptr;
  for (const auto& kv : byFolder)
    if (!most || kv.second.size() > most->size()) most = &kv.second;
  if (!most) return 1;
  std::vector<uint32_t> ids;
  while (static_cast<int>(ids.size()) < rows) ids.push_back((*most)[ids.size() % most->size()]);
  std::printf("hardware threads %u, load %s, %d rows of one folder (%zu files in it), runs %d\n",
              std::thread::hardware_concurrency(), zem::bench::LoadAverage().c_str(), rows, most->size(), runs);

  static ZemHostApi api{};
  api.abi = ZEM_PLUGIN_ABI_VERSION;
  api.size = 272;
  api.DataRead = DataRead;
  api.DataWrite = DataWrite;
  api.ShowToast = Toast;
  api.GetExtensionApi = Extension;
  static ZemPluginHandle handle{ZEM_PLUGIN_HANDLE_MAGIC, 0};
  if (SidebarKitBind(&handle, &api) != 0) return 1;
  const std::vector<double> folded = zem::bench::TimeRunsMs(runs, [&] {
    Places() = PlacesState{};
    AddSelectedResults(ids.data(), static_cast<int32_t>(ids.size()), 1);
  });
  std::printf("cp:add-here, rows folded first: median %.1f ms, slowest %.1f ms (%zu place(s))\n",
              zem::bench::Median(folded), zem::bench::Worst(folded), Places().list.size());
  size_t found = 0;
  const std::vector<double> perRow = zem::bench::TimeRunsMs(runs, [&] {
    for (uint32_t id : ids) {
      std::wstring path = DecodeUtf8(zem_db_GetPath(e, static_cast<int>(id)));
      if (!zem_db_IsDir(e, static_cast<int>(id))) path = ContainingFolder(path);
      found += GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    }
  });
  std::printf("the same rows one by one (path, folder test, attributes): median %.1f ms, slowest %.1f ms [%zu]\n",
              zem::bench::Median(perRow), zem::bench::Worst(perRow), found);
  zem_result_Destroy(r);
  zem_SetDefaultEngine(nullptr);
  zem_Destroy(e);
  return 0;
}
