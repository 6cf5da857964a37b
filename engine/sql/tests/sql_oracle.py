#!/usr/bin/env python3
"""SQLite oracle of the SQL engine's tests.

Reads the raw fixture rows and the engine's reader values that the Wine test
wrote (sql_oracle_rows.jsonl), derives the 27 alltable columns from the raw
rows on its own (paths, parents, root, depth, extension rules, attribute
letters, subtree counts) and checks that every reader value agrees. It then
loads the derived rows into an SQLite table `alltable` and runs the case
files' queries that the oracle does not skip: queries with expected `ids`
are compared with the engine's expectations, aggregate queries by their
`groups` (key texts, then aggregate values), the others must at least run.

Columns without an SQLite equivalent are not compared: FileType (the
engine's category names) and FileContent (file bytes).

usage: sql_oracle.py ROWS.jsonl CASES_DIR
"""
import json
import re
import sqlite3
import sys
from pathlib import Path

MAX_DEPTH = 500
LETTERS = "ASHRDIOTPCEVNULG"
COLUMNS = ["IsDir", "FileType", "FName", "ParentName", "AnyParent", "ParentPath", "Size", "ModTime",
           "CreateTime", "AccessTime", "Score", "Ext", "Path", "ID", "ParentID", "Fattr", "Alias",
           "FileContent", "FileNumber", "RootDir", "FNameNoExt", "Depth", "TreeFileCount", "TreeDirCount",
           "TreeItemCount", "ChildFileCount", "ChildDirCount"]
TEXT = {"FileType", "FName", "ParentName", "AnyParent", "ParentPath", "Ext", "Path", "Fattr", "Alias",
        "FileContent", "RootDir", "FNameNoExt"}
NOT_COMPARED = {"FileType", "FileContent"}


class Table:
    def __init__(self, rows):
        self.rows = {r["id"]: r for r in rows}
        self.children = {}
        for r in rows:
            self.children.setdefault(r["parent"], []).append(r["id"])

    def live(self, i):
        return i in self.rows

    def is_dir(self, i):
        return self.rows[i]["type"] == 255

    def path(self, i):
        names = []
        a = i
        for _ in range(MAX_DEPTH):
            if not self.live(a):
                break
            names.append(self.rows[a]["name"])
            a = self.rows[a]["parent"]
            if a == -1:
                break
        return "\\".join(reversed(names))

    def live_parent(self, i):
        p = self.rows[i]["parent"]
        return p if self.live(p) else -1

    def root_name(self, i):
        a = i
        for _ in range(MAX_DEPTH):
            if not self.live(a):
                return ""
            p = self.rows[a]["parent"]
            if p == -1:
                return self.rows[a]["name"]
            a = p
        return ""

    def depth(self, i):
        d, a = 0, i
        while d < MAX_DEPTH and self.live(a):
            p = self.rows[a]["parent"]
            if p == -1 or p == a:
                break
            d += 1
            a = p
        return d

    def count(self, i, mode, level=0):
        if not self.is_dir(i) or level > MAX_DEPTH:
            return 0
        n = 0
        for c in self.children.get(i, []):
            folder = self.is_dir(c)
            if mode == 0:
                n += self.count(c, 0, level + 1) if folder else 1
            elif mode == 1:
                n += 1 + self.count(c, 1, level + 1) if folder else 0
            elif mode == 2:
                n += 1 + self.count(c, 2, level + 1) if folder else 1
            elif mode == 3:
                n += 0 if folder else 1
            elif mode == 4:
                n += 1 if folder else 0
        return n

    def derive(self, i):
        r = self.rows[i]
        name = r["name"]
        folder = self.is_dir(i)
        dot = name.rfind(".")
        ext = "" if folder or dot < 0 or dot == len(name) - 1 else name[dot + 1:]
        base = name if folder or dot < 0 else name[:dot]
        p = self.live_parent(i)
        rating = r["rating"] - 0x10000 if r["rating"] >= 0x8000 else r["rating"]
        return {
            "IsDir": 1 if folder else 0, "FileType": None, "FName": name,
            "ParentName": self.rows[p]["name"] if p >= 0 else "", "AnyParent": "",
            "ParentPath": self.path(p) if p >= 0 else "", "Size": r["size"], "ModTime": r["mtime"],
            "CreateTime": r["ctime"], "AccessTime": r["atime"], "Score": rating, "Ext": ext, "Path": self.path(i),
            "ID": i, "ParentID": r["parent"],
            "Fattr": "".join(LETTERS[b] for b in range(16) if r["attr"] & (1 << b)), "Alias": r["alias"],
            "FileContent": None, "FileNumber": r["number"], "RootDir": self.root_name(i), "FNameNoExt": base,
            "Depth": self.depth(i), "TreeFileCount": self.count(i, 0), "TreeDirCount": self.count(i, 1),
            "TreeItemCount": self.count(i, 2), "ChildFileCount": self.count(i, 3), "ChildDirCount": self.count(i, 4),
        }

    def ancestors(self, i):
        out, a = [], self.live_parent(i)
        for _ in range(MAX_DEPTH):
            if a < 0:
                break
            out.append(self.rows[a]["name"])
            a = self.live_parent(a)
        return out


