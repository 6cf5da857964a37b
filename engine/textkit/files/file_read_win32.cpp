// File contents through Win32: the read-only mapping, block-wise MD5 and
// whole-file reads. Handles never leave this file except as the mapping
// record's plain values.
#include "engine/foundation/win32.h"
#include "engine/foundation/threads/thread_scratch.h"
#include "engine/textkit/files/file_read.h"
#include "engine/foundation/memory/bits.h"
#include "engine/textkit/files/text_decode.h"

#include <memory>
#include <vector>

namespace tolvar_file {

bool rg_WenJianYingSheXinXi::Open(const Text& path) {
  Close();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length;
  if (!GetFileSizeEx(file, &length) || length.QuadPart <= 0) {
    CloseHandle(file);
    return false;
  }
  HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
  if (!mapping) {
    CloseHandle(file);
    return false;
  }
  const void* address = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
  if (!address) {
    CloseHandle(mapping);
    CloseHandle(file);
    return false;
  }
  view = address;
  size = length.QuadPart;
  fileHandle = reinterpret_cast<intptr_t>(file);
  mappingHandle = reinterpret_cast<intptr_t>(mapping);
  return true;
}

void rg_WenJianYingSheXinXi::Close() {
  if (view) {
    UnmapViewOfFile(view);
    view = nullptr;
  }
  if (mappingHandle) {
    CloseHandle(reinterpret_cast<HANDLE>(mappingHandle));
    mappingHandle = 0;
  }
  if (fileHandle) {
    CloseHandle(reinterpret_cast<HANDLE>(fileHandle));
    fileHandle = 0;
  }
}

Text FileMd5OfHandle(intptr_t fileHandle, const SearchStopQuery* searchParams) {
  // One block buffer per thread: a query hashes many files on each worker.
  static zem::ThreadScratch<std::vector<uint8_t>> tBlock;
  std::vector<uint8_t>& blockBytes = tBlock.Get([] { return new std::vector<uint8_t>(size_t(kMd5BlockBytes)); });
  uint8_t* const block = blockBytes.data();
  HANDLE file = reinterpret_cast<HANDLE>(fileHandle);
  namespace md5 = zem::rg_TolvarMoKuai_SuanFa;
  md5::MD5_CTX context;
  md5::MD5Init(context);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file, block, kMd5BlockBytes, &got, nullptr)) return Text();
    md5::MD5Update(context, block, got);
    if (got < kMd5BlockBytes) break;  // end of file
    if (!SearchMayContinue(searchParams)) return Text();
  }
  return md5::Md5FinalHexUpper(context);
}

bool ReadWholeFile(const Text& path, int64_t maxBytes, zem::ByteBuffer& out) {
  out.clear();
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER length;
  bool ok = GetFileSizeEx(file, &length) && length.QuadPart > 0 && length.QuadPart <= maxBytes &&
            length.QuadPart < 0x7FFFFFFF;
  if (ok) {
    out.resize(static_cast<size_t>(length.QuadPart));
    DWORD got = 0;
    ok = ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) && got == out.size();
  }
  CloseHandle(file);
  if (!ok) out.clear();
  return ok;
}

Text ReadTextFileAuto(const Text& path, int64_t maxBytes) {
  zem::ByteBuffer bytes;
  if (!ReadWholeFile(path, maxBytes, bytes)) return Text();
  const size_t n = bytes.size();
  Text text;
  if (n >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
    for (size_t i = 2; i < n; i += 2) {
      const wchar_t u = static_cast<wchar_t>(bytes[i] | (i + 1 < n ? bytes[i + 1] << 8 : 0));
      if (u == 0) break;
      text.push_back(u);
    }
    return text;
  }
  if (n >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
    size_t end = 3;
    while (end < n && bytes[end] != 0) ++end;
    CodePageToUtf16(65001, bytes.data() + 3, end - 3, &text);
    return text;
  }
  DecodeTextAuto(bytes.data(), n, &text, nullptr);
  return text;
}

}  // namespace tolvar_file
