// The scripted change journal of the tests.
#include "engine/changes/testing/scripted_usn_journal.h"

#include <cstring>
#include <functional>
#include <mutex>
#include <utility>

namespace rg_TolvarMoKuai_USN {

// Plays a scripted journal back to whoever reads it: steps are appended to a queue, and a read
// logs its request, takes the front step and answers with its bytes or error. One mutex guards the
// queue, the counters and the request log. One counter grows when a step is added and the other
// once its answer is ready, so the script is done when the two are equal.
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
  // With queryFailAfter at 2 the first two calls see counts 0 and 1 and succeed, and the third
  // fails. Calls refused by the checks above are not counted.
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
  // Runs with the mutex released, so the hook may itself add steps or ask for counts; std::mutex
  // is not recursive.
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
  // Counted after the buffer is filled, so a finished script means its last hook has run. Idle
  // answers do not count.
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
