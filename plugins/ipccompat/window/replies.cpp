// LIST and LIST2 replies and their delivery.
#include <algorithm>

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

// One text field of every id of a reply, read and converted at once: UTF-16
// always (marking, run counts), and the ANSI bytes for an ANSI reply.
struct FieldTexts {
  TextList<wchar_t> wide;
  TextList<char> ansi;
};

// Items a reply builds per block: their texts read at once, their one-id
// calls under one held read level. A reply that passes its byte bound stops
// within a block, having read no texts past that block's.
constexpr size_t kItemsPerBlock = 4096;

// Room for the whole reply, judged from its fixed part and its first block.
void ReserveFromFirstBlock(std::vector<uint8_t>* r, size_t fixed, size_t built, size_t all) {
  if (built == 0 || built >= all) return;
  const double perItem = static_cast<double>(r->size() - fixed) / static_cast<double>(built);
  const double want = static_cast<double>(fixed) + perItem * static_cast<double>(all) * 1.05;
  r->reserve(static_cast<size_t>(std::min(want, static_cast<double>(kMaxReplyBytes))));
}

// Engine field numbers of zem_db_GetTexts.
enum : int { kNameField = 0, kParentField = 1, kPathField = 2, kExtensionField = 3 };

FieldTexts ReadField(int field, const uint32_t* ids, size_t n, bool wideReply) {
  FieldTexts t;
  t.wide = Utf8TextsToWide(ReadEngineTexts(Svc().engine, field, ids, n));
  if (field == kParentField) {
    // The folder of an item is shown without its trailing separators.
    TextList<wchar_t> trimmed;
    trimmed.chars.reserve(t.wide.chars.size());
    trimmed.at.reserve(t.wide.at.size());
    for (size_t i = 0; i < t.wide.Count(); ++i) {
      std::wstring_view v = t.wide.Text(i);
      while (v.size() > 2 && (v.back() == L'\\' || v.back() == L'/')) v.remove_suffix(1);
      trimmed.chars.append(v);
      trimmed.chars.push_back(L'\0');
      trimmed.at.push_back(trimmed.chars.size());
    }
    t.wide = std::move(trimmed);
  }
  if (!wideReply) t.ansi = WideTextsToCodePage(AnsiCodePage(), t.wide);
  return t;
}

void AppendFieldText(std::vector<uint8_t>* r, const FieldTexts& t, size_t i, bool wide, bool withLength) {
  if (wide) {
    const std::wstring_view v = t.wide.Text(i);
    if (withLength) Append32(r, static_cast<uint32_t>(v.size()));
    Append(r, v.data(), (v.size() + 1) * 2);  // with its zero
  } else {
    const std::string_view v = t.ansi.Text(i);
    if (withLength) Append32(r, static_cast<uint32_t>(v.size()));
    Append(r, v.data(), v.size() + 1);
  }
}

void AppendMarkedText(std::vector<uint8_t>* r, const FieldTexts& t, size_t i, bool wide,
                      const std::vector<std::wstring>& terms) {
  const std::wstring_view v = t.wide.Text(i);
  // Without terms only a '*' of the text itself changes it.
  if (terms.empty() && v.find(L'*') == std::wstring_view::npos) return AppendFieldText(r, t, i, wide, true);
  AppendReplyText(r, HighlightText(std::wstring(v), terms), wide, true);
}

