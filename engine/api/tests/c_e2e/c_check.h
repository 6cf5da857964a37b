/* What the C hosts share: a failure count, CHECK, and a wait for a query. */
#ifndef ZEM_C_CHECK_H
#define ZEM_C_CHECK_H
#include <stdio.h>
#include <time.h>

#include "zemlok.h"

static int failures = 0;
#define CHECK(cond)                                              \
  do {                                                           \
    if (!(cond)) {                                               \
      printf("FAILED line %d: %s\n", __LINE__, #cond);           \
      ++failures;                                                \
    }                                                            \
  } while (0)

/* Waits for the query's fingerprint to finish (at most 60 s); 0 when it did not. */
static inline int WaitFor(zem_result* r, int fingerprint) {
  const clock_t end = clock() + 60 * CLOCKS_PER_SEC;
  while (clock() < end)
    if (zem_result_IsCompleted(r, fingerprint)) return 1;
  return 0;
}

#endif
