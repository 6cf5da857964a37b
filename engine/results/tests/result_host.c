/* A host written in C that sees only zemlok.h and links only zemlok.dll,
   with one result on the fixture drive X:: the events of its searches in
   order (1, then 14 per batch, then 4), ids, names and sizes, a waiting
   query from a second thread (the main thread may not wait: 71), one SQL
   search read through the JSON page and through the cell readers, and the
   result destroyed before the engine. */
#include <stdatomic.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <windows.h>

#include "zemlok.h"
#include "../../api/tests/c_e2e/c_check.h"

static atomic_int before, appended, published, outOfOrder;
static atomic_int phase; /* 0 idle, 1 started, 14 appending, 4 published */

static int __stdcall OnBefore(void* user, zem_engine* e, zem_result* r, int fp, const char* keyword) {
  (void)user, (void)e, (void)r, (void)fp, (void)keyword;
  if (atomic_load(&phase) != 0 && atomic_load(&phase) != 4) atomic_fetch_add(&outOfOrder, 1);
  atomic_store(&phase, 1);
  atomic_fetch_add(&before, 1);
  return 0;
}

static int __stdcall OnAppended(void* user, zem_engine* e, zem_result* r, int fp, int batch, int inResult,
                                int done, int total) {
  (void)user, (void)e, (void)fp, (void)done, (void)total;
  if (atomic_load(&phase) != 1 && atomic_load(&phase) != 14) atomic_fetch_add(&outOfOrder, 1);
  if (batch <= 0 || inResult < batch) atomic_fetch_add(&outOfOrder, 1);
  /* Reading the result inside the event must not deadlock. */
  if (zem_result_GetCount(r) < 0) atomic_fetch_add(&outOfOrder, 1);
  atomic_store(&phase, 14);
  atomic_fetch_add(&appended, 1);
  return 0;
}

static int __stdcall OnPublished(void* user, zem_engine* e, zem_result* r, int fp, const char* keyword,
                                 int discarded) {
  (void)user, (void)e, (void)fp, (void)keyword;
  if (atomic_load(&phase) != 1 && atomic_load(&phase) != 14) atomic_fetch_add(&outOfOrder, 1);
  if (discarded == 0 && zem_result_GetCount(r) < 0) atomic_fetch_add(&outOfOrder, 1);
  atomic_store(&phase, 4);
  atomic_fetch_add(&published, 1);
  return 0;
}

struct Waiting {
  zem_result* r;
  int fingerprint;
};

static DWORD WINAPI WaitingQuery(LPVOID p) {
  struct Waiting* w = (struct Waiting*)p;
  w->fingerprint = zem_result_Query(w->r, "hard-link-number-*-of-sixty.bin", 0, NULL, 1);
  return 0;
}

