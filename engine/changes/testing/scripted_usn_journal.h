// A change journal that plays a list of steps (Wine has no journal: the
// codes fail with error 50), each a read buffer or an error code, so the
// watcher's classification, error paths and positions can be driven exactly.
// Tests and benchmarks only.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/changes/usn_journal.h"

namespace rg_TolvarMoKuai_USN {

// A journal that answers from a script.
class ScriptedUsnJournal : public UsnJournal {
 public:
  struct Step {
    uint32_t error = 0;        // non-zero: the read fails with this code
    zem::ByteBuffer bytes;     // the read's data when error is 0
    std::function<void()> before;  // runs before the step answers (advance a clock, ...)
  };

  ScriptedUsnJournal() = default;
  // The journal's state for Query; queryError / createError make those fail.
  UsnJournalDataV0 data{1, 0, 0, 0, 0, 0, 0};
  uint32_t queryError = 0;
  uint32_t createError = 0;
  bool open = true;
  // Queries fail (error 1179) once this many have succeeded; -1: never.
  int32_t queryFailAfter = -1;
  // After a successful Create the journal gets this id and first USN.
  uint64_t createdJournalId = 2;
  int64_t createdFirstUsn = 0;

  void AddRead(const zem::ByteBuffer& bytes, std::function<void()> before = nullptr);
  void AddError(uint32_t code, std::function<void()> before = nullptr);

  bool IsOpen() const override { return open; }
  uint32_t Query(UsnJournalDataV0* out) override;
  uint32_t Create(const CreateUsnJournalData& request) override;
  // Past the script: an idle answer (the leading USN only). Each step runs
  // once, in order.
  uint32_t Read(const ReadUsnJournalDataV0& request, uint8_t* buffer, uint32_t size, uint32_t* returned) override;
  intptr_t HandleValue() const override { return 0x1234; }

  // Steps answered so far; the requests seen (StartUsn, journal id).
  size_t StepsDone() const;
  bool ScriptDone() const;
  std::vector<ReadUsnJournalDataV0> Requests() const;
  int CreateCalls() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Step> steps_;
  size_t done_ = 0;
  size_t total_ = 0;
  int creates_ = 0;
  int32_t queries_ = 0;
  std::vector<ReadUsnJournalDataV0> requests_;
};

}  // namespace rg_TolvarMoKuai_USN
