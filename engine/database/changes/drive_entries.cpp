// Drive entries of the meta document. See drive_entries.h.
#include "engine/database/changes/drive_entries.h"

namespace rg_Zemlok_ShuJuKu {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_TolvarMoKuai_json::rg_ShuZuLei3;
using zem::JsonNode;

int32_t FindDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive) {
  rg_ShuZuLei3 entries = db.MetaDocument().GetArray(kMetaDriveArray, 1);
  const int32_t n = entries.Count();
  zem::Text letter;
  for (int32_t i = 0; i < n; ++i) {
    if (entries.GetKind(i) != zem::kJsonObject) continue;
    const JsonNode* node = entries.GetNode(i, kDriveKeyLetter);
    if (!node) continue;
    letter.clear();
    JsonNode::ToText(letter, node);
    if (letter == drive) return i;
  }
  return -1;
}

int AddDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive) {
  MetaDocumentLock lock(db);
  if (FindDriveEntry(db, drive) != -1) return 0;
  rg_ShuZuLei3 entries = db.MetaDocument().GetArray(kMetaDriveArray, 1);
  rg_HaXiBiao7 entry = entries.AppendObject();
  if (!entry.storage) return 0;
  if (entry.SetText(kDriveKeyLetter, drive)) return 1;
  entries.RemoveAt(entries.Count() - 1);  // no half entry without its drive
  return 0;
}

int RemoveDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive) {
  MetaDocumentLock lock(db);
  const int32_t i = FindDriveEntry(db, drive);
  if (i == -1) return 0;
  return db.MetaDocument().GetArray(kMetaDriveArray, 1).RemoveAt(i) ? 1 : 0;
}

namespace {
int SetMember(rg_WenJianShuJuKu& db, const zem::Text& drive, const wchar_t* key, int64_t value) {
  MetaDocumentLock lock(db);
  const int32_t i = FindDriveEntry(db, drive);
  if (i == -1) return 0;
  rg_HaXiBiao7 entry = db.MetaDocument().GetArray(kMetaDriveArray, 1).GetObject(i);
  return entry.SetIntPtr(key, value) ? 1 : 0;
}

int64_t GetMember(rg_WenJianShuJuKu& db, const zem::Text& drive, const wchar_t* key) {
  MetaDocumentLock lock(db);
  const int32_t i = FindDriveEntry(db, drive);
  if (i == -1) return 0;
  return db.MetaDocument().GetArray(kMetaDriveArray, 1).GetInt64(i, key);
}
}  // namespace

int SetDriveUsnJournalId(rg_WenJianShuJuKu& db, const zem::Text& drive, int64_t value) {
  return SetMember(db, drive, kDriveKeyJournalId, value);
}
int SetDriveUsnNumber(rg_WenJianShuJuKu& db, const zem::Text& drive, int64_t value) {
  return SetMember(db, drive, kDriveKeyUsn, value);
}
int64_t GetDriveUsnJournalId(rg_WenJianShuJuKu& db, const zem::Text& drive) {
  return GetMember(db, drive, kDriveKeyJournalId);
}
int64_t GetDriveUsnNumber(rg_WenJianShuJuKu& db, const zem::Text& drive) {
  return GetMember(db, drive, kDriveKeyUsn);
}

zem::TextArray GetDriveLetters(rg_WenJianShuJuKu& db) {
  MetaDocumentLock lock(db);
  zem::TextArray out;
  rg_ShuZuLei3 entries = db.MetaDocument().GetArray(kMetaDriveArray, 0);
  if (!entries.storage) return out;
  const int32_t n = entries.Count();
  for (int32_t i = 0; i < n; ++i) out.push_back(entries.GetText(i, kDriveKeyLetter));
  return out;
}

}  // namespace rg_Zemlok_ShuJuKu
