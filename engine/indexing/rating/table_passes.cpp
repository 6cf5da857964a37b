// The two whole-table passes. Each worker counts in a local counter and adds
// it to the total once per range.
#include "engine/indexing/rating/table_passes.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string_view>

#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/memory/sysutil.h"

#ifdef ZEM_RATING_HAVE_TBB
#include <oneapi/tbb/global_control.h>
#include <oneapi/tbb/parallel_for.h>

#include "engine/foundation/threads/engine_arena.h"
#endif

namespace rg_Zemlok_MeiJuWenJian_PingFen {

namespace {

using rg_Zemlok_ShuJuKu::kDirectoryType;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

// body(begin, end) over [0, count), in the engine arena on half the
// processors; the sum of what the ranges return. The rows go out as one slice
// per thread allowed: a parallelism cap does not stop a worker already in the
// arena from taking a task, so only the count of tasks bounds the threads.
template <class Body>
int32_t ForAllRows(FileId count, Body&& body) {
  if (count <= 0) return 0;
  std::atomic<int32_t> total{0};
#ifdef ZEM_RATING_HAVE_TBB
  const int32_t slices = std::min<int32_t>(zem::HalfProcessorCount(), count);
  zem::EngineArena().execute([&] {
    tbb::global_control cap(tbb::global_control::max_allowed_parallelism, size_t(slices));
    tbb::parallel_for(0, slices, [&](int32_t slice) {
      const FileId begin = FileId(int64_t(count) * slice / slices);
      const FileId end = FileId(int64_t(count) * (slice + 1) / slices);
      const int32_t local = body(begin, end);
      if (local) total.fetch_add(local);
    });
  });
#else
  total = body(0, count);
#endif
  return total.load();
}

}  // namespace

int32_t ApplySystemAliasesToAllRows(rg_WenJianShuJuKu& db,
                                    const rg_Zemlok_WenJianSouSuoGongJu::SystemAliasSource* aliases) {
  ZEM_FUNCTION_TAG(L"{3F7D2A61-8B4E-4E95-9C10-5D6B2E8F7A34}");
  if (!db.AliasFlag() || !aliases || !aliases->HasSystemAliasRules()) return 0;
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  std::mutex lock;
  return ForAllRows(db.RowCount(), [&](FileId begin, FileId end) {
    int32_t local = 0;
    for (FileId id = begin; id < end; ++id) {
      if (!db.IsIdValid(id)) continue;
      std::lock_guard<std::mutex> hold(lock);
      if (db.GetAliasNameIndex(id) != -1) continue;
      std::string_view alias;
      if (!aliases->FindSystemAlias(db, id, &alias)) continue;
      const int32_t index = db.NameStore().FindOrAddName({alias.data(), int32_t(alias.size())});
      if (index < 0) continue;
      if (!db.SetAlias(id, index)) {
        db.NameStore().ReleaseIndexedName(index);
        continue;
      }
      db.AddRating(id, 5);
      ++local;
    }
    return local;
  });
}

int32_t RetypeAllFiles(rg_WenJianShuJuKu& db, const rg_Zemlok_WenJianSouSuoGongJu::FileTypeSource& types) {
  ZEM_FUNCTION_TAG(L"{C86E0B25-4A19-47D3-8F2E-9B1D5A7C3E60}");
  rg_WenJianShuJuKu::ParallelPassGuard guard(db);
  return ForAllRows(db.RowCount(), [&](FileId begin, FileId end) {
    int32_t local = 0;
    for (FileId id = begin; id < end; ++id) {
      if (!db.IsIdValid(id)) continue;
      const uint8_t stored = db.GetFileType(id);
      if (stored == kDirectoryType) continue;
      const auto name = db.GetNameView(id);
      if (name.empty()) continue;
      const uint8_t type = types.TypeOfName(name.bytes, name.length);
      if (type != stored && db.SetFileType(id, type)) ++local;
    }
    return local;
  });
}

}  // namespace rg_Zemlok_MeiJuWenJian_PingFen
