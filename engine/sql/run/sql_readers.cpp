// The column readers. Parent walks are done here rather than through the
// database's walks, which show boxes on damage: a read on a scan worker must
// not. Every walk stops after 500 steps.
#include "engine/sql/run/sql_readers.h"
#include "engine/foundation/threads/thread_scratch.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/database/content/content_rules.h"
#include "engine/database/database.h"
#include "engine/database/rows/db_support.h"
#include "engine/database/content/file_content.h"
#include "engine/database/orders/sort_keys.h"
#include "engine/sql/run/sql_run_host.h"
#include "engine/foundation/memory/bits.h"
#include "engine/foundation/text/text_utils.h"

namespace rg_Zemlok_SQL {

using rg_Zemlok_ShuJuKu::kDirectoryType;
using rg_Zemlok_ShuJuKu::kMaxTreeDepth;
using rg_Zemlok_WenJianMing::NameView;

std::string_view SqlDefaultTypeName(uint8_t typeByte) { return typeByte == kDirectoryType ? "目录" : "全部"; }

rg_Zemlok_ShuJuKu::ContentFileSystem& SqlRunHost::ContentFiles() const {
  return rg_Zemlok_ShuJuKu::WindowsContentFileSystem();
}

std::wstring SqlReadDamageMessage(const SqlReadDamage& damage) {
  const uint32_t kinds = damage.Kinds();
  if (kinds == 0) return {};
  std::wstring what;
  auto add = [&](const wchar_t* part) {
    if (!what.empty()) what += L", ";
    what += part;
  };
  if (kinds & kDamageParentOutOfRange) add(L"上级索引越界");
  if (kinds & kDamageMissingName) add(L"文件名缺失");
  if (kinds & kDamagePathTooLong) add(L"路径超出缓冲区, 已截断");
  if (kinds & kRegexLimitReached) {
    const std::string* pattern = damage.RegexPattern();
    const wchar_t* head = (kinds & kLikeLimitReached)   ? L"LIKE匹配超出步数上限: "
                          : (kinds & kRegexSlotMissing) ? L"正则匹配缺少工作线程的匹配块: "
                                                        : L"正则匹配超出回溯上限: ";
    return head +
           (pattern ? zem::Utf8ToUtf16(*pattern) : std::wstring());
  }
  return L"SQL读取列值时发现索引数据异常(" + what + L"), 首个编号: " + std::to_wstring(damage.FirstId());
}

namespace {

void Note(const SqlRunHost* host, SqlReadDamageKind kind, FileId id) {
  if (!host) return;
  if (SqlReadDamage* d = host->ReadDamage()) d->Note(kind, id);
}

SqlTextValue View(NameView v) { return {v.bytes, v.length, false}; }
SqlTextValue View(std::string_view v) { return {v.data(), int64_t(v.size()), false}; }

bool Live(const rg_WenJianShuJuKu& db, FileId id) { return db.IsIdValid(id) != 0; }

// The live parent of a live row, else -1.
FileId LiveParent(const rg_WenJianShuJuKu& db, FileId id) {
  if (!Live(db, id)) return -1;
  const FileId p = db.GetParent(id);
  return p >= 0 && Live(db, p) ? p : -1;
}

uint64_t DriveSeparatorMask() {
  static const uint64_t mask = zem::db::ComputeNameFeatureMask(":\\");
  return mask;
}

// Names from the row up to its drive root (at most 500), bottom first.
// False when the walk met damage (noted); `names` then holds what was read.
struct NameChain {
  NameView names[kMaxTreeDepth];
  int32_t count = 0;
};

// True when the walk reached a drive root; a deleted slot on the way or a
// chain over 500 leaves a relative chain.
bool CollectChain(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host, NameChain& chain) {
  chain.count = 0;
  if (!Live(db, id)) return false;
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= db.RowCount()) {
      Note(host, kDamageParentOutOfRange, id);
      return false;
    }
    if (!Live(db, a)) return false;
    const NameView n = db.GetNameView(a);
    if (!n.bytes) {
      Note(host, kDamageMissingName, id);
      return false;
    }
    chain.names[chain.count++] = n;
    a = db.GetParent(a);
    if (a == -1) return true;
  }
  return false;
}

