// Drive entries of the file database's meta document: member "盘符数组",
// one object per indexed drive ({"盘符": "C:", "USN会话": journal id,
// "USN编号": next USN}) in the order added, so a later start resumes change
// tracking where the index stands instead of rescanning. Drive texts are
// compared exactly, case included. Every operation but FindDriveEntry holds
// the meta document's lock for its whole run and is safe from any thread.
#pragma once
#include <cstdint>

#include "engine/database/database.h"
#include "engine/foundation/types.h"

namespace rg_Zemlok_ShuJuKu {

inline constexpr const wchar_t* kMetaDriveArray = L"盘符数组";
inline constexpr const wchar_t* kDriveKeyLetter = L"盘符";
inline constexpr const wchar_t* kDriveKeyJournalId = L"USN会话";
inline constexpr const wchar_t* kDriveKeyUsn = L"USN编号";

// Index of the drive's entry (the first object element whose "盘符", as
// text, equals drive), or -1; creates the array empty when missing. The
// caller holds the meta document's lock.
int32_t FindDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive);
// 1 when a new entry {"盘符": drive} was appended; 0 when one exists.
int AddDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive);
// 1 when the drive's entry was removed (later entries move up), else 0.
int RemoveDriveEntry(rg_WenJianShuJuKu& db, const zem::Text& drive);
// 1 when the member was set; 0 when the drive has no entry.
int SetDriveUsnJournalId(rg_WenJianShuJuKu& db, const zem::Text& drive, int64_t value);
int SetDriveUsnNumber(rg_WenJianShuJuKu& db, const zem::Text& drive, int64_t value);
// The member as a 64-bit integer; 0 without an entry or member.
int64_t GetDriveUsnJournalId(rg_WenJianShuJuKu& db, const zem::Text& drive);
int64_t GetDriveUsnNumber(rg_WenJianShuJuKu& db, const zem::Text& drive);
// "盘符" of every element in order ("" for one without); empty (and not
// created) when the array is missing.
zem::TextArray GetDriveLetters(rg_WenJianShuJuKu& db);

// Holds the meta document's (re-entrant) lock for a scope.
class MetaDocumentLock {
 public:
  explicit MetaDocumentLock(rg_WenJianShuJuKu& db) : doc_(db.MetaDocument()), locked_(doc_.Lock() != 0) {}
  ~MetaDocumentLock() {
    if (locked_) doc_.Unlock();
  }
  MetaDocumentLock(const MetaDocumentLock&) = delete;
  MetaDocumentLock& operator=(const MetaDocumentLock&) = delete;

 private:
  rg_TolvarMoKuai_json::rg_HaXiBiao7& doc_;
  bool locked_;
};

}  // namespace rg_Zemlok_ShuJuKu
