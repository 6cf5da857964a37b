// Preparing, running and releasing the script states of one Lua search, the
// count hook with its limits, the counting allocator and the error JSON.
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/foundation/threads/engine_arena.h"
#include "engine/lua/lua_host.h"
#include "engine/search/engine.h"
#include "engine/foundation/text/text_utils.h"
#include "engine/foundation/time/timers.h"

namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu {

using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kKeyErrorMessage;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kKeyErrorPosition;
using rg_Zemlok_WenJianSouSuoGongJu_SouSuoChaXun::kKeyErrorType;

const char kMsgScriptTooLong[] = "Lua脚本过长(上限 64KB)";
const char kMsgCancelled[] = "Lua脚本已取消";
const char kMsgTimeout[] = "Lua脚本执行超时";
const char kMsgOutOfMemory[] = "Lua脚本内存超限(脚本自我膨胀)";
const char kMsgTopLevelNoFunction[] = "Lua脚本顶层必须返回 function(过滤模式)";
static const char kMsgStateFailed[] = "Lua虚拟机创建失败";
static const char kMsgNoFTable[] = "内部错误: f 表未注册";

namespace {

struct AllocatorState {
  rg_LuaVMShangXiaWen* context;
  size_t limit;
};

// Counts the state's bytes and refuses an allocation past the limit of the
// search's memory (all its states together), so one string.rep or a table
// growing between two hook calls cannot take the machine's memory. Lua answers a refusal with an emergency collection and
// then a memory error, which the callers report as the memory message.
// Blocks up to LuaBlockPool::kLargest come from the state's pool; the bytes
// counted are what the state holds from the heap (pool chunks, large blocks).
void* LimitedAlloc(void* ud, void* ptr, size_t osize, size_t nsize) {
  auto* c = static_cast<rg_LuaVMShangXiaWen*>(ud);
  LuaBlockPool& pool = c->pool;
  LuaSearchMemory& memory = *c->memory;
  const size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    if (!ptr) return nullptr;
    if (LuaBlockPool::Small(old)) {
      pool.Give(ptr, old);
    } else {
      std::free(ptr);
      c->allocated -= old;
      memory.Give(old);
    }
    return nullptr;
  }
  const bool wasSmall = ptr && LuaBlockPool::Small(old);
  if (LuaBlockPool::Small(nsize)) {
    if (wasSmall && LuaBlockPool::ClassOf(old) == LuaBlockPool::ClassOf(nsize)) return ptr;
    void* p = pool.Take(nsize);
    if (!p) {
      if (!memory.Take(LuaBlockPool::kChunkBytes)) {
        c->allocationRefused = true;
        return nullptr;
      }
      if (!pool.Grow()) {
        memory.Give(LuaBlockPool::kChunkBytes);
        return nullptr;
      }
      c->allocated += LuaBlockPool::kChunkBytes;
      p = pool.Take(nsize);
    }
    if (ptr) {
      std::memcpy(p, ptr, old < nsize ? old : nsize);
      if (wasSmall) {
        pool.Give(ptr, old);
      } else {
        std::free(ptr);
        c->allocated -= old;
        memory.Give(old);
      }
    }
    return p;
  }
  if (ptr && !wasSmall) {  // large to large
    if (nsize > old && !memory.Take(nsize - old)) {
      c->allocationRefused = true;
      return nullptr;
    }
    void* p = std::realloc(ptr, nsize);
    if (!p) {
      if (nsize > old) memory.Give(nsize - old);
      return nullptr;
    }
    if (nsize < old) memory.Give(old - nsize);
    c->allocated = c->allocated - old + nsize;
    return p;
  }
  if (!memory.Take(nsize)) {  // new or small to large
    c->allocationRefused = true;
    return nullptr;
  }
  void* p = std::malloc(nsize);
  if (!p) {
    memory.Give(nsize);
    return nullptr;
  }
  c->allocated += nsize;
  if (ptr) {
    std::memcpy(p, ptr, old);
    pool.Give(ptr, old);
  }
  return p;
}

int Panic(lua_State* L) {
  (void)L;
  return 0;  // every call runs protected; reaching here aborts
}

std::string TopMessage(lua_State* L) {
  std::string m;
  if (lua_type(L, -1) == LUA_TSTRING) {
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    m.assign(s, n);
  }
  lua_pop(L, 1);
  return m;
}

// A memory error caused by the allocator's limit carries the limit's message.
std::string FailureMessage(lua_State* L, int status) {
  std::string m = TopMessage(L);
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  // A stopped state fails for its limit, whatever the script raised or
  // caught on the way out.
  if (c && c->stopReason) return c->stopReason;
  if (c && c->allocationRefused) {
    c->allocationRefused = false;
    if (status == LUA_ERRMEM || m == "not enough memory") m = kMsgOutOfMemory;
  }
  return m;
}

// The line after the first ":" of a message when digits follow it (> 0), else 0.
int64_t ErrorLine(const std::string& m) {
  const size_t colon = m.find(':');
  if (colon == std::string::npos) return 0;
  int64_t v = 0;
  size_t i = colon + 1;
  for (; i < m.size() && m[i] >= '0' && m[i] <= '9' && v < 1000000000; ++i) v = v * 10 + (m[i] - '0');
  return i > colon + 1 ? v : 0;
}

int LoadChunk(lua_State* L, const std::string& text) {
  return luaL_loadbufferx(L, text.data(), text.size(), text.c_str(), "t");
}

}  // namespace

