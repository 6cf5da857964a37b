// The meta document of the index file (section 2), seen through the narrow
// interface the save and load procedures need: its whole-document binary form,
// reading one body back, and the few members they read or set ("保存时间",
// "硬件码").
//
// JsonMetaDocument (index_file_meta_json.h) is the engine JSON tree's
// document behind this interface; the tests' MetaBlockDocument
// (testing/meta_block.h) is another.
#pragma once
#include <cstdint>
#include <map>
#include <mutex>

#include "engine/foundation/types.h"

namespace zem::dbfile {

// The lock a meta document is guarded by (BasicLockable, for lock_guard).
class MetaLock {
 public:
  virtual ~MetaLock() = default;
  virtual void lock() = 0;
  virtual void unlock() = 0;
};

class StdMetaLock : public MetaLock {
 public:
  void lock() override { mutex_.lock(); }
  void unlock() override { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

class MetaDocument {
 public:
  virtual ~MetaDocument() = default;
  virtual void Clear() = 0;
  // The whole-document form: int64 total length (these 8 bytes included), body.
  virtual ByteBuffer ToBinary() const = 0;
  // Reads the object body at bytes[start..count) into the emptied document;
  // the offset just past the body, or -1 when it is not well formed.
  virtual int64_t FromBinary(const uint8_t* bytes, int64_t count, int64_t start) = 0;
  // The member as text, empty when missing or not a text.
  virtual Text GetText(const Text& key) const = 0;
  virtual bool SetText(const Text& key, const Text& value) = 0;
  virtual bool SetDouble(const Text& key, double value) = 0;
  // Arrays of texts ("排除目录").
  virtual bool SetTextArray(const Text& key, const TextArray& values) = 0;
  virtual TextArray GetTextArray(const Text& key) const = 0;
  // The document's own lock, taken around the save's and load's meta edits.
  virtual MetaLock& Mutex() = 0;
};


}  // namespace zem::dbfile
