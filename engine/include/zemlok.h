/* The engine's C interface. Text crosses it as UTF-8; failures set a
   per-thread last error. No exception crosses it. */
#ifndef ZEMLOK_H
#define ZEMLOK_H

#include <stdint.h>

#ifdef __cplusplus
#define ZEM_EXTERN_C extern "C"
#else
#define ZEM_EXTERN_C
#endif

#if defined(ZEM_BUILDING_ENGINE)
#define ZEM_API ZEM_EXTERN_C __declspec(dllexport)
#else
#define ZEM_API ZEM_EXTERN_C __declspec(dllimport)
#endif

/* ---- Crash capture ----
   An exception filter (the shape of SetUnhandledExceptionFilter's filters). */
struct _EXCEPTION_POINTERS;
typedef long(__stdcall* zem_exception_filter)(struct _EXCEPTION_POINTERS* exceptionPointers);
/* Installs crash capture: `handler` (the engine's crash report when null) as
   the unhandled-exception filter and, when addVectored is non-zero, as the
   first vectored exception handler. An enabled capture is undone first.
   While enabled, traced engine functions keep the per-thread function stack.
   Returns the filter that was in place before. */
ZEM_API zem_exception_filter zem_EnableException(int addVectored, zem_exception_filter handler);
/* Removes crash capture and reinstalls the previous filter; nothing when off. */
ZEM_API void zem_DisableException(void);

#endif /* ZEMLOK_H */
