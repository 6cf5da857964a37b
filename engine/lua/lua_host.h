// The Lua script host: one script state and one context record per worker,
// built by rg_LuaSouSuoCanShu::Prepare for a filter script (search type -3)
// or a script program (-4), sandboxed (base, table, string, math and utf8
// only; nothing that loads code), with the engine's tables f, db, output
// and, in programs, res, sql and meta, plus the functions plug-ins register.
//
// Limits: scripts also come from AI agents through the local server, so a
// state's allocator refuses memory beyond the context's limit, and the count
// hook (every 1,000,000 instructions, and every 2^20 steps inside the string
// library's pattern matcher) checks cancellation and the time budget.
//
// The result object is reached through LuaResultLink: the Lua column store,
// the ids and SQL output a program reads, and the per-result function list.
// Lua states never leave this folder except as the lua_State* handed to a
// registered function.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/database/database.h"
#include "engine/foundation/json/json_document.h"
#include "engine/foundation/threads/regex_literals.h"
#include "engine/search/result_registry.h"
#include "engine/search/query/search_params.h"
#include "engine/textkit/text/text_condition.h"
#include "lua.hpp"

struct pcre2_real_code_8;
struct pcre2_real_match_data_8;

namespace rg_Zemlok_WenJianSouSuo {
class rg_WenJianSouSuoLei;
}
namespace rg_Zemlok_WenJianShaiXuan {
class rg_WenJianShaiXuanQi;
}

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

using rg_TolvarMoKuai_json::rg_HaXiBiao7;
using rg_Zemlok_ShuJuKu::rg_WenJianShuJuKu;
using rg_Zemlok_WenJianSouSuo::EngineResult;
using rg_Zemlok_WenJianSouSuo::IdList;
using zem::FileId;

// The script's own messages (the system's texts).
extern const char kMsgScriptTooLong[];      // "Lua脚本过长(上限 64KB)"
extern const char kMsgCancelled[];          // "Lua脚本已取消"
extern const char kMsgTimeout[];            // "Lua脚本执行超时"
extern const char kMsgOutOfMemory[];        // "Lua脚本内存超限(脚本自我膨胀)"
extern const char kMsgTopLevelNoFunction[]; // "Lua脚本顶层必须返回 function(过滤模式)"

constexpr int32_t kMaxScriptUnits = 65536;
constexpr int32_t kHookInstructions = 1000000;
constexpr int32_t kDefaultMemoryLimitMb = 5120;
constexpr int32_t kRegexCacheSize = 128;
constexpr int32_t kJsonMaxDepth = 64;
constexpr int32_t kMaxClimb = 256;
constexpr int32_t kPollSteps = 16384;
constexpr int32_t kMaxLuaColumns = 8;
// f.wildcard / db.find: ? and *, full-width, pinyin initials and full pinyin.
constexpr uint32_t kWildcardMatchFlags = 0x6B;

// ---- Registered functions ----

struct rg_LuaZhuCeHanShuXiang {
  std::string tableName;     // empty: the function is a global
  std::string functionName;  // never empty
  lua_CFunction function = nullptr;
};

// A list of registered functions with its own lock (the process list, and
// one per result object).
class LuaFunctionList {
 public:
  void Add(rg_LuaZhuCeHanShuXiang item);
  // 1 when at least one item was removed (empty functionName: every item of the table).
  int32_t Remove(const std::string& tableName, const std::string& functionName);
  std::vector<rg_LuaZhuCeHanShuXiang> Snapshot() const;

 private:
  mutable std::mutex lock_;
  std::vector<rg_LuaZhuCeHanShuXiang> items_;
};
LuaFunctionList& GlobalLuaFunctions();

// ---- What the host needs of a result object beyond EngineResult ----

struct LuaColumnView {
  bool exists = false;
  int32_t kind = 0;  // 0 numeric, 1 text
  int64_t* cells = nullptr;
  uint8_t* written = nullptr;
  int32_t count = 0;  // cells and flags
};

// Cell type of an SQL output column (ZemSqlFieldType).
enum LuaSqlType : int32_t { kSqlUnknown = 0, kSqlText = 1, kSqlInt32 = 2, kSqlInt64 = 3 };

struct LuaSqlGroup {
  int64_t keyInt = -1;
  std::string keyText;
  int64_t count = 0, sum = 0;
  int64_t min = INT64_MAX, max = INT64_MIN;
  std::vector<int64_t> aggregates;
  int64_t distinctText = 0, distinctInt = 0;
  std::vector<int64_t> stats;  // 22 values, or empty
};

