// The index file's meta document on the engine JSON tree. See
// index_file_meta_json.h.
#include "engine/database/index_file/index_file_meta_json.h"

#include <climits>

namespace zem::dbfile {

int64_t JsonMetaDocument::FromBinary(const uint8_t* bytes, int64_t count, int64_t start) {
  doc_->Clear();
  // The range is checked after the clearing, so a refused call also leaves the document empty; the
  // INT32_MAX bound keeps the casts below from cutting the offsets.
  if (!bytes || count <= 0 || start < 0 || start >= count || count > INT32_MAX) return -1;
  const int32_t end = zem::JsonBinary::ReadObject(bytes, static_cast<int32_t>(count), *doc_, static_cast<int32_t>(start));
  // A body that breaks off halfway may have filled in some members already, so they are dropped.
  if (end < 0) doc_->Clear();
  return end;
}

Text JsonMetaDocument::GetText(const Text& key) const { return doc_->GetText(key); }

bool JsonMetaDocument::SetTextArray(const Text& key, const TextArray& values) {
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array = doc_->SetArray(key);
  // A failed append ends the loop with the earlier texts left in the array.
  for (const Text& t : values)
    if (!array.AppendText(t)) return false;
  return true;
}

TextArray JsonMetaDocument::GetTextArray(const Text& key) const {
  TextArray out;
  rg_TolvarMoKuai_json::rg_ShuZuLei3 array = doc_->GetArray(key, 0);
  const int32_t n = array.Count();
  for (int32_t i = 0; i < n; ++i) out.push_back(array.GetText(i));
  return out;
}

}  // namespace zem::dbfile
