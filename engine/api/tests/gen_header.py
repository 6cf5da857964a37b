#!/usr/bin/env python3
"""Writes engine/include/zemlok.h from engine/api/functions.tsv (built rows
only), or with --check compares the checked-in header with it and checks the
table's families. With --exports prints the built names, one a line."""
import collections
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
TABLE = os.path.join(HERE, "..", "functions.tsv")
HEADER = os.path.join(HERE, "..", "..", "include", "zemlok.h")

FAMILY_COUNTS = collections.OrderedDict([
    ("engine", 20), ("util", 4), ("query", 1), ("db", 71), ("sync", 12), ("icon", 1),
    ("alias", 2), ("filter", 2), ("lua", 15), ("result", 90)])
FAMILY_TITLES = {
    "engine": "Engine level", "util": "Utilities", "query": "Query guides", "db": "File database",
    "sync": "Change tracking", "icon": "Icons", "alias": "Aliases", "filter": "File-type filter",
    "lua": "Lua", "result": "Result objects"}
ENGINE_LEVEL_DB = {"zem_db_GetEngineState", "zem_db_GetDatabaseVersion"}

PROLOGUE = """/* The engine's C interface (generated from engine/api/functions.tsv by
   engine/api/tests/gen_header.py; edit the table, not this file).
   Texts cross it as UTF-8. A returned text belongs to the engine and stays
   valid until the calling thread's next engine call; a failing text function
   returns "" (never null). A failure stores a code that zem_GetLastError reads
   (per engine and thread); a success leaves it unchanged. No exception
   crosses the interface. */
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
/* 64-bit Windows has one calling convention. */
#define ZEM_CALL

#define ZEM_KEYWORD_LUA (-3)
#define ZEM_KEYWORD_LUA_EXEC (-4)
#define ZEM_SEARCH_TYPE_LUA_EXEC (-4)

typedef struct zem_engine zem_engine;
typedef struct zem_result zem_result;
typedef struct lua_State lua_State;

/* An exception filter (the shape of SetUnhandledExceptionFilter's filters). */
struct _EXCEPTION_POINTERS;
typedef long(__stdcall* zem_exception_filter)(struct _EXCEPTION_POINTERS* exceptionPointers);

/* Engine event callbacks: user data first, the engine second. */
typedef void (*zem_event_plain)(void* userData, zem_engine* engine);
typedef void (*zem_event_count)(void* userData, zem_engine* engine, int count);
typedef void (*zem_event_drive)(void* userData, zem_engine* engine, int driveLetter);
typedef int (*zem_event_progress)(void* userData, zem_engine* engine, int driveLetter, int total, int processed);
typedef int (*zem_event_file)(void* userData, zem_engine* engine, const char* path);
typedef int (*zem_event_move)(void* userData, zem_engine* engine, const char* oldPath, const char* newPath);
typedef void (*zem_event_text)(void* userData, zem_engine* engine, const char* text);
typedef void (*zem_event_result)(void* userData, zem_engine* engine, zem_result* result);
/* zem_db_TraverseChildrenIds: the engine, the child's id, the three user
   values as given; a return of exactly 1 stops the walk. */
typedef int (*zem_child_visitor)(zem_engine* engine, int id, void* user1, void* user2, void* user3);

/* Statistics every SQL group carries (zem_result_GetSQLGroupStat); 22 of them. */
typedef enum zem_group_stat_type {
  zem_group_stat_itemCount = 0,
  zem_group_stat_fileCount = 1,
  zem_group_stat_dirCount = 2,
  zem_group_stat_totalSize = 3,
  zem_group_stat_maxSize = 4,
  zem_group_stat_minSize = 5,
  zem_group_stat_emptyFileCount = 6,
  zem_group_stat_maxSizeFileId = 7,
  zem_group_stat_minModTime = 8,
  zem_group_stat_maxModTime = 9,
  zem_group_stat_maxModTimeFileId = 10,
  zem_group_stat_minCreateTime = 11,
  zem_group_stat_maxCreateTime = 12,
  zem_group_stat_minAccessTime = 13,
  zem_group_stat_maxAccessTime = 14,
  zem_group_stat_maxScore = 15,
  zem_group_stat_minScore = 16,
  zem_group_stat_totalScore = 17,
  zem_group_stat_ratedCount = 18,
  zem_group_stat_hiddenOrSystemCount = 19,
  zem_group_stat_reparseCount = 20,
  zem_group_stat_compressedOrEncryptedCount = 21
} zem_group_stat_type;
"""
EPILOGUE = "\n#endif /* ZEMLOK_H */\n"


def family(name):
    if name == "zem_Query_GetPrompt":
        return "query"
    if name in ENGINE_LEVEL_DB:
        return "engine_db"
    rest = name[4:]
    for f in FAMILY_COUNTS:
        if f not in ("engine", "query") and rest.startswith(f + "_"):
            return f
    return "engine"


def read_table():
    rows = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cells = line.split("\t")
            if len(cells) != 7:
                raise SystemExit(f"bad row ({len(cells)} cells): {line}")
            rows.append(dict(zip(["ret", "name", "params", "fail", "file", "state", "contract"], cells)))
    return rows


def check_table(rows):
    errors = []
    names = [r["name"] for r in rows]
    dup = [n for n, c in collections.Counter(names).items() if c > 1]
    if dup:
        errors.append("duplicate rows: " + ", ".join(dup))
    counts = collections.Counter()
    for r in rows:
        f = family(r["name"])
        counts["db" if f == "engine_db" else f] += 1
        if r["state"] not in ("built", "pending"):
            errors.append(f"{r['name']}: state {r['state']}")
    if len(rows) != 218:
        errors.append(f"{len(rows)} rows, not 218")
    for f, n in FAMILY_COUNTS.items():
        if counts[f] != n:
            errors.append(f"family {f}: {counts[f]} rows, not {n}")
    return errors


def render(rows):
    out = [PROLOGUE]
    groups = collections.OrderedDict((f, []) for f in FAMILY_COUNTS)
    for r in rows:
        if r["state"] != "built":
            continue
        f = family(r["name"])
        groups["engine" if f == "engine_db" else f].append(r)
    for f, members in groups.items():
        if not members:
            continue
        out.append(f"\n/* ---- {FAMILY_TITLES[f]} ---- */\n")
        for r in members:
            out.append(f"/* {r['contract']} (fails: {r['fail']}) */\n")
            out.append(f"ZEM_API {r['ret']} ZEM_CALL {r['name']}({r['params']});\n")
    out.append(EPILOGUE)
    return "".join(out)


def main():
    rows = read_table()
    mode = sys.argv[1] if len(sys.argv) > 1 else "--write"
    errors = check_table(rows)
    if mode == "--exports":
        for r in rows:
            if r["state"] == "built":
                print(r["name"])
        return 0
    text = render(rows)
    if mode == "--write":
        with open(HEADER, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    else:
        with open(HEADER, encoding="utf-8") as f:
            if f.read() != text:
                errors.append("engine/include/zemlok.h differs from the table (run gen_header.py)")
    built = sum(r["state"] == "built" for r in rows)
    print(f"{len(rows)} rows, {built} built, {len(rows) - built} pending")
    for e in errors:
        print("error:", e)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
