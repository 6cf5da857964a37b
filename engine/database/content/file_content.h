// File content and MD5 of files the index names. ReadFileContent loads a
// whole file within the content-read rules (size limit, black and white
// lists); GetFileMd5 hashes a file in 1 MiB blocks and gives up when the
// running search stops. Both run on search worker threads under the engine's
// read lock and change nothing.
//
// Files are reached through ContentFileSystem, so tests can inject short
// reads and growing files; the Windows implementation opens for sequential
// reading with read, write and delete sharing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"
#include "engine/foundation/types.h"
#include "engine/textkit/files/search_may_continue.h"

namespace rg_Zemlok_ShuJuKu {

// Whole file content: `length` bytes followed by one zero byte, from the
// general heap (malloc); the receiver releases it with FreeFileContent. The
// empty result is {null, 0}.
struct FileContent {
  uint8_t* data = nullptr;
  int64_t length = 0;
};
void FreeFileContent(FileContent& content);

// Called while a read is in progress: (userData, 0, 0, total, remaining);
// 1 stops the read.
using ContentReadCallback = int (*)(intptr_t userData, int, int, int64_t totalBytes, int64_t remainingBytes);

class ContentFile {
 public:
  virtual ~ContentFile() = default;
  virtual bool Size(int64_t& size) = 0;
  // Reads at the current position; false on a failed read.
  virtual bool Read(uint8_t* buffer, uint32_t want, uint32_t& got) = 0;
  // MD5 of the rest of the file as 32 lower-case hexadecimal digits; empty
  // when the read fails or the search stops before the end.
  virtual std::string Md5Hex(const tolvar_file::SearchStopQuery* search) = 0;
};

class ContentFileSystem {
 public:
  virtual ~ContentFileSystem() = default;
  // Opens for reading, sharing read, write and delete; null on failure.
  virtual std::unique_ptr<ContentFile> Open(const zem::Text& path) = 0;
};
ContentFileSystem& WindowsContentFileSystem();

// The content of a file named by its name and full path (UTF-8). When the
// table has a size field, `storedSize` is that size (else pass -1).
FileContent ReadContentAt(const rg_XianZhiWenJianDouQu& rules, ContentFileSystem& files, const std::string& name,
                          const std::string& path, int64_t storedSize, ContentReadCallback callback,
                          intptr_t userData);

// The content of the file of a live, non-directory row.
FileContent ReadFileContent(const rg_WenJianShuJuKu& db, const rg_XianZhiWenJianDouQu& rules, FileId id,
                            ContentReadCallback callback, intptr_t userData,
                            ContentFileSystem* files = nullptr);

// MD5 of the file of a live, non-directory row (UTF-8 text, lower-case hex),
// or empty. Consults neither the rules nor the limit.
std::string GetFileMd5(const rg_WenJianShuJuKu& db, FileId id, const tolvar_file::SearchStopQuery* search,
                       ContentFileSystem* files = nullptr);

}  // namespace rg_Zemlok_ShuJuKu
