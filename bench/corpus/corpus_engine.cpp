// The engine calls of the corpus benchmark (see corpus_engine.h).
#include "bench/corpus/corpus_engine.h"

#include "engine/database/data_classes.h"
#if ZEM_BENCH_HAVE_ADD_ROW
#include "engine/database/changes.h"
#endif
#if ZEM_BENCH_HAVE_SORT
#include "engine/database/default_order.h"
#include "engine/database/parallel_sort.h"
#endif

namespace zem::bench {

using namespace rg_Zemlok_ShuJuKu;

void SetUpFields(rg_WenJianShuJuKu& db) {
  for (const wchar_t* f : {kFieldRating, kFieldSize, kFieldModifyTime, kFieldAttributes, kFieldCreateTime,
                           kFieldAccessTime})
    db.AddField(f, L"");
  db.ResetFieldTable();
}

bool HaveAddRow() { return ZEM_BENCH_HAVE_ADD_ROW != 0; }

const char* FillMethod() {
  return HaveAddRow() ? "AddRow" : "AllocRow + row-field setters (AddRow not built yet)";
}

bool FillRows(rg_WenJianShuJuKu& db, const CorpusPlan& plan, std::string* error) {
  rg_Zemlok_WenJianMing::NameIndexMap names;
  auto& store = db.NameStore();
  const int32_t n = int32_t(plan.rows.size());
  for (int32_t i = 0; i < n; ++i) {
    const PlannedRow& p = plan.rows[size_t(i)];
    const RowValues v = ValuesOf(plan, i);
    const int32_t name = store.AddName(names, {plan.text.data() + p.nameOffset, int32_t(p.nameLength)});
    const uint8_t type = p.folder ? kDirectoryType : 0;
#if ZEM_BENCH_HAVE_ADD_ROW
    const FileId id = AddRow(db, name, p.parent, v.fileNumber, type, int64_t(v.size), v.createDate, v.modifyDate,
                             v.accessDate, v.attributes, v.rating);
#else
    // AddRow's steps through the row store and the row-field setters.
    zem::Text ignored;
    FileId id = name < 0 ? -1 : db.AllocRow(0, &ignored);
    if (id >= 0 && !db.SetNameIndex(id, name)) id = -1;
    if (id >= 0) {
      db.SetParent(id, p.parent);
      db.SetFileNumber(id, v.fileNumber);
      db.SetFileType(id, type);
      db.SetSize(id, v.size);
      db.SetCreateTime(id, v.createDate);
      db.SetModifyTime(id, v.modifyDate);
      db.SetAccessTime(id, v.accessDate);
      uint16_t word = 0;
      CompressFileAttributes(&word, int32_t(v.attributes));
      db.SetAttributes(id, word);
      db.SetRatingRaw(id, v.rating);
    }
#endif
    if (id != i) {
      *error = "row " + std::to_string(i) + " was added as id " + std::to_string(id);
      return false;
    }
  }
  return true;
}

void FinishScan(rg_WenJianShuJuKu& db) {
  db.NameStore().Sorted().Rebuild(true);
  db.RebuildTreeIndexes();
  db.ComputeDirectorySizes(0);
}

#if ZEM_BENCH_HAVE_SORT
bool HaveSort() { return true; }
bool BuildDefaultOrder(rg_WenJianShuJuKu& db) { return rg_Zemlok_ShuJuKu::BuildDefaultOrder(db) == 1; }
bool SortAllIds(rg_WenJianShuJuKu& db, int32_t field, bool ascending, IdList* ids) {
  int32_t used = field;
  return SortAllIdsByField(db, *ids, used, ascending ? 1 : 0) == 1 && used == field;
}
#else
bool HaveSort() { return false; }
bool BuildDefaultOrder(rg_WenJianShuJuKu&) { return false; }
bool SortAllIds(rg_WenJianShuJuKu&, int32_t, bool, IdList*) { return false; }
#endif

bool HaveScan() { return false; }
int64_t ScanRows(rg_WenJianShuJuKu&, const ScanQuery&, IdList*) { return -1; }

}  // namespace zem::bench
