// The meta document of the index file as the engine JSON tree's object
// document (rg_HaXiBiao7), behind the MetaDocument interface of the save and
// load procedures: a document of its own, or one held elsewhere (the file
// database's own meta document), guarded then by that document's lock.
#pragma once
#include "engine/database/index_file/index_file_meta.h"
#include "engine/foundation/json/json_document.h"

namespace zem::dbfile {

class JsonMetaDocument : public MetaDocument {
 public:
  // shared: a document that outlives this object, or null for an own one.
  explicit JsonMetaDocument(rg_TolvarMoKuai_json::rg_HaXiBiao7* shared = nullptr)
      : doc_(shared ? shared : &own_), lock_(doc_) {}
  JsonMetaDocument(const JsonMetaDocument&) = delete;
  JsonMetaDocument& operator=(const JsonMetaDocument&) = delete;

  void Clear() override { doc_->Clear(); }
  ByteBuffer ToBinary() const override { return doc_->ToBinary(); }
  int64_t FromBinary(const uint8_t* bytes, int64_t count, int64_t start) override;
  Text GetText(const Text& key) const override;
  bool SetText(const Text& key, const Text& value) override { return doc_->SetText(key, value) != 0; }
  bool SetDouble(const Text& key, double value) override { return doc_->SetDouble(key, value) != 0; }
  bool SetTextArray(const Text& key, const TextArray& values) override;
  TextArray GetTextArray(const Text& key) const override;
  MetaLock& Mutex() override { return lock_; }

  // The document itself (drive entries, host texts).
  rg_TolvarMoKuai_json::rg_HaXiBiao7& Document() { return *doc_; }

 private:
  // The document's own re-entrant lock when it has one, else a plain mutex.
  class DocumentLock : public MetaLock {
   public:
    explicit DocumentLock(rg_TolvarMoKuai_json::rg_HaXiBiao7* doc) : doc_(doc) {}
    void lock() override {
      if (doc_->Lock()) return;
      fallback_.lock();
      usingFallback_ = true;
    }
    void unlock() override {
      if (usingFallback_) {
        usingFallback_ = false;
        fallback_.unlock();
      } else {
        doc_->Unlock();
      }
    }

   private:
    rg_TolvarMoKuai_json::rg_HaXiBiao7* doc_;
    std::mutex fallback_;
    bool usingFallback_ = false;
  };

  rg_TolvarMoKuai_json::rg_HaXiBiao7 own_;
  // The tree's accessors are not const; the document is still only read.
  rg_TolvarMoKuai_json::rg_HaXiBiao7* doc_;
  DocumentLock lock_;
};

}  // namespace zem::dbfile
