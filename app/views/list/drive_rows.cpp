// Drive rows: telling drive roots apart, the facts a drive row shows, the
// usage bar colour and the engine's list of indexed drives.
#include <algorithm>
#include <cwctype>

#include "app/base/localisation.h"
#include "app/core/model/search_window.h"
#include "app/base/program_utils.h"
#include "app/views/list/engine_calls.h"
#include "app/views/list/volume_queries.h"
#include "app/views/views.h"

namespace {
// Either function slot may be null; ZemFillDriveFacts checks each before calling it.
ZemVolumeQueries g_queries = ZemSystemVolumeQueries();
}  // namespace

void ZemSetVolumeQueries(const ZemVolumeQueries* queries) {
  g_queries = queries ? *queries : ZemSystemVolumeQueries();
}

// A drive root is an entry whose parent id is -1. Negative ids and a missing engine are ruled out
// before that call.
bool ZemIsDriveRootId(int32_t id) {
  zem_engine* engine = ZemViewsEngineHandle();
  return engine && id >= 0 && ZemViewsEngine().db_GetParentDirectoryId(engine, id) == -1;
}

bool ZemIsDriveRoot(int32_t row) {
  ZemSearchWindow* w = ZemSearchWindow::Cur();
  if (!w || !w->result || !ZemViewsEngineHandle() || row < 0) return false;
  int32_t id = ZemRowFileId(row);
  return id >= 0 && ZemIsDriveRootId(id);
}

void ZemFillDriveFacts(ZemRowDetails& d, const std::wstring& name) {
  std::wstring root = name + L"\\";
  std::wstring label, fileSystem;
  uint32_t serial = 0;
  if (g_queries.volumeInformation && g_queries.volumeInformation(root, &label, &serial, &fileSystem)) {
    d.volumeLabel = label;
    d.volumeSerial = serial;
    d.fileSystem = fileSystem;
  }
  // Covers both a failed query and a volume without a label.
  if (d.volumeLabel.empty()) d.volumeLabel = ZemTr(L"预览.本地磁盘");
  int64_t total = 0, free = 0;
  if (g_queries.diskFreeSpace && g_queries.diskFreeSpace(root, &total, &free)) {
    d.totalBytes = total;
    d.freeBytes = free;
    d.usedBytes = total - free;
    // Truncates: 500 total with 125 free gives 75. A total of 0 gives 0 instead of dividing by it.
    d.usedPercent = total >= 1 ? static_cast<int32_t>((static_cast<double>(total - free) * 100.0) / total) : 0;
    // More free than total bytes would make the percentage negative, hence the clamp.
    d.usedPercent = std::clamp(d.usedPercent, 0, 100);
  }
  // Needs the label and total set above. If the space query failed, the size shown is whatever d
  // already held.
  d.parentPath = d.volumeLabel + L" (" + ZemUtf8ToWide(ZemViewsEngine().util_FormatFileSize(d.totalBytes)) + L")";
}

ZemColor ZemUsageBarColor(int32_t percent) {
  float x = static_cast<float>(std::clamp(percent, 0, 100)) / 100.0f;
  // A straight blend from (59, 130, 246) at 0 to (239, 68, 68) at 100; 50 percent gives (149, 99,
  // 157).
  return ZemColor{(59 + 180 * x) / 255.0f, (130 - 62 * x) / 255.0f, (246 - 178 * x) / 255.0f, 1.0f};
}

// The list is cleared first, so a missing engine, empty text or bad JSON leaves it empty. A
// malformed entry is skipped without losing the others.
void ZemDrivesJsonRead(std::vector<ZemDriveEntry>& out) {
  out.clear();
  zem_engine* engine = ZemViewsEngineHandle();
  if (!engine) return;
  const char* text = ZemViewsEngine().db_GetDrivesJson(engine, 0);
  if (!text || !*text) return;
  std::string error;
  picojson::value v = ZemParseJson(text, &error);
  if (!error.empty() || !v.is<picojson::array>()) return;
  for (const picojson::value& e : v.get<picojson::array>()) {
    if (!e.is<picojson::object>()) continue;
    const picojson::object& o = e.get<picojson::object>();
    auto letter = o.find("盘符");
    auto type = o.find("盘类型");
    if (letter == o.end() || !letter->second.is<std::string>() || letter->second.get<std::string>().empty()) continue;
    if (type == o.end() || !type->second.is<double>()) continue;
    double t = type->second.get<double>();
    if (t != 2 && t != 3) continue;
    std::wstring w = ZemUtf8ToWide(letter->second.get<std::string>());
    if (w.empty()) continue;
    // Only the first character is kept, in upper case: "c:" is stored as the code of C.
    out.push_back({static_cast<int32_t>(std::towupper(w[0])), static_cast<int32_t>(t)});
  }
}