LuaBlockPool::~LuaBlockPool() {
  for (void* p : chunks_) std::free(p);
}

bool LuaBlockPool::Grow() {
  if (chunks_.size() == chunks_.capacity()) {
    try {
      chunks_.reserve(chunks_.empty() ? 16 : chunks_.size() * 2);
    } catch (const std::bad_alloc&) {
      return false;  // no exception may leave the allocator
    }
  }
  void* p = std::malloc(kChunkBytes);
  if (!p) return false;
  chunks_.push_back(p);
  cursor_ = static_cast<char*>(p);
  end_ = cursor_ + kChunkBytes;
  return true;
}

// Once a limit is reached the state stays stopped until LuaClearStop: the
// hook then runs at every instruction (and at every pattern-matcher check)
// and raises the same message again, so a script that catches the error
// with pcall or xpcall is stopped at its next instruction.
void LuaHook(lua_State* L, lua_Debug* ar) {
  (void)ar;
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c) return;
  if (!c->stopReason) {
    if (c->Cancelled())
      c->stopReason = kMsgCancelled;
    else if (c->budgetMs > 0 && uint64_t(zem::TickCountMs()) - c->startTick > uint64_t(c->budgetMs))
      c->stopReason = kMsgTimeout;
    else if (int64_t(lua_gc(L, LUA_GCCOUNT)) > int64_t(c->memoryLimitMb) * 1024)
      c->stopReason = kMsgOutOfMemory;
    if (!c->stopReason) return;
    lua_sethook(L, LuaHook, LUA_MASKCOUNT, 1);
  }
  lua_pushstring(L, c->stopReason);
  lua_error(L);
}

int LuaRaiseStop(lua_State* L, const char* reason) {
  if (rg_LuaVMShangXiaWen* c = ContextOf(L); c && !c->stopReason) {
    c->stopReason = reason;
    lua_sethook(L, LuaHook, LUA_MASKCOUNT, 1);
  }
  lua_pushstring(L, reason);
  lua_error(L);
  std::abort();  // lua_error never returns
}

void LuaClearStop(lua_State* L) {
  rg_LuaVMShangXiaWen* c = ContextOf(L);
  if (!c || !c->stopReason) return;
  c->stopReason = nullptr;
  lua_sethook(L, LuaHook, LUA_MASKCOUNT, kHookInstructions);
}

