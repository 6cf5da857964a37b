/*
 * Appended to libpg_query's bundled pg_config.h. That file was generated on
 * an LP64 Unix machine, and its Windows branch assumes 32-bit pointers.
 * On Win64 (LLP64) long stays 32-bit while pointers, size_t and Datum are
 * 64-bit, so restore the 64-bit values here.
 */
#if defined(_WIN64)

#if !defined(WIN32)
#define WIN32 1 /* c.h picks the MinGW sigjmp_buf (gcc builtins) on WIN32 */
#endif

#undef SIZEOF_VOID_P
#define SIZEOF_VOID_P 8
#undef SIZEOF_SIZE_T
#define SIZEOF_SIZE_T 8
#undef SIZEOF_LONG
#define SIZEOF_LONG 4
#undef SIZEOF_OFF_T
#define SIZEOF_OFF_T 4 /* msvcrt off_t is long */

#undef ALIGNOF_DOUBLE
#define ALIGNOF_DOUBLE 8
#undef ALIGNOF_LONG
#define ALIGNOF_LONG 4
#undef ALIGNOF_LONG_LONG_INT
#define ALIGNOF_LONG_LONG_INT 8
#undef MAXIMUM_ALIGNOF
#define MAXIMUM_ALIGNOF 8

/* 64-bit integers are long long; long is only 32 bits. */
#undef HAVE_LONG_INT_64
#undef HAVE_LONG_LONG_INT_64
#define HAVE_LONG_LONG_INT_64 1
#undef PG_INT64_TYPE
#define PG_INT64_TYPE long long int
#undef INT64_MODIFIER
#define INT64_MODIFIER "ll"

#if defined(__SIZEOF_INT128__)
#undef PG_INT128_TYPE
#define PG_INT128_TYPE __int128
#undef ALIGNOF_PG_INT128_TYPE
#define ALIGNOF_PG_INT128_TYPE 16
#endif

#endif /* _WIN64 */
