// IPC3 search requests (SEARCH, GET_RESULTS, SORT): the parser on the
// connection thread, and on the worker the query, the reply and its values.
#include <algorithm>
#include <cstdio>

#include "plugins/ipccompat/common/common.h"
#include "plugins/ipccompat/pipe/pipe.h"
#include "plugins/ipccompat/runcount/runcount.h"

namespace ipccompat {
namespace {

// Turns a search payload into an IpcQuery and later builds the binary reply from the engine's
// results. ParsePipeSearchRequest checks the whole payload, keeps its details in a shared
// PipeRequest and attaches that to the query. RunPipeSearchJob then runs the query, writes header,
// column list and items, and hands the body to CompletePipeJob. Item values come as the engine's
// own UTF-8 where possible, otherwise through ValueOf. The job's abandoned flag, read under its
// mutex, stops work nobody waits for. Parsing must come first, because the encoder looks up
// property ids without a null check.
bool Refuse(std::string* refusal, const std::string& text) {
  *refusal = text;
  return false;
}

// The length -1 makes the conversion measure the text itself; a null pointer from the engine
// becomes an empty string.
std::wstring EngineText(const char* utf8) { return Utf8ToWide(utf8, -1); }

// Ids 9 and 11 are named separately because their index field is 0 and the range test misses them.
bool IsDate(const Ipc3Property& p) { return (p.field >= 2 && p.field <= 4) || p.id == 9 || p.id == 11; }

bool IsTextType(uint32_t type) { return type == 8 || type == 10 || type == 14 || type == 15; }

std::wstring ParentPath(zem_engine* e, int id) { return TrimPathTail(EngineText(zem_db_GetParentDirectory(e, id))); }

std::wstring Stem(zem_engine* e, int id) {
  return StemOfName(EngineText(zem_db_GetName(e, id)), zem_db_IsDir(e, id) != 0);
}

// A negative count becomes 0, since the callers cast it to unsigned, where -1 would turn into a
// huge number.
int64_t Children(zem_engine* e, int id, int mode) {
  const int n = zem_db_GetChildrenCount(e, id, mode);
  return n < 0 ? 0 : n;
}

struct Value {
  bool text = false;
  std::wstring s;
  uint64_t n = 0;
};

Value ValueOf(uint32_t property, int id, bool runCounts) {
  Value v;
  zem_engine* e = Svc().engine;
  auto text = [&v](std::wstring s) {
    v.text = true;
    v.s = std::move(s);
  };
  switch (property) {
    case 0: case 1: case 3: case 4: case 12: case 240: case 267: case 280: case 322: case 348: v.text = true; break;
    default: break;
  }
  // Without an engine a property yields its empty value: no text, or 0.
  if (!e) return v;
  switch (property) {
    case 0: text(EngineText(zem_db_GetName(e, id))); break;
    case 1: case 322: text(ParentPath(e, id)); break;
    case 2: {
      const int64_t size = zem_db_GetFileSize(e, id);
      v.n = size < 0 ? 0 : static_cast<uint64_t>(size);
      break;
    }
    case 3: text(EngineText(zem_db_GetFileExt(e, id))); break;
    case 4: text(EngineText(zem_db_GetFileTypeStr(e, id))); break;
    case 5: v.n = static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetModifyTime(e, id))); break;
    case 6: v.n = static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetCreateTime(e, id))); break;
    case 7: v.n = static_cast<uint64_t>(UnixMsToFileTime(zem_db_GetAccessTime(e, id))); break;
    // The directory bit is added from zem_db_IsDir, so a folder shows it even when the attributes
    // read lack it.
    case 8: v.n = zem_db_GetFileAttributes(e, id) | (zem_db_IsDir(e, id) ? FILE_ATTRIBUTE_DIRECTORY : 0u); break;
    case 9: case 11:
      // With run counts off the value stays 0, which PipeDateText writes as an empty text.
      if (runCounts)
        v.n = static_cast<uint64_t>(UnixMsToFileTime(GetLastRunTime(EngineText(zem_db_GetPath(e, id)))));
      break;
    case 10:
      if (runCounts) v.n = GetRunCount(EngineText(zem_db_GetPath(e, id))).count;
      break;
    case 12: break;
    // Counts UTF-16 units, whereas ids 152 and 153 count UTF-8 bytes: a name of one "é" gives 1
    // here and 2 there.
    case 48: v.n = EngineText(zem_db_GetName(e, id)).size(); break;
    case 49: v.n = EngineText(zem_db_GetPath(e, id)).size(); break;
    case 152: {
      const char* s = zem_db_GetName(e, id);
      v.n = s ? strlen(s) : 0;
      break;
    }
    case 153: {
      const char* s = zem_db_GetPath(e, id);
      v.n = s ? strlen(s) : 0;
      break;
    }
    // The total is the sum of the two counts below it: 2 from mode 4 and 3 from mode 3 give 5.
    case 154: v.n = static_cast<uint64_t>(Children(e, id, 4) + Children(e, id, 3)); break;
    case 155: v.n = static_cast<uint64_t>(Children(e, id, 4)); break;
    case 156: v.n = static_cast<uint64_t>(Children(e, id, 3)); break;
    case 160: {
      const int root = zem_db_GetDriveRootId(e, id);
      const int depth = root >= 0 ? zem_db_GetPathDepth(e, root, id) : 0;
      v.n = depth < 0 ? 0 : static_cast<uint64_t>(depth);
      break;
    }
    case 240: text(EngineText(zem_db_GetPath(e, id))); break;
    case 267: text(Stem(e, id)); break;
    case 280: text(ParentNameOf(ParentPath(e, id))); break;
    case 282: v.n = static_cast<uint64_t>(Children(e, id, 2)); break;
    case 283: v.n = static_cast<uint64_t>(Children(e, id, 1)); break;
    case 284: v.n = static_cast<uint64_t>(Children(e, id, 0)); break;
    case 348: {
      const int root = zem_db_GetDriveRootId(e, id);
      text(root >= 0 ? EngineText(zem_db_GetName(e, root)) : L"");
      break;
    }
    default: break;
  }
  return v;
}

}  // namespace