class LuaResultLink {
 public:
  virtual ~LuaResultLink() = default;
  // ---- Lua column store ----
  // Index of the column (created with kind when absent and fewer than 8
  // exist; grown to slotCount), or -1.
  virtual int32_t FindOrAddLuaColumn(const std::string& name, int32_t kind, int32_t slotCount) = 0;
  virtual int32_t FindLuaColumn(const std::string& name) = 0;  // byte-exact, or -1
  virtual LuaColumnView LuaColumn(int32_t index) = 0;  // exists false: no such column
  // *added (when given) tells whether the text was new to the pool.
  virtual int64_t InternLuaText(const std::string& text, bool* added) = 0;
  virtual bool LuaTextAt(int64_t number, std::string* text) = 0;
  // ---- Ids a program reads through res ----
  virtual bool IsAggregate() { return false; }
  virtual int32_t IdCount() { return 0; }
  virtual FileId IdAt(int32_t position) {
    (void)position;
    return -1;
  }
  // ---- SQL output through sql (0-based positions) ----
  virtual std::vector<std::string> SqlColumns() { return {}; }
  virtual int32_t SqlColumnType(int32_t column) {
    (void)column;
    return kSqlUnknown;
  }
  virtual int32_t SqlRowCount() { return 0; }
  // false: no value (unknown type or out of range).
  virtual bool SqlCell(int32_t row, int32_t column, int64_t* number, std::string* text) {
    (void)row, (void)column, (void)number, (void)text;
    return false;
  }
  virtual std::vector<std::pair<std::string, bool>> SqlSortColumns() { return {}; }  // name, descending
  virtual bool SqlError(std::string* message, int32_t* position, int32_t* length) {
    (void)message, (void)position, (void)length;
    return false;
  }
  virtual int32_t SqlGroupCount() { return 0; }
  virtual bool SqlGroup(int32_t group, LuaSqlGroup* out) {
    (void)group, (void)out;
    return false;
  }
  virtual std::vector<FileId> SqlGroupMembers(int32_t group, int32_t limit) {
    (void)group, (void)limit;
    return {};
  }
  virtual bool SqlGroupStatEnabled(int32_t stat) {
    (void)stat;
    return false;
  }
  // A Lua stage ordered the ids by this column (its sort field and way
  // until the next search).
  virtual void SetLuaSortKey(const std::string& column, int32_t ascending) {
    (void)column, (void)ascending;
  }
  // ---- Functions registered for this result's states ----
  // false when the result keeps no list of its own.
  virtual bool AddLuaFunction(const rg_LuaZhuCeHanShuXiang& item) {
    (void)item;
    return false;
  }
  // 1 when an item was removed (empty functionName: every item of the
  // table), 0 when none was, -1 without a list.
  virtual int32_t RemoveLuaFunctions(const std::string& tableName, const std::string& functionName) {
    (void)tableName, (void)functionName;
    return -1;
  }
  virtual std::vector<rg_LuaZhuCeHanShuXiang> LuaFunctionSnapshot() { return {}; }
};

// How the host finds the LuaResultLink of a result (default: the result
// object implements it).
using LuaResultResolver = std::function<LuaResultLink*(EngineResult*)>;
LuaResultLink* DefaultResolveLuaResult(EngineResult* result);
// An adapter over the engine's result object; null for another kind.
std::unique_ptr<LuaResultLink> MakeResultObjectLink(EngineResult* result);


// ---- Shell properties behind meta ----

struct LuaPropertyValue;
class LuaPropertySource {
 public:
  virtual ~LuaPropertySource() = default;
  // Pushes the property's value (or nil) for a checked local path (UTF-16).
  virtual void PushProperty(lua_State* L, const std::wstring& path, const std::wstring& name) = 0;
  // Canonical names of every property the file offers; empty on failure.
  virtual std::vector<std::string> PropertyNames(const std::wstring& path) = 0;
};
// The property system through propsys.dll (never reached under Wine by tests).
LuaPropertySource& SystemPropertySource();
// Tests install a fake; null restores the system source.
void SetLuaPropertySource(LuaPropertySource* source);
LuaPropertySource& CurrentPropertySource();
// True for "X:\..." on a drive that is neither remote, unknown nor without a root.
bool IsLocalDrivePath(const std::wstring& path);

// ---- Context record ----