int32_t rg_LuaSouSuoCanShu::Prepare(rg_Zemlok_WenJianSouSuo::rg_WenJianSouSuoLei* engine,
                                    rg_WenJianShuJuKu* database, const zem::Text& script, int32_t mode,
                                    int32_t workerCount, const int32_t* ids, int32_t idCount, EngineResult* result,
                                    int32_t fingerprint, rg_HaXiBiao7* error, int32_t raise, int64_t budgetMs) {
  // 1.
  ReleaseVms();
  {
    std::lock_guard<std::mutex> g(lock_);
    firstError_.clear();
  }
  mode_ = mode ? 1 : 0;
  engine_ = engine;
  database_ = database;
  if (!typeTable && engine) typeTable = &engine->fileTypeFilter;
  // 2.
  const size_t zero = script.find(L'\0');
  const size_t units = zero == zem::Text::npos ? script.size() : zero;
  if (units > size_t(kMaxScriptUnits)) {
    SetError(error, kMsgScriptTooLong);
    return 0;
  }
  // 3.
  script_ = script.substr(0, units);
  int32_t count = workerCount < 1 ? 1 : workerCount;
  if (raise) {
    const int32_t arena = zem::EngineArena().max_concurrency();
    if (arena > count) count = arena;
  }
  workerCount_ = count;
  memory_.Reset(int64_t(memoryLimitBytes ? memoryLimitBytes : size_t(kDefaultMemoryLimitMb) << 20));
  LuaResultLink* link = result && resolver ? resolver(result) : nullptr;
  if (result && !link) {
    ownedLink_ = MakeResultObjectLink(result);
    link = ownedLink_.get();
  }
  link_ = link;
  // 4-5. Records first: their addresses go into the states' extra space.
  contexts_.reserve(size_t(count));
  for (int32_t j = 0; j < count; ++j) {
    auto c = std::make_unique<rg_LuaVMShangXiaWen>();
    c->owner = this;
    c->memory = &memory_;
    c->database = database;
    c->typeTable = typeTable;
    c->rowCount = database ? database->RowCount() : 0;
    for (int f = 0; f < rg_Zemlok_ShuJuKu::kKnownFieldCount; ++f)
      c->fieldOffsets[f] = database ? database->KnownFieldOffset(rg_Zemlok_ShuJuKu::KnownField(f)) : -1;
    if (memoryLimitBytes) c->memoryLimitMb = int32_t((memoryLimitBytes + (1 << 20) - 1) >> 20);
    c->budgetMs = budgetMs;
    c->mode = mode_;
    c->result = result;
    c->link = link;
    c->fingerprint = fingerprint;
    c->cancel = cancel;
    c->scanIds = ids;
    c->scanCount = ids ? idCount : 0;
    contexts_.push_back(std::move(c));
  }
  std::string utf8 = zem::Utf16ToUtf8(script_);
  for (int32_t j = 0; j < count; ++j) {
    rg_LuaVMShangXiaWen* c = contexts_[size_t(j)].get();
    // 6.1-6.2
    lua_State* L = lua_newstate(LimitedAlloc, c, luaL_makeseed(nullptr));
    if (!L) {
      SetError(error, kMsgStateFailed);
      ReleaseVms();
      return 0;
    }
    lua_atpanic(L, Panic);
    lua_setwarnf(L, nullptr, nullptr);
    states_.push_back(L);
    *static_cast<rg_LuaVMShangXiaWen**>(lua_getextraspace(L)) = c;
    // 6.3
    lua_pushcfunction(L, LuaOpenSandbox);
    int status = lua_pcall(L, 0, 0, 0);
    if (status != LUA_OK) {
      lua_pushstring(L, FailureMessage(L, status).c_str());
      SetErrorFromScript(L, error);
      ReleaseVms();
      return 0;
    }
    if (mode_ == 1) {  // 6.4
      status = LoadChunk(L, utf8);
      if (status != LUA_OK) {
        lua_pushstring(L, FailureMessage(L, status).c_str());
        SetErrorFromScript(L, error);
        ReleaseVms();
        return 0;
      }
      continue;
    }
    if (j == 0) {  // 6.5
      const std::string wrapped = "return function(f) return (" + utf8 + ") end";
      status = LoadChunk(L, wrapped);
      if (status == LUA_OK) {
        utf8 = wrapped;
        script_ = zem::Utf8ToUtf16(wrapped);
      } else {
        const std::string first = FailureMessage(L, status);
        status = LoadChunk(L, utf8);
        if (status != LUA_OK) {
          const std::string second = FailureMessage(L, status);
          SetError(error, "Lua脚本编译失败(表达式与高级模式均不成立) | 表达式: " + first + " | 高级: " + second);
          ReleaseVms();
          return 0;
        }
      }
    } else {  // 6.6
      status = LoadChunk(L, utf8);
      if (status != LUA_OK) {
        lua_pushstring(L, FailureMessage(L, status).c_str());
        SetErrorFromScript(L, error);
        ReleaseVms();
        return 0;
      }
    }
    // 6.7 The top level runs once per state, under the hook's limits.
    c->startTick = uint64_t(zem::TickCountMs());
    status = lua_pcall(L, 0, 1, 0);
    if (status != LUA_OK) {
      lua_pushstring(L, FailureMessage(L, status).c_str());
      SetErrorFromScript(L, error);
      ReleaseVms();
      return 0;
    }
    if (!lua_isfunction(L, -1)) {
      SetError(error, kMsgTopLevelNoFunction);
      ReleaseVms();
      return 0;
    }
    lua_getglobal(L, "f");
    if (!lua_istable(L, -1)) {
      SetError(error, kMsgNoFTable);
      ReleaseVms();
      return 0;
    }
  }
  prepared_ = 1;
  return 1;
}

void rg_LuaSouSuoCanShu::SetTotal(int32_t total) {
  for (auto& c : contexts_) c->total = total;
}

