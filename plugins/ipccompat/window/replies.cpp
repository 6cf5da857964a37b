// LIST and LIST2 replies and their delivery.
#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/runcount/runcount.h"
#include "plugins/ipccompat/window/window.h"

namespace ipccompat {
namespace {

void Grow(std::vector<uint8_t>* reply, size_t more) {
  if (reply->size() + more > kMaxReplyBytes) throw ReplyTooLarge();
}

void Put32(std::vector<uint8_t>* r, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) (*r)[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Append(std::vector<uint8_t>* r, const void* bytes, size_t n) {
  Grow(r, n);
  const uint8_t* b = static_cast<const uint8_t*>(bytes);
  r->insert(r->end(), b, b + n);
}

void Append32(std::vector<uint8_t>* r, uint32_t v) {
  uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                  static_cast<uint8_t>(v >> 24)};
  Append(r, b, 4);
}

void Append64(std::vector<uint8_t>* r, uint64_t v) {
  Append32(r, static_cast<uint32_t>(v));
  Append32(r, static_cast<uint32_t>(v >> 32));
}

std::wstring EngineText(const char* utf8) { return Utf8ToWide(utf8, -1); }

}  // namespace

ItemInfo GetItemInfo(uint32_t fileId, uint32_t flags, bool withRunInfo) {
  ItemInfo info;
  zem_engine* e = Svc().engine;
  if (!e) return info;
  const int id = static_cast<int>(fileId);
  // Only the texts the requested fields (plain or highlighted) show.
  if (flags & 0x2001u) info.name = EngineText(zem_db_GetName(e, id));
  if (flags & 0x4002u) info.path = TrimPathTail(EngineText(zem_db_GetParentDirectory(e, id)));
  if (flags & 0x8004u) info.fullPath = EngineText(zem_db_GetPath(e, id));
  if (flags & 0x0008u) info.extension = EngineText(zem_db_GetFileExt(e, id));
  const bool dir = zem_db_IsDir(e, id) != 0;
  info.flags = (dir ? 1u : 0u) | (zem_db_GetDriveRootId(e, id) == id ? 2u : 0u);
  if (flags & 0x0010) info.size = zem_db_GetFileSize(e, id);
  if (flags & 0x0020) info.created = UnixMsToFileTime(zem_db_GetCreateTime(e, id));
  if (flags & 0x0040) info.modified = UnixMsToFileTime(zem_db_GetModifyTime(e, id));
  if (flags & 0x0080) info.accessed = UnixMsToFileTime(zem_db_GetAccessTime(e, id));
  if (flags & 0x0100) info.attributes = zem_db_GetFileAttributes(e, id) | (dir ? FILE_ATTRIBUTE_DIRECTORY : 0);
  if (withRunInfo) {
    const RunCountEntry run = GetRunCount(EngineText(zem_db_GetPath(e, id)));
    info.runCount = run.count;
    info.lastRun = UnixMsToFileTime(run.lastRun);
  }
  return info;
}

void AppendReplyText(std::vector<uint8_t>* reply, const std::wstring& text, bool wide, bool withLength) {
  if (wide) {
    if (withLength) Append32(reply, static_cast<uint32_t>(text.size()));
    Append(reply, text.data(), text.size() * 2);
    Append(reply, "\0\0", 2);
  } else {
    const std::string bytes = WideToCodePage(AnsiCodePage(), text);
    if (withLength) Append32(reply, static_cast<uint32_t>(bytes.size()));
    Append(reply, bytes.data(), bytes.size());
    Append(reply, "", 1);
  }
}

std::vector<uint8_t> BuildListReply(const IpcQuery& query, const std::vector<uint32_t>& ids, int32_t total,
                                    int32_t folderTotal) {
  const size_t n = ids.size();
  std::vector<uint8_t> r;
  Grow(&r, 28 + 12 * n);
  r.assign(28 + 12 * n, 0);
  uint32_t folders = 0, files = 0;
  for (size_t i = 0; i < n; ++i) {
    ItemInfo info = GetItemInfo(ids[i], 0x3, false);  // name and folder
    uint32_t nameAt = static_cast<uint32_t>(r.size());
    AppendReplyText(&r, info.name, query.wide != 0, false);
    uint32_t pathAt = static_cast<uint32_t>(r.size());
    AppendReplyText(&r, info.path, query.wide != 0, false);
    Put32(&r, 28 + 12 * i, info.flags);
    Put32(&r, 32 + 12 * i, nameAt);
    Put32(&r, 36 + 12 * i, pathAt);
    (info.flags & 1) ? ++folders : ++files;
  }
  uint32_t totalFolders = 0, totalFiles = 0;
  if (folderTotal >= 0) {
    totalFolders = static_cast<uint32_t>(folderTotal < total ? folderTotal : total);
    totalFiles = static_cast<uint32_t>(total) - totalFolders;
  } else if (static_cast<size_t>(total) == n) {
    totalFolders = folders;
    totalFiles = files;
  }
  Put32(&r, 0, totalFolders);
  Put32(&r, 4, totalFiles);
  Put32(&r, 8, static_cast<uint32_t>(total));
  Put32(&r, 12, folders);
  Put32(&r, 16, files);
  Put32(&r, 20, static_cast<uint32_t>(n));
  Put32(&r, 24, query.offset);
  return r;
}

std::vector<uint8_t> BuildList2Reply(const IpcQuery& query, const std::vector<uint32_t>& ids, int32_t total,
                                     const IpcQueryResult& result, bool withRunInfo, uint32_t sortType) {
  const uint32_t R = query.requestFlags & 0xFFFFu;
  const size_t n = ids.size();
  const bool wide = query.wide != 0;
  const bool run = withRunInfo && (R & 0x1C00u);
  std::vector<uint8_t> r;
  Grow(&r, 20 + 8 * n);
  r.assign(20 + 8 * n, 0);
  for (size_t i = 0; i < n; ++i) {
    ItemInfo info = GetItemInfo(ids[i], R, run);
    Put32(&r, 20 + 8 * i, info.flags);
    Put32(&r, 24 + 8 * i, static_cast<uint32_t>(r.size()));
    if (R & 0x0001) AppendReplyText(&r, info.name, wide, true);
    if (R & 0x0002) AppendReplyText(&r, info.path, wide, true);
    if (R & 0x0004) AppendReplyText(&r, info.fullPath, wide, true);
    if (R & 0x0008) AppendReplyText(&r, info.extension, wide, true);
    if (R & 0x0010) Append64(&r, static_cast<uint64_t>(info.size < 0 ? 0 : info.size));
    if (R & 0x0020) Append64(&r, static_cast<uint64_t>(info.created));
    if (R & 0x0040) Append64(&r, static_cast<uint64_t>(info.modified));
    if (R & 0x0080) Append64(&r, static_cast<uint64_t>(info.accessed));
    if (R & 0x0100) Append32(&r, info.attributes);
    if (R & 0x0200) AppendReplyText(&r, std::wstring(), wide, true);
    if (R & 0x0400) Append32(&r, info.runCount);
    if (R & 0x0800) Append64(&r, static_cast<uint64_t>(info.lastRun));
    if (R & 0x1000) Append64(&r, static_cast<uint64_t>(info.lastRun));
    if (R & 0x2000) AppendReplyText(&r, HighlightText(info.name, result.highlightTerms), wide, true);
    if (R & 0x4000) AppendReplyText(&r, HighlightText(info.path, result.highlightTerms), wide, true);
    if (R & 0x8000) AppendReplyText(&r, HighlightText(info.fullPath, result.highlightTerms), wide, true);
  }
  Put32(&r, 0, static_cast<uint32_t>(total));
  Put32(&r, 4, static_cast<uint32_t>(n));
  Put32(&r, 8, query.offset);
  Put32(&r, 12, R);
  Put32(&r, 16, sortType);
  return r;
}

std::vector<uint8_t> BuildEmptyReply(const IpcQuery& query, int32_t total) {
  std::vector<uint8_t> r;
  if (query.version == 2) {
    r.assign(20, 0);
    Put32(&r, 0, static_cast<uint32_t>(total));
    Put32(&r, 8, query.offset);
    Put32(&r, 12, query.requestFlags & 0xFFFFu);
    Put32(&r, 16, 1);
  } else {
    r.assign(28, 0);
    Put32(&r, 24, query.offset);
  }
  return r;
}

void SendIpcReply(const IpcQuery& query, const std::vector<uint8_t>& reply) {
  ServiceState& svc = Svc();
  HWND target = reinterpret_cast<HWND>(query.replyWindow);
  if (!svc.stopping.load() && IsWindow(target)) {
    COPYDATASTRUCT cds{};
    cds.dwData = query.replyMessage;
    cds.cbData = static_cast<DWORD>(reply.size());
    cds.lpData = reply.empty() ? nullptr : const_cast<uint8_t*>(reply.data());
    DWORD_PTR answer = 0;
    LRESULT sent = SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(svc.serverWindow),
                                       reinterpret_cast<LPARAM>(&cds), SMTO_ABORTIFHUNG, 3000, &answer);
    (sent ? svc.repliesSent : svc.replyFailures).fetch_add(1);
  }
  ForgetLatestQuery(query);
}

}  // namespace ipccompat