// Joins the chain root first with "\" into buffer (capacity bytes, the last
// kept for a zero); a path too long keeps its lowest names that fit and
// sets *cut.
int32_t JoinChain(const NameChain& chain, char* buffer, int32_t capacity, const SqlRunHost* host, FileId id,
                  bool* cut = nullptr) {
  if (cut) *cut = false;
  if (!buffer || capacity < 1 || chain.count == 0) {
    if (buffer && capacity > 0) buffer[0] = 0;
    return 0;
  }
  int32_t keep = 0;
  int64_t total = 0;
  for (; keep < chain.count; ++keep) {
    const int64_t next = total + chain.names[keep].length + (keep > 0 ? 1 : 0);
    if (next > capacity - 1) break;
    total = next;
  }
  if (keep < chain.count) {
    Note(host, kDamagePathTooLong, id);
    if (cut) *cut = true;
  }
  int32_t pos = 0;
  for (int32_t i = keep - 1; i >= 0; --i) {
    std::memcpy(buffer + pos, chain.names[i].bytes, size_t(chain.names[i].length));
    pos += chain.names[i].length;
    if (i > 0) buffer[pos++] = '\\';
  }
  buffer[pos] = 0;
  return pos;
}

SqlTextValue PathInSlot(const rg_WenJianShuJuKu& db, FileId id, int32_t slot, const SqlRunHost* host) {
  if (!Live(db, id)) return {};
  static zem::ThreadScratch<NameChain> tChainSlot;
  NameChain& chain = tChainSlot.Get();
  CollectChain(db, id, host, chain);
  int32_t size = 0;
  char* buffer = zem::db::GetRotatingBuffer(kSqlPathBufferBytes, &size, false, slot);
  const int32_t length = JoinChain(chain, buffer, size, host, id);
  return {buffer, length, false};
}

std::string PathString(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host) {
  static zem::ThreadScratch<NameChain> tChainSlot;
  NameChain& chain = tChainSlot.Get();
  CollectChain(db, id, host, chain);
  std::string out(size_t(kSqlPathBufferBytes) + 1, '\0');
  out.resize(size_t(JoinChain(chain, out.data(), int32_t(out.size()), host, id)));
  return out;
}

// The row's whole path from its drive root, for opening the file; empty when
// the chain was broken or the path was cut (a relative path would be opened
// against the working folder).
std::string FullPathString(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host) {
  static zem::ThreadScratch<NameChain> tChainSlot;
  NameChain& chain = tChainSlot.Get();
  if (!CollectChain(db, id, host, chain)) return {};
  std::string out(size_t(kSqlPathBufferBytes) + 1, '\0');
  bool cut = false;
  out.resize(size_t(JoinChain(chain, out.data(), int32_t(out.size()), host, id, &cut)));
  if (cut) return {};
  return out;
}

// The drive-root row above the row: -1 for an invalid row, a deleted slot
// on the way, a parent outside the table (noted) or a chain over 500.
FileId RootIdOf(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host) {
  if (id == -1) return -1;
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth; ++step) {
    if (a < 0 || a >= db.RowCount()) {
      Note(host, kDamageParentOutOfRange, id);
      return -1;
    }
    if (!Live(db, a)) return -1;
    const FileId p = db.GetParent(a);
    if (p == -1) return a;
    a = p;
  }
  return -1;
}

uint64_t NameFeature(const rg_WenJianShuJuKu& db, FileId id) {
  return Live(db, id) ? db.NameStore().GetTextFeature(db.GetNameIndex(id)) : 0;
}