// The small blocks of one script state: free lists per 16-byte size class
// over 64 KB chunks. A state runs on one worker at a time, so the lists need
// no lock and the strings and tables a filter makes for every file do not
// queue on the process heap's lock. Chunks go back when the record goes
// (after its state is closed).
class LuaBlockPool {
 public:
  static constexpr size_t kGranule = 16;
  static constexpr size_t kLargest = 512;  // larger blocks come from the heap
  static constexpr size_t kChunkBytes = 64 * 1024;
  LuaBlockPool() = default;
  LuaBlockPool(const LuaBlockPool&) = delete;
  LuaBlockPool& operator=(const LuaBlockPool&) = delete;
  ~LuaBlockPool();
  static bool Small(size_t bytes) { return bytes <= kLargest; }
  static size_t ClassOf(size_t bytes) { return (bytes + kGranule - 1) / kGranule - 1; }
  // A block of the size class; null when a new chunk is needed and refused.
  void* Take(size_t bytes) {
    const size_t k = ClassOf(bytes);
    if (void* p = free_[k]) {
      free_[k] = *static_cast<void**>(p);
      return p;
    }
    const size_t n = (k + 1) * kGranule;
    if (size_t(end_ - cursor_) < n) return nullptr;
    void* p = cursor_;
    cursor_ += n;
    return p;
  }
  void Give(void* p, size_t bytes) {
    const size_t k = ClassOf(bytes);
    *static_cast<void**>(p) = free_[k];
    free_[k] = p;
  }
  // Starts a new chunk (the rest of the current one is left unused); false
  // when the heap refuses it.
  bool Grow();
  size_t ChunkBytes() const { return chunks_.size() * kChunkBytes; }

 private:
  void* free_[kLargest / kGranule] = {};
  char* cursor_ = nullptr;
  char* end_ = nullptr;
  std::vector<void*> chunks_;
};

struct rg_LuaZhengZeHuanCunXiang {
  std::string pattern;
  pcre2_real_code_8* code = nullptr;
  pcre2_real_match_data_8* matchData = nullptr;
  zem::RegexRequiredTexts texts;  // a subject without them cannot match
};

class rg_LuaSouSuoCanShu;

// The memory of one search's scripts as a whole: the heap bytes of all its
// states and the texts its output columns put in the result's pool. One
// limit for the search, so more workers do not mean more memory.
class LuaSearchMemory {
 public:
  // false (nothing taken) when the bytes would pass the limit.
  bool Take(size_t bytes) {
    const int64_t n = int64_t(bytes);
    if (used_.fetch_add(n, std::memory_order_relaxed) + n > limit_) {
      used_.fetch_sub(n, std::memory_order_relaxed);
      return false;
    }
    return true;
  }
  void Give(size_t bytes) { used_.fetch_sub(int64_t(bytes), std::memory_order_relaxed); }
  void Reset(int64_t limit) {
    limit_ = limit;
    used_.store(0);
  }
  int64_t Used() const { return used_.load(); }

 private:
  std::atomic<int64_t> used_{0};
  int64_t limit_ = int64_t(kDefaultMemoryLimitMb) << 20;
};

class rg_LuaVMShangXiaWen {
 public:
  rg_LuaVMShangXiaWen() = default;
  rg_LuaVMShangXiaWen(const rg_LuaVMShangXiaWen&) = delete;
  rg_LuaVMShangXiaWen& operator=(const rg_LuaVMShangXiaWen&) = delete;
  ~rg_LuaVMShangXiaWen();