std::wstring StemOfName(const std::wstring& name, bool folder) {
  if (folder) return name;
  const size_t dot = name.rfind(L'.');
  // Only the last dot counts and a leading one does not: "a.tar.gz" gives "a.tar", ".profile"
  // stays whole.
  return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}

std::wstring ParentNameOf(const std::wstring& parentPath) {
  const size_t at = parentPath.find_last_of(L"\\/");
  // "C:\Work\Docs" gives "Docs". A path without a separator, such as "C:", is returned as it is.
  return at == std::wstring::npos ? parentPath : parentPath.substr(at + 1);
}

std::string PipeDateText(uint64_t filetime) {
  // Values above the signed 64-bit maximum are turned away here, as the cast below would make them
  // negative.
  if (filetime == 0 || filetime > 0x7FFFFFFFFFFFFFFFull) return "";
  LocalTimeParts t;
  // If the conversion to local time fails, the date is written in UTC; if that fails too, the text
  // is empty.
  if (!UtcTicksToLocal(static_cast<int64_t>(filetime), &t)) {
    FILETIME ft{static_cast<DWORD>(filetime), static_cast<DWORD>(filetime >> 32)};
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(&ft, &utc)) return "";
    t.year = utc.wYear, t.month = utc.wMonth, t.day = utc.wDay;
    t.hour = utc.wHour, t.minute = utc.wMinute, t.second = utc.wSecond;
  }
  char b[40];
  snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return b;
}

