// Engine-level functions: create and destroy, the lock held across calls,
// callbacks, the default engine, the host value, the last error and the
// state probes.
#include <atomic>
#include <new>

#include "engine/api/api_frame.h"
#include "engine/foundation/crash/function_stack.h"
#include "engine/foundation/message_box.h"
#include "engine/foundation/thread_buffers.h"
#include "engine/include/zemlok.h"
#include "engine/api/wiring/services.h"
#include "engine/foundation/text/text_utils.h"

using namespace rg_Zemlok_API;
using namespace rg_Zemlok_WenJianSouSuo;

namespace {

std::atomic<zem_engine*> g_defaultEngine{nullptr};
constexpr int32_t kDestroyWaitMs = 60000;

const char* ErrorText(int32_t code) {
  switch (code) {
    case 0: return "OK";
    case 10: return "未知的回调常量";
    case 30: return "参数无效";
    case 31: return "数据库文件不存在";
    case 32: return "数据库加载失败";
    case 33: return "数据库保存失败";
    case 34: return "遍历失败";
    case 35: return "数据库正忙";
    case 50: return "正在建立数据库_不能重复建立";
    case 51: return "线程创建失败";
    case 52: return "并没有在遍历磁盘";
    case 53: return "需要管理员权限";
    case 60: return "正在遍历磁盘";
    case 61: return "同步_添加监控失败";
    case 70: return "结果对象无效";
    case 71: return "主线程禁止搜索等待";
    case 72: return "停止搜索失败";
    case 500: return "程序需要退出";
    default: return "未知的错误";
  }
}

// The refusal box of the lock functions on engine threads: a report only.
void RefuseOnEngineThread(Engine& e, const wchar_t* text, const wchar_t* caption) {
  zem::ShowMessageBox(text, 0x10, caption);
  e.SetLastError(kErrorInvalidArgument);
}

}  // namespace

ZEM_API const char* ZEM_CALL zem_GetVersion(void) {
  return Guarded<const char*>(kEmptyText, [] {
    static const std::string text = zem::Utf16ToUtf8(BuildEngineVersionText());
    return text.c_str();
  });
}

ZEM_API zem_engine* ZEM_CALL zem_Create(void) {
  return Guarded<zem_engine*>(nullptr, []() -> zem_engine* {
    ZEM_FUNCTION_TAG(L"zem_Create");
    ThrowIfInjected("engine");
    zem::SetMessageBoxBlockingProbe(&BoxMustNotBlock);
    auto* e = new Engine();
    InstallEngineServices(*e);
    e->StartSearchThread();
    if (!RegisterEngine(e)) {
      Engine::Destroy(e);
      return nullptr;
    }
    return reinterpret_cast<zem_engine*>(e);
  });
}

ZEM_API void ZEM_CALL zem_Destroy(zem_engine* engine) {
  WithEngineVoid(engine, [&](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_Destroy");
    UnregisterEngine(&e);
    // Calls already past the handle check finish first (a scan or rebuild
    // they run sees the exit request and ends early); one that never ends
    // (waiting for a lock this thread holds) leaves the engine unfreed.
    e.exitRequested.store(1);
    const bool callsEnded = WaitForEngineCalls(&e, kDestroyWaitMs);
    e.Shutdown();
    zem_engine* expected = engine;
    g_defaultEngine.compare_exchange_strong(expected, nullptr);
    if (callsEnded) Engine::Destroy(&e);
  });
}

ZEM_API int ZEM_CALL zem_Lock(zem_engine* engine, int read) {
  return WithEngine(engine, 0, [&](Engine& e) {
    if (ZemFailIfBusy(e)) return 0;
    if (e.IsSearchThread()) {
      RefuseOnEngineThread(e, L"当前线程为搜索线程,不允许手动加锁.", L"zem_Lock");
      return 0;
    }
    if (read) {
      if (e.lock.ReadLock(0, L"zem_Lock", zem::LockPriority::Priority)) return 1;
      e.SetLastError(kErrorDatabaseBusy);
      return 0;
    }
    // No upgrade mark exists: a thread holding any level may not add a write level here.
    if (e.lock.ReadDepth() > 0 || e.lock.WriteDepth() > 0 || !ZemMayTakeWriteLock(e)) {
      e.SetLastError(kErrorInvalidArgument);
      return 0;
    }
    if (e.lock.WriteLock(0, L"zem_Lock", zem::LockPriority::Priority)) return 1;
    e.SetLastError(kErrorDatabaseBusy);
    return 0;
  });
}

