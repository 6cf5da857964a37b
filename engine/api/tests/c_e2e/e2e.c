/* A host written in C that sees only zemlok.h and links only zemlok.dll.
   It grows with the interface; today it covers the engine-level calls. */
#include <stdio.h>
#include <string.h>

#include "zemlok.h"
#include "c_check.h"

static int events[32];

static void OnPlain(void* user, zem_engine* engine) {
  (void)engine;
  ++*(int*)user;
}

int main(void) {
  zem_engine* e = zem_Create();
  CHECK(e != NULL);
  CHECK(strcmp(zem_GetVersion(), "2026.8.27.1") == 0);
  CHECK(zem_db_GetDatabaseVersion(e) == 1.43);
  CHECK(zem_SetCallback(e, 3, (void*)0, &events[3]) == 1);
  CHECK(zem_SetCallback(e, 5, (void*)0, &events[5]) == 1);
  CHECK(zem_SetCallback(e, 14, (void*)OnPlain, &events[14]) == 1);
  CHECK(zem_SetCallback(e, 15, (void*)OnPlain, &events[15]) == 1);
  CHECK(zem_SetCallback(e, 9, (void*)0, NULL) == 0);
  CHECK(zem_GetLastError(e) == 10);
  CHECK(strcmp(zem_GetLastErrorMsg(e), "\xE6\x9C\xAA\xE7\x9F\xA5\xE7\x9A\x84\xE5\x9B\x9E\xE8\xB0\x83\xE5\xB8\xB8\xE9\x87\x8F") == 0);
  CHECK(zem_Lock(e, 1) == 1);
  CHECK(zem_IsReadLock(e) == 1);
  CHECK(zem_Unlock(e, 1) == 1);
  zem_SetDefaultEngine(e);
  CHECK(zem_GetDefaultEngine() == e);
  CHECK(zem_db_GetEngineState(e) == 0);
  zem_Destroy(e);
  CHECK(zem_GetDefaultEngine() == NULL);
  printf("%s (%d failures)\n", failures ? "FAILED" : "OK", failures);
  return failures ? 1 : 0;
}