// OR of the name masks from the row upwards, with ":\"; 0 for an invalid row.
uint64_t ChainFeature(const rg_WenJianShuJuKu& db, FileId id) {
  if (!Live(db, id)) return 0;
  uint64_t mask = DriveSeparatorMask();
  FileId a = id;
  for (int step = 0; step < kMaxTreeDepth && Live(db, a); ++step) {
    mask |= db.NameStore().GetTextFeature(db.GetNameIndex(a));
    a = db.GetParent(a);
    if (a == -1) break;
  }
  return mask;
}

int32_t RankOfNameIndex(const rg_WenJianShuJuKu& db, int32_t nameIndex) {
  const auto& store = db.NameStore();
  const rg_Zemlok_WenJianMing::NameEntry* e = store.Entry(nameIndex);
  if (!e || rg_Zemlok_WenJianMing::EntryLength(e) == 0) return -1;
  return store.Sorted().PositionOf(nameIndex);
}

int ContentProgress(intptr_t user, int, int, int64_t, int64_t) {
  return SqlContentCancelCheck(reinterpret_cast<const SqlRunHost*>(user)) ? 1 : 0;
}

const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu& RulesOf(const SqlRunHost* host) {
  static const rg_Zemlok_ShuJuKu::rg_XianZhiWenJianDouQu defaults;
  return host ? host->ContentRules() : defaults;
}

rg_Zemlok_ShuJuKu::ContentFileSystem& FilesOf(const SqlRunHost* host) {
  return host ? host->ContentFiles() : rg_Zemlok_ShuJuKu::WindowsContentFileSystem();
}

SqlTextValue ReadContent(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host) {
  if (SqlContentCancelCheck(host) || !Live(db, id) || db.IsDir(id)) return {};
  // The path is built outside the rotating slots, so Path and ParentPath
  // values read for the same comparison stay intact.
  const std::string path = FullPathString(db, id, host);
  if (path.empty()) return {};
  const std::string name = SqlTextValue(View(db.GetNameView(id))).str();
  const int64_t storedSize =
      db.KnownFieldIndex(rg_Zemlok_ShuJuKu::kKnownSize) >= 0 ? int64_t(db.GetSize(id)) : int64_t(-1);
  rg_Zemlok_ShuJuKu::FileContent content = rg_Zemlok_ShuJuKu::ReadContentAt(
      RulesOf(host), FilesOf(host), name, path, storedSize, ContentProgress, reinterpret_cast<intptr_t>(host));
  if (!content.data || content.length <= 0) {
    rg_Zemlok_ShuJuKu::FreeFileContent(content);
    return {};
  }
  return {reinterpret_cast<const char*>(content.data), content.length, true};
}

}  // namespace

// ---------------------------------------------------------------- values

int64_t SqlColumnIntValue(const rg_WenJianShuJuKu& db, FileId id, int32_t column) {
  switch (column) {
    case kColIsDir: return db.IsDir(id) ? 1 : 0;
    case kColSize: return int64_t(db.GetSize(id));
    case kColModTime: return db.GetModifyTime(id);
    case kColCreateTime: return db.GetCreateTime(id);
    case kColAccessTime: return db.GetAccessTime(id);
    case kColScore: return int16_t(db.GetRating(id));
    case kColID: return id;
    case kColParentID: return db.GetParent(id);
    case kColFileNumber: return int64_t(db.GetFileNumber(id));
    case kColDepth: return id == -1 ? 0 : rg_Zemlok_ShuJuKu::GetDepthSortKey(db, id);
    case kColTreeFileCount: return db.GetChildrenCount(id, rg_Zemlok_ShuJuKu::kCountSubtreeFiles);
    case kColTreeDirCount: return db.GetChildrenCount(id, rg_Zemlok_ShuJuKu::kCountSubtreeDirs);
    case kColTreeItemCount: return db.GetChildrenCount(id, rg_Zemlok_ShuJuKu::kCountSubtreeEntries);
    case kColChildFileCount: return db.GetChildrenCount(id, rg_Zemlok_ShuJuKu::kCountDirectFiles);
    case kColChildDirCount: return db.GetChildrenCount(id, rg_Zemlok_ShuJuKu::kCountDirectDirs);
    default: return 0;
  }
}