void rg_LuaSouSuoCanShu::BindFile(int32_t worker, FileId id, const uint8_t* row, int32_t position) {
  if (worker < 0 || worker >= int32_t(contexts_.size())) return;
  rg_LuaVMShangXiaWen* c = contexts_[size_t(worker)].get();
  c->Bind(id, row, position);
  c->startTick = uint64_t(zem::TickCountMs());  // the budget is per file
  if (size_t(worker) < states_.size()) LuaClearStop(states_[size_t(worker)]);
}

int32_t rg_LuaSouSuoCanShu::CallFilter(int32_t worker) {
  if (!prepared_ || mode_ != 0 || worker < 0 || worker >= int32_t(states_.size())) return 0;
  // A cancelled search calls no more filters: each call would run up to a
  // hook period before the hook looks.
  if (contexts_[size_t(worker)]->Cancelled()) {
    KeepFirstError(kMsgCancelled);
    return 0;
  }
  lua_State* L = states_[size_t(worker)];
  lua_pushvalue(L, 1);
  lua_pushvalue(L, 2);
  const int status = lua_pcall(L, 1, 1, 0);
  if (status != LUA_OK) {
    KeepFirstError(FailureMessage(L, status));
    return 0;
  }
  const int matched = lua_toboolean(L, -1);
  lua_pop(L, 1);
  return matched ? 1 : 0;
}

int32_t rg_LuaSouSuoCanShu::RunExec(IdList& out) {
  out.SetCount(0);
  if (!prepared_ || mode_ != 1 || states_.empty()) return 0;
  lua_State* L = states_[0];
  rg_LuaVMShangXiaWen* c = contexts_[0].get();
  c->startTick = uint64_t(zem::TickCountMs());  // the budget covers the whole program
  LuaClearStop(L);
  lua_pushvalue(L, 1);
  const int status = lua_pcall(L, 0, 1, 0);
  if (status != LUA_OK) {
    KeepFirstError(FailureMessage(L, status));
    return 0;
  }
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    return 1;
  }
  const lua_Unsigned n = lua_rawlen(L, -1);
  const int32_t rows = c->rowCount;
  std::vector<uint64_t> seen((size_t(rows) + 63) / 64, 0);
  for (lua_Unsigned i = 1; i <= n; ++i) {
    if ((i & 0xFFFF) == 0 && c->Cancelled()) break;
    lua_rawgeti(L, -1, lua_Integer(i));
    int isInt = 0;
    const lua_Integer v = lua_type(L, -1) == LUA_TNUMBER && lua_isinteger(L, -1) ? lua_tointegerx(L, -1, &isInt) : 0;
    lua_pop(L, 1);
    if (!isInt || v < 0 || v >= rows || !c->RowOf(v)) continue;
    uint64_t& word = seen[size_t(v) >> 6];
    const uint64_t bit = uint64_t(1) << (v & 63);
    if (word & bit) continue;
    word |= bit;
    if (out.Push(int32_t(v)) < 0) break;
  }
  lua_pop(L, 1);
  return 1;
}

void rg_LuaSouSuoCanShu::ReleaseVms() {
  for (lua_State* L : states_) lua_close(L);
  states_.clear();
  // What a closed state still holds is its pool's chunks, freed with its record.
  for (auto& c : contexts_) memory_.Give(c->allocated);
  contexts_.clear();
  prepared_ = 0;
}

std::string rg_LuaSouSuoCanShu::FirstError() const {
  std::lock_guard<std::mutex> g(lock_);
  return firstError_;
}

void rg_LuaSouSuoCanShu::KeepFirstError(const std::string& message) {
  std::lock_guard<std::mutex> g(lock_);
  if (firstError_.empty()) firstError_ = message;
}

void rg_LuaSouSuoCanShu::SetError(rg_HaXiBiao7* error, const std::string& message) {
  {
    std::lock_guard<std::mutex> g(lock_);
    firstError_ = message;
  }
  if (!error) return;
  error->SetText(kKeyErrorType, mode_ ? L"Lua执行错误" : L"Lua错误");
  error->SetText(kKeyErrorMessage, zem::Utf8ToUtf16(message));
}

void rg_LuaSouSuoCanShu::SetErrorFromScript(lua_State* L, rg_HaXiBiao7* error) {
  const std::string message = TopMessage(L);
  KeepFirstError(message);
  if (!error) return;
  error->SetText(kKeyErrorType, mode_ ? L"Lua执行错误" : L"Lua错误");
  error->SetText(kKeyErrorMessage, zem::Utf8ToUtf16(message));
  const int64_t line = ErrorLine(message);
  if (line > 0) error->SetInt64(kKeyErrorPosition, line);
}

void rg_LuaSouSuoCanShu::RecordFileError(lua_State* L) { KeepFirstError(TopMessage(L)); }

}  // namespace rg_Zemlok_WenJianSouSuoGongJu_LuaSuZhu