// Bit 0 a folder, bit 1 a drive root.
uint32_t ItemFlags(zem_engine* e, int id) {
  return (zem_db_IsDir(e, id) ? 1u : 0u) | (zem_db_GetDriveRootId(e, id) == id ? 2u : 0u);
}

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
  info.flags = ItemFlags(e, id);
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
  const bool wide = query.wide != 0;
  zem_engine* e = Svc().engine;
  std::vector<uint8_t> r;
  Grow(&r, 28 + 12 * n);
  const size_t fixed = 28 + 12 * n;
  r.assign(fixed, 0);
  uint32_t folderCount = 0, files = 0;
  FieldTexts names, folders;
  EngineReadLevel level(e);
  for (size_t b = 0; b < n; b += kItemsPerBlock) {
    const size_t m = std::min(kItemsPerBlock, n - b);
    if (b) level.Renew();
    if (e) {
      names = ReadField(kNameField, ids.data() + b, m, wide);
      folders = ReadField(kParentField, ids.data() + b, m, wide);
    }
    for (size_t k = 0; k < m; ++k) {
      const size_t i = b + k;
      const uint32_t flags = e ? ItemFlags(e, static_cast<int>(ids[i])) : 0;
      const uint32_t nameAt = static_cast<uint32_t>(r.size());
      if (e) {
        AppendFieldText(&r, names, k, wide, false);
      } else {
        AppendReplyText(&r, std::wstring(), wide, false);
      }
      const uint32_t pathAt = static_cast<uint32_t>(r.size());
      if (e) {
        AppendFieldText(&r, folders, k, wide, false);
      } else {
        AppendReplyText(&r, std::wstring(), wide, false);
      }
      Put32(&r, 28 + 12 * i, flags);
      Put32(&r, 32 + 12 * i, nameAt);
      Put32(&r, 36 + 12 * i, pathAt);
      (flags & 1) ? ++folderCount : ++files;
    }
    if (b == 0) ReserveFromFirstBlock(&r, fixed, m, n);
  }
  uint32_t totalFolders = 0, totalFiles = 0;
  if (folderTotal >= 0) {
    totalFolders = static_cast<uint32_t>(folderTotal < total ? folderTotal : total);
    totalFiles = static_cast<uint32_t>(total) - totalFolders;
  } else if (static_cast<size_t>(total) == n) {
    totalFolders = folderCount;
    totalFiles = files;
  }
  Put32(&r, 0, totalFolders);
  Put32(&r, 4, totalFiles);
  Put32(&r, 8, static_cast<uint32_t>(total));
  Put32(&r, 12, folderCount);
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
  zem_engine* e = Svc().engine;
  std::vector<uint8_t> r;
  Grow(&r, 20 + 8 * n);
  const size_t fixed = 20 + 8 * n;
  r.assign(fixed, 0);
  const std::vector<std::wstring>& terms = result.highlightTerms;
  FieldTexts name, folder, path, extension;
  EngineReadLevel level(e);
  for (size_t b = 0; b < n; b += kItemsPerBlock) {
    const size_t m = std::min(kItemsPerBlock, n - b);
    if (b) level.Renew();
    if (e) {
      // Only the texts the requested fields (plain or highlighted) show.
      const uint32_t* block = ids.data() + b;
      if (R & 0x2001u) name = ReadField(kNameField, block, m, wide);
      if (R & 0x4002u) folder = ReadField(kParentField, block, m, wide);
      if ((R & 0x8004u) || run) path = ReadField(kPathField, block, m, wide);
      if (R & 0x0008u) extension = ReadField(kExtensionField, block, m, wide);
    }
    for (size_t k = 0; k < m; ++k) {
      const size_t i = b + k;
      const int id = static_cast<int>(ids[i]);
      Put32(&r, 24 + 8 * i, static_cast<uint32_t>(r.size()));
      if (!e) {
        // No engine: every field empty or zero, as the engine's failures give.
        for (uint32_t bit = 1; bit <= 0x8000u; bit <<= 1) {
          if (!(R & bit)) continue;
          if (bit & 0xE20Fu) AppendReplyText(&r, std::wstring(), wide, true);
          else if (bit & 0x0500u) Append32(&r, 0);
          else Append64(&r, 0);
        }
        continue;
      }
      const bool dir = zem_db_IsDir(e, id) != 0;
      Put32(&r, 20 + 8 * i, (dir ? 1u : 0u) | (zem_db_GetDriveRootId(e, id) == id ? 2u : 0u));
      if (R & 0x0001) AppendFieldText(&r, name, k, wide, true);
      if (R & 0x0002) AppendFieldText(&r, folder, k, wide, true);
      if (R & 0x0004) AppendFieldText(&r, path, k, wide, true);
      if (R & 0x0008) AppendFieldText(&r, extension, k, wide, true);
      if (R & 0x0010) {
        const int64_t size = zem_db_GetFileSize(e, id);
        Append64(&r, static_cast<uint64_t>(size < 0 ? 0 : size));
      }
      if (R & 0x0020) Append64(&r, static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetCreateTime(e, id))));
      if (R & 0x0040) Append64(&r, static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetModifyTime(e, id))));
      if (R & 0x0080) Append64(&r, static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetAccessTime(e, id))));
      if (R & 0x0100) Append32(&r, zem_db_GetFileAttributes(e, id) | (dir ? FILE_ATTRIBUTE_DIRECTORY : 0));
      if (R & 0x0200) AppendReplyText(&r, std::wstring(), wide, true);
      RunCountEntry runEntry;
      if (run) runEntry = GetRunCount(std::wstring(path.wide.Text(k)));
      const int64_t lastRun = UnixMsToFileTime(runEntry.lastRun);
      if (R & 0x0400) Append32(&r, runEntry.count);
      if (R & 0x0800) Append64(&r, static_cast<uint64_t>(lastRun));
      if (R & 0x1000) Append64(&r, static_cast<uint64_t>(lastRun));
      if (R & 0x2000) AppendMarkedText(&r, name, k, wide, terms);
      if (R & 0x4000) AppendMarkedText(&r, folder, k, wide, terms);
      if (R & 0x8000) AppendMarkedText(&r, path, k, wide, terms);
    }
    if (b == 0) ReserveFromFirstBlock(&r, fixed, m, n);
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
