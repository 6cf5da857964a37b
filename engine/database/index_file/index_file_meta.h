// The meta document of the index file (section 2), seen through the narrow
// interface the save and load procedures need: its whole-document binary form,
// reading one body back, and the few members they read or set ("保存时间",
// "硬件码").
//
// JsonMetaDocument (index_file_meta_json.h) is the engine JSON tree's
// document behind this interface. MetaBlockDocument is a small stand-in with
// no dependency: it reads and writes the same binary form (leading int64 length,
// object body with kind byte 1, member count, members in key order), keeps the
// top-level members as their encoded value bytes so that members it does not
// interpret travel unchanged, and interprets texts, doubles and arrays of
// texts. Its reader checks every length against the bytes given and bounds the
// nesting depth, so a damaged block is refused, never over-read.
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

class MetaBlockDocument : public MetaDocument {
 public:
  void Clear() override { members_.clear(); }
  ByteBuffer ToBinary() const override;
  int64_t FromBinary(const uint8_t* bytes, int64_t count, int64_t start) override;
  Text GetText(const Text& key) const override;
  bool SetText(const Text& key, const Text& value) override;
  bool SetDouble(const Text& key, double value) override;
  MetaLock& Mutex() override { return mutex_; }

  bool SetTextArray(const Text& key, const TextArray& values) override;
  TextArray GetTextArray(const Text& key) const override;
  bool GetDouble(const Text& key, double& out) const;
  bool Has(const Text& key) const { return members_.count(key) != 0; }
  size_t MemberCount() const { return members_.size(); }

 private:
  // Encoded value (kind byte and payload) per member, in key order.
  std::map<Text, ByteBuffer> members_;
  StdMetaLock mutex_;
};

}  // namespace zem::dbfile