SqlTextValue SqlNameWithoutExtension(const rg_WenJianShuJuKu& db, FileId id, int32_t bufferSlot) {
  if (!Live(db, id)) return {};
  const NameView name = db.GetNameView(id);
  if (db.IsDir(id)) return View(name);
  for (int32_t i = name.length - 1; i >= 0; --i) {
    if (name.bytes[i] != '.') continue;
    if (i == 0) return {};
    int32_t size = 0;
    char* buffer = zem::db::GetRotatingBuffer(i, &size, false, bufferSlot);
    std::memcpy(buffer, name.bytes, size_t(i));
    buffer[i] = 0;
    return {buffer, i, false};
  }
  return View(name);
}

SqlTextValue SqlColumnTextValue(const rg_WenJianShuJuKu& db, FileId id, int32_t column, const SqlRunHost* host,
                                int32_t bufferSlot) {
  const int32_t slot = bufferSlot == -1 ? SqlColumnBufferSlot(column) : bufferSlot;
  switch (column) {
    case kColFileType: {
      const uint8_t type = Live(db, id) ? db.GetFileType(id) : 0;
      return View(host ? host->TypeName(type) : SqlDefaultTypeName(type));
    }
    case kColFName: return Live(db, id) ? View(db.GetNameView(id)) : SqlTextValue{};
    case kColParentName: {
      const FileId p = LiveParent(db, id);
      return p >= 0 ? View(db.GetNameView(p)) : SqlTextValue{};
    }
    case kColParentPath: {
      const FileId p = LiveParent(db, id);
      return p >= 0 ? PathInSlot(db, p, slot, host) : SqlTextValue{};
    }
    case kColExt: return Live(db, id) ? View(db.GetExtension(id)) : SqlTextValue{};
    case kColPath: return PathInSlot(db, id, slot, host);
    case kColFattr: {
      if (!Live(db, id)) return {};
      int32_t size = 0;
      char* buffer = zem::db::GetRotatingBuffer(32, &size, false, slot);
      const int n = rg_Zemlok_ShuJuKu::FileAttributeLetters(db.GetAttributes(id), buffer);
      return {buffer, n, false};
    }
    case kColAlias: return Live(db, id) ? View(db.GetAliasView(id)) : SqlTextValue{};
    case kColFileContent: return ReadContent(db, id, host);
    case kColRootDir: {
      if (!Live(db, id)) return {};
      const FileId root = RootIdOf(db, id, host);
      return root >= 0 ? View(db.GetNameView(root)) : SqlTextValue{};
    }
    case kColFNameNoExt: return SqlNameWithoutExtension(db, id, slot);
    default: return {};
  }
}

bool SqlReleaseColumnValue(SqlTextValue& value, int32_t column) {
  if (column != kColFileContent || !value.owned || !value.data) return false;
  rg_Zemlok_ShuJuKu::FileContent content{reinterpret_cast<uint8_t*>(const_cast<char*>(value.data)), value.length};
  rg_Zemlok_ShuJuKu::FreeFileContent(content);
  value = {};
  return true;
}

// ---------------------------------------------------------------- derived keys

uint64_t SqlColumnTextFeature(const rg_WenJianShuJuKu& db, FileId id, int32_t column) {
  switch (column) {
    case kColFName:
    case kColFNameNoExt:
    case kColExt: return NameFeature(db, id);
    case kColParentName: return NameFeature(db, LiveParent(db, id));
    case kColParentPath: {
      const FileId p = LiveParent(db, id);
      return p >= 0 ? ChainFeature(db, p) : 0;
    }
    case kColPath: return ChainFeature(db, id);
    case kColAlias: {
      const int32_t alias = Live(db, id) ? db.GetAliasNameIndex(id) : -1;
      return alias >= 0 ? db.NameStore().GetTextFeature(alias) : 0;
    }
    case kColRootDir: return Live(db, id) ? NameFeature(db, RootIdOf(db, id, nullptr)) : 0;
    default: return 0;
  }
}