  rg_LuaSouSuoCanShu* owner = nullptr;
  rg_WenJianShuJuKu* database = nullptr;
  const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi* typeTable = nullptr;
  int32_t rowCount = 0;
  int32_t fieldOffsets[rg_Zemlok_ShuJuKu::kKnownFieldCount] = {};
  int32_t total = 0;
  int32_t memoryLimitMb = kDefaultMemoryLimitMb;
  int64_t budgetMs = 0;
  int32_t mode = 0;  // 0 filter, 1 program
  EngineResult* result = nullptr;
  LuaResultLink* link = nullptr;
  int32_t fingerprint = 0;
  tbb::task_group_context* cancel = nullptr;  // the search's cancel, or null
  const int32_t* scanIds = nullptr;
  int32_t scanCount = 0;
  int32_t idsCursor = 0;
  int32_t liveCount = -1;
  int32_t resultCursor = 0;
  int64_t boundId = -1;
  const uint8_t* boundRow = nullptr;
  int32_t boundPosition = 0;
  int64_t stepCounter = 0;
  uint64_t startTick = 0;
  // The limit the hook stopped the running call for (one of the messages
  // above), or null. While set, the hook runs at every instruction and
  // raises it again, so no pcall or xpcall of the script outlives it.
  const char* stopReason = nullptr;
  rg_WenBenTiaoJian_TongPeiFu::rg_WenBenTiaoJianPiPeiQi wildcard;
  std::string lastPattern;
  bool wildcardReady = false;
  std::vector<FileId> subtreeIds;
  int32_t subtreeCursor = 0, subtreeCount = 0;
  std::vector<rg_LuaZhengZeHuanCunXiang> regexCache;
  std::string lastText;
  int64_t lastTextNumber = -1;
  std::vector<char> pathBuffer;  // full paths (98301 bytes once used)
  // Allocator accounting: bytes the state holds from the heap (its pool's
  // chunks and its large blocks), and the refusal mark. The bytes are also
  // taken from the search's memory, whose limit the allocator enforces.
  size_t allocated = 0;
  LuaSearchMemory* memory = nullptr;
  bool allocationRefused = false;
  LuaBlockPool pool;

  // ---- Context operations of the tables ----
  const uint8_t* RowOf(int64_t id) const;
  bool FieldOn(rg_Zemlok_ShuJuKu::KnownField f) const { return fieldOffsets[f] >= 0; }
  FileId ParentOf(FileId id) const;
  int32_t DepthOf(FileId id) const;
  FileId RootOf(FileId id) const;  // topmost ancestor reached (at most 256 steps)
  FileId DriveRootOf(FileId id) const;  // -1 on a broken chain
  bool IsUnder(FileId id, FileId dir) const;
  int32_t DriveTypeOf(FileId id) const;  // -1 when unknown
  int32_t ChildCountOf(FileId id) const;  // -1 without a child index
  int32_t CountChildrenOfKind(FileId id, int32_t kind) const;
  int32_t CountSubtree(FileId id, int32_t mode) const;
  int32_t CollectSubtree(FileId id);
  bool Cancelled() const;
  // 1 continue, 0 stop (cancelled or the progress event asked to stop).
  bool PollCancel();
  // 1 bound the next id, 2 stop, 0 end.
  int32_t NextListedId(bool wildcardOnly);
  int32_t PrepareWildcard(const std::string& pattern);
  bool MatchWildcard(FileId id) const;
  int32_t CompileRegex(const std::string& pattern, int32_t* errorCode, size_t* errorOffset);
  void ClearRegexCache();
  void Bind(FileId id, const uint8_t* row, int32_t position) {
    boundId = id;
    boundRow = row;
    boundPosition = position;
  }
};

// The record of a state (its extra space), or null.
inline rg_LuaVMShangXiaWen* ContextOf(lua_State* L) {
  return *static_cast<rg_LuaVMShangXiaWen**>(lua_getextraspace(L));
}

// ---- Search parameters ----

class rg_LuaSouSuoCanShu {
 public:
  rg_LuaSouSuoCanShu() = default;
  ~rg_LuaSouSuoCanShu() { ReleaseVms(); }
  rg_LuaSouSuoCanShu(const rg_LuaSouSuoCanShu&) = delete;
  rg_LuaSouSuoCanShu& operator=(const rg_LuaSouSuoCanShu&) = delete;