namespace {

// The engine field (zem_db_GetTexts) behind a property's plain text; -1 for
// a value the engine does not hand over as one text.
int EngineTextField(uint32_t property) {
  switch (property) {
    case 0: return 0;
    case 1: case 322: return 1;
    case 240: return 2;
    case 3: return 3;
    default: return -1;
  }
}

// The engine's own UTF-8 of a plain text value, without a trip through
// UTF-16; false for the values that need one. texts: that property's field
// read for every item of the reply (item index), or null.
bool EngineUtf8(uint32_t property, int id, const TextList<char>* texts, size_t index, std::string_view* out,
                std::string* scratch) {
  zem_engine* e = Svc().engine;
  if (!e) return false;
  // The view then points into the block's text list, otherwise into scratch, so whichever holds
  // the text must outlive the append.
  if (texts) {
    *out = texts->Text(index);
  } else {
    const char* s = nullptr;
    switch (property) {
      case 0: s = zem_db_GetName(e, id); break;
      case 240: s = zem_db_GetPath(e, id); break;
      case 3: s = zem_db_GetFileExt(e, id); break;
      case 4: s = zem_db_GetFileTypeStr(e, id); break;
      case 1: case 322: s = zem_db_GetParentDirectory(e, id); break;
      default: return false;
    }
    *scratch = s ? s : "";
    *out = *scratch;
  }
  if (property == 1 || property == 322) {
    // Past 8 bytes the text is surely longer than 2 characters.
    while (out->size() > 8 && (out->back() == '\\' || out->back() == '/')) out->remove_suffix(1);
    // A short path returns false and goes through TrimPathTail, which counts characters: "C:\" is
    // 3 bytes, is not trimmed here and ends up as "C:".
    return out->size() > 8;
  }
  return true;
}

void EncodePropertyValue(std::vector<uint8_t>* body, const PipeProperty& entry, int id, const TextList<char>* texts,
                         size_t index, const std::vector<std::wstring>& terms, bool wide64, bool runCounts) {
  // The parser has refused ids outside the table and the default columns are all in it, so the
  // pointer is not null.
  const Ipc3Property& p = *FindIpc3Property(entry.id);
  std::string_view utf8;
  std::string scratch;
  if (!(entry.flags & 3) && EngineUtf8(entry.id, id, texts, index, &utf8, &scratch))
    return AppendPackedText(body, utf8);
  const Value v = ValueOf(entry.id, id, runCounts);
  // Marking comes before formatting, but only for these name and path properties; another property
  // with this flag falls through to its formatted text.
  if (entry.flags & 2) {
    switch (entry.id) {
      case 0: case 1: case 240: case 267: case 280: case 322:
        return AppendPackedText(body, WideToUtf8(HighlightText(v.s, terms)));
      default: break;
    }
  }
  // Either flag turns the value into packed text, matching the type 8 that the column list
  // announces for such a column.
  if (entry.flags & 3) {
    if (IsDate(p)) return AppendPackedText(body, PipeDateText(v.n));
    char b[32];
    if (p.type == 3) {
      snprintf(b, sizeof b, "%lu", static_cast<unsigned long>(v.n));
      return AppendPackedText(body, b);
    }
    if (p.id == 2) {
      const char* s = zem_util_FormatFileSize(static_cast<int64_t>(v.n));
      return AppendPackedText(body, s ? s : "");
    }
    if (p.type == 11) {
      snprintf(b, sizeof b, "%llu", static_cast<unsigned long long>(v.n));
      return AppendPackedText(body, b);
    }
    return AppendPackedText(body, WideToUtf8(v.s));
  }
  if (IsTextType(p.type)) return AppendPackedText(body, WideToUtf8(v.s));
  // The widths here must agree with the type in the column list, or a client would misread
  // everything after this value: type 3 takes 4 bytes, type 11 takes 4 or 8 depending on wide64,
  // and the rest 8.
  if (p.type == 3) return AppendU32(body, static_cast<uint32_t>(v.n));
  if (p.type == 11 && !wide64) return AppendU32(body, static_cast<uint32_t>(v.n));
  AppendU64(body, v.n);
}

std::string Fmt1(double v) {
  char b[32];
  snprintf(b, sizeof b, "%.1f", v);
  return b;
}

void BuildPipeSearchReply(IpcQuery& query, const IpcSettings& settings) {
  std::shared_ptr<PipeRequest> job = query.pipeRequest;
  // Checked when the query runs, because the settings may have changed or the server begun to stop
  // while it was queued.
  if (!settings.enabled || !settings.pipeEnabled || PipeServerStopping()) return CompletePipeJob(job, 404, {});
  {
    // The lock is held for this look only, not during the query, so the connection can still give
    // up on the job meanwhile.
    std::lock_guard<std::mutex> lock(job->mutex);
    if (job->abandoned) return;
  }
  IpcQueryResult result;
  std::string diag;
  RunIpcQuery(query, settings, &result, &diag);
  std::vector<PipeProperty> props = job->properties;
  // A request that names no columns gets name, path and full file name.
  if (props.empty()) props = {{0, 0}, {1, 0}, {240, 0}};
  const bool wide64 = (job->searchFlags & kPipe64BitCounts) != 0;
  std::vector<uint8_t> body;
  auto count = [&body, wide64](uint64_t v) { wide64 ? AppendU64(&body, v) : AppendU32(&body, static_cast<uint32_t>(v)); };
  // The request's flags are sent back with bits 0xE00 cleared and 0x2000 set: 0x4200 returns as
  // 0x6000.
  AppendU32(&body, (job->searchFlags & ~0xE00u) | 0x2000u);
  if (result.ok) {
    // A negative folder count means the split is unknown. Going on would give wrong numbers: 10
    // hits with -1 folders would come out as 11 files.
    if (result.folderCount < 0) {
      diag += "状态(IPC3): 分类统计没给出目录数, 拒绝回一个假装正确的计数\n";
      NoteServiceEvent(L"IPC3: 分类统计缺少「文件夹」项, 本次搜索回 500");
      CountPipeRefusal();
      WriteDiagFile(diag);
      return CompletePipeJob(job, 500, {});
    }
    CountPipeSearch();
    const int64_t total = result.totalCount;
    // Limiting the folders to the total keeps the file count from going below zero: 7 folders of 5
    // hits are sent as 5 and 0.
    const int64_t folders = result.folderCount < total ? result.folderCount : total;
    count(static_cast<uint64_t>(folders));
    count(static_cast<uint64_t>(total - folders));
    count(query.offset);
    count(result.ids.size());
    WritePackedLength(&body, result.replySorts.size());
    // These are the sorts reported by the result, not the ones requested. Direction 0 is
    // ascending, as in the request.
    for (const ReplySort& s : result.replySorts) {
      AppendU32(&body, s.property);
      AppendU32(&body, s.ascending ? 0 : 1);
    }
  } else {
    diag += "状态(IPC3): 查询未产出结果, 回空结果列表\n";
    // A failed query keeps the same layout with zero counts and still answers 200, so the client
    // reads it as an empty list.
    count(0);
    count(0);
    count(query.offset);
    count(0);
    WritePackedLength(&body, 0);
  }
  WritePackedLength(&body, props.size());
  for (const PipeProperty& p : props) {
    AppendU32(&body, p.id);
    AppendU32(&body, p.flags);
    AppendU8(&body, (p.flags & 3) ? 8 : static_cast<uint8_t>(FindIpc3Property(p.id)->type));
  }
  if (result.ok) {
    const double start = MonotonicMillis();
    const size_t packed = PackPipeItems(&body, result.ids, props, result.highlightTerms, wide64,
                                        settings.recordRunCounts != 0, [&job] {
                                          // Nobody waits for a reply its connection gave up on.
                                          if (PipeServerStopping() || Svc().stopping.load()) return false;
                                          std::lock_guard<std::mutex> lock(job->mutex);
                                          return !job->abandoned;
                                        });
    // The header already names the full number of items, so a body cut short is dropped. This
    // happens only when the server or service is stopping or the job was abandoned.
    if (packed < result.ids.size()) return;
    diag += "打包=" + Fmt1(MonotonicMillis() - start) + " ms (" + std::to_string(result.ids.size()) + " 条 x " +
            std::to_string(props.size()) + " 列)\n";
    diag += "状态(IPC3): 命中 " + std::to_string(result.totalCount) + " (目录 " + std::to_string(result.folderCount) +
            ") / 本帧 " + std::to_string(result.ids.size()) + " 条 / 负载 " + std::to_string(body.size()) + " 字节\n";
  }
  WriteDiagFile(diag);
  CompletePipeJob(job, 200, body);
}

}  // namespace

