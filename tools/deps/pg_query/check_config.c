/* Compiled with -fsyntax-only after the configuration layer is in place:
   fails the build if pg_config.h disagrees with the target ABI. */
#include "postgres.h"
#include <setjmp.h>
#include <sys/types.h>

_Static_assert(sizeof(void *) == SIZEOF_VOID_P, "SIZEOF_VOID_P");
_Static_assert(sizeof(size_t) == SIZEOF_SIZE_T, "SIZEOF_SIZE_T");
_Static_assert(sizeof(long) == SIZEOF_LONG, "SIZEOF_LONG");
_Static_assert(sizeof(off_t) == SIZEOF_OFF_T, "SIZEOF_OFF_T");
_Static_assert(sizeof(Datum) == SIZEOF_DATUM, "SIZEOF_DATUM");
_Static_assert(sizeof(Datum) == sizeof(void *), "Datum holds a pointer");
_Static_assert(sizeof(int64) == 8 && sizeof(uint64) == 8, "int64");
_Static_assert(_Alignof(double) == ALIGNOF_DOUBLE, "ALIGNOF_DOUBLE");
_Static_assert(_Alignof(long) == ALIGNOF_LONG, "ALIGNOF_LONG");
_Static_assert(_Alignof(int64) <= MAXIMUM_ALIGNOF, "MAXIMUM_ALIGNOF");
_Static_assert(sizeof(sigjmp_buf) >= 5 * sizeof(void *), "sigjmp_buf");
#ifdef USE_FLOAT8_BYVAL
_Static_assert(sizeof(double) <= sizeof(Datum), "float8 by value");
#else
#error "float8 should be passed by value on a 64-bit target"
#endif
