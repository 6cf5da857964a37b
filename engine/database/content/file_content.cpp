// File content within the content-read rules, and file MD5. See
// file_content.h.
#include "engine/database/content/file_content.h"

#include <cstdlib>
#include <cstring>

#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_ShuJuKu {

namespace {
// One read request asks for at most this many bytes.
constexpr uint32_t kMaxRequest = 0x7FFFFFFF;
// Callers take the length as a 32-bit count: larger files are refused.
constexpr int64_t kMaxContentBytes = 0x7FFFFFFE;
}  // namespace

void FreeFileContent(FileContent& content) {
  std::free(content.data);
  content = {};
}

FileContent ReadContentAt(const rg_XianZhiWenJianDouQu& rules, ContentFileSystem& files, const std::string& name,
                          const std::string& path, int64_t storedSize, ContentReadCallback callback,
                          intptr_t userData) {
  const int64_t limit = rules.ByteLimit();
  const bool haveStored = storedSize >= 0;
  // The stored size lets a file above the limit or refused by the rules be
  // skipped without opening it.
  if (haveStored && (storedSize > limit || !rules.CanReadFile(name.c_str(), path.c_str(), storedSize))) return {};
  std::unique_ptr<ContentFile> file = files.Open(zem::Utf8ToUtf16(path));
  if (!file) return {};
  int64_t real = 0;
  if (!file->Size(real) || real > limit) return {};
  if ((!haveStored || real != storedSize) && !rules.CanReadFile(name.c_str(), path.c_str(), real)) return {};
  int64_t n = 0;
  if (!file->Size(n) || n <= 0 || n > limit || n > kMaxContentBytes) return {};
  uint8_t* buffer = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(n) + 1));
  if (!buffer) return {};
  int64_t done = 0;
  while (done < n) {
    const int64_t missing = n - done;
    uint32_t got = 0;
    const uint32_t want = missing > kMaxRequest ? kMaxRequest : static_cast<uint32_t>(missing);
    if (!file->Read(buffer + done, want, got) || got == 0) break;
    done += got;
    if (done >= n) break;
    if (callback && callback(userData, 0, 0, n, n - done) == 1) {
      std::free(buffer);
      return {};
    }
  }
  // A file that shrank (or a read that failed) part-way gives the bytes that
  // arrived; none at all gives the empty result.
  if (done == 0) {
    std::free(buffer);
    return {};
  }
  buffer[done] = 0;
  return {buffer, done};
}

FileContent ReadFileContent(const rg_WenJianShuJuKu& db, const rg_XianZhiWenJianDouQu& rules, FileId id,
                            ContentReadCallback callback, intptr_t userData, ContentFileSystem* files) {
  if (!db.GetLiveRow(id) || db.GetFileType(id) == kDirectoryType) return {};
  const NameView nameView = db.GetNameView(id);
  const std::string name(nameView.bytes ? nameView.bytes : "", nameView.bytes ? static_cast<size_t>(nameView.length) : 0);
  const NameView pathView = db.GetPathToBuffer(id, 0);
  const std::string path(pathView.bytes ? pathView.bytes : "", pathView.bytes ? static_cast<size_t>(pathView.length) : 0);
  if (path.empty()) return {};
  const bool sizeField = db.KnownFieldIndex(kKnownSize) >= 0;
  const int64_t stored = sizeField ? static_cast<int64_t>(db.GetSize(id)) : -1;
  return ReadContentAt(rules, files ? *files : WindowsContentFileSystem(), name, path, stored, callback, userData);
}

std::string GetFileMd5(const rg_WenJianShuJuKu& db, FileId id, const tolvar_file::SearchStopQuery* search,
                       ContentFileSystem* files) {
  if (!tolvar_file::SearchMayContinue(search)) return {};
  if (!db.GetLiveRow(id) || db.GetFileType(id) == kDirectoryType) return {};
  const zem::Text path = db.GetPathText(id);
  if (path.empty()) return {};
  std::unique_ptr<ContentFile> file = (files ? *files : WindowsContentFileSystem()).Open(path);
  if (!file) return {};
  return file->Md5Hex(search);
}

}  // namespace rg_Zemlok_ShuJuKu
