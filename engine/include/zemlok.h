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

#endif /* ZEMLOK_H */