def check_readers(tables):
    bad = 0
    checked = 0
    for tname, table in tables.items():
        for i, r in table.rows.items():
            want = table.derive(i)
            for col in COLUMNS:
                if col in NOT_COMPARED:
                    continue
                checked += 1
                if r["values"][col] != want[col]:
                    bad += 1
                    print(f"{tname} row {i} ({r['name']}): {col} engine {r['values'][col]!r} oracle {want[col]!r}")
    print(f"reader values: {checked} compared, {bad} differ")
    return bad


def load_sqlite(table):
    db = sqlite3.connect(":memory:")
    db.execute("PRAGMA case_sensitive_like = ON")
    db.create_function("REGEXP", 2, lambda p, s: None if s is None else 1 if re.search(p, s) else 0)
    cols = ", ".join(f"{c} {'TEXT' if c in TEXT else 'INTEGER'}" for c in COLUMNS)
    db.execute(f"CREATE TABLE alltable ({cols})")
    db.execute("CREATE TABLE ancestors (ID INTEGER, Name TEXT)")
    for i in sorted(table.rows):
        row = table.derive(i)
        row["FileType"] = "目录" if row["IsDir"] else "全部"
        row["FileContent"] = ""
        # The engine's empty text is a value ('' here); IS NULL tests it
        # (the cases write "= ''" for it in their SQLite form).
        values = [row[c] for c in COLUMNS]
        db.execute(f"INSERT INTO alltable VALUES ({', '.join('?' * len(COLUMNS))})", values)
        db.executemany("INSERT INTO ancestors VALUES (?, ?)", [(i, n) for n in table.ancestors(i)])
    return db


def run_cases(db, cases_dir):
    bad = ran = skipped = 0
    for f in sorted(Path(cases_dir).glob("*.jsonl")):
        for n, line in enumerate(f.read_text(encoding="utf-8").splitlines(), 1):
            if not line.strip():
                continue
            case = json.loads(line)
            where = f"{f.name}:{n} {case.get('name', '')}"
            if "error" in case or "sql" not in case or str(case.get("oracle", "")).startswith("skip"):
                skipped += 1
                continue
            sql = case.get("sqlite", case["sql"])
            try:
                rows = db.execute(sql).fetchall()
            except sqlite3.Error as e:
                bad += 1
                print(f"{where}: SQLite refused {sql!r}: {e}")
                continue
            ran += 1
            if "groups" in case:
                # Aggregate cases: groups (key parts as text, then the aggregates), not output rows.
                keys = case.get("keys", 0)
                got = [[("" if v is None else str(v)) if k < keys else (0 if v is None else v) for k, v in enumerate(r)]
                       for r in rows]
                want = case["groups"]
                if case.get("order", "set") == "set":
                    got = sorted(got, key=json.dumps)
                    want = sorted(want, key=json.dumps)
                if got != want:
                    bad += 1
                    print(f"{where}: SQLite groups {got} expected {want}")
                continue
            if "ids" in case:
                got = [r[COLUMNS.index("ID")] for r in rows] if sql.lstrip().upper().startswith("SELECT *") else [
                    r[0] for r in rows]
                want = case["ids"]
                if case.get("order", "set") == "set":
                    got, want = sorted(got), sorted(want)
                if got != want:
                    bad += 1
                    print(f"{where}: SQLite ids {got} expected {want}")
            if "cellsSqlite" in case:
                # Output cells value by value; the query writes times as Unix ms.
                got = [list(r) for r in db.execute(case["cellsSqlite"]).fetchall()]
                if got != case["cells"]:
                    bad += 1
                    print(f"{where}: SQLite cells {got} expected {case['cells']}")
    print(f"queries: {ran} run, {skipped} skipped, {bad} differ")
    return bad


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    rows = [json.loads(l) for l in Path(sys.argv[1]).read_text(encoding="utf-8").splitlines() if l.strip()]
    if not rows:
        print("no fixture rows")
        return 1
    tables = {}
    for r in rows:
        tables.setdefault(r["table"], []).append(r)
    tables = {k: Table(v) for k, v in tables.items()}
    bad = check_readers(tables)
    bad += run_cases(load_sqlite(tables["main"]), sys.argv[2])
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
