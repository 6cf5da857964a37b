// Record names and the record builder of usn_records.h.
#include "engine/changes/usn_records.h"

#include "engine/changes/usn_journal.h"

#include "engine/foundation/text/text_utils.h"

namespace rg_TolvarMoKuai_USN {

zem::Text UsnRecordFileName(const UsnRecordView& record) {
  const uint32_t bytes = record.NameBytes();
  zem::Text name(bytes / 2, L'\0');
  if (bytes) std::memcpy(name.data(), record.data() + kUsnOffFileName, bytes);
  return name;
}

std::string UsnRecordFileNameUtf8(const UsnRecordView& record) {
  return zem::Utf16ToUtf8(UsnRecordFileName(record));
}

zem::ByteBuffer MakeUsnRecord(const UsnRecordFields& r) {
  const uint32_t nameBytes = uint32_t(r.name.size() * 2);
  uint32_t length = kUsnOffFileName + nameBytes;
  length = (length + 7) & ~7u;
  if (length < kUsnMinRecordLength) length = kUsnMinRecordLength;
  zem::ByteBuffer out(length, 0);
  auto put32 = [&](uint32_t off, uint32_t v) { std::memcpy(out.data() + off, &v, 4); };
  auto put64 = [&](uint32_t off, uint64_t v) { std::memcpy(out.data() + off, &v, 8); };
  auto put16 = [&](uint32_t off, uint16_t v) { std::memcpy(out.data() + off, &v, 2); };
  put32(kUsnOffRecordLength, length);
  put16(kUsnOffMajorVersion, 2);
  put64(kUsnOffFileReference, r.fileReference);
  put64(kUsnOffParentReference, r.parentReference);
  put64(kUsnOffUsn, uint64_t(r.usn));
  put64(kUsnOffTimeStamp, uint64_t(r.timeStamp));
  put32(kUsnOffReason, r.reason);
  put32(kUsnOffFileAttributes, r.attributes);
  put16(kUsnOffFileNameLength, uint16_t(nameBytes));
  put16(kUsnOffFileNameOffset, uint16_t(kUsnOffFileName));
  if (nameBytes) std::memcpy(out.data() + kUsnOffFileName, r.name.data(), nameBytes);
  return out;
}

void UsnBufferWriter::Append8(uint64_t v) {
  const size_t at = bytes_.size();
  bytes_.resize(at + 8);
  std::memcpy(bytes_.data() + at, &v, 8);
}

UsnBufferWriter& UsnBufferWriter::Add(const UsnRecordFields& r) { return AddRaw(MakeUsnRecord(r)); }

UsnBufferWriter& UsnBufferWriter::AddRaw(const zem::ByteBuffer& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

// ---- ScriptedUsnJournal ----

void ScriptedUsnJournal::AddRead(const zem::ByteBuffer& bytes, std::function<void()> before) {
  std::lock_guard<std::mutex> g(mutex_);
  steps_.push_back({0, bytes, std::move(before)});
  ++total_;
}

void ScriptedUsnJournal::AddError(uint32_t code, std::function<void()> before) {
  std::lock_guard<std::mutex> g(mutex_);
  steps_.push_back({code, {}, std::move(before)});
  ++total_;
}

uint32_t ScriptedUsnJournal::Query(UsnJournalDataV0* out) {
  std::lock_guard<std::mutex> g(mutex_);
  if (!open) return 6;
  if (queryError) return queryError;
  if (queryFailAfter >= 0 && queries_++ >= queryFailAfter) return kErrorJournalNotActive;
  if (out) *out = data;
  return 0;
}

uint32_t ScriptedUsnJournal::Create(const CreateUsnJournalData&) {
  std::lock_guard<std::mutex> g(mutex_);
  ++creates_;
  if (!open) return 6;
  if (createError) return createError;
  data.UsnJournalID = createdJournalId;
  data.FirstUsn = createdFirstUsn;
  if (data.NextUsn < createdFirstUsn) data.NextUsn = createdFirstUsn;
  queryError = 0;
  return 0;
}

uint32_t ScriptedUsnJournal::Read(const ReadUsnJournalDataV0& request, uint8_t* buffer, uint32_t size,
                                  uint32_t* returned) {
  Step step;
  bool scripted = false;
  {
    std::lock_guard<std::mutex> g(mutex_);
    requests_.push_back(request);
    if (!steps_.empty()) {
      step = std::move(steps_.front());
      steps_.pop_front();
      scripted = true;
    }
  }
  if (step.before) step.before();
  uint32_t result = 0;
  if (!scripted) {
    // Idle: only the leading USN.
    if (size >= 8) std::memcpy(buffer, &request.StartUsn, 8);
    *returned = size >= 8 ? 8 : 0;
  } else if (step.error) {
    *returned = 0;
    result = step.error;
  } else {
    const uint32_t n = uint32_t(step.bytes.size() < size ? step.bytes.size() : size);
    if (n) std::memcpy(buffer, step.bytes.data(), n);
    *returned = n;
  }
  if (scripted) {
    std::lock_guard<std::mutex> g(mutex_);
    ++done_;
  }
  return result;
}

size_t ScriptedUsnJournal::StepsDone() const {
  std::lock_guard<std::mutex> g(mutex_);
  return done_;
}
bool ScriptedUsnJournal::ScriptDone() const {
  std::lock_guard<std::mutex> g(mutex_);
  return done_ == total_;
}
std::vector<ReadUsnJournalDataV0> ScriptedUsnJournal::Requests() const {
  std::lock_guard<std::mutex> g(mutex_);
  return requests_;
}
int ScriptedUsnJournal::CreateCalls() const {
  std::lock_guard<std::mutex> g(mutex_);
  return creates_;
}

}  // namespace rg_TolvarMoKuai_USN