  // 1 prepared; 0 failed with the error object filled (when given).
  int32_t Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine, rg_WenJianShuJuKu* database,
                  const zem::Text& script, int32_t mode, int32_t workerCount, const int32_t* ids, int32_t idCount,
                  EngineResult* result, int32_t fingerprint, rg_HaXiBiao7* error, int32_t raise, int64_t budgetMs);
  void SetTotal(int32_t total);
  void BindFile(int32_t worker, FileId id, const uint8_t* row, int32_t position);
  int32_t CallFilter(int32_t worker);
  int32_t RunExec(IdList& out);
  void ReleaseVms();
  std::string FirstError() const;
  LuaResultLink* Link() const { return link_; }

  int32_t Prepared() const { return prepared_; }
  int32_t WorkerCount() const { return workerCount_; }
  int32_t Mode() const { return mode_; }
  const zem::Text& Script() const { return script_; }
  lua_State* State(int32_t worker) const { return worker >= 0 && worker < int32_t(states_.size()) ? states_[worker] : nullptr; }
  rg_LuaVMShangXiaWen* Context(int32_t worker) { return worker >= 0 && worker < int32_t(contexts_.size()) ? contexts_[worker].get() : nullptr; }

  // Set before Prepare.
  LuaResultResolver resolver = DefaultResolveLuaResult;
  const rg_Zemlok_WenJianShaiXuan::rg_WenJianShaiXuanQi* typeTable = nullptr;
  // Memory limit of the search's states and pool texts together, in bytes
  // (tests lower it; 0: the default 5120 MB).
  size_t memoryLimitBytes = 0;
  // The search's cancel: stops the top level, every filter call and the
  // program at the hook's next look (null: a newer query or the result's
  // end only).
  tbb::task_group_context* cancel = nullptr;
  LuaSearchMemory& Memory() { return memory_; }

 private:
  void SetError(rg_HaXiBiao7* error, const std::string& message);
  void SetErrorFromScript(lua_State* L, rg_HaXiBiao7* error);
  void RecordFileError(lua_State* L);
  void KeepFirstError(const std::string& message);

  rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine_ = nullptr;
  rg_WenJianShuJuKu* database_ = nullptr;
  std::vector<lua_State*> states_;
  // Records on the heap each: their addresses never move while states live.
  std::vector<std::unique_ptr<rg_LuaVMShangXiaWen>> contexts_;
  int32_t workerCount_ = 0;
  int32_t mode_ = 0;
  zem::Text script_;
  int32_t prepared_ = 0;
  std::string firstError_;
  mutable std::mutex lock_;
  LuaResultLink* link_ = nullptr;
  std::unique_ptr<LuaResultLink> ownedLink_;
  LuaSearchMemory memory_;  // outlives the states (they give back into it)
};

// ---- Sandbox and conversions ----

int LuaOpenSandbox(lua_State* L);
void LuaInstallSandboxTables(lua_State* L, int32_t program);
int32_t InstallRegisteredLuaFunction(lua_State* L, const rg_LuaZhuCeHanShuXiang& item);
// 1 with a table pushed; 0 with nothing pushed.
int32_t LuaPushJsonText(lua_State* L, std::string_view text);
// Writes "yyyy-MM-dd hh:mm:ss" (19 characters and a zero); returns 19.
int32_t FormatUnixMsTime(int64_t ms, char* buffer);
// The value at index as compact JSON; false for a function, userdata,
// thread or nesting deeper than 64.
bool WriteLuaJson(lua_State* L, int index, std::string& out, int depth = 0);
void LuaHook(lua_State* L, lua_Debug* ar);
// Stops the running call for a limit (cancellation, time) found outside the
// hook, as the hook does: the state stays stopped until LuaClearStop.
[[noreturn]] int LuaRaiseStop(lua_State* L, const char* reason);
// Ends a stop the hook recorded (a new file or a new run): the hook goes
// back to its normal period.
void LuaClearStop(lua_State* L);

// Table installers (one file each).
void InstallFTable(lua_State* L);
void InstallDbTable(lua_State* L, int32_t program);
void InstallOutputTable(lua_State* L);
void InstallResTable(lua_State* L);
void InstallSqlTable(lua_State* L);
void InstallMetaTable(lua_State* L);
int LuaPrint(lua_State* L);

// Shared argument helpers of the tables, in lua_f_table.cpp (MapTextCase in
// lua_text_win32.cpp): the other tables call them, the f table calls none
// of the other tables.
bool LuaIntegerArg(lua_State* L, int index, int64_t* value);  // an integer value only
int32_t LuaModeArg(lua_State* L, int index);
void LuaPushMappedText(lua_State* L, const char* bytes, size_t length, int32_t mode);
std::string MapTextCase(std::string_view text, int32_t mode);
int LuaPushFileMd5(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id);
// Whether the content-read rules' black list keeps a file's bytes and
// properties from scripts (also true when its path cannot be built).
bool LuaContentBlackListed(const rg_WenJianShuJuKu& db, FileId id);
int LuaPushTimeMs(lua_State* L, rg_LuaVMShangXiaWen* c, FileId id, rg_Zemlok_ShuJuKu::KnownField f);
void LuaSetFunctionField(lua_State* L, lua_CFunction fn, const char* name);
bool AsciiContainsNoCase(std::string_view text, std::string_view keyword);

// The search side's interface over the parameters.
std::unique_ptr<rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::LuaSearch> NewLuaSearch(
    LuaResultResolver resolver = DefaultResolveLuaResult);

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
