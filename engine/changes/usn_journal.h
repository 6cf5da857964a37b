// The change journal of one volume behind a seam. UsnJournalVolume is the
// real one: the three journal control codes on a read-only volume handle
// (the tests' scripted journal is in testing/). The volume handle never
// leaves usn_journal_win32.cpp.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/changes/usn_records.h"
#include "engine/foundation/types.h"

namespace rg_TolvarMoKuai_USN {

class UsnJournal {
 public:
  virtual ~UsnJournal() = default;
  // The volume was opened (the handle is neither null nor invalid).
  virtual bool IsOpen() const = 0;
  // Each gives 0 or the system's error code.
  virtual uint32_t Query(UsnJournalDataV0* out) = 0;
  virtual uint32_t Create(const CreateUsnJournalData& request) = 0;
  // Reads into buffer (size bytes); *returned gets the bytes written.
  virtual uint32_t Read(const ReadUsnJournalDataV0& request, uint8_t* buffer, uint32_t size,
                        uint32_t* returned) = 0;
  // An opaque value for the handlers' volume-handle argument.
  virtual intptr_t HandleValue() const { return 0; }
};

// Opens "\\.\X:" (GENERIC_READ, share read and write, OPEN_EXISTING). The
// journal is returned also when the open failed (IsOpen false).
std::unique_ptr<UsnJournal> OpenUsnJournalVolume(wchar_t letter);

// The system's text for an error code (FormatMessageW, system table); "" on failure.
zem::Text FormatSystemError(uint32_t code);

}  // namespace rg_TolvarMoKuai_USN