size_t PackPipeItems(std::vector<uint8_t>* body, const std::vector<uint32_t>& ids,
                     const std::vector<PipeProperty>& props, const std::vector<std::wstring>& terms, bool wide64,
                     bool runCounts, const std::function<bool()>& goOn) {
  zem_engine* e = Svc().engine;
  // The plain texts of the requested properties: each field read once per block.
  TextList<char> fieldTexts[4];
  // One pointer per column into fieldTexts. The array's elements are refilled for each block but
  // do not move, so the pointers stay good.
  std::vector<const TextList<char>*> propertyTexts(props.size(), nullptr);
  for (size_t b = 0; b < ids.size(); b += kPipeItemBlock) {
    // Returns the items of the finished blocks: with 300 ids, a no before the second block gives
    // 256.
    if (b > 0 && !goOn()) return b;
    const size_t n = std::min(kPipeItemBlock, ids.size() - b);
    // Lives for one block, so it has ended before goOn is asked about the next.
    EngineReadLevel level(e);
    bool read[4] = {};
    for (size_t k = 0; k < props.size() && e; ++k) {
      const int field = EngineTextField(props[k].id);
      // Flagged columns are left out because EncodePropertyValue does not use the prepared texts
      // for them.
      if (field < 0 || (props[k].flags & 3)) continue;
      // Properties 1 and 322 share field 1, so asking for both reads it once per block.
      if (!read[field]) fieldTexts[field] = ReadEngineTexts(e, field, ids.data() + b, n);
      read[field] = true;
      propertyTexts[k] = &fieldTexts[field];
    }
    for (size_t i = 0; i < n; ++i) {
      const int id = static_cast<int>(ids[b + i]);
      // Bit 0 marks a folder and bit 1 a drive root, so a root that is a folder gets 3.
      uint8_t flags = 0;
      if (e && zem_db_IsDir(e, id)) flags |= 1;
      if (e && zem_db_GetDriveRootId(e, id) == id) flags |= 2;
      AppendU8(body, flags);
      for (size_t k = 0; k < props.size(); ++k)
        EncodePropertyValue(body, props[k], id, propertyTexts[k], i, terms, wide64, runCounts);
    }
  }
  return ids.size();
}