int main(void) {
  zem_engine* e = zem_Create();
  CHECK(e != NULL);
  if (!e) return 1;
  CHECK(zem_db_AddField(e, "\xE6\x96\x87\xE4\xBB\xB6\xE5\xA4\xA7\xE5\xB0\x8F", NULL) == 1); /* 文件大小 */
  CHECK(zem_db_ScanPath(e, "[\"X:\\\\\"]", 0) == 1);
  zem_result* r = zem_result_Create(e);
  CHECK(r != NULL);
  if (!r) return 1;
  CHECK(zem_result_SetCallback(r, 1, (void*)OnBefore, NULL) == 1);
  CHECK(zem_result_SetCallback(r, 14, (void*)OnAppended, NULL) == 1);
  CHECK(zem_result_SetCallback(r, 4, (void*)OnPublished, NULL) == 1);

  /* Wildcard, regex and content searches: events in order (14 for the
     batches a content condition confirms), ids, names and sizes. The image's
     files cannot be opened here (x: is an empty folder), so their content is
     the empty text, which SQL takes as NULL. */
  const char* queries[] = {"LongFileName.text", "^hard-link-number-[0-9]+-of-sixty\\.bin$",
                           "SELECT * FROM alltable WHERE FName = 'LongFileName.text' AND FileContent IS NULL"};
  const int types[] = {0, 1, 2}, expected[] = {1, 60, 1};
  for (int q = 0; q < 3; ++q) {
    const int b = atomic_load(&before), a = atomic_load(&appended), p = atomic_load(&published);
    const int fp = zem_result_Query(r, queries[q], types[q], NULL, 0);
    CHECK(fp > 0 && WaitFor(r, fp));
    const int count = zem_result_GetCount(r);
    CHECK(count == expected[q]);
    CHECK(atomic_load(&before) == b + 1);
    if (q == 2) CHECK(atomic_load(&appended) > a);
    CHECK(atomic_load(&published) == p + 1);
    for (int i = 0; i < count; ++i) {
      const int id = zem_result_GetFileId(r, i);
      const char* name = zem_db_GetName(e, id);
      CHECK(id >= 0 && name && name[0] != 0);
      CHECK(zem_db_GetFileSize(e, id) >= 0);
      if (q != 1) CHECK(strcmp(name, "LongFileName.text") == 0);
      if (q == 1) CHECK(strncmp(name, "hard-link-number-", 17) == 0);
    }
    printf("type %d, %s: %d (events 1/14/4: %d/%d/%d)\n", types[q], queries[q], count, atomic_load(&before) - b,
           atomic_load(&appended) - a, atomic_load(&published) - p);
  }
  CHECK(atomic_load(&outOfOrder) == 0);

  /* The main thread may not wait; a second thread may. */
  CHECK(zem_result_Query(r, "LongFileName.text", 0, NULL, 1) == -1);
  CHECK(zem_GetLastError(e) == 71);
  struct Waiting w = {r, 0};
  HANDLE t = CreateThread(NULL, 0, WaitingQuery, &w, 0, NULL);
  CHECK(t != NULL);
  if (t) {
    CHECK(WaitForSingleObject(t, 60000) == WAIT_OBJECT_0);
    CloseHandle(t);
  }
  CHECK(w.fingerprint > 0);
  CHECK(zem_result_IsCompleted(r, w.fingerprint) == 1);
  CHECK(zem_result_GetCount(r) == 60);

  /* One SQL search: the JSON page holds exactly the cells the readers give. */
  const int fp = zem_result_Query(r, "SELECT FName, Size FROM alltable WHERE FName LIKE '%link%.txt' ORDER BY Size", 2,
                                  NULL, 0);
  CHECK(fp > 0 && WaitFor(r, fp));
  const int rows = zem_result_GetSQLRowCount(r);
  CHECK(rows >= 2);
  CHECK(zem_result_GetSQLFieldCount(r) == 2);
  CHECK(zem_result_GetSQLFieldType(r, 0) == 1 && zem_result_GetSQLFieldType(r, 1) == 3);
  static char expectedRows[65536];
  size_t used = (size_t)snprintf(expectedRows, sizeof expectedRows, "\"\xE8\xA1\x8C\": ["); /* 行 */
  for (int row = 0; row < rows && used < sizeof expectedRows; ++row) {
    const char* name = zem_result_GetSQLTextValue(r, 0, row);
    const long long size = (long long)zem_result_GetSQLInt64Value(r, 1, row);
    CHECK(strcmp(name, zem_db_GetName(e, zem_result_GetFileId(r, row))) == 0);
    CHECK(size == (long long)zem_db_GetFileSize(e, zem_result_GetFileId(r, row)));
    used += (size_t)snprintf(expectedRows + used, sizeof expectedRows - used, "%s[\"%s\",%lld]", row ? "," : "", name,
                             size);
  }
  if (used < sizeof expectedRows) snprintf(expectedRows + used, sizeof expectedRows - used, "]");
  const char* page = zem_result_GetSQLJson(r, 0, 0);
  CHECK(page && strstr(page, expectedRows) != NULL);
  if (!page || !strstr(page, expectedRows)) printf("page: %s\nrows: %s\n", page ? page : "(null)", expectedRows);
  printf("SQL rows: %d\n", rows);

  CHECK(zem_result_Destroy(r) == 1);
  zem_Destroy(e);
  printf("%s (%d failures)\n", failures ? "FAILED" : "OK", failures);
  return failures ? 1 : 0;
}
