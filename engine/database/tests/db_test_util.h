// Shared fixtures of the database tests: an owner with a settable write
// depth and a small tree builder.
#pragma once
#include <string>

#include "engine/database/database.h"
#include "engine/foundation/message_box.h"

namespace dbtest {

using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using zem::FileId;

class TestOwner : public rg_Zemlok_ShuJuKu::DatabaseOwner {
 public:
  int WriteDepth() const override { return writeDepth; }
  int ReadDepth() const override { return readDepth; }
  int ParentSizeOption() const override { return parentSize; }
  int writeDepth = 1;
  int readDepth = 0;
  int parentSize = 0;
};

inline void EnableAllFields(rg_WenJianShuJuKu& db) {
  for (const wchar_t* f : {L"文件评分", L"文件大小", L"修改时间", L"别名", L"文件属性", L"创建时间", L"访问时间"})
    db.AddField(f, L"");
}

inline rg_Zemlok_WenJianMing::NameView View(const std::string& s) { return {s.c_str(), int32_t(s.size())}; }

// Adds a live row with a stored name under `parent` (-1: a drive root).
inline FileId AddRow(rg_WenJianShuJuKu& db, const std::string& name, FileId parent, bool dir, uint64_t size = 0,
                     uint64_t number = 0) {
  zem::Text err;
  const FileId id = db.AllocRow(1, &err);
  if (id < 0) return id;
  db.SetNameIndex(id, db.NameStore().FindOrAddName(View(name)));
  db.SetFileType(id, dir ? rg_Zemlok_ShuJuKu::kDirectoryType : 1);
  db.SetFileNumber(id, number);
  db.SetSize(id, size);
  db.SetParent(id, parent);
  return id;
}

inline std::string PathOf(const rg_WenJianShuJuKu& db, FileId id) {
  const auto v = db.GetPathToBuffer(id, 0);
  return std::string(v.bytes ? v.bytes : "", size_t(v.length));
}

inline size_t TakeBoxes(const std::wstring& containing = L"") {
  size_t n = 0;
  for (const auto& b : zem::TakeRecordedMessageBoxes())
    if (containing.empty() || b.text.find(containing) != std::wstring::npos) ++n;
  return n;
}

}  // namespace dbtest