bool ParsePipeSearchRequest(uint32_t command, PipeRequestReader* r, IpcQuery* query, std::string* refusal) {
  auto job = std::make_shared<PipeRequest>();
  job->command = command;
  job->searchFlags = r->U32();
  const uint64_t length = ReadPackedLength(r);
  if (r->failed || length > kMaxPipeSearchText) return Refuse(refusal, "搜索串长度越界");
  // Must come before the position is moved, since Left and Read subtract it from size and would
  // wrap if it passed the end.
  if (length > r->Left()) return Refuse(refusal, "搜索串超出请求边界");
  // Points into the payload without a copy and is converted only near the end, so the payload must
  // stay in place until then.
  const char* text = reinterpret_cast<const char*>(r->data + r->position);
  r->position += static_cast<size_t>(length);
  const bool wide64 = (job->searchFlags & kPipe64BitCounts) != 0;
  job->offset = wide64 ? r->U64() : r->U32();
  job->count = wide64 ? r->U64() : r->U32();
  const uint64_t sorts = ReadPackedLength(r);
  if (r->failed || sorts > kMaxPipeSorts) return Refuse(refusal, "排序项数量越界");
  // A failed read ends the loop, so a large count in a short payload does not fill the list with
  // zero entries; the check after both loops then refuses the request.
  for (uint64_t i = 0; i < sorts && !r->failed; ++i) {
    PipeSort s;
    s.id = r->U32();
    // Bit 0 set means descending; the other bits are ignored.
    s.ascending = (r->U32() & 1) == 0;
    job->sorts.push_back(s);
  }
  const uint64_t properties = ReadPackedLength(r);
  if (r->failed || properties > kMaxPipeProperties) return Refuse(refusal, "属性请求数量越界");
  for (uint64_t i = 0; i < properties && !r->failed; ++i) {
    PipeProperty p;
    p.id = r->U32();
    p.flags = r->U32();
    job->properties.push_back(p);
  }
  if (r->failed) return Refuse(refusal, "请求在边界内读不完");
  // Bytes left over mean that the payload does not have the layout just read, so it is refused.
  if (r->Left()) return Refuse(refusal, "请求尾部有多余字节");
  for (const PipeProperty& p : job->properties)
    if (!FindIpc3Property(p.id)) return Refuse(refusal, "不支持的属性号 " + std::to_string(p.id));
  for (const PipeSort& s : job->sorts)
    if (!FindIpc3Property(s.id)) return Refuse(refusal, "不支持的排序属性 " + std::to_string(s.id));
  *query = IpcQuery();
  // The query is first written after the last refusal, so a refused request leaves the caller's
  // query untouched.
  query->version = 2;
  query->wide = 1;
  query->searchFlags = job->searchFlags;
  // Larger offsets are cut to 2147483647, and the reply reports the cut value.
  query->offset = static_cast<uint32_t>(job->offset < 2147483647u ? job->offset : 2147483647u);
  // Only the 64-bit form can ask for everything, with all bits set; 0xFFFFFFFF in the 32-bit form
  // is cut to 2147483647 like any large count.
  const bool all = wide64 ? job->count == ~0ull : false;
  query->maxResults = all ? 0xFFFFFFFFu : static_cast<uint32_t>(job->count < 2147483647u ? job->count : 2147483647u);
  query->requestFlags = 0;
  query->sortType = 0;
  query->replyMessage = 0;
  query->replyWindow = 0;
  query->text = Utf8ToWide(text, static_cast<int>(length));
  // Moved last, because job is empty afterwards and the lines above still read it.
  query->pipeRequest = std::move(job);
  return true;
}

void RunPipeSearchJob(IpcQuery& query) {
  try {
    BuildPipeSearchReply(query, LoadIpcSettings());
  } catch (const PipeBudgetError&) {
    // The partly built body is gone once the exception arrives here, so the waiting connection
    // gets a plain 500 and no broken reply.
    CountPipeRefusal();
    CompletePipeJob(query.pipeRequest, 500, {});
  } catch (const std::bad_alloc&) {
    CountPipeRefusal();
    CompletePipeJob(query.pipeRequest, 500, {});
  }
}

}  // namespace ipccompat
