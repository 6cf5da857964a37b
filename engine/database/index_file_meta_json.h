// The meta document of the index file as the engine JSON tree's object
// document (rg_HaXiBiao7), behind the MetaDocument interface of the save and
// load procedures.
#pragma once
#include "engine/database/index_file_meta.h"
#include "engine/foundation/json/json_document.h"

namespace zem::dbfile {

class JsonMetaDocument : public MetaDocument {
 public:
  void Clear() override { doc_.Clear(); }
  ByteBuffer ToBinary() const override { return doc_.ToBinary(); }
  int64_t FromBinary(const uint8_t* bytes, int64_t count, int64_t start) override;
  Text GetText(const Text& key) const override;
  bool SetText(const Text& key, const Text& value) override { return doc_.SetText(key, value) != 0; }
  bool SetDouble(const Text& key, double value) override { return doc_.SetDouble(key, value) != 0; }
  bool SetTextArray(const Text& key, const TextArray& values) override;
  TextArray GetTextArray(const Text& key) const override;
  std::mutex& Mutex() override { return mutex_; }

  // The document itself (drive entries, host texts).
  rg_TolvarMoKuai_json::rg_HaXiBiao7& Document() { return doc_; }

 private:
  // The tree's accessors are not const; the document is still only read.
  mutable rg_TolvarMoKuai_json::rg_HaXiBiao7 doc_;
  std::mutex mutex_;
};

}  // namespace zem::dbfile
