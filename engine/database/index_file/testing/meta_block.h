// MetaBlockDocument: a meta document of its own for the index file's tests and
// benchmark, with no dependency on the engine's JSON tree. It reads and writes
// the same binary form (leading int64 length, object body with kind byte 1,
// member count, members in key order), keeps the top-level members as their
// encoded value bytes so that members it does not interpret travel unchanged,
// and interprets texts, doubles and arrays of texts. Its reader checks every
// length against the bytes given and bounds the nesting depth, so a damaged
// block is refused, never over-read.
#pragma once
#include <map>

#include "engine/database/index_file/index_file_meta.h"

namespace zem::dbfile {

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