int64_t SqlColumnGroupKey(const rg_WenJianShuJuKu& db, FileId id, int32_t column) {
  if (!Live(db, id)) return -1;
  switch (column) {
    case kColFName: return db.GetNameIndex(id);
    case kColParentName:
    case kColParentPath: return db.GetParent(id);
    case kColRootDir: return RootIdOf(db, id, nullptr);
    default: return -1;
  }
}

std::string SqlGroupKeyText(const rg_WenJianShuJuKu& db, int64_t key, int32_t column) {
  if (key < 0 || key > INT32_MAX) return {};
  const int32_t k = int32_t(key);
  switch (column) {
    case kColFName: return SqlTextValue(View(db.NameStore().View(k))).str();
    case kColParentName:
    case kColRootDir: return Live(db, k) ? SqlTextValue(View(db.GetNameView(k))).str() : std::string();
    case kColParentPath: return Live(db, k) ? PathString(db, k, nullptr) : std::string();
    case kColFileNumber: return Live(db, k) ? std::to_string(db.GetFileNumber(k)) : std::string();
    default: return {};
  }
}

int64_t SqlColumnSortKey(const rg_WenJianShuJuKu& db, FileId id, int32_t column) {
  if (!Live(db, id)) return 0;
  switch (column) {
    case kColFattr: return db.GetAttributes(id);
    case kColFName: return rg_Zemlok_ShuJuKu::GetNameRank(db, id);
    case kColParentName:
    case kColAnyParent:
    case kColParentPath: {
      const FileId p = LiveParent(db, id);
      return p >= 0 ? rg_Zemlok_ShuJuKu::GetNameRank(db, p) : -1;
    }
    case kColAlias: {
      const int32_t alias = db.GetAliasNameIndex(id);
      return alias >= 0 ? RankOfNameIndex(db, alias) : -1;
    }
    default: return SqlColumnIsInteger(column) ? SqlColumnIntValue(db, id, column) : 0;
  }
}

// ---------------------------------------------------------------- digests, cancel

std::string SqlTextMd5(const SqlTextValue& value) {
  if (!value.data || value.length <= 0) return {};
  using namespace zem::rg_TolvarMoKuai_SuanFa;
  MD5_CTX context;
  MD5Init(context);
  int64_t done = 0;
  while (done < value.length) {
    const uint32_t piece = uint32_t(std::min<int64_t>(value.length - done, 1 << 30));
    MD5Update(context, value.data + done, piece);
    done += piece;
  }
  uint8_t digest[16];
  MD5Final(digest, context);
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(32, '0');
  for (int i = 0; i < 16; ++i) {
    out[size_t(2 * i)] = kHex[digest[i] >> 4];
    out[size_t(2 * i + 1)] = kHex[digest[i] & 15];
  }
  return out;
}

std::string SqlFileContentMd5(const rg_WenJianShuJuKu& db, FileId id, const SqlRunHost* host) {
  if (SqlContentCancelCheck(host) || !Live(db, id) || db.IsDir(id)) return {};
  const std::string path = FullPathString(db, id, host);
  const std::string name = SqlTextValue(View(db.GetNameView(id))).str();
  if (path.empty() || RulesOf(host).IsBlackListed(name.c_str(), path.c_str())) return {};
  // Opened here, not through the database's digest, whose path goes through
  // rotating slot 0 and whose walk may show a box.
  std::unique_ptr<rg_Zemlok_ShuJuKu::ContentFile> file = FilesOf(host).Open(zem::Utf8ToUtf16(path));
  return file ? file->Md5Hex(host) : std::string();
}

bool SqlContentCancelCheck(const SqlRunHost* host) { return host && host->IsCancelled() != 0; }

}  // namespace rg_Zemlok_SQL