ZEM_API int ZEM_CALL zem_Unlock(zem_engine* engine, int read) {
  return WithEngine(engine, 0, [&](Engine& e) {
    if (e.IsSearchThread()) {
      RefuseOnEngineThread(e, L"当前线程为搜索线程,不允许手动解锁.", L"zem_Unlock");
      return 0;
    }
    if ((read ? e.lock.ReadUnlock() : e.lock.WriteUnlock()) != 0) return 1;
    e.SetLastError(kErrorInvalidArgument);
    return 0;
  });
}

ZEM_API int ZEM_CALL zem_IsReadLock(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return e.lock.IsHeld() ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_IsWriteLock(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return e.lock.WriteDepth() > 0 ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_SetCallback(zem_engine* engine, int type, void* function, void* userData) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_SetCallback");
    ThrowIfInjected("engine");
    if (ZemFailIfBusy(e)) return 0;
    if (EventSlotOfType(type) < 0) {
      e.SetLastError(kErrorUnknownCallback);
      return 0;
    }
    WriteScope w(e, kErrorInvalidArgument, L"zem_SetCallback");
    if (!w.ok()) return 0;
    return int(e.SetCallback(type, function, userData));
  });
}

ZEM_API void ZEM_CALL zem_SetDefaultEngine(zem_engine* engine) { g_defaultEngine.store(engine); }

ZEM_API zem_engine* ZEM_CALL zem_GetDefaultEngine(void) { return g_defaultEngine.load(); }

ZEM_API void ZEM_CALL zem_SetUserValue(zem_engine* engine, void* value) {
  WithEngineVoid(engine, [&](Engine& e) { e.userValue = int64_t(reinterpret_cast<intptr_t>(value)); });
}

ZEM_API void* ZEM_CALL zem_GetUserValue(zem_engine* engine) {
  return WithEngine<void*>(engine, nullptr,
                           [](Engine& e) { return reinterpret_cast<void*>(intptr_t(e.userValue)); });
}

ZEM_API void* ZEM_CALL zem_GetCurrentSearchObject(zem_engine* engine) {
  return WithEngine<void*>(engine, nullptr,
                           [](Engine& e) { return reinterpret_cast<void*>(e.currentSearchResult.load()); });
}

ZEM_API int ZEM_CALL zem_ResultIsExist(zem_engine* engine, zem_result* result) {
  return WithEngine(engine, 0, [&](Engine& e) {
    ZEM_FUNCTION_TAG(L"zem_ResultIsExist");
    ThrowIfInjected("engine");
    if (ZemFailIfBusy(e)) return 0;
    ReadScope r(e, L"zem_ResultIsExist");
    if (!r.ok()) return 0;
    return int(e.IsResultEffective(reinterpret_cast<EngineResult*>(result)));
  });
}

ZEM_API int ZEM_CALL zem_GetLastError(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return int(e.LastError()); });
}

ZEM_API const char* ZEM_CALL zem_GetLastErrorMsg(zem_engine* engine) {
  return WithEngine<const char*>(engine, kEmptyText, [](Engine& e) -> const char* {
    const int32_t code = e.LastError();
    if (code == kErrorSql) {
      const std::string sql = e.SqlError();
      if (sql.empty()) return "PG SQL不支持或编译失败";
      return rg_XianChengLuJingHuanChongGuanLi::ToUtf8Buffer(std::string_view(sql));
    }
    return ErrorText(code);
  });
}

ZEM_API int ZEM_CALL zem_db_GetEngineState(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return int(e.state.load()); });
}

ZEM_API int ZEM_CALL zem_IsScanning(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return e.IsBusyFor() ? 1 : 0; });
}

ZEM_API int ZEM_CALL zem_IsSearching(zem_engine* engine) {
  return WithEngine(engine, 0, [](Engine& e) { return e.state.load() == kStateSearching ? 1 : 0; });
}

ZEM_API double ZEM_CALL zem_db_GetDatabaseVersion(zem_engine* engine) {
  return WithEngine(engine, 0.0, [](Engine&) { return 1.43; });
}
