// Getting at file contents: a read-only mapping of a whole file, the MD5 of
// a file read in 1 MiB blocks (cancellable by the running search), and
// reading a whole text file whatever its encoding (see text_decode.h).
#pragma once
#include "engine/foundation/object.h"
#include "engine/foundation/types.h"
#include "engine/textkit/files/search_may_continue.h"

namespace tolvar_file {

using zem::Text;

// A mapped view of a whole file and the handles behind it. The record owns
// them once filled; destroying it does not release them: the owner calls
// Close. A copy copies the values, so only one copy may be closed.
class rg_WenJianYingSheXinXi : public zem::ObjectImpl<rg_WenJianYingSheXinXi> {
 public:
  ZEM_CLASS_INFO(rg_WenJianYingSheXinXi, L"tolvar_file::rg_WenJianYingSheXinXi")
  ZEM_MEMBERS(rg_WenJianYingSheXinXi, view, size, fileHandle, mappingHandle)

  const void* view = nullptr;  // 0 = none
  int64_t size = 0;
  intptr_t fileHandle = 0;     // 0 = none
  intptr_t mappingHandle = 0;  // 0 = none

  // Maps path read-only (other readers allowed). Fills all four members or
  // none; an empty file is not mapped. Returns true when mapped.
  bool Open(const Text& path);
  // Unmaps the view, then closes the mapping and the file; again: nothing.
  void Close();
};

// Size of each hashing read; cancellation is asked after every full block.
constexpr uint32_t kMd5BlockBytes = 1u << 20;

// MD5 of the bytes from the file's current position to its end, as 32
// upper-case hexadecimal characters. A read that fails part-way or a search
// that stops before the end gives "" (never the digest of a partial read).
Text FileMd5OfHandle(intptr_t fileHandle, const SearchStopQuery* searchParams);

// Largest file ReadTextFileAuto reads unless told otherwise (folder settings
// files are a few hundred bytes; anything near this size is not one).
constexpr int64_t kReadTextFileDefaultCap = 1 << 20;

// Whole text of a file: FF FE gives UTF-16 up to the first NUL unit, EF BB BF
// UTF-8 up to the first NUL byte, anything else goes to DecodeTextAuto. A
// missing, empty, unreadable or larger than maxBytes file gives "".
Text ReadTextFileAuto(const Text& path, int64_t maxBytes = kReadTextFileDefaultCap);

// The raw bytes of a whole file (up to maxBytes); false when it cannot be
// read, is empty or is larger.
bool ReadWholeFile(const Text& path, int64_t maxBytes, zem::ByteBuffer& out);

}  // namespace tolvar_file
